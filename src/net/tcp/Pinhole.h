#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// The opening a router with IGDv2 makes in its IPv6 firewall for this machine's own global
// address and the listening port: with IPv6 there is nothing to forward, only a firewall that
// drops what nobody asked for. Asked over IPv6, because the router grants it only to the
// address that asks. Blocks for up to a few seconds, like the rest of what RouterAsk asks.
namespace net {

class Pinhole {
public:
    Pinhole();
    ~Pinhole();
    Pinhole(const Pinhole&) = delete;
    Pinhole& operator=(const Pinhole&) = delete;

    // Looks for the router over IPv6 and asks it to let port on address in for leaseSeconds;
    // whatever was opened before is closed first. True when a friend outside can reach the
    // port: the router opened it, or said its IPv6 firewall is off.
    bool open(const QString& address, quint16 port, quint32 leaseSeconds);
    // Asks for the opening held now to last another leaseSeconds; false when the router has
    // forgotten it or no longer answers. True when nothing is held.
    bool renew(quint32 leaseSeconds);
    void close();
    // The lease of the opening held now, in seconds; 0 when none is.
    quint32 lease() const;
    // The address reached through it; empty when nothing was open.
    const QString& address() const;

    // The lease a router takes: IGDv2 allows from a second to a day.
    static quint32 leaseFor(quint32 seconds);

private:
    struct Router;
    std::unique_ptr<Router> router_;
};

}  // namespace net
