/*
 * Moves the window between its two modes by changing playerMode together with what depends on it:
 * the Cheat item, the New Game button, the opponent's mark and the texts. Each switch is a list of
 * steps handed to ui::runSteps with the caller's onError. Their order counts, since
 * playModeLangSets chooses its texts by the mode and so runs after the change. The connection
 * panel is made on first use and then kept, and code that needs only an existing one tests panel_
 * first.
 */
#include "game/frmMain.h"

#include "game/frmMainSides.h"
#include "lang/Catalog.h"
#include "lang/Settings.h"
#include "net/frmConnPanel.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QPushButton>

// Play-mode switching: one player against the computer, two over the connection panel, and
// the panel's part in the main window's commands.

void frmMain::playModeLangSets()
{
    keySL1 = lang::readSetting(QStringLiteral("startLang"), QStringLiteral("ENG"));
    const auto language = lang::languageFromCode(keySL1);
    // With an unknown code iwin and ichoz keep their earlier texts, although keySL1 already holds
    // the new code.
    if (!language)
        return;
    const lang::Column& c = lang::column(*language);
    if (isTwoPlayer()) {
        iwin = lang::text(c.iwinTwoPlayers);
        ichoz = lang::text(c.ichozTwoPlayers);
    } else {
        iwin = lang::text(c.iwinOnePlayerModeSwitch);
        ichoz = lang::text(c.ichozOnePlayer);
    }
}

void frmMain::mnuView1p_Click(ui::OnError onError)
{
    // Choosing the current mode again only shows a message, so a running game is not cleared.
    if (!isTwoPlayer()) {
        ui::runSteps({ui::step([this] { services_.prompter->ask(this, {already1, frmCap, ui::Icon::Critical, ui::Buttons::Ok}); })},
                     onError);
        return;
    }
    ui::runSteps({
                     ui::step([this] { playerMode = QStringLiteral("one"); }),
                     ui::step([this] { mnuHelpCheat->setEnabled(keyCA1 != QLatin1String("NCH")); }),
                     ui::step([this] { Command2->setEnabled(false); }),
                     ui::step([this] { cpuOr2p = QStringLiteral("CPU"); }),
                     ui::step([this] { closeConnection(); }),
                     ui::step([this] { playModeLangSets(); }),
                     ui::step([this] { ClearGameArea(); }),
                 },
                 onError);
}

void frmMain::mnuView2p_Click(ui::OnError onError)
{
    if (isTwoPlayer()) {
        ui::runSteps({ui::step([this] { services_.prompter->ask(this, {already2, frmCap, ui::Icon::Critical, ui::Buttons::Ok}); })},
                     onError);
        return;
    }
    ui::runSteps({
                     ui::step([this] { raiseLoadUp(); }),
                     ui::step([this] { playerMode = QStringLiteral("two"); }),
                     ui::step([this] { mnuHelpCheat->setEnabled(false); }),
                     ui::step([this] { Command2->setEnabled(true); }),
                     // A panel kept from an earlier game shows the mark of the role it is in.
                     ui::step([this] {
                         // Connect mode 1 gives "1P" and any other value "2P"; without a panel the
                         // mark stays as it is.
                         if (panel_)
                             cpuOr2p = panel_->vConnectMode == 1 ? QStringLiteral("1P") : QStringLiteral("2P");
                     }),
                     ui::step([this] { playModeLangSets(); }),
                     ui::step([this] { ClearGameArea(); }),
                     ui::step([this] {
                         for (ui::OptionButton* button : {Option1, Option2, Option3}) {
                             button->setEnabled(false);
                             button->setValue(false);
                         }
                     }),
                     ui::step([this] { connectionPanel().show(); }),
                 },
                 onError);
}

frmConnPanel& frmMain::connectionPanel()
{
    // Because closeConnection hides the panel and does not destroy it, the signals are connected
    // only once and each is handled once.
    if (!panel_) {
        panel_ = std::make_unique<frmConnPanel>(*panelSide_);
        announcePanel(*panel_);
        connect(panel_.get(), &frmConnPanel::otherSideLeft, this, &frmMain::otherPlayerLeft);
        connect(panel_.get(), &frmConnPanel::stateShown, this, &frmMain::connectionStateShown);
    }
    return *panel_;
}

void frmMain::closeConnection()
{
    if (!panel_)
        return;
    // The connection is closed explicitly, since hiding the panel would not end it.
    panel_->wsTic.Close();
    panel_->hide();
}

void frmMain::raiseLoadUp()
{
    loadUp = 1;
    // The panel's timer rests until there is something for it to show.
    if (panel_)
        panel_->wakeTimer1();
}

void frmMain::Command2_Click()
{
    // Does nothing until a panel exists, as there is no match to restart before that.
    if (panel_)
        panel_->match.newGameClicked();
}
