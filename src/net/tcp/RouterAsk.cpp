#include "net/tcp/RouterAsk.h"

#include "net/tcp/MachineAddresses.h"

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

// How long the router is given to answer: a home router answers within milliseconds, and a
// network without one should cost the host a few seconds on this thread, nothing on the window's.
constexpr int kDiscoveryMs = 1200;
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
    bool igd = false;
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};

    ~Held() { dropIgd(); }
    void dropIgd()
    {
        if (igd)
            FreeUPNPUrls(&urls);
        igd = false;
    }
};

RouterAsk::RouterAsk() : held_(std::make_unique<Held>()) {}

RouterAsk::~RouterAsk() = default;

quint32 RouterAsk::grantedLease() const { return held_->lease; }

RouterReport RouterAsk::forward(quint16 port, quint32 leaseSeconds)
{
    remove();
    held_->dropIgd();
    RouterReport report;
    report.port = port;
    report.globalIPv6 = globalIPv6Address();

    // NAT-PMP's first question goes out now and is answered while UPnP looks for a router.
    natpmp_t pmp{};
    const bool pmpOpen = initnatpmp(&pmp, 0, 0) == 0;
    const bool pmpAsked = pmpOpen && sendpublicaddressrequest(&pmp) == 2;
    const Clock::time_point pmpAskedAt = Clock::now();

    RouterAnswer upnp = RouterAnswer::NoAnswer;
    int error = 0;
    // One search, each type costing the whole wait: a router of any version answers for the
    // first one too.
    static const char* const kTypes[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1", nullptr};
    if (UPNPDev* devices =
            upnpDiscoverDevices(kTypes, kDiscoveryMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error, 0)) {
        Held& h = *held_;
        const int found = UPNP_GetValidIGD(devices, &h.urls, &h.data, h.lanAddress, sizeof h.lanAddress);
        freeUPNPDevlist(devices);
        h.igd = found != 0;
        if (found == 1 || found == 2) {
            char outside[40] = {};
            const int asked = UPNP_GetExternalIPAddress(h.urls.controlURL, h.data.first.servicetype, outside);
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
                    int added = UPNP_AddPortMapping(h.urls.controlURL, h.data.first.servicetype, external.constData(),
                                                    inside.constData(), h.lanAddress, kDescription, "TCP", nullptr,
                                                    lease.constData());
                    // An old router that keeps forwardings only for good: removed on Close and
                    // at exit all the same, only a crash leaves it.
                    if (added == kUpnpOnlyPermanentLeases) {
                        lease = "0";
                        added = UPNP_AddPortMapping(h.urls.controlURL, h.data.first.servicetype, external.constData(),
                                                    inside.constData(), h.lanAddress, kDescription, "TCP", nullptr,
                                                    lease.constData());
                    }
                    if (added == UPNPCOMMAND_SUCCESS) {
                        upnp = RouterAnswer::Forwarded;
                        h.via = Held::Via::Upnp;
                        h.port = port;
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
            h.dropIgd();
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
                    held_->port = port;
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
    return report;
}

RouterReport RouterAsk::renew(quint32 leaseSeconds)
{
    Held& h = *held_;
    RouterReport report;
    report.port = h.port;
    report.globalIPv6 = globalIPv6Address();
    bool renewed = false;
    if (h.via == Held::Via::Upnp && h.igd) {
        const QByteArray external = QByteArray::number(h.externalPort);
        const QByteArray inside = QByteArray::number(h.port);
        const QByteArray lease = QByteArray::number(h.lease == 0 ? 0 : leaseSeconds);
        renewed = UPNP_AddPortMapping(h.urls.controlURL, h.data.first.servicetype, external.constData(),
                                      inside.constData(), h.lanAddress, kDescription, "TCP", nullptr,
                                      lease.constData()) == UPNPCOMMAND_SUCCESS;
    } else if (h.via == Held::Via::NatPmp) {
        natpmp_t pmp{};
        if (initnatpmp(&pmp, 0, 0) == 0) {
            natpmpresp_t answer{};
            if (sendnewportmappingrequest(&pmp, NATPMP_PROTOCOL_TCP, h.port, h.externalPort, leaseSeconds) == 12 &&
                natPmpAnswer(pmp, answer, Clock::now() + kNatPmpWait) == 0 &&
                answer.type == NATPMP_RESPTYPE_TCPPORTMAPPING) {
                renewed = true;
                h.externalPort = answer.pnu.newportmapping.mappedpublicport;
                h.lease = answer.pnu.newportmapping.lifetime;
            }
            closenatpmp(&pmp);
        }
    }
    if (!renewed) {
        const quint16 port = h.port;
        h.via = Held::Via::Nothing;
        return forward(port, leaseSeconds);
    }
    report.answer = RouterAnswer::Forwarded;
    report.externalAddress = h.externalAddress;
    report.externalPort = h.externalPort;
    return report;
}

void RouterAsk::remove()
{
    Held& h = *held_;
    if (h.via == Held::Via::Upnp && h.igd) {
        const QByteArray external = QByteArray::number(h.externalPort);
        UPNP_DeletePortMapping(h.urls.controlURL, h.data.first.servicetype, external.constData(), "TCP", nullptr);
    } else if (h.via == Held::Via::NatPmp) {
        natpmp_t pmp{};
        if (initnatpmp(&pmp, 0, 0) == 0) {
            natpmpresp_t answer{};
            // A lifetime of 0 removes the forwarding.
            if (sendnewportmappingrequest(&pmp, NATPMP_PROTOCOL_TCP, h.port, 0, 0) == 12)
                natPmpAnswer(pmp, answer, Clock::now() + kNatPmpWait);
            closenatpmp(&pmp);
        }
    }
    h.via = Held::Via::Nothing;
    h.externalPort = 0;
    h.externalAddress.clear();
    h.lease = 0;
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
