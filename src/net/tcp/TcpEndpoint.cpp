#include "net/tcp/TcpEndpoint.h"

#include "net/tcp/DeadLink.h"
#include "net/tcp/MachineAddresses.h"
#include "net/tcp/SendQueue.h"
#include "net/tcp/SocketFailure.h"

#include <QHostInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <limits>
#include <utility>

// How the sockets' states show in State():
//   listening                          sckListening; sckConnectionPending while a request is handled
//   looking up a host name             sckResolvingHost; the socket starts connecting the moment
//                                      the name resolves, so sckHostResolved and sckOpen never show
//   connecting                         sckConnecting
//   connected                          sckConnected
//   closing with data still to send    sckClosing
//   the peer closed the connection     sckClosed: the game simply ended, and the user may listen
//                                      or connect again at once
//   any other end (connection refused, a name that does not resolve, a time-out, a network
//   error, a port the system will not give)
//                                      sckError, until Close, Listen or Connect
// So every way a connection or an attempt ends leaves a code the user sees; none of them raises.

namespace net {
namespace {

// A host behind a firewall that drops the attempt, or a cable pulled, answers nothing; the
// system would wait over a minute. A host that is there answers within a second.
constexpr auto kConnectTimeout = std::chrono::seconds(10);

}  // namespace

TcpEndpoint::TcpEndpoint(EndpointEvents& events, QObject* parent)
    : QObject(parent), events_(events), sendQueue_(new SendQueue(this))
{
    connectTimeout_.setSingleShot(true);
    connectTimeout_.setInterval(kConnectTimeout);
    QObject::connect(&connectTimeout_, &QTimer::timeout, this, &TcpEndpoint::giveUpConnecting);
}

TcpEndpoint::~TcpEndpoint() { close(); }

void TcpEndpoint::setState(qint16 state)
{
    if (state == state_)
        return;
    state_ = state;
    // The owner shows the state; it need not look again until it changes.
    events_.stateChanged();
}

bool TcpEndpoint::listen(qint32& port)
{
    if (state_ != sckClosed && state_ != sckError)
        return false;
    if (port < 0 || port > 65535)
        return false;
    failure_ = Failure::None;
    auto* server = new QTcpServer(this);
    // Any takes both address families, so a player may reach us by an IPv4 or an IPv6 address.
    if (!server->listen(QHostAddress::Any, quint16(port))) {
        failure_ = failureOf(server->serverError());
        delete server;
        setState(sckError);
        return false;
    }
    QObject::connect(server, &QTcpServer::newConnection, this, &TcpEndpoint::takeRequests);
    server_ = server;
    port = server->serverPort();
    received_.clear();
    setState(sckListening);
    return true;
}

bool TcpEndpoint::connect(const QString& host, qint32 port)
{
    if (state_ != sckClosed && state_ != sckError)
        return false;
    if (port <= 0 || port > 65535)
        return false;
    failure_ = Failure::None;
    auto* socket = new QTcpSocket(this);
    connection_ = socket;
    sendQueue_->attach(socket);
    received_.clear();
    // A socket always starts by looking the host up, even an address.
    setState(sckResolvingHost);
    watch(socket);
    connectTimeout_.start();
    socket->connectToHost(host, quint16(port));
    return true;
}

void TcpEndpoint::giveUpConnecting()
{
    if (!connection_ || (state_ != sckResolvingHost && state_ != sckConnecting))
        return;
    dropConnection();
    failure_ = Failure::TimedOut;
    setState(sckError);
}

void TcpEndpoint::takeRequests()
{
    // Each request is taken out of the server at once: closing the server, as the panel does
    // before it accepts, would otherwise destroy the very connection it is about to accept.
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        if (!socket)
            break;
        socket->setParent(this);
        // What the peer sends before the answer is bounded too.
        socket->setReadBufferSize(kLongestArrival);
        const qint32 id = nextRequestId_;
        nextRequestId_ = nextRequestId_ == std::numeric_limits<qint32>::max() ? 1 : nextRequestId_ + 1;
        requests_[id] = socket;
        setState(sckConnectionPending);
        events_.connectionRequest(id);
        // Unanswered: turned away, so that the peer does not sit on a connection nobody reads.
        if (const auto left = requests_.find(id); left != requests_.end()) {
            requests_.erase(left);
            socket->abort();
            socket->deleteLater();
            if (state_ == sckConnectionPending)
                setState(server_ ? sckListening : sckClosed);
        }
    }
}

bool TcpEndpoint::accept(qint32 requestId)
{
    const auto request = requests_.find(requestId);
    if (request == requests_.end())
        return false;
    QTcpSocket* socket = request->second;
    requests_.erase(request);
    stopListening();
    dropConnection();
    received_.clear();
    connection_ = socket;
    sendQueue_->attach(socket);
    watch(socket);
    setState(sckConnected);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    noticeDeadLink(socket->socketDescriptor(), kSystemWatches);
    if (socket->state() != QAbstractSocket::ConnectedState)
        socketStateChanged(socket->state());
    else if (socket->bytesAvailable() > 0)
        // The peer spoke before we answered; its bytes would otherwise wait for the next ones.
        QMetaObject::invokeMethod(this, &TcpEndpoint::readArrival, Qt::QueuedConnection);
    return true;
}

