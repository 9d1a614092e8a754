#pragma once

#include "net/Endpoint.h"
#include "net/Match.h"

#include <QObject>
#include <QString>

#include <memory>

// The game's one TCP endpoint, with the members of the stream socket control the connection
// panel was designed around. It either listens or carries one connection, never both, and
// reports how it stands through State(); it raises nothing. Everything runs on the thread
// that created it, driven by the event loop. The sockets behind it come from the network
// library (EndpointLibrary.h), loaded when the first request reaches one.
namespace net {

class Winsock : public QObject, public MatchLink, private EndpointEvents {
    Q_OBJECT
public:
    // State() codes; the panel shows them by name.
    using StateCode = net::StateCode;
    using enum net::StateCode;

    explicit Winsock(QObject* parent = nullptr);
    ~Winsock() override;

    // The port Listen binds; 0 picks a free one, which Listen then writes back here.
    qint32 LocalPort = 0;
    // A host name, or an IPv4 or IPv6 address.
    QString RemoteHost;
    qint32 RemotePort = 0;

    // False when refused. A port out of 0..65535, or an endpoint that is neither closed nor
    // in error, refuses without changing the state; a port the system will not give
    // (in use, or below 1024 without the privilege) ends in sckError, and so does a program
    // whose network library cannot be loaded.
    bool Listen();
    // False when refused (a port out of 1..65535, or an endpoint that is neither closed nor
    // in error). The outcome of the attempt is seen only through State().
    bool Connect();
    // Takes the connection behind a request, stops listening and ends any earlier connection.
    // A request id is good only while its ConnectionRequest is being handled.
    bool Accept(qint32 requestId);
    // One call is one write, sent at once with nothing added.
    void SendData(const QString& data);
    // Moves everything received so far into data.
    void GetData(QString& data);
    // The same, as the bytes came: the round reads them in the protocol it speaks.
    QByteArray TakeBytes();
    void sendBytes(const QByteArray& bytes) override;
    qint16 linkState() const override { return State(); }
    quint32 linkCloses() const override { return closes_; }
    void speakFrames() override;
    void dropLink() override;
    void closeLink() override { Close(); }
    qint16 State() const;
    // Ends the connection or the listening; the state becomes sckClosed.
    void Close();
    // This machine's first IPv4 address that is not a loopback one; without one, its IPv6
    // address, a global one first; the loopback address only when it has no other.
    QString LocalIP() const;
    QString LocalHostName() const;
    // Why the last Listen or Connect failed (None while it has not), for the panel to say.
    Failure LastFailure() const;
    // How many times Close has run, so that an end the peer or the network caused can be
    // told from this side's own.
    quint32 closeCount() const { return closes_; }

signals:
    void ConnectionRequest(qint32 requestId);
    void DataArrival(qint64 bytesTotal);
    // State() or LastFailure() reads something else now: whoever shows them need not look
    // again before this comes.
    void StateChanged();

private:
    void connectionRequest(qint32 requestId) override { emit ConnectionRequest(requestId); }
    void dataArrival(qint64 bytesTotal) override { emit DataArrival(bytesTotal); }
    void stateChanged() override { emit StateChanged(); }
    void setOwnState(qint16 state);
    // The endpoint, loaded the first time it is needed; null when the library is missing.
    Endpoint* endpoint() const;
    bool refuseWithoutEndpoint();

    mutable std::unique_ptr<Endpoint> endpoint_;
    mutable bool tried_ = false;
    // The state when there is no endpoint to ask.
    qint16 state_ = sckClosed;
    quint32 closes_ = 0;
};

}  // namespace net
