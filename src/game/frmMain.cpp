#include "game/frmMain.h"

#include "game/Round.h"
#include "files/FileTypeRegistration.h"
#include "game/frmClrDlg.h"
#include "lang/Catalog.h"
#include "lang/Settings.h"
#include "lang/frmNewOptions.h"
#include "ui/Look.h"
#include "ui/Prompter.h"
#include "ui/StatusBar.h"
#include "ui/Twips.h"
#include "ui/Window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <exception>

using ui::twips;

namespace {

constexpr auto kFourBlanks = "    ";

ui::Label* makeLabel(const QString& name, QWidget* parent, int x, int y, Qt::Alignment alignment, bool autoSize)
{
    auto* label = new ui::Label(name, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->move(twips(x, y));
    label->setAutoSize(autoSize);
    return label;
}

ui::Picture* makePicture(const QString& name, const QString& art, const QString& description, QWidget* parent,
                         QRect twipsGeometry)
{
    auto* picture = new ui::Picture(name, art, description, parent);
    picture->setGeometry(ui::twipsRect(twipsGeometry.x(), twipsGeometry.y(), twipsGeometry.width(),
                                       twipsGeometry.height()));
    return picture;
}

QAction* makeAction(QObject* parent, const QString& name, const QString& caption,
                    const QKeySequence& shortcut = QKeySequence())
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

QAction* makeSeparator(QObject* parent, const QString& name)
{
    auto* action = new QAction(parent);
    action->setObjectName(name);
    action->setSeparator(true);
    return action;
}

}  // namespace

frmMain::frmMain(Services services) : services_(std::move(services))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ui::artIcon(QStringLiteral("zorvane")));
    setAcceptDrops(true);
    buildClientArea();
    buildToolbar();
    buildMenus();
    wireControls();
    resize(twips(kNarrowWidthTwips), twips(kHeightTwips));
    ui::followFrame(this, [this] { applyDesignSize(); });
}

frmMain::~frmMain() = default;

