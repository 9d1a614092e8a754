#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QTcpSocket;

namespace net {

// Writes a connection's messages in the plain protocol one at a time: the next only once the
// system reports every byte of the ones before as acknowledged by the peer. What that buys is
// narrow: a message is never written while an earlier one may still be sent again, so a
// retransmitted segment carries one message, not two. It does not make one message one
// arrival: on a link whose acknowledgements come at once (loopback, a fast local network)
// messages written in quick succession are still read by the peer together, and a message
// longer than a segment may be read in pieces. The plain protocol, which takes one arrival as
// one message, lives with that. While a message waits, a short timer asks the system how much
// is unacknowledged; with nothing waiting, nothing ticks. Where the system cannot tell,
// messages are written at once.
// Framed messages carry their own lengths, so however they are cut or joined on the way the
// peer reads each one whole: once the connection speaks frames, every message is written the
// moment it is sent, after whatever was still waiting, in order.
class SendQueue final : public QObject {
public:
    explicit SendQueue(QObject* parent);

    // The connection to write to; another one, or none, forgets what was waiting and waits
    // for acknowledgements again.
    void attach(QTcpSocket* socket);
    // From now on (until the next attach) nothing waits: what waits is written now.
    void writeAtOnce();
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
    bool atOnce_ = false;
};

}  // namespace net
