// The invitation link as it arrives from anywhere: whatever the text, the reader either
// refuses it or gives a host and a port that a link made from them gives back unchanged, and
// that host holds nothing the resolver or the socket could take another way.
#include "Require.h"
#include "net/Invitation.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const net::Invitation invitation = net::parseInvitation(text);
    require(invitation.valid() == !invitation.host.isEmpty(), "a host exactly when valid");
    if (!invitation.valid()) {
        require(invitation.port == 0, "no port with a refusal");
        require(!net::invitationFaultText(invitation.fault).isEmpty(), "a refusal that says why");
        return 0;
    }
    require(invitation.port >= 1 && invitation.port <= 65535, "a port in range");
    require(text.size() <= net::kLongestInvitation, "no longer than the limit");
    for (QChar c : invitation.host)
        require(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':'),
                "only a host's characters");
    const net::Invitation again = net::parseInvitation(net::invitationLink(invitation.host, invitation.port));
    require(again.valid() && again.host == invitation.host && again.port == invitation.port, "a link made back");
    return 0;
}
