#pragma once

#include <QtGlobal>

namespace net {

class Winsock;

// The port the panel starts with. Ports below 1024 need privileges on most systems, so an
// ordinary user's Listen there is refused; the game then takes kFallbackPort, or the next
// free one above it.
inline constexpr qint32 kDefaultPort = 1001;
inline constexpr qint32 kFallbackPort = 11001;

// Listens on port; when the user never chose it (the default, or the port an earlier fallback
// chose) and the system refuses the default for lack of privilege, or the other for being in
// use, on the fallback port or the next free one above it. Gives the port listened on, 0
// when it failed (the socket then says why).
qint32 listenOnPort(Winsock& socket, qint32 port, bool untouchedDefault);

}  // namespace net
