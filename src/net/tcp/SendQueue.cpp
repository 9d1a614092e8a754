#include "net/tcp/SendQueue.h"

#include "net/tcp/Unacknowledged.h"

#include <QTcpSocket>

#include <utility>

namespace net {
namespace {

// An acknowledgement takes a round trip: on a local network well under this, on a lossy
// link a retransmission time-out of 200 ms or more.
constexpr int kPollMilliseconds = 2;

}  // namespace

SendQueue::SendQueue(QObject* parent) : QObject(parent)
{
    poll_.setInterval(kPollMilliseconds);
    QObject::connect(&poll_, &QTimer::timeout, this, &SendQueue::writeNext);
}

void SendQueue::attach(QTcpSocket* socket)
{
    if (socket == socket_)
        return;
    socket_ = socket;
    waiting_.clear();
    poll_.stop();
    atOnce_ = false;
}

void SendQueue::writeAtOnce()
{
    atOnce_ = true;
    poll_.stop();
    if (!socket_)
        return;
    for (const QByteArray& message : std::exchange(waiting_, {}))
        write(message);
}

void SendQueue::send(const QByteArray& message)
{
    if (!socket_)
        return;
    if (atOnce_ || (waiting_.empty() && settled())) {
        write(message);
        return;
    }
    waiting_.push_back(message);
    poll_.start();
}

bool SendQueue::settled() const
{
    // Bytes still in our own buffer have not even reached the system.
    if (socket_->bytesToWrite() > 0)
        return false;
    return unacknowledgedBytes(socket_->socketDescriptor()).value_or(0) == 0;
}

void SendQueue::writeNext()
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        waiting_.clear();
        poll_.stop();
        return;
    }
    if (!waiting_.empty() && settled()) {
        write(waiting_.front());
        waiting_.pop_front();
    }
    if (waiting_.empty())
        poll_.stop();
}

void SendQueue::write(const QByteArray& message)
{
    socket_->write(message);
    socket_->flush();
}

}  // namespace net
