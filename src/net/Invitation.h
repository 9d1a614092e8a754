#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The invitation a host hands a friend: zorvane://HOST:PORT, where HOST is a host name, a
// dotted IPv4 address or an IPv6 address in brackets. A link comes from anywhere (a message,
// a web page), so it is read strictly: anything but a host and a port is refused.
namespace net {

enum class InvitationFault {
    None,
    TooLong,
    OddCharacter,
    NotAnInvitation,
    ExtraParts,
    BadHost,
    BadPort,
};

struct Invitation {
    InvitationFault fault = InvitationFault::None;
    // As typed in Host Name: an IPv6 address without its brackets.
    QString host;
    qint32 port = 0;
    bool valid() const { return fault == InvitationFault::None; }
};

// The longest link read at all.
inline constexpr qsizetype kLongestInvitation = 300;

QString invitationLink(const QString& host, qint32 port);
Invitation parseInvitation(QStringView text);
// Whether text begins like an invitation, so that it is read as one and not as a host name.
bool looksLikeInvitation(QStringView text);
// Why a link was refused, in a sentence.
QString invitationFaultText(InvitationFault fault);

}  // namespace net
