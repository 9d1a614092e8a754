#pragma once

#include "about/AboutOwner.h"
#include "about/WebSite.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTimer;

namespace ui {
class Label;
class Picture;
}  // namespace ui

namespace about {

class frmAboutCredits;
class frmAboutReg;

// The program's title and version, a link to the maker's web page, and a picture toy: the
// scissors set the three pictures cycling, the stop sign ends it, the rock opens the credits
// and the paper the notice. Its owner stays disabled while it is open.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    // Disables the owner's window and shows a new About window without waiting for it. The
    // window destroys itself when it closes, or when the owner's window goes; destroying it
    // unloads it as a close does. Keep it in a QPointer.
    static frmAbout* open(AboutOwner& owner, UrlOpener openUrl = {});
    ~frmAbout() override;

    // The open credits or notice window, if any.
    frmAboutCredits* creditsWindow() const;
    frmAboutReg* noticeWindow() const;

    // One step of the picture cycle.
    void Timer1_Timer();

    ui::Picture* picRock = nullptr;
    ui::Picture* picPaper = nullptr;
    ui::Picture* picScissors = nullptr;
    ui::Picture* picStop = nullptr;
    ui::Picture* picLogo = nullptr;
    ui::Label* lblTitle = nullptr;
    ui::Label* lblVersion = nullptr;
    ui::Label* Label1 = nullptr;
    ui::Label* lblContact = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    // Esc, like the close box, is OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmAbout(QWidget* owner, UrlOpener openUrl);

    void startCycle();
    void stopCycle();
    void showCredits();
    void showNotice();
    void unload();
    void place();

    QPointer<QWidget> owner_;
    UrlOpener openUrl_;
    QPointer<frmAboutCredits> credits_;
    QPointer<frmAboutReg> notice_;
    QPoint placedAt_;
    bool placing_ = false;
    bool unloaded_ = false;
};

}  // namespace about
