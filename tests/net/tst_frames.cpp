/*
 * Tests the framed message format from both sides: turning messages into bytes, decoding a
 * payload, and splitting a byte stream back into frames with FrameReader. The stream tests feed
 * the same bytes in pieces cut at different places and expect the same frames, whatever the cut.
 * mixedMessages supplies the shared input, Read gathers what a reader hands out over several
 * feeds, and chatTexts flattens frames into strings for comparison. A test with a matching _data
 * slot runs once for each of its rows, since Qt Test pairs the two by name.
 */
#include "net/Frames.h"

#include <QCryptographicHash>
#include <QTest>
#include <QtEndian>

#include <vector>

using namespace net;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// A reader together with the list it fills. Frames from earlier feeds stay in the vector, and the
// reader carries its state from one feed to the next, so each stream needs a new Read.
struct Read {
    std::vector<Frame> frames;
    FrameReader reader;
    void feed(QByteArrayView bytes) { reader.feed(bytes, frames); }
};

// A frame that is not chat becomes its kind number in angle brackets. Order and kind are compared
// this way, but not round, move or bytes, which messagesReadBack checks.
QStringList chatTexts(const std::vector<Frame>& frames)
{
    QStringList texts;
    for (const Frame& frame : frames) {
        const Message message = decodeMessage(frame.payload);
        texts << (message.kind == MessageKind::Chat ? message.text : QStringLiteral("<%1>").arg(int(message.kind)));
    }
    return texts;
}

// Chat in every script, commands between them, and a chat line of 64 KiB.
QList<Message> mixedMessages()
{
    QList<Message> messages;
    // The non-ASCII lines take several UTF-8 bytes for some characters, so some cuts fall inside a
    // character. The empty line, the line breaks and the text starting with $$cmd$$ must come back
    // as plain chat, unchanged.
    const QStringList lines{QStringLiteral("Hello"),          QStringLiteral("Γειά σου κόσμε"),
                            QStringLiteral("Günaydın, ışık"), QStringLiteral("こんにちは、世界"),
                            QStringLiteral("مرحبا بالعالم"),  QStringLiteral("שלום"),
                            QStringLiteral("Привет"),         QStringLiteral("🎲✂️📄🪨 👍🏽"),
                            QString(),                        QStringLiteral("a\r\nb\nc"),
                            QStringLiteral("$$cmd$$rock")};
    for (const QString& line : lines) {
        messages.append({MessageKind::Chat, line});
        messages.append({MessageKind::NewGame});
    }
    messages.append({MessageKind::Commit, {}, 7, 0, QByteArray(32, 'd')});
    messages.append({MessageKind::Move, {}, 7, 2});
    messages.append({MessageKind::Reveal, {}, 7, 3, QByteArray(32, 'n')});
    // This letter takes two bytes in UTF-8, so the text is 131072 bytes and the payload 131073
    // with its kind. It has to stay within kLongestFramePayload, or encodeMessage returns nothing
    // and messagesReadBack fails.
    messages.append({MessageKind::Chat, QString(64 * 1024, u'ж')});
    messages.append({MessageKind::NewNo});
    return messages;
}

}  // namespace

class tst_frames : public QObject {
    Q_OBJECT
private slots:
    void messagesReadBack();
    void everyCutPoint();
    void malformedIsUnknown_data();
    void malformedIsUnknown();
    void pastTheLimit();
    void outOfStep_data();
    void outOfStep();
    void openings_data();
    void openings();
};

void tst_frames::messagesReadBack()
{
    for (const Message& message : mixedMessages()) {
        const QByteArray frame = encodeMessage(message);
        QVERIFY(!frame.isEmpty());
        // decodeMessage takes the payload alone, starting at the kind byte. The frame is checked
        // for being empty first because sliced needs at least kFrameHeader bytes.
        const Message back = decodeMessage(QByteArrayView(frame).sliced(kFrameHeader));
        QCOMPARE(back.kind, message.kind);
        QCOMPARE(back.text, message.text);
        QCOMPARE(back.round, message.round);
        QCOMPARE(back.move, message.move);
        QCOMPARE(back.bytes, message.bytes);
    }
    // Four bytes of length, big-endian, then the kind.
    QCOMPARE(encodeMessage({MessageKind::Chat, QStringLiteral("é")}), QByteArray("\0\0\0\3\1\xC3\xA9", 7));
    // Without a body the length is 1, for the kind byte alone. The size 5 is passed because the
    // literal contains NULs, where the one-argument constructor would stop.
    QCOMPARE(encodeMessage({MessageKind::NewYes}), QByteArray("\0\0\0\1\3", 5));
    QCOMPARE(commitment(1, QByteArray(32, '\0')).toHex(),
             QCryptographicHash::hash(QByteArray(1, '\1') + QByteArray(32, '\0'), QCryptographicHash::Sha256).toHex());
}

