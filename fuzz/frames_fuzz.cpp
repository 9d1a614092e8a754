#include "Require.h"
#include "net/Frames.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

using namespace net;

namespace {

// The framing the simple way: the whole stream at hand, one frame after the other, until a
// length or a refused frame's first byte says the stream is out of step.
std::vector<Frame> modelFrames(QByteArrayView stream, bool& outOfStep)
{
    std::vector<Frame> frames;
    outOfStep = false;
    qsizetype at = 0;
    while (stream.size() - at >= kFrameHeader) {
        const quint32 length = qFromBigEndian<quint32>(stream.data() + at);
        if (length == 0 || length > kLongestSkippedPayload) {
            outOfStep = true;
            break;
        }
        at += kFrameHeader;
        if (length > quint32(kLongestFramePayload)) {
            if (at >= stream.size())
                break;
            if (!isMessageKind(stream[at])) {
                outOfStep = true;
                break;
            }
            frames.push_back({true, length, {}});
            at += qsizetype(std::min<quint64>(length, quint64(stream.size() - at)));
            if (at >= stream.size())
                break;
            continue;
        }
        if (stream.size() - at < qsizetype(length))
            break;
        frames.push_back({false, length, stream.sliced(at, length).toByteArray()});
        at += length;
    }
    return frames;
}

bool same(const std::vector<Frame>& a, const std::vector<Frame>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].refused != b[i].refused || a[i].length != b[i].length || a[i].payload != b[i].payload)
            return false;
    }
    return true;
}

}  // namespace

// The reader of the framed protocol and the decoding of what it gives, over any bytes a
// peer may send in any arrivals: the frames never depend on where the arrivals were cut, match
// the simple reading, and every message read is written back to the same frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t cutSeed = data[0];
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    std::vector<Frame> whole;
    FrameReader oneArrival;
    oneArrival.feed(stream, whole);
    bool modelOutOfStep = false;
    require(same(whole, modelFrames(stream, modelOutOfStep)), "the reader reads the frames the model reads");
    require(oneArrival.outOfStep() == modelOutOfStep, "out of step where the model is");

    // Cut into pieces of lengths drawn from the seed, some of them empty.
    std::vector<Frame> pieced;
    FrameReader arrivals;
    uint32_t state = cutSeed * 2654435761u + 1;
    for (qsizetype at = 0; at < stream.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype piece = std::min<qsizetype>(qsizetype((state >> 16) % 97), stream.size() - at);
        arrivals.feed(stream.sliced(at, piece), pieced);
        require(arrivals.pending() <= kFrameHeader + kLongestFramePayload, "what is held stays bounded");
        at += piece;
    }
    require(same(whole, pieced), "the frames do not depend on the arrivals");
    require(arrivals.outOfStep() == modelOutOfStep, "out of step however the bytes arrive");

    for (const Frame& frame : whole) {
        if (frame.refused)
            continue;
        require(frame.payload.size() <= kLongestFramePayload, "no frame past the limit");
        const Message message = decodeMessage(frame.payload);
        if (message.kind == MessageKind::Unknown)
            continue;
        const QByteArray again = encodeMessage(message);
        if (message.kind == MessageKind::Chat) {
            // Bytes that are not UTF-8 come back as replacement characters, read the same.
            const Message reread = decodeMessage(QByteArrayView(again).sliced(kFrameHeader));
            require(reread.kind == MessageKind::Chat && reread.text == message.text, "chat reads back the same");
            continue;
        }
        require(again.sliced(kFrameHeader) == frame.payload, "a message is written back to its own frame");
        require(message.move == 0 || (message.move >= 1 && message.move <= 3), "a move is 1 to 3");
        if (message.kind == MessageKind::Reveal)
            require(commitment(message.move, message.bytes).size() == kDigestBytes, "a digest of 32 bytes");
    }

    const Opening opening = openingAt(stream);
    switch (opening.kind) {
    case OpeningKind::Greeting:
        require(opening.length == kGreetingLength && opening.nonce.size() == kGreetingNonceBytes, "a whole greeting");
        break;
    case OpeningKind::Switch:
        require(opening.length == kSwitchWord.size(), "a whole switch");
        break;
    case OpeningKind::Incomplete:
        require(stream.size() < kGreetingLength, "only a piece is incomplete");
        break;
    case OpeningKind::None:
        break;
    }
    return 0;
}
