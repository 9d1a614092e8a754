#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

namespace net {

// Asks the link, past every cache, whether a service is still announced there: a one-shot
// ("legacy unicast") DNS query for its SRV record, sent to the mDNS group on one interface
// from a port of its own, which the service's responder answers straight back. A host whose
// cable was pulled sends no goodbye and its records stay cached for up to an hour; this is
// how it is noticed within seconds. It touches only the mDNS port, never the game's.
class ServiceProbe final : public QObject {
public:
    ServiceProbe(const QByteArray& instance, const QByteArray& type, const QByteArray& domain, int interfaceIndex,
                 bool ipv6, QObject* parent);

    // Asks; done(true) as soon as an answer comes, done(false) when none came in time. Once,
    // never from inside start, and never after the probe is destroyed.
    void start(std::function<void(bool)> done);

    // The query, or empty when the name cannot be put in one.
    static QByteArray query(quint16 id, const QByteArray& instance, const QByteArray& type, const QByteArray& domain);
    // Whether datagram answers the query with that id.
    static bool answers(const QByteArray& datagram, quint16 id);

private:
    void send();
    void read();
    void finish(bool answered);

    QUdpSocket socket_;
    QTimer resend_;
    QTimer giveUp_;
    QByteArray query_;
    quint16 id_ = 0;
    int interfaceIndex_ = 0;
    bool ipv6_ = false;
    std::function<void(bool)> done_;
};

}  // namespace net
