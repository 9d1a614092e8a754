/*
 * Writes invitation links and reads them back under a strict grammar: scheme, host, colon, port
 * and at most one closing slash. The parser narrows one view of the text step by step, and the
 * first check that fails decides the fault reported. Hosts are judged by their spelling alone, as
 * a bracketed IPv6 address, a dotted quad or a host name; nothing is looked up.
 */
#include "net/Invitation.h"

#include <QStringList>

namespace net {
namespace {

constexpr QLatin1StringView kScheme("zorvane://");

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A decimal number without leading zeros, at most max.
bool isNumber(QStringView text, int max)
{
    // The five-character cap comes before the arithmetic, so the value stays at or below 99999 and
    // cannot overflow. A lone "0" passes.
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text.front() == u'0'))
        return false;
    int value = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= max;
}

bool isDottedIPv4(QStringView text)
{
    // The split keeps empty parts, so "1..2.3" does give four, and isNumber then refuses the empty
    // one.
    const auto parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        if (!isNumber(part, 255))
            return false;
    }
    return true;
}

bool isIPv6(QStringView text)
{
    // 45 is the longest spelling: six groups of four digits with their colons (30) and a full
    // dotted quad (15).
    if (text.size() < 2 || text.size() > 45)
        return false;
    const qsizetype gap = text.indexOf(u"::");
    // Searching from gap + 1 also catches ":::", where the second pair overlaps the first.
    if (gap >= 0 && text.indexOf(u"::", gap + 1) >= 0)
        return false;
    int groups = 0;
    // Adds one side's groups to the shared count. An empty side is fine next to "::", but an empty
    // part within a side, as a stray single colon leaves, is not. Only the side that ends the
    // address may close with a dotted quad.
    auto countGroups = [&groups](QStringView side, bool last) {
        if (side.isEmpty())
            return true;
        const auto parts = side.split(u':');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QStringView part = parts[i];
            // The last 32 bits may be written as an IPv4 address.
            if (last && i == parts.size() - 1 && part.contains(u'.')) {
                if (!isDottedIPv4(part))
                    return false;
                groups += 2;
                continue;
            }
            if (part.isEmpty() || part.size() > 4)
                return false;
            for (QChar c : part) {
                if (!isHexDigit(c))
                    return false;
            }
            ++groups;
        }
        return true;
    };
    if (gap < 0)
        return countGroups(text, true) && groups == 8;
    return countGroups(text.left(gap), false) && countGroups(text.mid(gap + 2), true) && groups <= 7;
}

bool isHostName(QStringView text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    const auto labels = text.split(u'.');
    for (QStringView label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        for (QChar c : label) {
            if (!isLetter(c) && !isDigit(c) && c != u'-')
                return false;
        }
    }
    // A name that ends in a number is an address, and the resolver reads numbers in forms a
    // person would never recognise (2130706433, 0x7f.1): only the dotted quad is taken.
    const QStringView top = labels.back();
    // The loop above has refused empty labels, so front() is valid here. Any last label beginning
    // with a digit counts as numeric.
    const bool numeric = isDigit(top.front()) || top.startsWith(u"0x", Qt::CaseInsensitive);
    return !numeric || isDottedIPv4(text);
}

}  // namespace

QString invitationLink(const QString& host, qint32 port)
{
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return kScheme + shown + u':' + QString::number(port);
}

bool looksLikeInvitation(QStringView text)
{
    // Looser than the parser, which also wants the two slashes: a damaged link still counts as an
    // invitation and gets refused, rather than being tried as a host name.
    return text.trimmed().startsWith(QStringView(u"zorvane:"), Qt::CaseInsensitive);
}

Invitation parseInvitation(QStringView text)
{
    Invitation invitation;
    auto refuse = [&invitation](InvitationFault fault) {
        // Replaces the whole result, so a refused link never carries a host or port.
        invitation = Invitation{fault, {}, 0};
        return invitation;
    };
    // Measured before trimming, so surrounding blanks count, and the scans below run over bounded
    // text only.
    if (text.size() > kLongestInvitation)
        return refuse(InvitationFault::TooLong);
    // A link pasted from a message often carries the line's end or a blank with it.
    text = text.trimmed();
    for (QChar c : text) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return refuse(InvitationFault::OddCharacter);
    }
    if (!text.startsWith(kScheme, Qt::CaseInsensitive))
        return refuse(InvitationFault::NotAnInvitation);
    QStringView rest = text.mid(kScheme.size());
    // Just one closing slash is dropped; a second one is caught as an extra part below.
    if (rest.endsWith(u'/'))
        rest.chop(1);
    for (QChar c : rest) {
        if (c == u'/' || c == u'?' || c == u'#' || c == u'@' || c == u'%' || c == u'\\')
            return refuse(InvitationFault::ExtraParts);
    }
    QStringView host;
    QStringView port;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return refuse(InvitationFault::BadHost);
        host = rest.mid(1, close - 1);
        if (!isIPv6(host))
            return refuse(InvitationFault::BadHost);
        if (close + 1 >= rest.size() || rest[close + 1] != u':')
            return refuse(InvitationFault::BadPort);
        port = rest.mid(close + 2);
    } else {
        const qsizetype colon = rest.indexOf(u':');
        // With no colon at all, the fault depends on what is there: "gamebox" lacks only its port,
        // while an empty rest has no host either.
        if (colon < 0)
            return refuse(isHostName(rest) ? InvitationFault::BadPort : InvitationFault::BadHost);
        host = rest.left(colon);
        if (!isHostName(host))
            return refuse(InvitationFault::BadHost);
        // Everything after the first colon has to be the port, so "a:1:2" fails on "1:2", and so
        // does an IPv6 address without brackets if its first group passes as a host name.
        port = rest.mid(colon + 1);
    }
    // isNumber lets "0" through, so it is excluded here; what remains is 1 to 65535, and toInt
    // below cannot fail.
    if (!isNumber(port, 65535) || port == u"0")
        return refuse(InvitationFault::BadPort);
    invitation.host = host.toString();
    invitation.port = port.toInt();
    return invitation;
}

QString invitationFaultText(InvitationFault fault)
{
    switch (fault) {
    case InvitationFault::None:
        return QString();
    case InvitationFault::TooLong:
        return QStringLiteral("This invitation is far too long to be one.");
    case InvitationFault::OddCharacter:
        return QStringLiteral("This invitation holds characters no invitation has.");
    case InvitationFault::NotAnInvitation:
        return QStringLiteral("This is not a Zorvane invitation: it must begin with zorvane://");
    case InvitationFault::ExtraParts:
        return QStringLiteral("This invitation holds more than a host and a port.");
    case InvitationFault::BadHost:
        return QStringLiteral("This invitation does not name a host that can be reached.");
    case InvitationFault::BadPort:
        return QStringLiteral("This invitation does not name a port from 1 to 65535.");
    }
    return QString();
}

}  // namespace net
