#include "ui/Prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ui {
namespace {

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::Ok: break;
    }
    return QMessageBox::Ok;
}

}  // namespace

Answer QtPrompter::ask(QWidget* owner, const MessageSpec& spec)
{
    QMessageBox box(toQt(spec.icon), spec.title, spec.text, toQt(spec.buttons), owner);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Closing a Yes/No box by other means counts as its last button.
    if (spec.buttons == Buttons::YesNo)
        return Answer::No;
    if (spec.buttons == Buttons::YesNoCancel)
        return Answer::Cancel;
    return Answer::Ok;
}

std::optional<QString> QtPrompter::chooseFile(QWidget* owner, const FileDialogSpec& spec)
{
    QFileDialog dialog(owner, spec.title);
    dialog.setNameFilters(spec.filters);
    if (spec.selectedFilter >= 1 && spec.selectedFilter <= spec.filters.size())
        dialog.selectNameFilter(spec.filters.at(spec.selectedFilter - 1));
    // No overwrite question, no extension added, and Open accepts a name that does not exist.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString());
    if (spec.mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!spec.fileName.isEmpty())
        dialog.selectFile(spec.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace ui
