#pragma once

#include "game/Scoreboard.h"
#include "lang/Settings.h"
#include "ui/Command.h"
#include "ui/Controls.h"
#include "ui/Picture.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QToolBar;
class QUrl;
class frmClrDlg;
class frmConnPanel;
class frmNewOptions;

namespace about {
class frmAbout;
}
namespace files {
class FileCommands;
}
namespace help {
class htmlhelp;
}
namespace ui {
class Prompter;
class StatusBar;
}  // namespace ui

// The game table: the program's main window and the owner of the game in progress. Its
// public fields are the shared game state; the other windows see them through small
// interfaces of their own, which the window implements.
class frmMain : public QMainWindow, public game::Scoreboard {
    Q_OBJECT
public:
    struct Services {
        ui::Prompter* prompter = nullptr;
        // Uniform values in [0, 1); the computer's moves are drawn from it.
        std::function<float()> random;
        // The whole argument text of the command line: the name of a game file to load.
        QString commandLine;
        // Opens the maker's web page; none means the desktop's own handler.
        std::function<bool(const QUrl&)> openUrl;
    };

    explicit frmMain(Services services);
    ~frmMain() override;

    // The start-up sequence: applies the settings, shows the window and, once its first frame
    // is out, loads the command line's file.
    void load();

    // Round resolution and the play area.
    void myPick(qint16 yours, qint16 mine);
    void ClearGameArea();

    // Settings and language.
    void makeChanges();
    void playModeLangSets();
    bool isTwoPlayer() const { return playerMode == QLatin1String("two"); }

    // Play modes, from the View menu; the toolbar passes over errors of single steps.
    void mnuView1p_Click(ui::OnError onError = ui::OnError::Stop);
    void mnuView2p_Click(ui::OnError onError = ui::OnError::Stop);

    // Commands of the menus, the toolbar and the buttons.
    void tbToolBar_ButtonClick(const QString& key);
    void Command2_Click();
    QAction* toolbarButton(const QString& key) const;
    void showOptions();
    void showAbout();
    // Help > Contents, F1, the pop-up's Help and the toolbar's Help: the help file's contents.
    void mnuHelpContents_Click();
    void clearStatistics();
    void moreStatistics();
    void lessStatistics();
    // The Save command; false when the dialog was cancelled or the file could not be written.
    bool saveGame();
    files::FileCommands& fileCommands() { return *fileCommands_; }
    // The twelve counters to 0 and every counter label rewritten.
    void zeroStatistics();

    // The Clear Statistics dialog, created hidden on first need and kept until shutdown.
    frmClrDlg& clearDialog();
    frmClrDlg* clearDialogIfLoaded() const { return clrDlg_.get(); }
    // The Options dialog while it exists; it is destroyed on every close.
    frmNewOptions* optionsDialog() const { return options_.get(); }
    // Created on the first use of the help, kept until the window goes.
    help::htmlhelp* helpObject() const { return help_.get(); }
    // The About window while it is open.
    about::frmAbout* aboutWindow() const;
    // The connection panel, created on first need and kept until shutdown.
    frmConnPanel& connectionPanel();
    // The connection panel if it has been created; asking never creates it.
    frmConnPanel* connectionPanelIfLoaded() const { return panel_.get(); }

    // Designed sizes, in twips, of the whole window with its frame.
    static constexpr int kHeightTwips = 5535;
    static constexpr int kNarrowWidthTwips = 5880;
    static constexpr int kWideWidthTwips = 7590;
    void setOuterWidthTwips(int widthTwips);
    int outerHeight() const;
    int outerWidth() const;

    // Game state: text slots of the current language.
    QString rvs, pvr, svp, iwin, uwin, uwin2, uchoz, ichoz, sameT;
    // Round and mode.
    QString hostWin;
    QString playerMode;
    QString cpuOr2p;
    qint16 loadUp = 0;
    // Files and dialogs. The counters are the scoreboard's.
    qint16 doneSomething = 0;
    qint16 got_a_file = 0;
    QString frmCap, currentFile, fileNoGood, saveItNow, already1, already2;
    // The settings as last applied.
    QString key1P1, keyCA1, keyCH1, keyOV1, keySC1, keySL1, keySM1;

    // Controls, by their designer names.
    QWidget* clientArea = nullptr;
    QToolBar* tbToolBar = nullptr;
    ui::OptionButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    ui::Label *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
              *Label6 = nullptr;
    ui::Label *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label13 = nullptr;
    ui::Label *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr, *Label14 = nullptr;
    ui::Label *Label16 = nullptr, *Label18 = nullptr, *Label20 = nullptr;
    ui::Label *Label22 = nullptr, *Label24 = nullptr, *Label26 = nullptr;
    ui::Label *Label28 = nullptr, *Label30 = nullptr, *Label32 = nullptr;
    ui::Picture *Picture1 = nullptr, *Picture2 = nullptr, *Picture3 = nullptr, *Picture4 = nullptr,
                *Picture5 = nullptr, *Picture6 = nullptr;
    ui::Picture *Picture7 = nullptr, *Picture8 = nullptr, *Picture9 = nullptr, *Picture10 = nullptr;
    ui::Picture *Picture11 = nullptr, *Picture12 = nullptr;
    ui::Picture *Picture13 = nullptr, *Picture14 = nullptr, *Picture15 = nullptr, *Picture16 = nullptr,
                *Picture17 = nullptr, *Picture18 = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
    ui::StatusBar* StatusBar1 = nullptr;