void TcpEndpoint::watch(QTcpSocket* socket)
{
    socket->setReadBufferSize(kLongestArrival);
    QObject::connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState s) {
        if (socket == connection_)
            socketStateChanged(s);
    });
    QObject::connect(socket, &QIODevice::readyRead, this, [this, socket] {
        if (socket == connection_)
            readArrival();
    });
}

void TcpEndpoint::socketStateChanged(QAbstractSocket::SocketState socketState)
{
    switch (socketState) {
    case QAbstractSocket::HostLookupState:
        setState(sckResolvingHost);
        break;
    case QAbstractSocket::ConnectingState:
        setState(sckConnecting);
        break;
    case QAbstractSocket::ConnectedState:
        connectTimeout_.stop();
        // A message leaves at once instead of waiting to join the next one; the peer may still
        // read several in one arrival (see SendQueue).
        connection_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        noticeDeadLink(connection_->socketDescriptor(), kSystemWatches);
        setState(sckConnected);
        break;
    case QAbstractSocket::ClosingState:
        setState(sckClosing);
        break;
    case QAbstractSocket::UnconnectedState: {
        QTcpSocket* socket = connection_;
        // The error is set before the state changes, but reported only after it.
        const QAbstractSocket::SocketError error = socket->error();
        // What arrived just before the end is still delivered.
        if (socket->bytesAvailable() > 0)
            readArrival();
        // The arrival's handler may have closed or started anew.
        if (connection_ != socket)
            break;
        dropConnection();
        const bool failed = error != QAbstractSocket::UnknownSocketError && error != QAbstractSocket::RemoteHostClosedError;
        // Only an attempt that never got through says why; a connection that ended did connect.
        if (failed && (state_ == sckResolvingHost || state_ == sckConnecting))
            failure_ = failureOf(error);
        setState(failed ? sckError : sckClosed);
        break;
    }
    case QAbstractSocket::BoundState:
    case QAbstractSocket::ListeningState:
        break;
    }
}

void TcpEndpoint::readArrival()
{
    if (!connection_)
        return;
    received_.append(connection_->readAll());
    if (!received_.isEmpty())
        events_.dataArrival(received_.size());
}

QByteArray TcpEndpoint::take() { return std::exchange(received_, QByteArray()); }

void TcpEndpoint::send(const QByteArray& bytes)
{
    // Sending means something only while connected; in any other state (a host may press New
    // Game or a move before a player has come) the bytes are dropped without a word.
    if (state_ != sckConnected || !connection_)
        return;
    sendQueue_->send(bytes);
}

void TcpEndpoint::speakFrames()
{
    if (state_ != sckConnected || !connection_)
        return;
    sendQueue_->writeAtOnce();
    noticeDeadLink(connection_->socketDescriptor(), kOwnerWatches);
}

void TcpEndpoint::dropLink()
{
    if (!connection_)
        return;
    dropConnection();
    received_.clear();
    setState(sckError);
}

void TcpEndpoint::close()
{
    stopListening();
    dropConnection();
    received_.clear();
    setState(sckClosed);
}

void TcpEndpoint::stopListening()
{
    if (!server_)
        return;
    server_->disconnect(this);
    server_->close();
    // The server may be in the middle of announcing a request.
    server_->deleteLater();
    server_ = nullptr;
}

void TcpEndpoint::dropConnection()
{
    QTcpSocket* socket = connection_;
    if (!socket)
        return;
    connection_ = nullptr;
    connectTimeout_.stop();
    // What still waits for its turn goes with the connection.
    sendQueue_->attach(nullptr);
    socket->disconnect(this);
    // What was already written still goes out before the end; a peer that does not read
    // cannot hold the socket open.
    socket->flush();
    socket->abort();
    // This may run inside one of the socket's own signals.
    socket->deleteLater();
}

QString TcpEndpoint::localIP() const
{
    // An IPv4 address first, as people type them; on a machine with IPv6 only, its address a
    // friend can reach (a global one before a unique local one, before a link-local one).
    // The loopback address only on a machine with no other.
    QHostAddress best;
    int bestRank = 0;
    for (const QNetworkAddressEntry& entry : machineAddresses()) {
        const QHostAddress address = entry.ip();
        if (address.isLoopback() || address.isNull())
            continue;
        int rank = 1;
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            rank = 4;
        else if (address.isGlobal() && !address.isUniqueLocalUnicast())
            rank = 3;
        else if (!address.isLinkLocal())
            rank = 2;
        if (rank > bestRank) {
            best = address;
            bestRank = rank;
        }
    }
    return bestRank > 0 ? best.toString() : QHostAddress(QHostAddress::LocalHost).toString();
}

QString TcpEndpoint::localHostName() const { return QHostInfo::localHostName(); }

}  // namespace net

// The library's entry point, looked up by name when the library is loaded.
extern "C" Q_DECL_EXPORT net::Endpoint* zorvane_make_endpoint(int interfaceVersion, net::EndpointEvents* events,
                                                              QObject* parent)
{
    if (interfaceVersion != net::kEndpointInterfaceVersion || !events)
        return nullptr;
    return new net::TcpEndpoint(*events, parent);
}
