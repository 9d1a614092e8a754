#include "net/ListenPort.h"

#include "net/Winsock.h"

namespace net {

qint32 listenOnPort(Winsock& socket, qint32 port, bool untouchedDefault)
{
    socket.LocalPort = port;
    if (socket.Listen())
        return socket.LocalPort;
    if (!untouchedDefault)
        return 0;
    // The port an earlier fallback chose is kept while it is free, so that a friend finds the
    // game where it was; taken meanwhile, it falls back again.
    const bool fallBack = port == kDefaultPort ? socket.LastFailure() == Failure::NoPrivilege
                                               : socket.LastFailure() == Failure::PortInUse;
    if (!fallBack)
        return 0;
    for (qint32 other = kFallbackPort; other <= 65535; ++other) {
        socket.LocalPort = other;
        if (socket.Listen())
            return socket.LocalPort;
        if (socket.LastFailure() != Failure::PortInUse)
            break;
    }
    return 0;
}

}  // namespace net