    QMenu *mnuFile = nullptr, *mnuView = nullptr, *mnuHelp = nullptr, *mnuPop1 = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileSave = nullptr, *mnuFileBar4 = nullptr,
            *mnuFileExit = nullptr;
    QAction *mnuViewToolbar = nullptr, *mnuViewStatusBar = nullptr, *mnuViewBar0 = nullptr,
            *mnuViewRefresh = nullptr, *mnuViewStats = nullptr, *mnuViewOptions = nullptr, *mnuViewBar1 = nullptr,
            *mnuView1p = nullptr, *mnuView2p = nullptr;
    QAction *mnuHelpContents = nullptr, *mnuHelpAbout = nullptr, *mnuHelpCheat = nullptr;
    QAction *mnuPopClear = nullptr, *mnuPopOptions = nullptr, *mnuPopHelp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The window as each of the windows and objects it owns sees it.
    class DocumentSide;
    class ClearDialogSide;
    class OptionsSide;
    class AboutSide;
    class PanelSide;

    // Building the window: frmMainLayout.cpp.
    void buildClientArea();
    void buildMenus();
    void buildToolbar();
    void layoutBars();
    // Opens the pop-up menu for Shift+F10 or the Menu key.
    void popUpFromKeyboard();
    void fitPlayArea();
    // Keeps each number of the scoreboard and the column to its slot, however long.
    void fitScoreboard();
    void enforceHeight();
    void applyDesignSize();

    void wireControls();
    void moveClick(qint16 move);
    void showOwnSide(qint16 move);
    ui::Label* scoreLabel(game::Slot slot) const { return scoreLabels_[size_t(slot)]; }
    void rewrite(game::Slot slot);
    void rewriteScoreboard();
    game::SlotTexts scoreboardTexts() const;
    bool showScoreboard(const game::SlotTexts& texts);
    void applyLanguage();
    void mirrorIntoOptions();
    void mirrorIntoClearDialog();
    void createOptions();
    void optionsClosed();
    // The connection's end when one-player mode returns: the socket closed, the panel hidden.
    void closeConnection();
    // loadUp = 1, and a loaded connection panel told to take it up.
    void raiseLoadUp();
    // The other side has left, or is back: frmMainLink.cpp.
    void otherPlayerLeft();
    void connectionStateShown(qint16 state);

    // The status bar and a screen reader follow Cheat: frmMainCheat.cpp.
    void showCheatState();

    // The accessible side: frmMainAccessible.cpp.
    void markAccessible();
    void applyAccessibleLanguage();
    void announceRound();
    void announceTurn();
    void announcePanel(frmConnPanel& panel);
    void returnFocusToMoves();

    Services services_;
    // Watches the move buttons for the window; it goes first when the window does, since the
    // windows it owns can still change those buttons as the widget tree is taken down.
    QPointer<QObject> movesTakeFocusBack_;
    std::unique_ptr<DocumentSide> documentSide_;
    std::unique_ptr<ClearDialogSide> clearDialogSide_;
    std::unique_ptr<OptionsSide> optionsSide_;
    std::unique_ptr<AboutSide> aboutSide_;
    std::unique_ptr<PanelSide> panelSide_;
    std::unique_ptr<files::FileCommands> fileCommands_;
    std::array<ui::Label*, game::kSlotCount> scoreLabels_{};
    int designWidthTwips_ = kNarrowWidthTwips;
    bool shutDown_ = false;
    std::unique_ptr<frmNewOptions> options_;
    // The Options dialog the settings' first application would have made, hidden: the cache
    // it would have taken and every set of values mirrored into it since, in order. The first
    // opening builds the dialog from them.
    struct OptionsNotYetBuilt {
        lang::Preferences cache;
        QList<lang::Preferences> mirrored;
    };
    std::optional<OptionsNotYetBuilt> optionsNotYetBuilt_;
    std::unique_ptr<frmClrDlg> clrDlg_;
    // Destroys itself when it closes.
    QPointer<about::frmAbout> about_;
    std::unique_ptr<help::htmlhelp> help_;
    // Dialogs in the order they were created, for the shutdown's newest-first unloading.
    QList<QPointer<QWidget>> loadOrder_;
    // Unloaded last of all.
    std::unique_ptr<frmConnPanel> panel_;
};