void frmMain::buildClientArea()
{
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->installEventFilter(this);
    // The layout is drawn for the classic 8-point dialog font; menus keep the desktop's.
    clientArea->setFont(ui::designFont(ui::Face::SansSerif, 8.25));
    setCentralWidget(clientArea);
    QWidget* area = clientArea;

    auto makeMoveButton = [area](const QString& name, const QString& caption, QRect g) {
        auto* button = new ui::OptionButton(name, caption, area);
        button->setGeometry(ui::twipsRect(g.x(), g.y(), g.width(), g.height()));
        return button;
    };
    Option1 = makeMoveButton(QStringLiteral("Option1"), QStringLiteral("&Rock"), {480, 600, 1095, 375});
    Option2 = makeMoveButton(QStringLiteral("Option2"), QStringLiteral("&Paper"), {1800, 600, 975, 375});
    Option3 = makeMoveButton(QStringLiteral("Option3"), QStringLiteral("&Scissors"), {2880, 600, 1095, 375});

    // Fixed-size labels break a long move line onto a second line rather than cut it.
    Label1 = makeLabel(QStringLiteral("Label1"), area, 1560, 1320, Qt::AlignHCenter, false);
    Label1->resize(ui::twipsSize(1455, 375));
    Label1->setWordWrap(true);
    Label2 = makeLabel(QStringLiteral("Label2"), area, 1560, 1920, Qt::AlignHCenter, false);
    Label2->resize(ui::twipsSize(1455, 375));
    Label2->setWordWrap(true);

    const QFont markFont = ui::designFont(ui::Face::SansSerif, 18, true);
    Label4 = makeLabel(QStringLiteral("Label4"), area, 660, 1680, Qt::AlignHCenter, true);
    Label4->setFont(markFont);
    Label5 = makeLabel(QStringLiteral("Label5"), area, 3720, 1680, Qt::AlignHCenter, true);
    Label5->setFont(markFont);
    Label3 = makeLabel(QStringLiteral("Label3"), area, 2250, 2520, Qt::AlignHCenter, true);

    Picture1 = makePicture(QStringLiteral("Picture1"), QStringLiteral("user_rock"), tr("Your rock"), area,
                           {360, 2880, 1095, 975});
    Picture5 = makePicture(QStringLiteral("Picture5"), QStringLiteral("user_paper"), tr("Your paper"), area,
                           {360, 2880, 1095, 975});
    Picture2 = makePicture(QStringLiteral("Picture2"), QStringLiteral("user_scissors"), tr("Your scissors"), area,
                           {600, 3000, 1005, 675});
    Picture4 = makePicture(QStringLiteral("Picture4"), QStringLiteral("opp_rock"), tr("Opponent's rock"), area,
                           {2880, 2880, 1095, 975});
    Picture3 = makePicture(QStringLiteral("Picture3"), QStringLiteral("opp_paper"), tr("Opponent's paper"), area,
                           {2880, 2880, 1095, 975});
    Picture6 = makePicture(QStringLiteral("Picture6"), QStringLiteral("opp_scissors"), tr("Opponent's scissors"), area,
                           {2760, 3000, 1005, 675});

    Label6 = makeLabel(QStringLiteral("Label6"), area, 1920, 3120, Qt::AlignHCenter, true);
    Label6->setFont(ui::designFont(ui::Face::TimesNewRoman, 20.25, true));
    Label6->setCaption(QStringLiteral("VS"));

    Command1 = new QPushButton(QStringLiteral("&Clear"), area);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(ui::twipsRect(720, 4080, 1455, 375));
    Command2 = new QPushButton(QStringLiteral("&New Game..."), area);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(ui::twipsRect(2280, 4080, 1455, 375));
    Command2->setEnabled(false);

    const QFont headingFont = ui::designFont(ui::Face::Arial, 15.75, true);
    auto makeHeading = [&](const QString& name, int x, int y, const QString& caption, QColor colour) {
        auto* heading = makeLabel(name, area, x, y, Qt::AlignLeft, true);
        heading->setFont(headingFont);
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, colour);
        heading->setPalette(palette);
        heading->setCaption(caption);
        return heading;
    };
    Label7 = makeHeading(QStringLiteral("Label7"), 4305, 600, QStringLiteral("Wins"), QColor(0xFF, 0x00, 0x00));
    Label8 = makeHeading(QStringLiteral("Label8"), 4320, 1440, QStringLiteral("Losses"), QColor(0xFF, 0xFF, 0xFF));
    Label9 = makeHeading(QStringLiteral("Label9"), 4320, 2280, QStringLiteral("Ties"), QColor(0x00, 0x00, 0xFF));
    Label13 = makeHeading(QStringLiteral("Label13"), 4320, 3120, QStringLiteral("Games"), QColor(0xFF, 0xFF, 0x00));

    const QFont counterFont = ui::designFont(ui::Face::SansSerif, 9.75);
    auto makeCounter = [&](const QString& name, int x, int y, Qt::Alignment alignment) {
        auto* counter = makeLabel(name, area, x, y, alignment, true);
        counter->setFont(counterFont);
        return counter;
    };
    Label10 = makeCounter(QStringLiteral("Label10"), 4440, 1080, Qt::AlignLeft);
    Label11 = makeCounter(QStringLiteral("Label11"), 4440, 1920, Qt::AlignLeft);
    Label12 = makeCounter(QStringLiteral("Label12"), 4440, 2760, Qt::AlignLeft);
    Label14 = makeCounter(QStringLiteral("Label14"), 4440, 3600, Qt::AlignLeft);

    Picture7 = makePicture(QStringLiteral("Picture7"), QStringLiteral("clear_stats"), tr("Clear the statistics"), area,
                           {4320, 3960, 480, 480});
    Picture11 = makePicture(QStringLiteral("Picture11"), QStringLiteral("more_stats"), tr("Show more statistics"),
                            area, {5040, 3960, 480, 480});
    Picture11->setToolTip(QStringLiteral("more statistics"));
    Picture12 = makePicture(QStringLiteral("Picture12"), QStringLiteral("less_stats"), tr("Show less statistics"),
                            area, {5040, 3960, 480, 480});
    Picture12->setToolTip(QStringLiteral("less statistics"));

    Line1 = new QFrame(area);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::VLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setGeometry(twips(5760), twips(480), 1, twips(4440 - 480));
    // A line is decoration: clicks on it belong to the window's surface.
    Line1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Picture8 = makePicture(QStringLiteral("Picture8"), QStringLiteral("user_rock"), tr("Rock"), area,
                           {5880, 720, 495, 615});
    Picture9 = makePicture(QStringLiteral("Picture9"), QStringLiteral("user_paper"), tr("Paper"), area,
                           {5880, 1920, 490, 615});
    Picture10 = makePicture(QStringLiteral("Picture10"), QStringLiteral("stats_scissors"), tr("Scissors"), area,
                            {6000, 3480, 360, 345});
    Label16 = makeCounter(QStringLiteral("Label16"), 6120, 1440, Qt::AlignHCenter);
    Label22 = makeCounter(QStringLiteral("Label22"), 6120, 2640, Qt::AlignHCenter);
    Label28 = makeCounter(QStringLiteral("Label28"), 6120, 4080, Qt::AlignHCenter);

    Picture13 = makePicture(QStringLiteral("Picture13"), QStringLiteral("won"), tr("Won with rock"), area,
                            {6480, 600, 480, 480});
    Picture15 = makePicture(QStringLiteral("Picture15"), QStringLiteral("won"), tr("Won with paper"), area,
                            {6480, 1920, 480, 480});
    Picture16 = makePicture(QStringLiteral("Picture16"), QStringLiteral("won"), tr("Won with scissors"), area,
                            {6480, 3360, 480, 480});
    Label18 = makeCounter(QStringLiteral("Label18"), 7080, 720, Qt::AlignHCenter);
    Label24 = makeCounter(QStringLiteral("Label24"), 7080, 2040, Qt::AlignHCenter);
    Label30 = makeCounter(QStringLiteral("Label30"), 7080, 3480, Qt::AlignHCenter);

    Picture14 = makePicture(QStringLiteral("Picture14"), QStringLiteral("lost"), tr("Lost with rock"), area,
                            {6480, 1200, 480, 480});
    Picture17 = makePicture(QStringLiteral("Picture17"), QStringLiteral("lost"), tr("Lost with paper"), area,
                            {6480, 2520, 480, 480});
    Picture18 = makePicture(QStringLiteral("Picture18"), QStringLiteral("lost"), tr("Lost with scissors"), area,
                            {6480, 3960, 480, 480});
    Label20 = makeCounter(QStringLiteral("Label20"), 7080, 1320, Qt::AlignHCenter);
    Label26 = makeCounter(QStringLiteral("Label26"), 7080, 2640, Qt::AlignHCenter);
    Label32 = makeCounter(QStringLiteral("Label32"), 7080, 4080, Qt::AlignHCenter);
    for (ui::Label* counter : {Label16, Label22, Label28, Label18, Label24, Label30, Label20, Label26, Label32})
        counter->setCaption(QStringLiteral("0"));

    StatusBar1 = new ui::StatusBar(QStringLiteral("StatusBar1"), area);
    StatusBar1->setPanelText(1, QStringLiteral("ENG"));
}

