#pragma once

#include "net/PortMapping.h"

#include <QObject>

#include <memory>

// The home router's forwarding of the port this machine's game listens on, asked through the
// network library (PortMapping.h), which is loaded the first time a host listens. It follows
// the listening socket: forwarded while the host listens or plays through it, removed when
// the host closes, goes back to one player or quits. Where nothing answers, the report says
// so and nothing waits for it.
namespace net {

class RouterPort : public QObject, private PortMappingEvents {
    Q_OBJECT
public:
    // An hour: a program that crashes leaves the forwarding behind for no longer.
    static constexpr quint32 kLeaseSeconds = 3600;

    explicit RouterPort(QObject* parent = nullptr);
    ~RouterPort() override;

    // Called as the socket stands: wanted while this machine hosts on port.
    void follow(bool wanted, qint32 port);
    // What the router said of the port followed now; RouterAnswer::None while nothing is.
    const RouterReport& report() const { return report_; }
    void setLeaseSeconds(quint32 seconds) { lease_ = seconds; }

    // Whether hosts ask their router at all, for the whole process. Off until the program's
    // start-up turns it on: a test that listens on this machine's own network must send
    // nothing beyond it.
    static void setAskRouters(bool ask);
    static bool askRouters();

signals:
    void reportChanged();

private:
    void routerAnswered(const RouterReport& report) override;
    PortMapping* mapping();

    std::unique_ptr<PortMapping> mapping_;
    bool tried_ = false;
    bool wanted_ = false;
    qint32 port_ = 0;
    quint32 lease_ = kLeaseSeconds;
    RouterReport report_;
};

}  // namespace net