void tst_frames::everyCutPoint()
{
    QByteArray stream;
    QStringList expected;
    for (const Message& message : mixedMessages()) {
        stream += encodeMessage(message);
        expected << (message.kind == MessageKind::Chat ? message.text : QStringLiteral("<%1>").arg(int(message.kind)));
    }
    // In one arrival, byte by byte, and cut in two at every point.
    Read whole;
    whole.feed(stream);
    QCOMPARE(chatTexts(whole.frames), expected);
    Read bytewise;
    // The view points at the loop's own copy of one byte, so whatever the reader needs later it
    // must have copied before feed returns.
    for (char byte : stream)
        bytewise.feed(QByteArrayView(&byte, 1));
    QCOMPARE(chatTexts(bytewise.frames), expected);
    // Both ends are included, so one of the two feeds is empty at cut 0 and at the last cut. Each
    // pass reads the whole stream again, so the time grows with the square of its length; lengthen
    // mixedMessages with care.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        Read two;
        two.feed(QByteArrayView(stream).first(cut));
        two.feed(QByteArrayView(stream).sliced(cut));
        // The counts must agree before the loop below indexes both lists. Plain checks with QFAIL
        // are used so that the failure names the cut.
        if (two.frames.size() != whole.frames.size())
            QFAIL(qPrintable(QStringLiteral("cut at %1: %2 frames").arg(cut).arg(two.frames.size())));
        for (size_t i = 0; i < two.frames.size(); ++i) {
            if (two.frames[i].payload != whole.frames[i].payload)
                QFAIL(qPrintable(QStringLiteral("cut at %1: frame %2 differs").arg(cut).arg(i)));
        }
        QCOMPARE(two.reader.pending(), 0);
    }
}

void tst_frames::malformedIsUnknown_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("kind 0") << QByteArray(1, '\0');
    QTest::newRow("kind past the last") << QByteArray(1, '\x09');
    QTest::newRow("keep-alive with a body") << QByteArray("\x08x");
    QTest::newRow("new game with a body") << QByteArray("\x02x");
    // A promise body is 36 bytes, 4 for the round and 32 for the digest; 35 and 37 lie on either
    // side of it.
    QTest::newRow("short promise") << QByteArray("\x05") + QByteArray(35, 'd');
    QTest::newRow("long promise") << QByteArray("\x05") + QByteArray(37, 'd');
    // Kind 6, round 1 in four big-endian bytes, then the move. Moves 0 and 4 are refused, while
    // mixedMessages reads back 2 and 3.
    QTest::newRow("move 0") << QByteArray("\x06\0\0\0\1\0", 6);
    QTest::newRow("move 4") << QByteArray("\x06\0\0\0\1\4", 6);
    QTest::newRow("reveal without nonce") << QByteArray("\x07\0\0\0\1\1", 6);
    QTest::newRow("a result code") << QByteArray("\x09slose");
}

void tst_frames::malformedIsUnknown()
{
    QFETCH(QByteArray, payload);
    QCOMPARE(decodeMessage(payload).kind, MessageKind::Unknown);
}

void tst_frames::pastTheLimit()
{
    // The limit counts the kind byte too. A text of kLongestFramePayload letters is therefore one
    // byte over and encodes to nothing, and one letter less fills the payload exactly.
    QVERIFY(encodeMessage({MessageKind::Chat, QString(kLongestFramePayload, u'a')}).isEmpty());
    QCOMPARE(encodeMessage({MessageKind::Chat, QString(kLongestFramePayload - 1, u'a')}).size(),
             kFrameHeader + kLongestFramePayload);
    // A frame past the limit is refused and skipped, however it arrives; the next is read.
    QByteArray stream(4, '\0');
    qToBigEndian(quint32(kLongestFramePayload + 1), stream.data());
    stream += '\x01' + QByteArray(kLongestFramePayload, 'x');
    stream += encodeMessage({MessageKind::Chat, QStringLiteral("next")});
    // The cuts fall inside the length, between length and kind, inside the skipped body, and
    // inside the last frame, whose final three bytes "ext" arrive separately.
    for (qsizetype cut : {qsizetype(2), qsizetype(4), qsizetype(1000), stream.size() - 3}) {
        Read read;
        read.feed(QByteArrayView(stream).first(cut));
        read.feed(QByteArrayView(stream).sliced(cut));
        QCOMPARE(read.frames.size(), size_t(2));
        // A refused frame still takes its place in the list, carrying the length it claimed, so
        // the caller can report it in order.
        QVERIFY(read.frames[0].refused);
        QCOMPARE(read.frames[0].length, quint32(kLongestFramePayload + 1));
        QCOMPARE(decodeMessage(read.frames[1].payload).text, QStringLiteral("next"));
        // Nothing of the refused frame was kept.
        QCOMPARE(read.reader.pending(), 0);
    }
}

