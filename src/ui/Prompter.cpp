#include "ui/Prompter.h"

#include "ui/Accessible.h"
#include "ui/Announcer.h"
#include "ui/Window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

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

Answer toAnswer(int button, Buttons buttons)
{
    switch (button) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Closing a Yes/No box by other means counts as its last button.
    if (buttons == Buttons::YesNo)
        return Answer::No;
    if (buttons == Buttons::YesNoCancel)
        return Answer::Cancel;
    return Answer::Ok;
}

// Qt centres a box on its parent before the box has taken the size of its text, and has no
// parent to go by for a box kept parentless; this one centres itself, once it knows its size,
// on the window of its owner (or on the screen without one) before it appears.
class MessageBox final : public QMessageBox {
public:
    MessageBox(const MessageRequest& request, QWidget* owner, QWidget* parent)
        : QMessageBox(toQt(request.icon), request.title, request.text, toQt(request.buttons), parent), owner_(owner)
    {
        // Centred again once the window system has put its frame around it.
        followFrame(this, [this] {
            if (isVisible())
                centreOnOwner(this, owner_.data());
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centreOnOwner(this, owner_.data());
    }

private:
    QPointer<QWidget> owner_;
};

// Time for a new window to be given the focus, well above what a window manager takes.
constexpr int kFocusGrace = 500;

// A screen reader reads a box that takes the focus. The window manager may keep the focus where
// it is (in another program, or in another window when the box comes from the network, as the
// other player's question or "not ready" does): the box's text is then announced in its
// owner's window, as it would otherwise go unheard.
void announceIfLeftUnfocused(QMessageBox* box, QWidget* owner)
{
    if (!owner)
        return;
    QTimer::singleShot(kFocusGrace, box, [box, owner = QPointer<QWidget>(owner)] {
        if (owner && box->isVisible() && !box->isActiveWindow())
            announce(owner, box->text());
    });
}

// A box modal to its owner alone. Qt's window modality would also block every window the
// owner keeps above it, so the owner is disabled instead while the box is open.
class OpenMessageBox final : public OpenQuestion {
public:
    OpenMessageBox(QWidget* owner, const MessageRequest& request, std::function<void(Answer)> answered)
        : owner_(owner), buttons_(request.buttons), answered_(std::move(answered))
    {
        // Without a parent, so that disabling the owner leaves the box usable.
        box_ = new MessageBox(request, owner, nullptr);
        // A message box is modal to the whole program unless told otherwise.
        box_->setModal(false);
        if (owner_) {
            setOwner(box_, owner_->window());
            if (owner_->isEnabled()) {
                owner_->setEnabled(false);
                disabledOwner_ = true;
            }
        }
        // Told before the box hides, while it still has the focus if it had it.
        QObject::connect(box_, &QMessageBox::buttonClicked, box_,
                         [this] { answeredWithFocus_ = box_->isActiveWindow(); });
        QObject::connect(box_, &QDialog::finished, box_, [this] {
            const int button = box_->standardButton(box_->clickedButton());
            auto answered = std::move(answered_);
            // Answered from the keyboard, the focus goes back to the owner's window, as from a
            // box modal to it; left alone, the window manager may give it to any other.
            const bool hadFocus = answeredWithFocus_;
            takeAway();
            if (hadFocus && owner_)
                owner_->window()->activateWindow();
            // This object may be gone once answered has run.
            if (answered)
                answered(toAnswer(button, buttons_));
        });
        accessible::joinTree(box_);
        box_->show();
        announceIfLeftUnfocused(box_, owner_);
    }
    ~OpenMessageBox() override { takeAway(); }

private:
    void takeAway()
    {
        if (QMessageBox* box = box_.data()) {
            box_ = nullptr;
            // Only our own handlers go: the accessibility cache also hears of the box's end,
            // and without that it would hand the box's dead interface to the next window made
            // at the same address, which a screen reader then cannot place or read.
            QObject::disconnect(box, nullptr, box, nullptr);
            box->hide();
            accessible::leaveTree(box);
            box->deleteLater();
        }
        if (disabledOwner_ && owner_)
            owner_->setEnabled(true);
        disabledOwner_ = false;
    }

    QPointer<QMessageBox> box_;
    QPointer<QWidget> owner_;
    bool disabledOwner_ = false;
    bool answeredWithFocus_ = false;
    Buttons buttons_;
    std::function<void(Answer)> answered_;
};

}  // namespace

std::unique_ptr<OpenQuestion> Prompter::raise(QWidget* owner, const MessageRequest& request,
                                              std::function<void(Answer)> answered)
{
    const Answer answer = ask(owner, request);
    if (answered)
        answered(answer);
    return nullptr;
}

Answer QtPrompter::ask(QWidget* owner, const MessageRequest& request)
{
    MessageBox box(request, owner, owner);
    announceIfLeftUnfocused(&box, owner);
    accessible::joinTree(&box);
    const int button = box.exec();
    accessible::leaveTree(&box);
    return toAnswer(button, request.buttons);
}

std::unique_ptr<OpenQuestion> QtPrompter::raise(QWidget* owner, const MessageRequest& request,
                                                std::function<void(Answer)> answered)
{
    return std::make_unique<OpenMessageBox>(owner, request, std::move(answered));
}

QStringList dialogNameFilters(const QStringList& filters)
{
#ifdef Q_OS_WIN
    return filters;
#else
    // The label, then the patterns in parentheses, as Qt reads a filter.
    static const QRegularExpression filter(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    QStringList translated;
    for (const QString& text : filters) {
        const QRegularExpressionMatch match = filter.match(text);
        if (!match.hasMatch()) {
            translated.append(text);
            continue;
        }
        QStringList patterns = match.captured(2).split(u' ', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        translated.append(text + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return translated;
#endif
}

void setUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.title);
#ifndef Q_OS_WIN
    dialog.setOption(QFileDialog::HideNameFilterDetails);
#endif
    const QStringList filters = dialogNameFilters(request.filters);
    dialog.setNameFilters(filters);
    if (request.selectedFilter >= 1 && request.selectedFilter <= filters.size())
        dialog.selectNameFilter(filters.at(request.selectedFilter - 1));
    // No extension added, and Open accepts a name that does not exist. The question before
    // replacing a file is the save dialog's own (SaveDialog), which spares the file offered.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString());
    dialog.setAcceptMode(request.mode == FileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

namespace {

// Saving over another game loses it: the dialog asks first, with Qt's own question in the
// interface language, and a No leaves the dialog open for another name. Saving again to the
// file it offered, the current game's, asks nothing: that replaces what the user means to.
class SaveDialog final : public QFileDialog {
public:
    SaveDialog(QWidget* owner, QString offered) : QFileDialog(owner), offered_(std::move(offered)) {}

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (acceptMode() == AcceptSave && !chosen.isEmpty() && asksBeforeReplacing(chosen.constFirst()) &&
            QMessageBox::warning(this, windowTitle(),
                                 QCoreApplication::translate("QFileDialog",
                                                             "%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(chosen.constFirst()).fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        QFileDialog::accept();
    }

private:
    bool asksBeforeReplacing(const QString& name) const
    {
        const QFileInfo file(name);
        if (!file.exists())
            return false;
        if (offered_.isEmpty())
            return true;
        // The offered name is the current game's as it was opened or saved.
        const QFileInfo offered(offered_);
        return file.absoluteFilePath() != offered.absoluteFilePath() &&
               file.canonicalFilePath() != offered.canonicalFilePath();
    }

    QString offered_;
};

}  // namespace

std::optional<QString> QtPrompter::chooseFile(QWidget* owner, const FileDialogRequest& request)
{
    SaveDialog dialog(owner, request.mode == FileDialogMode::Save ? request.fileName : QString());
    setUpFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace ui
