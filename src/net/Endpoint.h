#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QObject;

// The TCP side of the game's endpoint, kept in a library of its own that is loaded the first
// time a connection panel needs it: a game played alone never loads the network stack. Both
// sides see only these header-only interfaces, so the library needs nothing from the program.
namespace net {

// What State() reports; the panel shows them by name.
enum StateCode : qint16 {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9,
};

// Why the last listen or connect failed, so the panel can say it; None until one fails.
enum class Failure : qint16 {
    None = 0,
    NoPrivilege,
    PortInUse,
    Refused,
    NoRoute,
    NameNotFound,
    TimedOut,
    NoLibrary,
    Other,
};

// The most one arrival holds. A peer that sends faster than the program reads would otherwise
// hand it megabytes at a time, which it decodes and copies whole while the window waits;
// bounded, the rest comes as further arrivals, each taken by the arrival rules, and the
// event loop runs between them. A message up to this size arrives as it always did.
constexpr qint64 kLongestArrival = 64 * 1024;

// How the endpoint tells its owner what happened, on the thread that drives it.
class EndpointEvents {
public:
    virtual void connectionRequest(qint32 requestId) = 0;
    virtual void dataArrival(qint64 bytesTotal) = 0;
    // state() (and with it failure()) reads something else now.
    virtual void stateChanged() = 0;

protected:
    ~EndpointEvents() = default;
};

// One listening socket or one connection, never both; raises nothing.
class Endpoint {
public:
    virtual ~Endpoint() = default;

    // port is the one to bind (0: any free one) and receives the bound one.
    virtual bool listen(qint32& port) = 0;
    virtual bool connect(const QString& host, qint32 port) = 0;
    virtual bool accept(qint32 requestId) = 0;
    virtual void send(const QByteArray& bytes) = 0;
    // Everything received and not yet taken.
    virtual QByteArray take() = 0;
    virtual qint16 state() const = 0;
    virtual void close() = 0;
    virtual QString localIP() const = 0;
    virtual QString localHostName() const = 0;
    // Set when a listen or connect fails, cleared when the next one starts.
    virtual Failure failure() const = 0;
    // The connection's two ends now speak in frames, each message carrying its own length, and
    // hear from each other every few seconds. Messages are written the moment they are sent,
    // and the system's own limits on a silent peer are loosened to a backstop far longer than
    // the owner's, so that a slow but live link is not cut: the owner ends the connection of a
    // peer that has gone quiet (dropLink). Until the connection ends.
    virtual void speakFrames() = 0;
    // Ends the connection as the network would: sckError, not this side's Close.
    virtual void dropLink() = 0;
};

// The library's one entry point, by this name. The endpoint's objects sit below parent, which
// must outlive it. It gives nothing when the library was built for another version of these
// interfaces.
constexpr int kEndpointInterfaceVersion = 3;
constexpr const char kEndpointFactoryName[] = "zorvane_make_endpoint";
using EndpointFactory = Endpoint* (*)(int interfaceVersion, EndpointEvents* events, QObject* parent);

}  // namespace net