void tst_frames::outOfStep_data()
{
    QTest::addColumn<QByteArray>("bad");
    QByteArray claim(4, '\0');
    qToBigEndian(quint32(kLongestFramePayload + 1), claim.data());
    QByteArray absurd(4, '\0');
    // No cast here, so the constant's own type decides how many bytes are written; it must be 32
    // bits wide to fit the four-byte buffer.
    qToBigEndian(kLongestSkippedPayload + 1, absurd.data());
    // Read as a header, "$$cm" is a length of about 606 million, and the "d" after it is no known
    // kind.
    QTest::newRow("a greeting after the switch") << greetingWord(QByteArray(kGreetingNonceBytes, 'n'));
    QTest::newRow("plain chat after the switch") << QByteArray("[Player] hello\r\n");
    QTest::newRow("zero length") << QByteArray(4, '\0') + QByteArray("\x01hi");
    QTest::newRow("just past the skipped limit") << absurd + '\x01';
    // The same length with kind 1 is skipped in pastTheLimit. What puts the stream out of step
    // here is the kind, 9 or 0, so the reader must see that byte before it decides to skip.
    QTest::newRow("past the limit, no kind") << claim + '\x09' + QByteArray(100, 'x');
    QTest::newRow("past the limit, kind 0") << claim + '\0';
}

// A stream that cannot be read in step any more hands out the frames before, then nothing,
// however it arrives, and holds nothing.
void tst_frames::outOfStep()
{
    QFETCH(QByteArray, bad);
    const QByteArray before = encodeMessage({MessageKind::Chat, QStringLiteral("before")});
    const QByteArray after = encodeMessage({MessageKind::Chat, QStringLiteral("after")});
    const QByteArray stream = before + bad + after + after;
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        Read read;
        read.feed(QByteArrayView(stream).first(cut));
        read.feed(QByteArrayView(stream).sliced(cut));
        QCOMPARE(chatTexts(read.frames), QStringList{QStringLiteral("before")});
        QVERIFY(read.reader.outOfStep());
        QCOMPARE(read.reader.pending(), 0);
        // Being out of step is final: even a well-formed frame in a feed of its own adds nothing
        // to the one frame already read.
        read.feed(after);
        QCOMPARE(read.frames.size(), size_t(1));
    }
    // A stream in step never is.
    Read fine;
    fine.feed(before + after);
    QVERIFY(!fine.reader.outOfStep());
}

void tst_frames::openings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    const QByteArray greeting = greetingWord(QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    QTest::newRow("greeting") << greeting << int(OpeningKind::Greeting) << int(kGreetingLength);
    // The length covers the greeting alone, so a caller can continue at the switch word that
    // follows.
    QTest::newRow("greeting, switch after") << greeting + kSwitchWord.toByteArray() << int(OpeningKind::Greeting)
                                            << int(kGreetingLength);
    QTest::newRow("switch") << kSwitchWord.toByteArray() << int(OpeningKind::Switch) << int(kSwitchWord.size());
    QTest::newRow("greeting cut") << greeting.left(30) << int(OpeningKind::Incomplete) << 0;
    QTest::newRow("first byte") << QByteArray("$") << int(OpeningKind::Incomplete) << 0;
    // The tag may still grow into a greeting, so the answer is to wait. In the next row the "r" of
    // rock rules that out, and the result is None at once.
    QTest::newRow("bare command tag") << QByteArray("$$cmd$$") << int(OpeningKind::Incomplete) << 0;
    QTest::newRow("a move") << QByteArray("$$cmd$$rock") << int(OpeningKind::None) << 0;
    QTest::newRow("chat") << QByteArray("$$msg$$zvn-hello/02/") << int(OpeningKind::None) << 0;
    QTest::newRow("capital hex") << greeting.left(kGreetingLength - 1) + 'F' << int(OpeningKind::None) << 0;
}

void tst_frames::openings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(int, length);
    const Opening opening = openingAt(bytes);
    QCOMPARE(int(opening.kind), kind);
    QCOMPARE(int(opening.length), length);
    // The greeting rows share one nonce, which is compared as a fixed value here; a row with
    // another nonce would need its own column.
    if (opening.kind == OpeningKind::Greeting) {
        QCOMPARE(opening.version, kWatchedProtocol);
        QCOMPARE(opening.nonce.toHex(), QByteArray("00112233445566778899aabbccddeeff"));
        QVERIFY(bytes.startsWith("$$cmd$$zvn-hello/03/00112233"));
    }
}

QTEST_MAIN(tst_frames)
#include "tst_frames.moc"
