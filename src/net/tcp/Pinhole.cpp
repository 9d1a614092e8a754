#include "net/tcp/Pinhole.h"

#include "net/tcp/Igd.h"

#include <miniupnpc/upnpcommands.h>

#include <QByteArray>

#include <algorithm>

namespace net {
namespace {

constexpr char kTcp[] = "6";
constexpr quint32 kLongestLease = 86400;

}  // namespace

struct Pinhole::Router {
    Igd igd;
    // The router's name for the opening; empty when none is held (also when no firewall needs one).
    QByteArray id;
    QString address;
    quint16 port = 0;
    quint32 lease = 0;

    bool find()
    {
        if (igd.found)
            return true;
        const int found = igd.search(true);
        // An IGDv1 router has no IPv6 firewall to ask.
        if (found < 1 || found > 2 || !igd.urls.controlURL_6FC || !*igd.urls.controlURL_6FC ||
            !*igd.data.IPv6FC.servicetype) {
            igd.drop();
            return false;
        }
        return true;
    }
    bool add()
    {
        const QByteArray client = address.toLatin1();
        const QByteArray inside = QByteArray::number(port);
        const QByteArray seconds = QByteArray::number(lease);
        char unique[16] = {};
        // Any remote address and port: the friend's is not known yet.
        if (UPNP_AddPinhole(igd.urls.controlURL_6FC, igd.data.IPv6FC.servicetype, "", "0", client.constData(),
                            inside.constData(), kTcp, seconds.constData(), unique) != UPNPCOMMAND_SUCCESS)
            return false;
        id = QByteArray(unique);
        return !id.isEmpty();
    }
};

Pinhole::Pinhole() : router_(std::make_unique<Router>()) {}

Pinhole::~Pinhole() = default;

quint32 Pinhole::leaseFor(quint32 seconds) { return std::clamp<quint32>(seconds, 1, kLongestLease); }

quint32 Pinhole::lease() const { return router_->id.isEmpty() ? 0 : router_->lease; }

const QString& Pinhole::address() const { return router_->address; }

bool Pinhole::open(const QString& address, quint16 port, quint32 leaseSeconds)
{
    close();
    router_->igd.drop();
    Router& r = *router_;
    if (address.isEmpty() || !r.find())
        return false;
    int enabled = 0;
    int allowed = 0;
    if (UPNP_GetFirewallStatus(r.igd.urls.controlURL_6FC, r.igd.data.IPv6FC.servicetype, &enabled, &allowed) !=
        UPNPCOMMAND_SUCCESS) {
        r.igd.drop();
        return false;
    }
    r.address = address;
    r.port = port;
    r.lease = leaseFor(leaseSeconds);
    // Nothing in the way: reached as it is.
    if (!enabled)
        return true;
    if (allowed && r.add())
        return true;
    r.address.clear();
    return false;
}

bool Pinhole::renew(quint32 leaseSeconds)
{
    Router& r = *router_;
    if (r.id.isEmpty())
        return true;
    r.lease = leaseFor(leaseSeconds);
    const QByteArray seconds = QByteArray::number(r.lease);
    if (UPNP_UpdatePinhole(r.igd.urls.controlURL_6FC, r.igd.data.IPv6FC.servicetype, r.id.constData(),
                           seconds.constData()) == UPNPCOMMAND_SUCCESS)
        return true;
    // Forgotten (the router restarted, or the lease ran out): asked again as new.
    r.id.clear();
    return r.add();
}

void Pinhole::close()
{
    Router& r = *router_;
    if (!r.id.isEmpty() && r.igd.found)
        UPNP_DeletePinhole(r.igd.urls.controlURL_6FC, r.igd.data.IPv6FC.servicetype, r.id.constData());
    r.id.clear();
    r.address.clear();
    r.port = 0;
    r.lease = 0;
}

}  // namespace net
