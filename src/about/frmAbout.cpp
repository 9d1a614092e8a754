#include "about/frmAbout.h"

#include "about/frmAboutCredits.h"
#include "about/frmAboutReg.h"
#include "ui/Controls.h"
#include "ui/Look.h"
#include "ui/Picture.h"
#include "ui/Twips.h"
#include "ui/Window.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace about {

namespace {

constexpr int kWidthTwips = 4935;
constexpr int kHeightTwips = 2355;
constexpr int kCycleMilliseconds = 500;

// The window's own Visible flag: true even while the window itself is not yet shown.
bool shown(const QWidget* control) { return !control->isHidden(); }

// The layout was drawn for a narrower face than most desktops have: a line that does not fit
// its box widens it about its middle rather than losing its ends.
void fitCentred(ui::Label* label)
{
    const int wanted = label->sizeHint().width();
    if (wanted <= label->width())
        return;
    const QRect box = label->geometry();
    const int room = label->parentWidget()->width();
    const int width = std::min(wanted, room);
    const int left = std::clamp(box.center().x() - width / 2, 0, room - width);
    label->setGeometry(left, box.y(), width, box.height());
}

}  // namespace

frmAbout* frmAbout::open(AboutOwner& owner, UrlOpener openUrl)
{
    QWidget* window = owner.ownerWindow();
    window->setEnabled(false);
    auto* about = new frmAbout(window, std::move(openUrl));
    ui::setOwner(about, window);
    about->show();
    return about;
}

frmAbout::frmAbout(QWidget* owner, UrlOpener openUrl)
    : QDialog(nullptr), owner_(owner), openUrl_(openUrl ? std::move(openUrl) : desktopUrlOpener())
{
    setObjectName(QStringLiteral("frmAbout"));
    // No Qt parent, so that disabling the owner leaves this window usable.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("About Zorvane"));
    setFont(ui::designFont(ui::Face::SansSerif, 8.25));
    setFixedSize(ui::twipsSize(kWidthTwips, kHeightTwips));

    picRock = new ui::Picture(QStringLiteral("picRock"), QStringLiteral("about_rock"),
                              tr("Rock: shows who made the game"), this);
    picRock->setGeometry(ui::twipsRect(240, 240, 705, 690));
    picPaper = new ui::Picture(QStringLiteral("picPaper"), QStringLiteral("about_paper"),
                               tr("Paper: asks for a postcard"), this);
    picPaper->setGeometry(ui::twipsRect(1080, 360, 1155, 465));
    picScissors = new ui::Picture(QStringLiteral("picScissors"), QStringLiteral("about_scissors"),
                                  tr("Scissors: sets the pictures cycling"), this);
    picScissors->setGeometry(ui::twipsRect(600, 960, 1005, 645));
    // Above the scissors, which it overlaps: while the pictures cycle it must take the click.
    picStop = new ui::Picture(QStringLiteral("picStop"), QStringLiteral("about_stop"),
                              tr("Stop sign: stops the pictures cycling"), this);
    picStop->setGeometry(ui::twipsRect(840, 1080, 480, 480));
    picLogo = new ui::Picture(QStringLiteral("picLogo"), QStringLiteral("zorvane"), tr("The Zorvane logo"), this);
    picLogo->setGeometry(ui::twipsRect(360, 1680, 480, 480));

    lblTitle = new ui::Label(QStringLiteral("lblTitle"), this);
    lblTitle->setGeometry(ui::twipsRect(2445, 375, 2205, 300));
    lblTitle->setFont(ui::designFont(ui::Face::SansSerif, 12, true));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTitle->setCaption(QStringLiteral("Zorvane"));
    lblVersion = new ui::Label(QStringLiteral("lblVersion"), this);
    lblVersion->setGeometry(ui::twipsRect(3030, 720, 795, 195));
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblVersion->setCaption(QStringLiteral("Version " ZORVANE_VERSION));

    Label1 = new ui::Label(QStringLiteral("Label1"), this);
    Label1->setGeometry(ui::twipsRect(1800, 1200, 3030, 195));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setCaption(QStringLiteral("\u00A9 2001-2003 the Zorvane Team"));
    QFont linkFont = Label1->font();
    linkFont.setUnderline(true);
    Label1->setFont(linkFont);
    QPalette linkColours = Label1->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(linkColours);
    // Blue is the link's colour on any window; on a dark one, behind it what makes it read.
    Label1->setBacked(true);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setToolTip(QStringLiteral("Click here to visit the web site..."));
    Label1->setAccessibleDescription(Label1->toolTip());

    lblContact = new ui::Label(QStringLiteral("lblContact"), this);
    lblContact->setGeometry(ui::twipsRect(2400, 1560, 1395, 195));
    lblContact->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblContact->setCaption(QStringLiteral("team@example.org"));

    for (ui::Label* label : {lblTitle, lblVersion, Label1, lblContact})
        fitCentred(label);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(ui::twipsRect(2520, 1920, 1260, 345));
    cmdOK->setDefault(true);
    // The window opens with the focus on OK; the pictures come after it in the Tab order.
    cmdOK->setFocus(Qt::OtherFocusReason);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kCycleMilliseconds);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (owner_)
            owner_->setEnabled(true);
        close();
    });
    connect(Label1, &ui::Label::Click, this, [this] { OpenWebSite(openUrl_); });
    // Tab reaches the pictures and Space presses them; Enter and Esc stay with cmdOK.
    for (ui::Picture* picture : {picRock, picPaper, picScissors, picStop})
        picture->actOnKeys(ui::Picture::KeyAct::Click, false);
    connect(picRock, &ui::Picture::Click, this, &frmAbout::showCredits);
    connect(picPaper, &ui::Picture::Click, this, &frmAbout::showNotice);
    connect(picScissors, &ui::Picture::Click, this, &frmAbout::startCycle);
    connect(picStop, &ui::Picture::Click, this, &frmAbout::stopCycle);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);
    // The About window belongs to its owner and does not outlive it.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });

    ui::followFrame(this, [this] { place(); });
}

