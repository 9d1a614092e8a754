#pragma once

#include "net/Endpoint.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <map>

class QTcpServer;
class QTcpSocket;

namespace net {

class SendQueue;

// The endpoint over Qt's TCP sockets. Everything runs on the thread that created it, driven by
// the event loop.
class TcpEndpoint final : public QObject, public Endpoint {
public:
    TcpEndpoint(EndpointEvents& events, QObject* parent);
    ~TcpEndpoint() override;

    bool listen(qint32& port) override;
    bool connect(const QString& host, qint32 port) override;
    bool accept(qint32 requestId) override;
    void send(const QByteArray& bytes) override;
    QByteArray take() override;
    qint16 state() const override { return state_; }
    void close() override;
    QString localIP() const override;
    QString localHostName() const override;
    Failure failure() const override { return failure_; }
    void speakFrames() override;
    void dropLink() override;

private:
    void takeRequests();
    void watch(QTcpSocket* socket);
    void socketStateChanged(QAbstractSocket::SocketState socketState);
    void readArrival();
    void setState(qint16 state);
    void stopListening();
    void dropConnection();
    void giveUpConnecting();

    EndpointEvents& events_;
    QTcpServer* server_ = nullptr;
    QTcpSocket* connection_ = nullptr;
    // Requests announced and not yet answered, by id.
    std::map<qint32, QTcpSocket*> requests_;
    qint32 nextRequestId_ = 1;
    QByteArray received_;
    // What the connection sends: one message at a time in the plain protocol, at once in frames.
    SendQueue* sendQueue_ = nullptr;
    qint16 state_ = sckClosed;
    Failure failure_ = Failure::None;
    // An attempt that gets no answer at all ends after this, not after the system's minutes.
    QTimer connectTimeout_;
};

}  // namespace net
