#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

// Asking the home router to forward the listening port, in the network library beside the
// endpoint (Endpoint.h): UPnP-IGD or NAT-PMP, whichever the router answers. Header-only, so
// the library needs nothing from the program. The questions block, so the library asks them
// off the thread that drives it; the answers come back on that thread.
namespace net {

enum class RouterAnswer : qint16 {
    // Nothing asked, or the question withdrawn.
    None = 0,
    Asking,
    // The router forwards externalPort on externalAddress to the listening port.
    Forwarded,
    // No router answered either protocol.
    NoAnswer,
    // A router answered and would not forward the port.
    Refused,
    // The router's own outside address is not public: forwarding on it reaches no one outside.
    SharedAddress,
};

struct RouterReport {
    RouterAnswer answer = RouterAnswer::None;
    // The listening port this answers for.
    quint16 port = 0;
    // The router's outside address and the port forwarded on it, with Forwarded.
    QString externalAddress;
    quint16 externalPort = 0;
    // This machine's own global IPv6 address, which needs no forwarding, when a friend outside
    // reaches it: the router opened its IPv6 firewall for the port, or has none in the way.
    // Empty when the machine has none, or the router cannot be asked or would not open.
    QString globalIPv6;
};

class PortMappingEvents {
public:
    virtual void routerAnswered(const RouterReport& report) = 0;

protected:
    ~PortMappingEvents() = default;
};

class PortMapping {
public:
    // Removes the forwarding still held, waiting a moment at most for the router.
    virtual ~PortMapping() = default;
    // Asks for port to be forwarded for leaseSeconds, renewed before it runs out, replacing
    // an earlier request; the answer follows within seconds.
    virtual void forward(quint16 port, quint32 leaseSeconds) = 0;
    // Removes the forwarding, or withdraws the question still being asked.
    virtual void stop() = 0;
};

constexpr int kPortMappingInterfaceVersion = 1;
constexpr const char kPortMappingFactoryName[] = "zorvane_make_port_mapping";
using PortMappingFactory = PortMapping* (*)(int interfaceVersion, PortMappingEvents* events, QObject* parent);

}  // namespace net
