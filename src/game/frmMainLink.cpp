// What the main window says of the connection beyond the panel's own state box.

#include "game/frmMain.h"

#include "lang/Catalog.h"
#include "net/frmConnPanel.h"
#include "ui/Announcer.h"
#include "ui/StatusBar.h"

#include <QLineEdit>

// A connection cut mid-round leaves the table as it stood ("Wait...", the buttons as they
// were) until the players connect again; only the status bar and a screen reader say why
// nothing more happens.
void frmMain::otherPlayerLeft()
{
    const QString sentence = lang::text(lang::notices(keySL1).otherPlayerLeft);
    StatusBar1->setPanelText(2, sentence);
    // The state box came to rest in the same pass, and its new state was announced. A screen
    // reader reads a notification's words when it gets to it, and so only the last of two
    // given at once: the state goes with the sentence.
    QString said = sentence;
    if (panel_)
        said = panel_->lblState->shownText() + u' ' + panel_->txtState->text() + QStringLiteral(". ") + sentence;
    ui::announce(this, said);
}

// Connected again: the sentence that said the other player had gone would now be untrue.
void frmMain::connectionStateShown(qint16 state)
{
    if (state == net::sckConnected &&
        StatusBar1->panelText(2) == lang::text(lang::notices(keySL1).otherPlayerLeft))
        StatusBar1->setPanelText(2, QString());
}
