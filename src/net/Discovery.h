#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

// Finding games on the local network by DNS-SD, in the network library beside the endpoint
// (Endpoint.h): Avahi's client on Linux, the system's DNS-SD calls on Windows. Header-only,
// so the library needs nothing from the program. Where no daemon answers, nothing is
// announced and nothing is found, without a word.
namespace net {

inline constexpr char kServiceType[] = "_zorvane._tcp";
// The TXT record's key for the program's version.
inline constexpr char kVersionKey[] = "version";

// How discovery tells its owner what it saw, on the thread that drives it.
class DiscoveryEvents {
public:
    // A service resolved to an address and port. The same name may be reported once per
    // interface and address family, each time with its own key.
    virtual void serviceFound(const QString& name, const QString& key, const QString& address, qint32 port,
                              const QString& version) = 0;
    // An empty name: everything reported so far is gone (the daemon went away).
    virtual void serviceLost(const QString& name, const QString& key) = 0;
    // The name the announcement carries on the network, another one when the first was taken.
    virtual void announcedAs(const QString& name) = 0;

protected:
    ~DiscoveryEvents() = default;
};

class Discovery {
public:
    virtual ~Discovery() = default;
    // Announces this machine's game under name on port, replacing an earlier announcement.
    virtual void announce(const QString& name, quint16 port, const QString& version) = 0;
    virtual void withdraw() = 0;
    // Starts reporting the games on the network; idempotent.
    virtual void browse() = 0;
    // Asks every game reported so far whether it still answers, past the daemon's cache, and
    // reports as lost within a few seconds those that do not (a host whose cable was pulled
    // sends no goodbye); one that answers again at a later call is reported found again.
    virtual void recheck() = 0;
};

// The library's entry point for discovery, by this name; absent from a library built without it.
constexpr int kDiscoveryInterfaceVersion = 2;
constexpr const char kDiscoveryFactoryName[] = "zorvane_make_discovery";
using DiscoveryFactory = Discovery* (*)(int interfaceVersion, DiscoveryEvents* events, QObject* parent);

}  // namespace net
