#pragma once

#include "net/Discovery.h"
#include "net/tcp/AvahiQtPoll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <set>
#include <utility>

namespace net {

// Announces and browses through the Avahi daemon over D-Bus. The client is made with the
// object, which is made only when discovery is first needed, since its calls into the daemon
// block; without a daemon it waits for one to appear, and does nothing meanwhile.
class AvahiDiscovery final : public QObject, public Discovery {
public:
    AvahiDiscovery(DiscoveryEvents& events, QObject* parent);
    ~AvahiDiscovery() override;

    void announce(const QString& name, quint16 port, const QString& version) override;
    void withdraw() override;
    void browse() override;
    void recheck() override;

private:
    static void clientChanged(AvahiClient* client, AvahiClientState state, void* self);
    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
    static void browsed(AvahiServiceBrowser* browser, AvahiIfIndex face, AvahiProtocol protocol,
                        AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                        AvahiLookupResultFlags flags, void* self);
    static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex face, AvahiProtocol protocol,
                         AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                         const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                         AvahiLookupResultFlags flags, void* self);

    void startClient();
    void restartClient();
    bool running() const;
    void publish();
    void startBrowser();
    void dropLookups();
    void resolve(AvahiIfIndex face, AvahiProtocol protocol, const char* name, const char* type, const char* domain);
    void probed(const std::pair<QString, QString>& service, bool answered);

    DiscoveryEvents& events_;
    AvahiQtPoll poll_;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    AvahiServiceBrowser* browser_ = nullptr;

    bool announcing_ = false;
    QByteArray name_;
    quint16 port_ = 0;
    QByteArray txt_;
    bool browsing_ = false;

    // A service as the browser reported it, by name and key, to ask again whether it answers.
    struct Service {
        AvahiIfIndex face;
        AvahiProtocol protocol;
        QByteArray name;
        QByteArray type;
        QByteArray domain;
    };
    using ServiceId = std::pair<QString, QString>;
    std::map<ServiceId, Service> services_;
    // Those reported lost because they did not answer, though the daemon still lists them.
    std::set<ServiceId> silent_;
    std::set<ServiceId> probing_;
};

}  // namespace net
