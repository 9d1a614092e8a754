#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QTcpSocket;

namespace net {

// Writes a connection's messages one at a time: the next only once the system reports every
// byte of the ones before as acknowledged by the peer. What that buys is narrow: a message is
// never written while an earlier one may still be sent again, so a retransmitted segment
// carries one message, not two. It does not make one message one arrival: on a link whose
// acknowledgements come at once (loopback, a fast local network) messages written in quick
// succession are still read by the peer together, and a message longer than a segment may be
// read in pieces. The plain protocol, which takes one arrival as one message, lives with
// that; the framed one does not need it. While a message waits, a short timer asks the system
// how much is unacknowledged; with nothing waiting, nothing ticks. Where the system cannot
// tell, messages are written at once.
class SendQueue final : public QObject {
public:
    explicit SendQueue(QObject* parent);

    // The connection to write to; another one, or none, forgets what was waiting.
    void attach(QTcpSocket* socket);
    void send(const QByteArray& message);
    // Messages not yet written.
    qsizetype waiting() const { return qsizetype(waiting_.size()); }

private:
    bool settled() const;
    void writeNext();
    void write(const QByteArray& message);

    QPointer<QTcpSocket> socket_;
    std::deque<QByteArray> waiting_;
    QTimer poll_;
};

}  // namespace net
