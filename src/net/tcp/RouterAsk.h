#pragma once

#include "net/PortMapping.h"

#include <QString>

#include <memory>

// The questions put to the home router, each of which blocks for up to a few seconds: they
// run on the forwarding's own thread, never on the one that drives the window.
namespace net {

class RouterAsk {
public:
    RouterAsk();
    ~RouterAsk();
    RouterAsk(const RouterAsk&) = delete;
    RouterAsk& operator=(const RouterAsk&) = delete;

    // Finds the router by UPnP-IGD, then NAT-PMP, and asks it to forward port; whatever was
    // forwarded before is removed first.
    RouterReport forward(quint16 port, quint32 leaseSeconds);
    // Asks again for what is forwarded now, before its lease runs out; a router that has
    // forgotten it is asked from the start.
    RouterReport renew(quint32 leaseSeconds);
    // Removes what is forwarded; nothing when nothing is.
    void remove();
    // The lease the router granted for what is forwarded now, in seconds.
    quint32 grantedLease() const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// Whether a router's outside address can be reached from the internet at all: not a private,
// shared (carrier-grade NAT), loopback, link-local or unspecified one.
bool isPublicIPv4(const QString& address);
// This machine's global IPv6 address, one that needs no forwarding; empty when it has none.
QString globalIPv6Address();

}  // namespace net
