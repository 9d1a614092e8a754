/*
 * Turns messages into frames with a length in front and back again, and recognises the words that
 * may open a connection. encodeMessage builds a frame; on the other end FrameReader::feed cuts the
 * byte stream at the lengths and gives out payloads in the form decodeMessage reads. Between calls
 * the reader keeps unfinished bytes in pending_, how many of them are taken in used_, and how much
 * of a refused frame is still to come in skipping_. Arrivals must therefore be fed in order, each
 * once.
 */
#include "net/Frames.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>

namespace net {
namespace {

void appendRound(QByteArray& body, quint32 round)
{
    char bytes[4];
    qToBigEndian(round, bytes);
    body.append(bytes, 4);
}

// Reads four bytes unchecked, so callers test the body's size first.
quint32 roundAt(QByteArrayView body) { return qFromBigEndian<quint32>(body.data()); }

bool isMove(char c) { return c >= 1 && c <= 3; }

// Lower case only, as toHex writes it in greetingWord.
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// How far bytes agree with a pattern, as far as both go.
bool agreesWith(QByteArrayView bytes, QByteArrayView pattern)
{
    const qsizetype n = std::min(bytes.size(), pattern.size());
    return bytes.first(n) == pattern.first(n);
}

}  // namespace

// Gives an empty array when the payload is over the limit. A Move of 2 in round 7 has the length
// 6: one byte of kind, four of round, one of move.
QByteArray encodeMessage(const Message& message)
{
    QByteArray body;
    switch (message.kind) {
    case MessageKind::Chat:
        body = message.text.toUtf8();
        break;
    case MessageKind::Commit:
        appendRound(body, message.round);
        body += message.bytes;
        break;
    case MessageKind::Move:
        appendRound(body, message.round);
        body += char(message.move);
        break;
    case MessageKind::Reveal:
        appendRound(body, message.round);
        body += char(message.move);
        body += message.bytes;
        break;
    case MessageKind::NewGame:
    case MessageKind::NewYes:
    case MessageKind::NewNo:
    case MessageKind::KeepAlive:
    case MessageKind::Unknown:
        break;
    }
    // The kind byte counts too, so no frame has length 0, and feed can take a 0 as a lost
    // boundary.
    const qsizetype payload = 1 + body.size();
    if (payload > kLongestFramePayload)
        return {};
    QByteArray frame(kFrameHeader, Qt::Uninitialized);
    qToBigEndian(quint32(payload), frame.data());
    frame += char(message.kind);
    frame += body;
    return frame;
}

// Body sizes must match exactly, bar a chat's; anything else gives a default Message, never a
// half-filled one.
Message decodeMessage(QByteArrayView payload)
{
    if (payload.isEmpty())
        return {};
    const auto kind = MessageKind(quint8(payload.front()));
    const QByteArrayView body = payload.sliced(1);
    Message message;
    switch (kind) {
    case MessageKind::Chat:
        message.text = QString::fromUtf8(body);
        break;
    case MessageKind::NewGame:
    case MessageKind::NewYes:
    case MessageKind::NewNo:
    case MessageKind::KeepAlive:
        if (!body.isEmpty())
            return {};
        break;
    case MessageKind::Commit:
        if (body.size() != 4 + kDigestBytes)
            return {};
        message.round = roundAt(body);
        message.bytes = body.sliced(4).toByteArray();
        break;
    case MessageKind::Move:
        if (body.size() != 5 || !isMove(body[4]))
            return {};
        message.round = roundAt(body);
        message.move = body[4];
        break;
    case MessageKind::Reveal:
        // The size test comes first because body[4] must exist before it is read.
        if (body.size() != 5 + kNonceBytes || !isMove(body[4]))
            return {};
        message.round = roundAt(body);
        message.move = body[4];
        message.bytes = body.sliced(5).toByteArray();
        break;
    case MessageKind::Unknown:
    default:
        return {};
    }
    message.kind = kind;
    return message;
}

// The hash covers the move byte, then the nonce; both ends must keep this order to get the same
// digest. Without the nonce, three trial hashes would reveal the move.
QByteArray commitment(qint16 move, QByteArrayView nonce)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const char byte = char(move);
    hash.addData(QByteArrayView(&byte, 1));
    hash.addData(nonce);
    return hash.result();
}

bool isMessageKind(char byte)
{
    // Compared unsigned, since char may be signed. A kind added outside Chat to KeepAlive needs
    // these bounds moved.
    return quint8(byte) >= quint8(MessageKind::Chat) && quint8(byte) <= quint8(MessageKind::KeepAlive);
}

