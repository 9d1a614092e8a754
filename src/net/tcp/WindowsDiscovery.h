#pragma once

#include "net/Discovery.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace net {

// Announces and browses through the system's DNS-SD calls (Windows 10 and later). Their
// callbacks arrive on the system's own threads and are queued to the thread of this object,
// where everything else happens.
class WindowsDiscovery final : public QObject, public Discovery {
public:
    WindowsDiscovery(DiscoveryEvents& events, QObject* parent);
    ~WindowsDiscovery() override;

    void announce(const QString& name, quint16 port, const QString& version) override;
    void withdraw() override;
    void browse() override;
    // The system's DNS-SD calls have no way past its cache: each game is asked on the link
    // itself, by the same one-shot query as elsewhere (ServiceProbe).
    void recheck() override;

    struct Channel;
    struct Registration;
    // On this object's thread.
    void browsed(const QString& instance, bool gone);
    void resolved(const QString& instance, const QString& address, qint32 port, const QString& version);
    void registered(const QString& instance);

private:
    DiscoveryEvents& events_;
    Channel* channel_ = nullptr;
    std::unique_ptr<Registration> registration_;
    bool browsing_ = false;
    std::list<std::wstring> resolving_;
    void probed(const QString& instance, bool answered);

    // Each game resolved, by instance name, at the IPv4 address it was resolved to.
    std::map<QString, QString> addresses_;
    std::set<QString> probing_;
    // Those that did not answer, reported lost until they do.
    std::set<QString> silent_;
};

}  // namespace net
