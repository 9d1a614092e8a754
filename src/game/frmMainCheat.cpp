// What the main window says of Cheat, which wins every round while it is on.

#include "game/frmMain.h"

#include "lang/Catalog.h"
#include "ui/Announcer.h"
#include "ui/StatusBar.h"

#include <QAction>

// Cheat works while its item is checked and enabled (not in two-player mode, not switched
// off by the settings), so a click or Ctrl+Q, a change of mode or of the settings may turn it
// on or off: the status bar's last panel says it is on for as long as it is, in the current
// language, and a screen reader hears each change once.
void frmMain::showCheatState()
{
    const bool on = mnuHelpCheat->isChecked() && mnuHelpCheat->isEnabled();
    const bool shown = !StatusBar1->panelText(3).isEmpty();
    const lang::Notices& said = lang::notices(keySL1);
    StatusBar1->setPanelText(3, on ? lang::text(said.cheatOn) : QString());
    if (on != shown)
        ui::announce(this, lang::text(on ? said.cheatOn : said.cheatOff));
}
