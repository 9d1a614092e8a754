// What the main window says of the connection beyond the panel's own state box.

#include "game/frmMain.h"

#include "lang/Catalog.h"
#include "ui/Announcer.h"
#include "ui/StatusBar.h"

// A connection cut mid-round leaves the table as it stood ("Wait...", the buttons as they
// were) until the players connect again; only the status bar and a screen reader say why
// nothing more happens.
void frmMain::otherPlayerLeft()
{
    const QString sentence = lang::text(lang::notices(keySL1).otherPlayerLeft);
    StatusBar1->setPanelText(2, sentence);
    ui::announce(this, sentence);
}