void FrameReader::feed(QByteArrayView bytes, std::vector<Frame>& frames)
{
    if (outOfStep_)
        return;
    // A refused frame is skipped as it comes, so that its bytes are never held.
    if (skipping_ > 0) {
        // With 100 bytes left to skip, an arrival of 30 leaves 70 and nothing to parse; one of 130
        // leaves its last 30 as the next frame's start.
        const qsizetype skipped = qsizetype(std::min<quint64>(skipping_, quint64(bytes.size())));
        skipping_ -= quint64(skipped);
        bytes = bytes.sliced(skipped);
    }
    pending_.append(bytes);
    while (true) {
        const qsizetype left = pending_.size() - used_;
        if (left < kFrameHeader)
            break;
        const quint32 length = qFromBigEndian<quint32>(pending_.constData() + used_);
        if (length == 0 || length > kLongestSkippedPayload) {
            outOfStep_ = true;
            break;
        }
        if (length > quint32(kLongestFramePayload)) {
            // Skipped on the word of its first byte: one that names no message says the
            // length is no frame's either. (Within the limit, such a frame is an unknown
            // message, whose length is as good as any other's.)
            if (left == kFrameHeader)
                break;
            if (!isMessageKind(pending_[used_ + kFrameHeader])) {
                outOfStep_ = true;
                break;
            }
            // Reported once, without payload, as soon as its kind is known. The kind byte is part
            // of length, so only the header is stepped over before the skip is counted.
            frames.push_back({true, length, {}});
            used_ += kFrameHeader;
            const qsizetype here = std::min<qsizetype>(qsizetype(length), pending_.size() - used_);
            used_ += here;
            skipping_ = quint64(length) - quint64(here);
            continue;
        }
        if (left - kFrameHeader < qsizetype(length))
            break;
        frames.push_back({false, length, pending_.mid(used_ + kFrameHeader, length)});
        used_ += kFrameHeader + length;
    }
    if (outOfStep_) {
        // Frames completed earlier in this call stay in the caller's list; later calls return at
        // the top while outOfStep_ is set.
        pending_.clear();
        used_ = 0;
        return;
    }
    // What was taken goes once it is most of what is held, so that a stream of small frames
    // copies little and a large frame is copied once.
    if (used_ > 0 && used_ * 2 >= pending_.size()) {
        pending_.remove(0, used_);
        used_ = 0;
    }
}

// Protocol 7 is written as 07. openingAt reads exactly two digits, so the number must stay below
// 100.
QByteArray greetingWord(QByteArrayView nonce)
{
    QByteArray word = kGreetingHead.toByteArray();
    word += QByteArray::number(kWatchedProtocol).rightJustified(2, '0');
    word += '/';
    word += nonce.first(std::min(nonce.size(), kGreetingNonceBytes)).toByteArray().toHex();
    return word;
}

// Judges only the start of bytes; what follows a whole opening is left alone, and the result
// carries the opening's length.
Opening openingAt(QByteArrayView bytes)
{
    if (bytes.size() >= kSwitchWord.size() && bytes.startsWith(kSwitchWord))
        return {OpeningKind::Switch, kSwitchWord.size(), 0, {}};
    if (bytes.size() >= kGreetingLength && bytes.startsWith(kGreetingHead)) {
        const QByteArrayView tail = bytes.sliced(kGreetingHead.size(), kGreetingLength - kGreetingHead.size());
        const bool digits = tail[0] >= '0' && tail[0] <= '9' && tail[1] >= '0' && tail[1] <= '9';
        const QByteArrayView hex = tail.sliced(3);
        if (digits && tail[2] == '/' && std::all_of(hex.begin(), hex.end(), isHex))
            return {OpeningKind::Greeting, kGreetingLength, (tail[0] - '0') * 10 + (tail[1] - '0'),
                    QByteArray::fromHex(hex.toByteArray())};
        return {};
    }
    // Empty input agrees with every pattern, hence the test for it. Incomplete means that more
    // bytes could still finish one of the two words.
    if (!bytes.isEmpty() && ((bytes.size() < kSwitchWord.size() && agreesWith(bytes, kSwitchWord)) ||
                             (bytes.size() < kGreetingLength && agreesWith(bytes, kGreetingHead))))
        return {OpeningKind::Incomplete, 0, 0, {}};
    return {};
}

}  // namespace net
