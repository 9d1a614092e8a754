#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace net {

struct HostAndPort {
    QString host;
    // Set when the text named a port too.
    std::optional<qint32> port;
    // Set for an invitation link that was refused: nothing is to be connected to.
    bool refused = false;
};

// Host Name as people paste it: a name or address alone, "[v6]", "host:port" or "[v6]:port".
// An IPv6 address without brackets is only an address, its colons name no port. A text
// that fits none of these forms goes to the socket as it was typed. An invitation link
// (Invitation.h) names its host and port, or is refused.
HostAndPort splitHostText(QStringView text);

}  // namespace net
