#include "net/tcp/RouterAsk.h"

#include "net/tcp/Igd.h"
#include "net/tcp/MachineAddresses.h"
#include "net/tcp/Pinhole.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <QHostAddress>

#include <arpa/inet.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// How long the router is given to answer NAT-PMP (UPnP's search: Igd.h).
constexpr auto kNatPmpWait = std::chrono::milliseconds(2000);
// Other external ports tried when another machine of the home holds this one.
constexpr int kOtherExternalPorts = 9;
constexpr char kDescription[] = "Zorvane";
constexpr int kUpnpConflict = 718;
constexpr int kUpnpOnlyPermanentLeases = 725;

// Waits for the answer to the pending NAT-PMP request, which libnatpmp sends again on its own
// schedule, until deadline; NATPMP_TRYAGAIN when none came.
int natPmpAnswer(natpmp_t& pmp, natpmpresp_t& answer, Clock::time_point deadline)
{
    for (;;) {
        const int result = readnatpmpresponseorretry(&pmp, &answer);
        if (result != NATPMP_TRYAGAIN)
            return result;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return NATPMP_TRYAGAIN;
        timeval wait{};
        if (getnatpmprequesttimeout(&pmp, &wait) != 0)
            return NATPMP_TRYAGAIN;
        const auto leftUs = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        if (qint64(wait.tv_sec) * 1000000 + wait.tv_usec > leftUs) {
            wait.tv_sec = time_t(leftUs / 1000000);
            wait.tv_usec = suseconds_t(leftUs % 1000000);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(pmp.s, &readable);
        select(pmp.s + 1, &readable, nullptr, nullptr, &wait);
    }
}

// Asks, on a NAT-PMP session of its own, for inside to be forwarded from outside for
// lifetime seconds and waits for the answer; true when the router granted a TCP forwarding.
bool natPmpMapping(quint16 inside, quint16 outside, quint32 lifetime, natpmpresp_t& answer)
{
    natpmp_t pmp{};
    if (initnatpmp(&pmp, 0, 0) != 0)
        return false;
    const bool mapped = sendnewportmappingrequest(&pmp, NATPMP_PROTOCOL_TCP, inside, outside, lifetime) == 12 &&
                        natPmpAnswer(pmp, answer, Clock::now() + kNatPmpWait) == 0 &&
                        answer.type == NATPMP_RESPTYPE_TCPPORTMAPPING;
    closenatpmp(&pmp);
    return mapped;
}

RouterAnswer answerOfNatPmp(int result)
{
    switch (result) {
    // The router has no outside address of its own to forward on (miniupnpd says so for a
    // private one).
    case NATPMP_ERR_NETWORKFAILURE:
        return RouterAnswer::SharedAddress;
    case NATPMP_ERR_NOTAUTHORIZED:
    case NATPMP_ERR_OUTOFRESOURCES:
    case NATPMP_ERR_UNSUPPORTEDOPCODE:
    case NATPMP_ERR_UNDEFINEDERROR:
        return RouterAnswer::Refused;
    default:
        return RouterAnswer::NoAnswer;
    }
}

// The more telling of two protocols' answers: a forwarding, then the reason a person can act on.
RouterAnswer better(RouterAnswer a, RouterAnswer b)
{
    auto rank = [](RouterAnswer answer) {
        switch (answer) {
        case RouterAnswer::Forwarded:
            return 4;
        case RouterAnswer::SharedAddress:
            return 3;
        case RouterAnswer::Refused:
            return 2;
        case RouterAnswer::NoAnswer:
            return 1;
        default:
            return 0;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace

struct RouterAsk::Held {
    enum class Via { Nothing, Upnp, NatPmp };
    Via via = Via::Nothing;
    quint16 port = 0;
    quint16 externalPort = 0;
    QString externalAddress;
    quint32 lease = 0;
    // The router found by UPnP, kept for renewing and removing.
    Igd igd;
    // This machine's own IPv6 address let in through the router's firewall.
    Pinhole pinhole;
    // The machine's global IPv6 address when forward() asked; empty when it had none.
    QString ipv6;
    // What the last forward() found, which a renewal keeps.
    RouterReport reported;

    // Asks the router found by UPnP to forward external to this machine's inside port.
    int addMapping(const QByteArray& external, const QByteArray& inside, const QByteArray& lease)
    {
        return UPNP_AddPortMapping(igd.urls.controlURL, igd.data.first.servicetype, external.constData(),
                                   inside.constData(), igd.lanAddress, kDescription, "TCP", nullptr, lease.constData());
    }
};

RouterAsk::RouterAsk() : held_(std::make_unique<Held>()) {}

RouterAsk::~RouterAsk() = default;

quint32 RouterAsk::grantedLease() const
{
    // The shorter of the two: renewed together, before the first runs out.
    const quint32 forwarded = held_->via == Held::Via::Nothing ? 0 : held_->lease;
    const quint32 opened = held_->pinhole.lease();
    if (forwarded == 0 || opened == 0)
        return std::max(forwarded, opened);
    return std::min(forwarded, opened);
}

RouterReport RouterAsk::forward(quint16 port, quint32 leaseSeconds)
{
    remove();
    held_->igd.drop();
    held_->port = port;
    RouterReport report;
    report.port = port;
    const QString ipv6 = globalIPv6Address();
    held_->ipv6 = ipv6;
    // A router that answered IGDv1 only has no IPv6 firewall to ask.
    bool firewallUnasked = true;

    // NAT-PMP's first question goes out now and is answered while UPnP looks for a router.
    natpmp_t pmp{};
    const bool pmpOpen = initnatpmp(&pmp, 0, 0) == 0;
    const bool pmpAsked = pmpOpen && sendpublicaddressrequest(&pmp) == 2;
    const Clock::time_point pmpAskedAt = Clock::now();

    RouterAnswer upnp = RouterAnswer::NoAnswer;
    {
        Held& h = *held_;
        const int found = h.igd.search(false);
        firewallUnasked = found == 0 || found == 3 || *h.igd.data.IPv6FC.servicetype != '\0';
        if (found == 1 || found == 2) {
            char outside[40] = {};
            const int asked = UPNP_GetExternalIPAddress(h.igd.urls.controlURL, h.igd.data.first.servicetype, outside);
            // A router that is not connected, or whose own address is private, has nothing to
            // forward on; miniupnpd refuses to name such an address at all.
            if (found == 2 || asked != UPNPCOMMAND_SUCCESS || !isPublicIPv4(QString::fromLatin1(outside))) {
                upnp = RouterAnswer::SharedAddress;
            } else {
                const QByteArray inside = QByteArray::number(port);
                upnp = RouterAnswer::Refused;
                for (int step = 0; step <= kOtherExternalPorts && port + step <= 65535; ++step) {
                    const QByteArray external = QByteArray::number(port + step);
                    QByteArray lease = QByteArray::number(leaseSeconds);
                    int added = h.addMapping(external, inside, lease);
                    // An old router that keeps forwardings only for good: removed on Close and
                    // at exit all the same, only a crash leaves it.
                    if (added == kUpnpOnlyPermanentLeases) {
                        lease = "0";
                        added = h.addMapping(external, inside, lease);
                    }
                    if (added == UPNPCOMMAND_SUCCESS) {
                        upnp = RouterAnswer::Forwarded;
                        h.via = Held::Via::Upnp;
                        h.externalPort = quint16(port + step);
                        h.externalAddress = QString::fromLatin1(outside);
                        h.lease = lease.toUInt();
                        break;
                    }
                    if (added != kUpnpConflict)
                        break;
                }
            }
        }
        if (upnp != RouterAnswer::Forwarded)
            h.igd.drop();
    }

    RouterAnswer natPmp = RouterAnswer::NoAnswer;
    if (upnp != RouterAnswer::Forwarded && pmpAsked) {
        natpmpresp_t answer{};
        int result = natPmpAnswer(pmp, answer, pmpAskedAt + kNatPmpWait);
        if (result == 0 && answer.type == NATPMP_RESPTYPE_PUBLICADDRESS) {
            const QString outside = QString::fromLatin1(inet_ntoa(answer.pnu.publicaddress.addr));
            if (!isPublicIPv4(outside)) {
                natPmp = RouterAnswer::SharedAddress;
            } else if (sendnewportmappingrequest(&pmp, NATPMP_PROTOCOL_TCP, port, port, leaseSeconds) == 12) {
                result = natPmpAnswer(pmp, answer, Clock::now() + kNatPmpWait);
                if (result == 0 && answer.type == NATPMP_RESPTYPE_TCPPORTMAPPING) {
                    natPmp = RouterAnswer::Forwarded;
                    held_->via = Held::Via::NatPmp;
                    held_->externalPort = answer.pnu.newportmapping.mappedpublicport;
                    held_->externalAddress = outside;
                    held_->lease = answer.pnu.newportmapping.lifetime;
                } else {
                    natPmp = result == NATPMP_TRYAGAIN ? RouterAnswer::NoAnswer : answerOfNatPmp(result);
                }
            }
        } else {
            natPmp = answerOfNatPmp(result);
        }
    }
    if (pmpOpen)
        closenatpmp(&pmp);

    report.answer = better(upnp, natPmp);
    if (report.answer == RouterAnswer::Forwarded) {
        report.externalAddress = held_->externalAddress;
        report.externalPort = held_->externalPort;
    }
    // Offered to a friend only where the router lets it in, or has no firewall in its way: a
    // home router's IPv6 firewall drops what nobody asked for, and one that cannot be asked
    // is taken to do so.
    if (!ipv6.isEmpty() && firewallUnasked && held_->pinhole.open(ipv6, port, leaseSeconds))
        report.globalIPv6 = ipv6;
    held_->reported = report;
    return report;
}

RouterReport RouterAsk::renew(quint32 leaseSeconds)
{
    Held& h = *held_;
    // Where nothing was forwarded, only the IPv6 opening is renewed, and the router's answer
    // stands.
    bool renewed = h.via == Held::Via::Nothing;
    if (h.via == Held::Via::Upnp && h.igd.found) {
        const QByteArray external = QByteArray::number(h.externalPort);
        const QByteArray inside = QByteArray::number(h.port);
        const QByteArray lease = QByteArray::number(h.lease == 0 ? 0 : leaseSeconds);
        renewed = h.addMapping(external, inside, lease) == UPNPCOMMAND_SUCCESS;
    } else if (h.via == Held::Via::NatPmp) {
        natpmpresp_t answer{};
        if (natPmpMapping(h.port, h.externalPort, leaseSeconds, answer)) {
            renewed = true;
            h.externalPort = answer.pnu.newportmapping.mappedpublicport;
            h.lease = answer.pnu.newportmapping.lifetime;
        }
    }
    // An IPv6 address that changed (or came) is asked for from the start too.
    renewed = renewed && h.ipv6 == globalIPv6Address() && h.pinhole.renew(leaseSeconds);
    if (!renewed) {
        const quint16 port = h.port;
        h.via = Held::Via::Nothing;
        return forward(port, leaseSeconds);
    }
    if (h.via != Held::Via::Nothing)
        h.reported.externalPort = h.externalPort;
    return h.reported;
}

void RouterAsk::remove()
{
    Held& h = *held_;
    if (h.via == Held::Via::Upnp && h.igd.found) {
        const QByteArray external = QByteArray::number(h.externalPort);
        UPNP_DeletePortMapping(h.igd.urls.controlURL, h.igd.data.first.servicetype, external.constData(), "TCP",
                               nullptr);
    } else if (h.via == Held::Via::NatPmp) {
        // A lifetime of 0 removes the forwarding.
        natpmpresp_t answer{};
        natPmpMapping(h.port, 0, 0, answer);
    }
    h.pinhole.close();
    h.via = Held::Via::Nothing;
    h.externalPort = 0;
    h.externalAddress.clear();
    h.lease = 0;
    h.ipv6.clear();
    h.reported = RouterReport{};
}

bool isPublicIPv4(const QString& address)
{
    const QHostAddress parsed(address);
    if (parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 a = parsed.toIPv4Address();
    auto within = [a](quint32 network, int bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    return !(within(0x00000000, 8) ||   // 0.0.0.0/8, unspecified
             within(0x0A000000, 8) ||   // 10/8
             within(0x64400000, 10) ||  // 100.64/10, shared by the provider's NAT
             within(0x7F000000, 8) ||   // loopback
             within(0xA9FE0000, 16) ||  // link-local
             within(0xAC100000, 12) ||  // 172.16/12
             within(0xC0A80000, 16) ||  // 192.168/16
             within(0xC6120000, 15) ||  // 198.18/15, benchmarking
             a >= 0xE0000000);          // multicast and reserved
}

QString globalIPv6Address()
{
    QString temporary;
    for (const QNetworkAddressEntry& entry : machineAddresses()) {
        const QHostAddress address = entry.ip();
        if (address.protocol() != QAbstractSocket::IPv6Protocol || !address.isGlobal() ||
            address.isUniqueLocalUnicast() || address.isSiteLocal())
            continue;
        // A privacy address changes; the stable one is the one to hand out.
        if (!entry.isTemporary())
            return address.toString();
        if (temporary.isEmpty())
            temporary = address.toString();
    }
    return temporary;
}

}  // namespace net