void frmMain::buildToolbar()
{
    tbToolBar = new QToolBar(clientArea);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setIconSize(QSize(16, 16));
    struct Button {
        const char* key;
        const char* toolTip;
        const char* themeIcon;
        const char* art;
    };
    static constexpr Button kButtons[] = {
        {"New", "New", "document-new", "tb_new"},
        {"Open", "Open", "document-open", "tb_open"},
        {"Save", "Save", "document-save", "tb_save"},
        {"toolbox", "Options", "preferences-system", "tb_options"},
        {"x7", "Clear", "edit-clear", "tb_clear"},
        {"Help", "Help", "help-contents", "tb_help"},
        {"1p", "1 player mode", nullptr, "tb_1p"},
        {"2p", "2 player mode", nullptr, "tb_2p"},
    };
    for (const Button& button : kButtons) {
        const QString key = QString::fromLatin1(button.key);
        const QString art = QString::fromLatin1(button.art);
        const QIcon icon = button.themeIcon ? ui::themedIcon(QString::fromLatin1(button.themeIcon), art)
                                            : ui::artIcon(art);
        QAction* action = tbToolBar->addAction(icon, QString::fromLatin1(button.toolTip));
        action->setObjectName(QStringLiteral("tbButton_") + key);
        action->setData(key);
        action->setToolTip(QString::fromLatin1(button.toolTip));
        connect(action, &QAction::triggered, this, [this, action] { tbToolBar_ButtonClick(action->data().toString()); });
    }
}

