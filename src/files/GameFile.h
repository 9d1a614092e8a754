#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>
#include <string>

// The .zvn game file: a header line, a signature line and thirteen number lines, in
// Windows-1252 with CR LF line ends. Pure format code; the file commands call it.
namespace files {

inline constexpr int kValueCount = 13;  // slots 0..12 in the file's order
using SlotTexts = std::array<QString, kValueCount>;

// OutOfRange: a value that no counter can hold, so the file cannot be applied as it stands;
// it is refused as a whole, as a file that is not a game file is.
enum class ReadOutcome { Values, NotAGameFile, Failure, OutOfRange };

// A game's lines are a few bytes; a longer line past the signature makes the file a Failure,
// so that no file, whatever it holds, costs more than a few of these to read. Line 1 is
// never kept and may be of any length; a line 2 this long is not the signature.
inline constexpr qsizetype kMaxLineBytes = 4096;

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Failure;
    // Filled only for Values and OutOfRange; a slot that no line filled stays empty. Not
    // named "slots": that is a macro wherever a Qt object header is included.
    SlotTexts slotTexts;
};

// The reader as a stream: the bytes come in pieces of any size, and only what the outcome
// can still depend on is kept (the signature line, line 3 and the block in hand), so the
// memory it takes does not grow with the file.
class GameFileScanner {
public:
    GameFileScanner();
    // It points into itself at the line in hand.
    GameFileScanner(const GameFileScanner&) = delete;
    GameFileScanner& operator=(const GameFileScanner&) = delete;

    void feed(QByteArrayView bytes);
    // False once the outcome is settled whatever follows: the rest need not be read.
    bool wantsMore() const { return !m_notAGameFile && !m_tooLong; }
    // The end of the file: the outcome of everything fed.
    ReadResult finish(bool normalise);

private:
    // A line that the outcome may need. While a piece is scanned its lines are only looked
    // at where they lie; at the end of the piece the ones still needed are copied.
    struct HeldLine {
        std::string kept;
        QByteArrayView inPiece;
        std::size_t limit = std::string::npos;

        void keep(const char* begin, std::size_t length);
    };

    void endLine();
    const char* skipOverwrittenLines(const char* pos, const char* end);

    qint64 m_lines = 0;     // lines ended so far
    bool m_inLine = false;  // the line in hand has begun
    std::size_t m_lineLength = 0;  // of the line in hand, so far
    bool m_tooLong = false;
    bool m_afterCr = false;
    bool m_notAGameFile = false;
    int m_nextBlockLine = 0;
    HeldLine m_header;
    HeldLine m_signature;
    HeldLine m_firstValue;
    std::array<HeldLine, kValueCount - 1> m_block;
    HeldLine* m_current = &m_header;
};

// With normalise, each of the slots 1..12 that a block filled holds its lenient value in
// the number format; slot 0 always keeps its line as read.
ReadResult parseGameFile(QByteArrayView bytes, bool normalise);

// 1 GiB: no game file comes anywhere near it. A larger file is a Failure without being
// read, so a huge file given by mistake or on purpose cannot keep the program reading for
// minutes.
inline constexpr qint64 kMaxGameFileBytes = qint64(1) << 30;
// Reads the file as parseGameFile reads its bytes, in pieces, keeping only what the
// scanner keeps. Only a regular file (or a link to one) of at most kMaxGameFileBytes is
// read: a folder, a device, a pipe, a missing or unreadable file, one larger than the cap
// or one that grows past it while it is read are Failure.
ReadResult readGameFile(const QString& fileName, bool normalise);

// Strict: the Save command; Lenient: the save step of a drop.
enum class WriteConversion { Strict, Lenient };

// nullopt: a Strict conversion failed.
std::optional<QByteArray> formatGameFile(const SlotTexts& labelTexts, WriteConversion conversion);
// Replaces the file atomically (replaceFile): on any failure the old file is left whole, and
// the new one keeps its mode, owner and group. Converts all thirteen texts before anything is
// created. Writes through a link to its file; a name that holds anything but a regular file
// (a pipe, a device, a folder) fails untouched.
bool writeGameFile(const QString& fileName, const SlotTexts& labelTexts, WriteConversion conversion);

// The leading numeric value of a text. Blanks, tabs and line feeds are skipped anywhere;
// an optional sign, digits with at most one '.', and an optional exponent (E or D, either
// case, with its own sign) are taken; "&H" or "&O" at the start reads hexadecimal or
// octal digits as an unsigned magnitude. No digits gives 0. Decimal texts are rounded
// correctly however long; a magnitude beyond the double range gives an infinity, one
// below it 0. Never NaN.
double lenientValue(QStringView text);
// Half to even, then -32768..32767; NaN and infinities are out of range.
std::optional<qint16> roundToInt16(double value);
// Save's conversion of one label text: the whole text, blanks and tabs around it allowed,
// must be a number of the lenient grammar with at least one digit (an exponent marker
// needs its digits too) and nothing else.
std::optional<qint16> strictInt16(QStringView text);
// Decimal, no exponent, no grouping; whole values as integers, other finite values as the
// shortest text that reads back to the same double. Infinities are written "1E999" and
// "-1E999" so that they read back as themselves; NaN, which no text reads as, is "0".
QString formatNumber(double value);

// Counters in the order wins, losses, ties, rocks, rock wins, rock losses, papers, paper
// wins, paper losses, scissors, scissors wins, scissors losses; slot 3 (games) has none.
inline constexpr std::array<int, 12> kCounterSlots{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};

struct CounterValues {
    std::array<qint16, 12> values{};
    // How many counters, in order, come before the first out-of-range one (12 when all
    // fit); values from that one on are 0 and must not be applied.
    int valid = 0;
};

CounterValues countersFromSlots(const SlotTexts& texts);

}  // namespace files
