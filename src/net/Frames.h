#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <vector>

// What two copies of this program say once both have greeted each other. Each message is a
// frame: four bytes of length (big-endian) and that many bytes of payload, whose first byte
// names the message. Any split or coalescing of arrivals gives every frame back whole and in
// order. Text is UTF-8. Pure protocol code; only the match (Match.h) uses it.
namespace net {

// The most one frame's payload may hold. A longer one is refused, not cut.
inline constexpr qsizetype kLongestFramePayload = 256 * 1024;
// The longest a refused frame may claim to be and still be taken for a frame: its bytes are
// skipped and the frames after it read. A longer length, or none, is no frame this program or
// a sane peer writes; the bytes after it cannot be read in step.
inline constexpr quint32 kLongestSkippedPayload = 16 * 1024 * 1024;
inline constexpr qsizetype kFrameHeader = 4;
inline constexpr qsizetype kNonceBytes = 32;
inline constexpr qsizetype kDigestBytes = 32;

enum class MessageKind : quint8 {
    Unknown = 0,
    Chat = 1,
    NewGame = 2,
    NewYes = 3,
    NewNo = 4,
    // The host's promise: the digest of its move and a nonce it keeps for now.
    Commit = 5,
    // The player's move, in the clear, answering a promise.
    Move = 6,
    // The host's move and the nonce that make its promise's digest.
    Reveal = 7,
    // Nothing else was sent for a while: the sender is still there.
    KeepAlive = 8,
};

struct Message {
    MessageKind kind = MessageKind::Unknown;
    // Chat.
    QString text;
    // Commit, Move, Reveal: the number of the round the promise opened.
    quint32 round = 0;
    // Move, Reveal: 1 rock, 2 paper, 3 scissors.
    qint16 move = 0;
    // Commit: the digest; Reveal: the nonce.
    QByteArray bytes;
};

// The whole frame of a message. Empty when its payload would be longer than the limit.
QByteArray encodeMessage(const Message& message);
// A payload of a frame as the reader gave it. A kind we do not know, a body of the wrong size
// or a move outside 1 to 3 is Unknown.
Message decodeMessage(QByteArrayView payload);

// SHA-256 of the move's byte followed by the nonce.
QByteArray commitment(qint16 move, QByteArrayView nonce);

struct Frame {
    // A frame whose length was past the limit: its bytes are skipped, never kept.
    bool refused = false;
    quint32 length = 0;
    QByteArray payload;
};

// Takes the bytes of a connection as they come and hands out the frames they complete. A
// length of zero or past kLongestSkippedPayload, or a frame past the limit whose first payload
// byte names no kind of message, puts the reader out of step: the frames before are handed
// out, nothing after.
class FrameReader {
public:
    void feed(QByteArrayView bytes, std::vector<Frame>& frames);
    // Bytes held for a frame not yet complete.
    qsizetype pending() const { return pending_.size() - used_; }
    bool outOfStep() const { return outOfStep_; }

private:
    QByteArray pending_;
    qsizetype used_ = 0;
    // What is left to skip of a refused frame.
    quint64 skipping_ = 0;
    bool outOfStep_ = false;
};

// Whether a frame's first payload byte names a kind of message this program knows.
bool isMessageKind(char byte);

// The two words of the opening, sent as commands of the plain protocol that a copy which does
// not know them drops without a word. The greeting says which protocol its sender speaks at
// most and carries a fresh nonce; the switch says that everything its sender sends after it
// comes in frames.
inline constexpr int kFramedProtocol = 2;
// The version this program greets with: frames, and a keep-alive every few seconds so that each
// side can tell a silent peer from a slow link. A peer that greets with kFramedProtocol speaks
// frames but knows no keep-alive, and is sent none.
inline constexpr int kWatchedProtocol = 3;
inline constexpr QByteArrayView kGreetingHead = "$$cmd$$zvn-hello/";
inline constexpr qsizetype kGreetingNonceBytes = 16;
// The head, two digits of version, a slash and the nonce in hex.
inline constexpr qsizetype kGreetingLength = kGreetingHead.size() + 3 + 2 * kGreetingNonceBytes;
inline constexpr QByteArrayView kSwitchWord = "$$cmd$$zvn-framed/02";

QByteArray greetingWord(QByteArrayView nonce);

enum class OpeningKind { None, Greeting, Switch, Incomplete };

struct Opening {
    OpeningKind kind = OpeningKind::None;
    // The bytes it takes at the head of an arrival.
    qsizetype length = 0;
    int version = 0;
    QByteArray nonce;
};

// Whether an arrival begins with an opening word: whole, cut short (Incomplete: the bytes so far
// agree with one), or not at all.
Opening openingAt(QByteArrayView bytes);

}  // namespace net