QAction* frmMain::toolbarButton(const QString& key) const
{
    const auto actions = tbToolBar->actions();
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [&key](const QAction* action) { return action->data().toString() == key; });
    return found == actions.end() ? nullptr : *found;
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = makeAction(this, QStringLiteral("mnuFileNew"), QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = makeAction(this, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open..."),
                             QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = makeAction(this, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"),
                             QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileBar4 = makeSeparator(this, QStringLiteral("mnuFileBar4"));
    mnuFileExit = makeAction(this, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));
    mnuFile->addActions({mnuFileNew, mnuFileOpen, mnuFileSave, mnuFileBar4, mnuFileExit});

    mnuView = bar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewToolbar = makeAction(this, QStringLiteral("mnuViewToolbar"), QStringLiteral("&Toolbar"), QKeySequence(Qt::Key_F8));
    mnuViewStatusBar = makeAction(this, QStringLiteral("mnuViewStatusBar"), QStringLiteral("Status &Bar"),
                                  QKeySequence(Qt::Key_F9));
    for (QAction* toggle : {mnuViewToolbar, mnuViewStatusBar}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    mnuViewBar0 = makeSeparator(this, QStringLiteral("mnuViewBar0"));
    mnuViewRefresh = makeAction(this, QStringLiteral("mnuViewRefresh"), QStringLiteral("&Clear Game Area"));
    mnuViewStats = makeAction(this, QStringLiteral("mnuViewStats"), QStringLiteral("Clear &Statistics"),
                              QKeySequence(Qt::Key_F11));
    mnuViewOptions = makeAction(this, QStringLiteral("mnuViewOptions"), QStringLiteral("&Options..."),
                                QKeySequence(Qt::Key_F12));
    mnuViewBar1 = makeSeparator(this, QStringLiteral("mnuViewBar1"));
    mnuView1p = makeAction(this, QStringLiteral("mnuView1p"), QStringLiteral("&1 player"),
                           QKeySequence(Qt::CTRL | Qt::Key_F1));
    mnuView2p = makeAction(this, QStringLiteral("mnuView2p"), QStringLiteral("&2 players"),
                           QKeySequence(Qt::CTRL | Qt::Key_F2));
    mnuView->addActions({mnuViewToolbar, mnuViewStatusBar, mnuViewBar0, mnuViewRefresh, mnuViewStats, mnuViewOptions,
                         mnuViewBar1, mnuView1p, mnuView2p});

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = makeAction(this, QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents"),
                                 QKeySequence(Qt::Key_F1));
    mnuHelpAbout = makeAction(this, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About Zorvane"));
    mnuHelpCheat = makeAction(this, QStringLiteral("mnuHelpCheat"), QStringLiteral("C&heat"),
                              QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuHelpCheat->setCheckable(true);
    mnuHelp->addActions({mnuHelpContents, mnuHelpAbout, mnuHelpCheat});

    // The pop-up menu is designed as an invisible menu of the bar. Kept out of the bar, so
    // that its access key cannot compete with the Paper button's.
    mnuPop1 = new QMenu(QStringLiteral("&PopUp1"), this);
    mnuPop1->setObjectName(QStringLiteral("mnuPop1"));
    mnuPop1->menuAction()->setVisible(false);
    mnuPopClear = makeAction(this, QStringLiteral("mnuPopClear"), QStringLiteral("&Clear"));
    mnuPopOptions = makeAction(this, QStringLiteral("mnuPopOptions"), QStringLiteral("&Options"));
    mnuPopHelp = makeAction(this, QStringLiteral("mnuPopHelp"), QStringLiteral("&Help"));
    mnuPop1->addActions({mnuPopClear, mnuPopOptions, mnuPopHelp});
}

void frmMain::wireControls()
{
    connect(Option1, &ui::OptionButton::Click, this, [this] { moveClick(game::kRock); });
    connect(Option2, &ui::OptionButton::Click, this, [this] { moveClick(game::kPaper); });
    connect(Option3, &ui::OptionButton::Click, this, [this] { moveClick(game::kScissors); });
    connect(Command1, &QPushButton::clicked, this, &frmMain::ClearGameArea);

    connect(mnuFileNew, &QAction::triggered, this, &frmMain::newGame);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::openGame);
    connect(mnuFileSave, &QAction::triggered, this, [this] { saveGame(); });
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuViewToolbar, &QAction::toggled, tbToolBar, &QWidget::setVisible);
    connect(mnuViewStatusBar, &QAction::toggled, StatusBar1, &QWidget::setVisible);
    connect(mnuViewRefresh, &QAction::triggered, this, &frmMain::ClearGameArea);
    connect(mnuPopClear, &QAction::triggered, Command1, &QPushButton::click);
    connect(mnuViewOptions, &QAction::triggered, this, &frmMain::showOptions);
    connect(mnuPopOptions, &QAction::triggered, this, &frmMain::showOptions);
    connect(mnuViewStats, &QAction::triggered, this, &frmMain::clearStatistics);
    connect(Picture7, &ui::Picture::DblClick, this, &frmMain::clearStatistics);
    connect(Picture11, &ui::Picture::Click, this, &frmMain::moreStatistics);
    connect(Picture12, &ui::Picture::Click, this, &frmMain::lessStatistics);
}

void frmMain::load()
{
    if (files::fileTypeRegistrationDue())
        files::RegisterFileType();

    designWidthTwips_ = kNarrowWidthTwips;
    setOuterWidthTwips(kNarrowWidthTwips);
    enforceHeight();

    for (ui::Picture* picture : {Picture1, Picture2, Picture3, Picture4, Picture5, Picture6, Picture12})
        picture->hide();
    for (ui::Label* label : {Label1, Label2, Label3, Label4, Label5})
        label->setCaption(QString());
    zeroStatistics();
    for (ui::OptionButton* button : {Option1, Option2, Option3}) {
        button->setEnabled(true);
        button->setValue(false);
    }
    doneSomething = 0;
    got_a_file = 0;
    playerMode = QStringLiteral("one");

    makeChanges();
    show();
    applyDesignSize();
    if (!services_.commandLine.isEmpty())
        LoadGameFile();
}

void frmMain::moveClick(qint16 move)
{
    ui::OptionButton* const buttons[] = {Option1, Option2, Option3};
    ui::OptionButton* clicked = buttons[move - 1];
    qint16* const played[] = {&rocks_amt, &paps_amt, &scis_amt};
    ui::Label* const playedLabels[] = {Label16, Label22, Label28};

    Label2->setCaption(QString());
    game::increment(doneSomething);
    for (ui::OptionButton* button : buttons) {
        if (button != clicked)
            button->setEnabled(false);
    }
    Label1->setCaption(uchoz + clicked->text());
    showOwnSide(move);

    // Drawn on every click, whatever the mode, so the sequence of draws never depends on it.
    qint16 opponent = game::drawMove(services_.random());
    if (playerMode == QLatin1String("one") && mnuHelpCheat->isChecked() && mnuHelpCheat->isEnabled())
        opponent = game::beatenBy(move);

    game::increment(*played[move - 1]);
    playedLabels[move - 1]->setCaption(QString::number(*played[move - 1]));

    myPick(move, opponent);
}

void frmMain::showOwnSide(qint16 move)
{
    Picture1->setVisible(move == game::kRock);
    Picture5->setVisible(move == game::kPaper);
    Picture2->setVisible(move == game::kScissors);
}

void frmMain::myPick(qint16 yours, qint16 mine)
{
    if (mine >= game::kRock && mine <= game::kScissors) {
        Picture4->setVisible(mine == game::kRock);
        Picture3->setVisible(mine == game::kPaper);
        Picture6->setVisible(mine == game::kScissors);
        ui::OptionButton* const buttons[] = {Option1, Option2, Option3};
        Label2->setCaption(ichoz + buttons[mine - 1]->text());
    }

    if (const auto outcome = game::outcomeOf(yours, mine)) {
        QString firstHalf;
        switch (outcome->fragment) {
        case game::Fragment::SameThing: break;
        case game::Fragment::RockBreaksScissors: firstHalf = rvs; break;
        case game::Fragment::PaperCoversRock: firstHalf = pvr; break;
        case game::Fragment::ScissorsCutPaper: firstHalf = svp; break;
        }
        hostWin = QString::fromLatin1(outcome->code);
        qint16* const won[] = {&rw_amt, &pw_amt, &sw_amt};
        qint16* const lost[] = {&rl_amt, &pl_amt, &sl_amt};
        ui::Label* const wonLabels[] = {Label18, Label24, Label30};
        ui::Label* const lostLabels[] = {Label20, Label26, Label32};
        switch (outcome->result) {
        case game::Result::Tie:
            Label3->setCaption(sameT);
            Label4->setCaption(QString());
            Label5->setCaption(QString());
            game::increment(tie_amt);
            Label12->setCaption(QString::number(tie_amt));
            break;
        case game::Result::Win:
            Label3->setCaption(firstHalf + uwin);
            Label4->setCaption(uwin2);
            Label5->setCaption(QString());
            game::increment(wins_amt);
            Label10->setCaption(QString::number(wins_amt));
            game::increment(*won[yours - 1]);
            wonLabels[yours - 1]->setCaption(QString::number(*won[yours - 1]));
            break;
        case game::Result::Lose:
            Label3->setCaption(firstHalf + iwin);
            Label4->setCaption(QString());
            Label5->setCaption(cpuOr2p);
            game::increment(loss_amt);
            Label11->setCaption(QString::number(loss_amt));
            game::increment(*lost[yours - 1]);
            lostLabels[yours - 1]->setCaption(QString::number(*lost[yours - 1]));
            break;
        }
    }

    StatusBar1->setPanelText(2, Label3->text() + QLatin1String(kFourBlanks));
    rewriteGamesLabel();

    for (ui::OptionButton* button : {Option1, Option2, Option3}) {
        button->setEnabled(playerMode != QLatin1String("two"));
        button->setValue(false);
    }
    if (playerMode == QLatin1String("two"))
        Command2->setText(QStringLiteral("New Game..."));
}

void frmMain::ClearGameArea()
{
    for (ui::Picture* picture : {Picture1, Picture2, Picture3, Picture4, Picture5, Picture6})
        picture->hide();
    for (ui::Label* label : {Label1, Label2, Label3, Label4, Label5})
        label->setCaption(QString());
    StatusBar1->setPanelText(2, QString());
    for (ui::OptionButton* button : {Option1, Option2, Option3}) {
        button->setEnabled(true);
        button->setValue(false);
    }
}

void frmMain::rewriteCounterLabels()
{
    Label10->setCaption(QString::number(wins_amt));
    Label11->setCaption(QString::number(loss_amt));
    Label12->setCaption(QString::number(tie_amt));
    Label16->setCaption(QString::number(rocks_amt));
    Label18->setCaption(QString::number(rw_amt));
    Label20->setCaption(QString::number(rl_amt));
    Label22->setCaption(QString::number(paps_amt));
    Label24->setCaption(QString::number(pw_amt));
    Label26->setCaption(QString::number(pl_amt));
    Label28->setCaption(QString::number(scis_amt));
    Label30->setCaption(QString::number(sw_amt));
    Label32->setCaption(QString::number(sl_amt));
    rewriteGamesLabel();
}

void frmMain::rewriteGamesLabel()
{
    // The total is held to the 16-bit range like the counters, so a saved game always fits the file.
    const int games = int(wins_amt) + int(loss_amt) + int(tie_amt);
    Label14->setCaption(QString::number(std::clamp(games, -32768, 32767)));
}

void frmMain::makeChanges()
{
    const lang::Preferences stored = lang::readPreferences();
    key1P1 = stored.onePOnly;
    keyCA1 = stored.cheatAllow;
    keyCH1 = stored.clrHides;
    keyOV1 = stored.langOverride;
    keySC1 = stored.statsClr;
    keySL1 = stored.startLang;
    keySM1 = stored.statsMore;

    mirrorIntoOptions();
    applyLanguage();

    if (keyCA1 == QLatin1String("CHT"))
        mnuHelpCheat->setEnabled(true);
    else if (keyCA1 == QLatin1String("NCH"))
        mnuHelpCheat->setEnabled(false);

    QAction* twoPlayerButton = toolbarButton(QStringLiteral("2p"));
    if (key1P1 == QLatin1String("TRUE")) {
        if (playerMode == QLatin1String("two")) {
            playerMode = QStringLiteral("one");
            mnuHelpCheat->setEnabled(keyCA1 != QLatin1String("NCH"));
            Command2->setEnabled(false);
            cpuOr2p = QStringLiteral("CPU");
            playModeLangSets();
        }
        twoPlayerButton->setEnabled(false);
        mnuView2p->setEnabled(false);
    } else if (key1P1 == QLatin1String("FALSE")) {
        twoPlayerButton->setEnabled(true);
        mnuView2p->setEnabled(true);
    }

    mirrorIntoClearDialog();

    if (keySM1 == QLatin1String("TRUE")) {
        setOuterWidthTwips(kWideWidthTwips);
        Picture11->hide();
        Picture12->show();
    } else if (keySM1 == QLatin1String("FALSE")) {
        setOuterWidthTwips(kNarrowWidthTwips);
        Picture12->hide();
        Picture11->show();
    }
}

void frmMain::applyLanguage()
{
    const auto language = lang::languageFromCode(keySL1);
    if (!language)
        return;
    const lang::Column& c = lang::column(*language);
    using lang::text;

    Option1->setText(text(c.Option1));
    Option2->setText(text(c.Option2));
    Option3->setText(text(c.Option3));
    Command1->setText(text(c.Command1));
    Command2->setText(text(c.Command2));
    Label7->setCaption(text(c.Label7));
    Label8->setCaption(text(c.Label8));
    Label9->setCaption(text(c.Label9));
    Label13->setCaption(text(c.Label13));

    const auto buttons = tbToolBar->actions();
    for (int i = 0; i < int(c.toolTips.size()) && i < buttons.size(); ++i)
        buttons.at(i)->setToolTip(text(c.toolTips[size_t(i)]));

    StatusBar1->setPanelText(1, text(c.statusPanel1));
    StatusBar1->setPanelText(2, QString());
    Picture7->setToolTip(text(c.Picture7ToolTip));
    Picture11->setToolTip(text(c.Picture11ToolTip));
    Picture12->setToolTip(text(c.Picture12ToolTip));

    mnuFile->setTitle(text(c.mnuFile));
    mnuFileNew->setText(text(c.mnuFileNew));
    mnuFileOpen->setText(text(c.mnuFileOpen));
    mnuFileSave->setText(text(c.mnuFileSave));
    mnuFileExit->setText(text(c.mnuFileExit));
    mnuView->setTitle(text(c.mnuView));
    mnuViewToolbar->setText(text(c.mnuViewToolbar));
    mnuViewStatusBar->setText(text(c.mnuViewStatusBar));
    mnuViewRefresh->setText(text(c.mnuViewRefresh));
    mnuViewStats->setText(text(c.mnuViewStats));
    mnuViewOptions->setText(text(c.mnuViewOptions));
    mnuView1p->setText(text(c.mnuView1p));
    mnuView2p->setText(text(c.mnuView2p));
    mnuHelp->setTitle(text(c.mnuHelp));
    mnuHelpContents->setText(text(c.mnuHelpContents));
    mnuHelpCheat->setText(text(c.mnuHelpCheat));
    mnuPopClear->setText(text(c.mnuPopClear));
    mnuPopOptions->setText(text(c.mnuPopOptions));
    mnuPopHelp->setText(text(c.mnuPopHelp));

    clearDialog().applyLanguage(c);

    rvs = text(c.rvs);
    pvr = text(c.pvr);
    svp = text(c.svp);
    uwin = text(c.uwin);
    uwin2 = text(c.uwin2);
    uchoz = text(c.uchoz);
    sameT = text(c.sameT);
    fileNoGood = text(c.fileNoGood);
    saveItNow = text(c.saveItNow);
    already1 = text(c.already1);
    already2 = text(c.already2);
    if (playerMode == QLatin1String("two")) {
        iwin = text(c.iwinTwoPlayers);
        ichoz = text(c.ichozTwoPlayers);
        cpuOr2p = text(c.cpuOr2pTwoPlayers);
    } else {
        iwin = text(c.iwinOnePlayer);
        ichoz = text(c.ichozOnePlayer);
        cpuOr2p = text(c.cpuOr2pOnePlayer);
    }
    if (c.currentFile)
        currentFile = text(c.currentFile);

    frmCap = text(c.frmCap);
    setWindowTitle(got_a_file != 0 ? frmCap + QStringLiteral(" -- ") + cdbox.FileName : frmCap);
}

void frmMain::playModeLangSets()
{
    keySL1 = lang::readSetting(QStringLiteral("startLang"), QStringLiteral("ENG"));
    const auto language = lang::languageFromCode(keySL1);
    if (!language)
        return;
    const lang::Column& c = lang::column(*language);
    if (playerMode == QLatin1String("two")) {
        iwin = lang::text(c.iwinTwoPlayers);
        ichoz = lang::text(c.ichozTwoPlayers);
    } else {
        iwin = lang::text(c.iwinOnePlayerModeSwitch);
        ichoz = lang::text(c.ichozOnePlayer);
    }
}

void frmMain::mirrorIntoOptions()
{
    if (!options_) {
        // Creating the dialog runs a complete nested application of the settings, which finds
        // the dialog already in place.
        options_ = std::make_unique<frmNewOptions>(*this);
        loadOrder_.append(options_.get());
        options_->load();
    }
    options_->mirror({key1P1, keyCA1, keyCH1, keyOV1, keySC1, keySL1, keySM1});
}

frmClrDlg& frmMain::clearDialog()
{
    if (!clrDlg_) {
        clrDlg_ = std::make_unique<frmClrDlg>(*this);
        loadOrder_.append(clrDlg_.get());
    }
    return *clrDlg_;
}

void frmMain::mirrorIntoClearDialog()
{
    frmClrDlg& dialog = clearDialog();
    if (keySC1 == QLatin1String("CLR"))
        dialog.Option1->setValue(true);
    else if (keySC1 == QLatin1String("CLS"))
        dialog.Option2->setValue(true);
    if (keyCH1 == QLatin1String("TRUE"))
        dialog.Check1->setValue(true);
    else if (keyCH1 == QLatin1String("FALSE"))
        dialog.Check1->setValue(false);
}

void frmMain::optionsClosed()
{
    // Called from the dialog's own close event: destroy it once that event is over.
    if (options_) {
        loadOrder_.removeAll(options_.get());
        options_.release()->deleteLater();
    }
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("New")) {
        runCommand(newGameSteps(), OnError::GoOn);
    } else if (key == QLatin1String("Open")) {
        runCommand(openGameSteps(), OnError::GoOn);
    } else if (key == QLatin1String("Save")) {
        runCommand(saveGameSteps(std::make_shared<bool>()), OnError::GoOn);
    } else if (key == QLatin1String("toolbox")) {
        runCommand({[this] { showOptions(); return true; }}, OnError::GoOn);
    } else if (key == QLatin1String("x7")) {
        runCommand({[this] { Command1->click(); return true; }}, OnError::GoOn);
    } else if (key == QLatin1String("Help")) {
    } else if (key == QLatin1String("1p")) {
    } else if (key == QLatin1String("2p")) {
    }
}

void frmMain::runCommand(const std::vector<Step>& steps, OnError onError)
{
    for (const Step& step : steps) {
        if (onError == OnError::Stop) {
            if (!step())
                return;
            continue;
        }
        try {
            if (!step())
                return;
        } catch (const std::exception&) {
            // Passed over: the toolbar's commands go on with their next step.
        }
    }
}

ui::Answer frmMain::savePrompt(ui::Buttons buttons)
{
    return services_.prompter->ask(this, {saveItNow + currentFile + u'?', frmCap, ui::Icon::Exclamation, buttons});
}

void frmMain::tell(const QString& text, ui::Icon icon)
{
    services_.prompter->ask(this, {text, frmCap, icon, ui::Buttons::Ok});
}

void frmMain::showOptions()
{
    setEnabled(false);
    if (!options_) {
        options_ = std::make_unique<frmNewOptions>(*this);
        loadOrder_.append(options_.get());
        options_->load();
    }
    ui::setOwner(options_.get(), this);
    options_->show();
}

void frmMain::clearStatistics()
{
    frmClrDlg& dialog = clearDialog();
    if (dialog.Check1->value() != Qt::Checked) {
        dialog.open();
        return;
    }
    // The user chose not to be asked: clear as the last confirmed choice says.
    if (dialog.newGame == 1) {
        Picture7->setToolTip(QStringLiteral("Close current game"));
        setWindowTitle(frmCap);
        cdbox.FileName.clear();
    } else {
        Picture7->setToolTip(QStringLiteral("Clear current game"));
    }
    zeroStatistics();
}

void frmMain::zeroStatistics()
{
    wins_amt = loss_amt = tie_amt = 0;
    rocks_amt = paps_amt = scis_amt = 0;
    rw_amt = pw_amt = sw_amt = 0;
    rl_amt = pl_amt = sl_amt = 0;
    rewriteCounterLabels();
}

void frmMain::moreStatistics()
{
    setOuterWidthTwips(kWideWidthTwips);
    lang::writeSetting(QStringLiteral("statsMore"), QStringLiteral("TRUE"));
    Picture11->hide();
    Picture12->show();
}

void frmMain::lessStatistics()
{
    setOuterWidthTwips(kNarrowWidthTwips);
    lang::writeSetting(QStringLiteral("statsMore"), QStringLiteral("FALSE"));
    Picture12->hide();
    Picture11->show();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (shutDown_) {
        event->accept();
        return;
    }
    // A disabled window has a dialog open that must be answered first.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (doneSomething != 0 && savePrompt(ui::Buttons::YesNo) == ui::Answer::Yes)
        saveGame();
    shutDown_ = true;
    // Every other window goes, newest first; the connection panel last.
    for (auto it = loadOrder_.crbegin(); it != loadOrder_.crend(); ++it) {
        if (*it == options_.get())
            options_.reset();
        else if (*it == clrDlg_.get())
            clrDlg_.reset();
    }
    loadOrder_.clear();
    event->accept();
}

int frmMain::outerHeight() const
{
    const QMargins m = ui::frameMargins(this);
    return height() + m.top() + m.bottom();
}

int frmMain::outerWidth() const
{
    const QMargins m = ui::frameMargins(this);
    return width() + m.left() + m.right();
}

void frmMain::setOuterWidthTwips(int widthTwips)
{
    designWidthTwips_ = widthTwips;
    const QMargins m = ui::frameMargins(this);
    resize(std::max(1, twips(widthTwips) - m.left() - m.right()), height());
}

void frmMain::enforceHeight()
{
    const QMargins m = ui::frameMargins(this);
    const int target = std::max(1, twips(kHeightTwips) - m.top() - m.bottom());
    if (minimumHeight() != target || maximumHeight() != target) {
        setMinimumHeight(target);
        setMaximumHeight(target);
    }
    if (height() != target)
        resize(width(), target);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!isMinimized())
        enforceHeight();
    layoutBars();
}

void frmMain::applyDesignSize()
{
    setOuterWidthTwips(designWidthTwips_);
    enforceHeight();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        enforceHeight();
}

void frmMain::layoutBars()
{
    if (!clientArea)
        return;
    tbToolBar->setGeometry(0, 0, clientArea->width(), twips(360));
    StatusBar1->setGeometry(0, clientArea->height() - twips(255), clientArea->width(), twips(255));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == clientArea) {
        if (event->type() == QEvent::Resize) {
            layoutBars();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the window's own surface opens the pop-up, never a control over it.
            if (mouse->button() == Qt::RightButton && !clientArea->childAt(mouse->position().toPoint())) {
                mnuPop1->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
