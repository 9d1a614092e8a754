#include "net/tcp/ServiceProbe.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>

#include <utility>

namespace net {
namespace {

constexpr quint16 kMdnsPort = 5353;
// Queries are repeated, since one datagram may be lost; a responder answers within a
// fraction of a second, so silence for this long means nobody on the link has the service.
constexpr int kResendMs = 1000;
constexpr int kGiveUpMs = 4000;
constexpr quint16 kTypeSrv = 33;
constexpr quint16 kClassIn = 1;

void appendUint16(QByteArray& out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}

quint16 uint16At(const QByteArray& data, qsizetype at)
{
    return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

bool appendLabel(QByteArray& out, const QByteArray& label)
{
    if (label.isEmpty() || label.size() > 63)
        return false;
    out.append(char(label.size()));
    out.append(label);
    return true;
}

// A dotted name (the service type or the domain), one label per dot; escaped dots, which
// only wide-area domains have, are not put in a query.
bool appendName(QByteArray& out, const QByteArray& name)
{
    if (name.contains('\\'))
        return false;
    for (const QByteArray& label : name.split('.')) {
        if (!label.isEmpty() && !appendLabel(out, label))
            return false;
    }
    return true;
}

}  // namespace

ServiceProbe::ServiceProbe(const QByteArray& instance, const QByteArray& type, const QByteArray& domain,
                           int interfaceIndex, bool ipv6, QObject* parent)
    : QObject(parent), id_(quint16(QRandomGenerator::global()->bounded(1, 0x10000))),
      interfaceIndex_(interfaceIndex), ipv6_(ipv6)
{
    query_ = query(id_, instance, type, domain);
}

void ServiceProbe::start(std::function<void(bool)> done)
{
    done_ = std::move(done);
    const QNetworkInterface face = QNetworkInterface::interfaceFromIndex(interfaceIndex_);
    // What cannot be asked is no verdict: the entry stays as the daemon reports it.
    if (query_.isEmpty() || !face.isValid() ||
        !socket_.bind(ipv6_ ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0)) {
        QTimer::singleShot(0, this, [this] { finish(true); });
        return;
    }
    socket_.setMulticastInterface(face);
    connect(&socket_, &QUdpSocket::readyRead, this, &ServiceProbe::read);
    resend_.setInterval(kResendMs);
    connect(&resend_, &QTimer::timeout, this, &ServiceProbe::send);
    giveUp_.setSingleShot(true);
    connect(&giveUp_, &QTimer::timeout, this, [this] { finish(false); });
    resend_.start();
    giveUp_.start(kGiveUpMs);
    send();
}

QByteArray ServiceProbe::query(quint16 id, const QByteArray& instance, const QByteArray& type,
                               const QByteArray& domain)
{
    QByteArray out;
    appendUint16(out, id);
    // A standard query, not recursive, one question.
    for (quint16 field : {quint16(0), quint16(1), quint16(0), quint16(0), quint16(0)})
        appendUint16(out, field);
    if (!appendLabel(out, instance) || !appendName(out, type) || !appendName(out, domain))
        return QByteArray();
    out.append('\0');
    if (out.size() > 512)
        return QByteArray();
    appendUint16(out, kTypeSrv);
    appendUint16(out, kClassIn);
    return out;
}

bool ServiceProbe::answers(const QByteArray& datagram, quint16 id)
{
    if (datagram.size() < 12)
        return false;
    const bool response = (quint8(datagram[2]) & 0x80) != 0;
    return uint16At(datagram, 0) == id && response && uint16At(datagram, 6) > 0;
}

void ServiceProbe::send()
{
    const QHostAddress group = ipv6_ ? QHostAddress(QStringLiteral("ff02::fb")) : QHostAddress(QStringLiteral("224.0.0.251"));
    QNetworkDatagram datagram(query_, group, kMdnsPort);
    datagram.setInterfaceIndex(uint(interfaceIndex_));
    socket_.writeDatagram(datagram);
}

void ServiceProbe::read()
{
    while (socket_.hasPendingDatagrams()) {
        if (answers(socket_.receiveDatagram().data(), id_)) {
            finish(true);
            return;
        }
    }
}

void ServiceProbe::finish(bool answered)
{
    resend_.stop();
    giveUp_.stop();
    socket_.close();
    if (auto done = std::exchange(done_, nullptr))
        done(answered);
}

}  // namespace net
