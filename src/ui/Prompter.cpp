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

Answer QtPrompter::ask(QWidget* owner, const MessageRequest& request)
{
    QMessageBox box(toQt(request.icon), request.title, request.text, toQt(request.buttons), owner);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Closing a Yes/No box by other means counts as its last button.
    if (request.buttons == Buttons::YesNo)
        return Answer::No;
    if (request.buttons == Buttons::YesNoCancel)
        return Answer::Cancel;
    return Answer::Ok;
}

std::optional<QString> QtPrompter::chooseFile(QWidget* owner, const FileDialogRequest& request)
{
    QFileDialog dialog(owner, request.title);
    dialog.setNameFilters(request.filters);
    if (request.selectedFilter >= 1 && request.selectedFilter <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.selectedFilter - 1));
    // No overwrite question, no extension added, and Open accepts a name that does not exist.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString());
    if (request.mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace ui