frmAbout::~frmAbout() { unload(); }

frmAboutCredits* frmAbout::creditsWindow() const { return credits_; }

frmAboutReg* frmAbout::noticeWindow() const { return notice_; }

void frmAbout::startCycle()
{
    const bool focused = picScissors->hasFocus();
    picStop->setEnabled(true);
    picRock->setEnabled(false);
    picPaper->setEnabled(false);
    picScissors->setEnabled(false);
    picRock->show();
    picPaper->hide();
    picScissors->hide();
    picStop->show();
    // Started from the keyboard, the next Space stops it.
    if (focused)
        picStop->setFocus(Qt::OtherFocusReason);
    Timer1->start();
}

void frmAbout::Timer1_Timer()
{
    if (shown(picRock)) {
        picRock->hide();
        picPaper->show();
    } else if (shown(picPaper)) {
        picPaper->hide();
        picScissors->show();
    } else if (shown(picScissors)) {
        picScissors->hide();
        picRock->show();
    }
}

void frmAbout::stopCycle()
{
    Timer1->stop();
    const bool focused = picStop->hasFocus();
    picStop->setEnabled(false);
    for (ui::Picture* picture : {picRock, picPaper, picScissors}) {
        picture->setEnabled(true);
        picture->show();
    }
    picStop->hide();
    if (focused)
        picScissors->setFocus(Qt::OtherFocusReason);
}

void frmAbout::showCredits()
{
    setEnabled(false);
    credits_ = new frmAboutCredits(*this);
    credits_->open();
}

void frmAbout::showNotice()
{
    setEnabled(false);
    notice_ = new frmAboutReg(*this);
    notice_->open();
}

void frmAbout::reject() { cmdOK->click(); }

void frmAbout::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    delete credits_;
    delete notice_;
    if (owner_)
        owner_->setEnabled(true);
}

void frmAbout::closeEvent(QCloseEvent* event)
{
    // While the credits or the notice is open, the window takes no input, its close box included.
    if (event->spontaneous() && !isEnabled()) {
        event->ignore();
        return;
    }
    unload();
    event->accept();
}

void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    place();
}

void frmAbout::place()
{
    placing_ = true;
    ui::centreOnOwner(this, owner_);
    placedAt_ = pos();
    placing_ = false;
}

void frmAbout::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Qt cannot take the move command away from the window manager; a window it moved goes
    // straight back to its place over the window it belongs to.
    if (!placing_ && isVisible() && pos() != placedAt_)
        QTimer::singleShot(0, this, [this] {
            if (pos() != placedAt_)
                place();
        });
}

}  // namespace about
