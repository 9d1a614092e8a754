#pragma once

#include <QString>

class frmMain;

namespace ui {
class Prompter;
}

namespace game {

// Opens an invitation link in the game: a link that is not a sound one is refused with a
// message that says why, and connects nowhere; a good one brings up the connection panel as
// the player, with the host and port filled in, and connects once the user has confirmed
// the host by name.
void openInvitation(frmMain& window, ui::Prompter& prompter, const QString& link);

}  // namespace game
