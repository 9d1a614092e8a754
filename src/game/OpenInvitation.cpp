#include "game/OpenInvitation.h"

#include "game/frmMain.h"
#include "net/Invitation.h"
#include "net/frmConnPanel.h"
#include "ui/Prompter.h"

#include <QLineEdit>

namespace game {

void openInvitation(frmMain& window, ui::Prompter& prompter, const QString& link)
{
    const net::Invitation invitation = net::parseInvitation(link);
    if (!invitation.valid()) {
        prompter.ask(&window, {net::invitationFaultText(invitation.fault), window.frmCap, ui::Icon::Exclamation,
                               ui::Buttons::Ok});
        return;
    }
    // Asked before anything changes: a No leaves a game in progress as it was.
    const QString question = QStringLiteral("Connect to the game at %1, port %2?")
                                 .arg(invitation.host, QString::number(invitation.port));
    if (prompter.ask(&window, {question, window.frmCap, ui::Icon::Question, ui::Buttons::YesNo}) != ui::Answer::Yes)
        return;
    if (!window.isTwoPlayer())
        window.mnuView2p->trigger();
    frmConnPanel& panel = window.connectionPanel();
    panel.show();
    panel.raise();
    // The role's own reaction, as a click would run it: it ends whatever connection there was.
    if (panel.vConnectMode != 1)
        panel.optMode[1]->setValue(true);
    else
        panel.cmdClose_Click();
    panel.txtName->setText(invitation.host.contains(u':') ? u'[' + invitation.host + u']' : invitation.host);
    panel.txtPort->setText(QString::number(invitation.port));
    panel.cmdConnect_Click();
}

}  // namespace game
