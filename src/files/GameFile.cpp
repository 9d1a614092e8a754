#include "files/GameFile.h"

#include "files/Cp1252.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace files {
namespace {

constexpr QByteArrayView kHeaderLine = "\"Zorvane Game File\"";
constexpr QByteArrayView kSignatureLine = "\"Copyright 2001 Zorvane Team\"";
constexpr QByteArrayView kLineEnd = "\r\n";
constexpr int kBlockLines = kValueCount - 1;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isExponentMarker(char16_t c) { return c == u'E' || c == u'e' || c == u'D' || c == u'd'; }
bool isSign(char16_t c) { return c == u'+' || c == u'-'; }

int radixFor(char16_t marker)
{
    if (marker == u'H' || marker == u'h')
        return 16;
    if (marker == u'O' || marker == u'o')
        return 8;
    return 0;
}

int digitValue(char16_t c, int radix)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    return value < radix ? value : -1;
}

// Walks a text as if its blanks, tabs and line feeds were not there. The end reads as
// u'\0', which every rule treats like any other character that stops the scan.
class BlankSkipper {
public:
    explicit BlankSkipper(QStringView text) : m_text(text) {}

    char16_t peek()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos].unicode()))
            ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos].unicode() : u'\0';
    }
    void advance() { ++m_pos; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

double radixValue(BlankSkipper& scan, int radix)
{
    // Past 2^53 the sum rounds, and past the double range it stays infinite: never NaN.
    double value = 0;
    for (int digit; (digit = digitValue(scan.peek(), radix)) >= 0; scan.advance())
        value = value * radix + digit;
    return value;
}

// Correct rounding of a decimal never needs more than about 770 significant digits, as
// long as it is known whether any digit after them is non-zero; keeping that many bounds
// the work for a digit run of any length.
constexpr int kKeptDigits = 800;
// Far beyond any exponent that still gives a finite non-zero double, and far below the
// overflow of the sum with the position of the point.
constexpr qint64 kExponentCap = qint64(1) << 60;

double decimalValue(BlankSkipper& scan)
{
    bool negative = false;
    if (isSign(scan.peek())) {
        negative = scan.peek() == u'-';
        scan.advance();
    }

    char digits[kKeptDigits + 1];
    int kept = 0;
    bool droppedNonZero = false;
    bool anyDigit = false;
    bool afterPoint = false;
    // The value is digits[0..kept) as an integer times 10^exponent.
    qint64 exponent = 0;
    for (;;) {
        const char16_t c = scan.peek();
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (isDecimalDigit(c)) {
            anyDigit = true;
            if (kept == 0 && c == u'0') {
                if (afterPoint)
                    --exponent;
            } else if (kept < kKeptDigits) {
                digits[kept++] = static_cast<char>(c);
                if (afterPoint)
                    --exponent;
            } else {
                if (!afterPoint)
                    ++exponent;
                droppedNonZero = droppedNonZero || c != u'0';
            }
        } else {
            break;
        }
        scan.advance();
    }
    if (!anyDigit)
        return 0;

    if (isExponentMarker(scan.peek())) {
        scan.advance();
        bool negativeExponent = false;
        if (isSign(scan.peek())) {
            negativeExponent = scan.peek() == u'-';
            scan.advance();
        }
        qint64 written = 0;
        for (char16_t c; isDecimalDigit(c = scan.peek()); scan.advance()) {
            // Tested before multiplying: once at the cap, ten times it no longer fits.
            const int digit = c - u'0';
            written = written > (kExponentCap - digit) / 10 ? kExponentCap : written * 10 + digit;
        }
        exponent += negativeExponent ? -written : written;
    }

    if (kept == 0)
        return 0;
    if (droppedNonZero) {
        digits[kept++] = '1';
        --exponent;
    }

    // The value lies in [10^(order-1), 10^order).
    const qint64 order = kept + exponent;
    double magnitude = 0;
    if (order > std::numeric_limits<double>::max_exponent10 + 1) {
        magnitude = std::numeric_limits<double>::infinity();
    } else if (order >= std::numeric_limits<double>::min_exponent10 - 20) {
        char text[kKeptDigits + 32];
        std::memcpy(text, digits, static_cast<std::size_t>(kept));
        char* end = text + kept;
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text, exponent).ptr;
        const auto result = std::from_chars(text, end, magnitude);
        if (result.ec == std::errc::result_out_of_range)
            magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (magnitude == 0)
        return 0;
    return negative ? -magnitude : magnitude;
}

bool matchesStrictGrammar(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return false;
    if (text[0] == u'&') {
        const int radix = size > 1 ? radixFor(text[1].unicode()) : 0;
        if (radix == 0 || size < 3)
            return false;
        return std::all_of(text.begin() + 2, text.end(),
                           [radix](QChar c) { return digitValue(c.unicode(), radix) >= 0; });
    }

    qsizetype pos = 0;
    const auto at = [&](qsizetype i) { return i < size ? text[i].unicode() : u'\0'; };
    if (isSign(at(pos)))
        ++pos;
    qsizetype mantissaDigits = 0;
    for (; isDecimalDigit(at(pos)); ++pos)
        ++mantissaDigits;
    if (at(pos) == u'.') {
        ++pos;
        for (; isDecimalDigit(at(pos)); ++pos)
            ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    if (isExponentMarker(at(pos))) {
        ++pos;
        if (isSign(at(pos)))
            ++pos;
        if (!isDecimalDigit(at(pos)))
            return false;
        while (isDecimalDigit(at(pos)))
            ++pos;
    }
    return pos == size;
}

// The lines of a stretch [begin, end) of a file: begin starts the line in hand, of which
// `carried` bytes came before it, and end is the CR of the last line or the end of the data.

// The bytes of the line in hand before p: back to the CR that ended the line before and the
// LF straight after that CR, or back to begin.
std::size_t lengthBefore(const char* begin, const char* p, std::size_t carried)
{
    const char* start = p;
    while (start > begin && start[-1] != '\r')
        --start;
    if (start == begin)
        return carried + static_cast<std::size_t>(p - begin);
    if (start < p && *start == '\n')
        ++start;
    return static_cast<std::size_t>(p - start);
}

// The LF straight after a CR: part of that line end, not of the next line.
bool isLineEndLf(const char* begin, const char* p) { return p > begin && p[-1] == '\r' && *p == '\n'; }

// Whether the line that holds [from, to), a stretch without a CR, is longer than kMaxLineBytes.
bool lineTooLong(const char* begin, const char* from, const char* to, const char* end, std::size_t carried)
{
    const auto* cr = static_cast<const char*>(std::memchr(to, '\r', static_cast<std::size_t>(end - to)));
    std::size_t length = lengthBefore(begin, from, carried) + static_cast<std::size_t>((cr ? cr : end) - from);
    if (isLineEndLf(begin, from))
        --length;
    return length > static_cast<std::size_t>(kMaxLineBytes);
}

struct LineEnds {
    std::size_t count = 0;
    bool tooLong = false;
};

// The CRs of [begin, end), and whether a line there is longer than kMaxLineBytes: the one pass
// over the whole of a large file. Such a line, unless it began before begin, holds a whole
// stretch of half that length without a CR, and only stretches without one are looked at again.
LineEnds countLineEnds(const char* begin, const char* end, std::size_t carried)
{
    const char* pos = begin;
    LineEnds ends;
    if (carried > 0) {
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        if (carried + static_cast<std::size_t>((cr ? cr : end) - begin) > static_cast<std::size_t>(kMaxLineBytes)) {
            ends.tooLong = true;
            return ends;
        }
    }
#if defined(__SSE2__)
    constexpr std::ptrdiff_t kStretchBlocks = kMaxLineBytes / 2 / 16;
    static_assert(kStretchBlocks <= 255, "a byte lane counts up to 255");
    const __m128i needle = _mm_set1_epi8('\r');
    while (end - pos >= 16) {
        // Each byte lane counts down by one per match, then the lanes are summed.
        const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>((end - pos) / 16, kStretchBlocks);
        const char* const stretch = pos;
        __m128i lanes = _mm_setzero_si128();
        for (std::ptrdiff_t i = 0; i < blocks; ++i, pos += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pos)), needle));
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        const auto found =
            static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
        if (found == 0 && lineTooLong(begin, stretch, pos, end, carried)) {
            ends.tooLong = true;
            return ends;
        }
        ends.count += found;
    }
#endif
    // The rest, or everything where there is no SSE2, byte by byte.
    std::size_t length = lengthBefore(begin, pos, carried);
    for (bool lineStart = pos > begin && pos[-1] == '\r'; pos < end; ++pos) {
        if (*pos == '\r') {
            ++ends.count;
            length = 0;
            lineStart = true;
            continue;
        }
        const bool skippedLf = lineStart && *pos == '\n';  // as isLineEndLf
        lineStart = false;
        if (!skippedLf && ++length > static_cast<std::size_t>(kMaxLineBytes)) {
            ends.tooLong = true;
            break;
        }
    }
    return ends;
}

void appendLine(QByteArray& out, QByteArrayView line)
{
    out.append(line);
    out.append(kLineEnd);
}

}  // namespace

GameFileScanner::GameFileScanner()
{
    m_header.limit = 0;
    // One byte more than the signature is enough to tell a longer line from it.
    m_signature.limit = static_cast<std::size_t>(kSignatureLine.size()) + 1;
    m_signature.kept.reserve(m_signature.limit);
}

void GameFileScanner::HeldLine::keep(const char* begin, std::size_t length)
{
    length = std::min(length, limit - std::min(limit, kept.size()));
    if (length > 0)
        kept.append(begin, length);
}

// Lines end at CR; an LF straight after the CR belongs to that line end, any other LF is
// text. The last line may lack its end.
void GameFileScanner::feed(QByteArrayView bytes)
{
    const char* pos = bytes.data();
    const char* const end = pos + bytes.size();
    if (m_notAGameFile || m_tooLong || pos == end)
        return;
    if (m_afterCr) {
        m_afterCr = false;
        if (*pos == '\n')
            ++pos;
    }
    // Once is enough: what is left after a skip ends only twelve lines.
    bool skipTried = false;
    while (pos < end) {
        if (m_lines >= 3 && !skipTried) {
            skipTried = true;
            pos = skipOverwrittenLines(pos, end);
            if (m_tooLong)
                return;
        }
        const auto* cr = static_cast<const char*>(std::memchr(pos, '\r', static_cast<std::size_t>(end - pos)));
        const char* const lineEnd = cr ? cr : end;
        m_lineLength = (m_inLine ? m_lineLength : 0) + static_cast<std::size_t>(lineEnd - pos);
        if (m_lines == 1 && m_lineLength > static_cast<std::size_t>(kSignatureLine.size())) {
            // Longer than the signature: whatever follows, it is not that line.
            m_notAGameFile = true;
            return;
        }
        if (m_lines >= 2 && m_lineLength > static_cast<std::size_t>(kMaxLineBytes)) {
            m_tooLong = true;
            return;
        }
        if (m_inLine) {
            // Begun in an earlier piece, so that part is already kept.
            m_current->keep(pos, static_cast<std::size_t>(lineEnd - pos));
        } else {
            // Only now is the line known to exist, so only now may it replace the same line
            // of the block before.
            m_inLine = true;
            m_current->kept.clear();
            m_current->inPiece = QByteArrayView(pos, lineEnd - pos);
        }
        if (!cr)
            break;
        endLine();
        if (m_notAGameFile)
            return;
        pos = cr + 1;
        if (pos == end)
            m_afterCr = true;
        else if (*pos == '\n')
            ++pos;
    }
    for (HeldLine* line : {&m_signature, &m_firstValue}) {
        line->keep(line->inPiece.data(), static_cast<std::size_t>(line->inPiece.size()));
        line->inPiece = {};
    }
    for (HeldLine& line : m_block) {
        line.keep(line.inPiece.data(), static_cast<std::size_t>(line.inPiece.size()));
        line.inPiece = {};
    }
    m_header.inPiece = {};
}

// Past line 3 only the count of lines and the last block matter. Of a piece that ends more
// than a block's lines, all but the last twelve lines it ends would be overwritten before it
// is over: they are counted without being looked at, and the scan goes on after them.
const char* GameFileScanner::skipOverwrittenLines(const char* pos, const char* end)
{
    const char* cut = end;
    int found = 0;
    while (found <= kBlockLines) {
        if (cut == pos)
            return pos;
        if (*--cut == '\r')
            ++found;
    }
    // cut is the CR that ends the last line skipped; twelve more CRs follow it.
    const LineEnds ends = countLineEnds(pos, cut, m_inLine ? m_lineLength : 0);
    if (ends.tooLong) {
        m_tooLong = true;
        return end;
    }
    const auto skipped = static_cast<qint64>(ends.count) + 1;
    m_lines += skipped;
    m_inLine = false;
    m_nextBlockLine = static_cast<int>((m_nextBlockLine + skipped) % kBlockLines);
    m_current = &m_block[static_cast<std::size_t>((m_nextBlockLine + kBlockLines - 1) % kBlockLines)];
    ++cut;
    return *cut == '\n' ? cut + 1 : cut;
}

void GameFileScanner::endLine()
{
    if (m_lines == 1) {
        m_signature.keep(m_signature.inPiece.data(), static_cast<std::size_t>(m_signature.inPiece.size()));
        m_signature.inPiece = {};
        if (QByteArrayView(m_signature.kept.data(), qsizetype(m_signature.kept.size())) != kSignatureLine)
            m_notAGameFile = true;
    }
    ++m_lines;
    m_inLine = false;
    // Every block overwrites the one before, line by line.
    if (m_lines == 1) {
        m_current = &m_signature;
    } else if (m_lines == 2) {
        m_current = &m_firstValue;
    } else {
        m_current = &m_block[static_cast<std::size_t>(m_nextBlockLine)];
        m_nextBlockLine = m_nextBlockLine + 1 == kBlockLines ? 0 : m_nextBlockLine + 1;
    }
}

ReadResult GameFileScanner::finish(bool normalise)
{
    if (m_inLine && !m_notAGameFile)
        endLine();
    m_inLine = false;
    if (m_notAGameFile)
        return {ReadOutcome::NotAGameFile, {}};
    // Header, signature and line 3, then only whole blocks: the test for the end comes
    // before each block, so a block cut short reads past the end.
    if (m_tooLong || m_lines < 3 || (m_lines - 3) % kBlockLines != 0)
        return {};

    const auto text = [](const HeldLine& line) {
        return fromCp1252(QByteArrayView(line.kept.data(), qsizetype(line.kept.size())));
    };
    ReadResult result{ReadOutcome::Values, {}};
    result.slotTexts[0] = text(m_firstValue);
    if (m_lines > 3) {
        for (int i = 0; i < kBlockLines; ++i) {
            QString value = text(m_block[static_cast<std::size_t>(i)]);
            result.slotTexts[i + 1] = normalise ? formatNumber(lenientValue(value)) : std::move(value);
        }
    }
    if (countersFromSlots(result.slotTexts).valid != int(kCounterSlots.size()))
        result.outcome = ReadOutcome::OutOfRange;
    return result;
}

ReadResult parseGameFile(QByteArrayView bytes, bool normalise)
{
    GameFileScanner scanner;
    scanner.feed(bytes);
    return scanner.finish(normalise);
}

ReadResult readGameFile(const QString& fileName, bool normalise)
{
    // Never opened: a pipe or a device, which would block or never reach its end.
    QFile file;
    if (!openRegularFile(file, fileName, QIODevice::Unbuffered))
        return {};
    if (file.size() > kMaxGameFileBytes)
        return {};

    // Big enough that the reads cost little beside the scan, small enough to stay in cache.
    constexpr qint64 kPieceBytes = 64 * 1024;
    std::vector<char> piece(static_cast<std::size_t>(kPieceBytes));
    GameFileScanner scanner;
    qint64 total = 0;
    while (scanner.wantsMore()) {
        const qint64 read = file.read(piece.data(), kPieceBytes);
        if (read < 0)
            return {};
        if (read == 0)
            break;
        total += read;
        if (total > kMaxGameFileBytes)
            return {};
        scanner.feed(QByteArrayView(piece.data(), read));
    }
    return scanner.finish(normalise);
}

std::optional<QByteArray> formatGameFile(const SlotTexts& labelTexts, WriteConversion conversion)
{
    std::array<double, kValueCount> values{};
    for (int i = 0; i < kValueCount; ++i) {
        if (conversion == WriteConversion::Strict) {
            const std::optional<qint16> value = strictInt16(labelTexts[i]);
            if (!value)
                return std::nullopt;
            values[i] = *value;
        } else {
            values[i] = lenientValue(labelTexts[i]);
        }
    }

    QByteArray out;
    out.reserve(kHeaderLine.size() + kSignatureLine.size() + kValueCount * 8 + 2 * (kValueCount + 2));
    appendLine(out, kHeaderLine);
    appendLine(out, kSignatureLine);
    for (const double value : values)
        appendLine(out, toCp1252(formatNumber(value)));
    return out;
}

bool writeGameFile(const QString& fileName, const SlotTexts& labelTexts, WriteConversion conversion)
{
    const std::optional<QByteArray> bytes = formatGameFile(labelTexts, conversion);
    if (!bytes || fileName.isEmpty())
        return false;
    // The replacement would put a file in the place of a pipe or a device node (as root,
    // even of /dev/full), and say it saved: anything but a regular file is left alone.
    if (pathKind(fileName) == PathKind::Other)
        return false;
    return replaceFile(fileName, *bytes);
}

double lenientValue(QStringView text)
{
    BlankSkipper scan(text);
    if (scan.peek() == u'&') {
        scan.advance();
        const int radix = radixFor(scan.peek());
        if (radix == 0)
            return 0;
        scan.advance();
        return radixValue(scan, radix);
    }
    return decimalValue(scan);
}

std::optional<qint16> roundToInt16(double value)
{
    // Also false for NaN; within these bounds the arithmetic below is exact.
    if (!(value >= -32768.5 && value <= 32767.5))
        return std::nullopt;
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto rounded = static_cast<qint32>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && (rounded & 1) != 0))
        ++rounded;
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

std::optional<qint16> strictInt16(QStringView text)
{
    const auto isOuterBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && isOuterBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isOuterBlank(text.back()))
        text.chop(1);
    if (!matchesStrictGrammar(text))
        return std::nullopt;
    return roundToInt16(lenientValue(text));
}

QString formatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("1E999") : QStringLiteral("-1E999");
    if (value == 0)
        return QStringLiteral("0");
    // Shortest round-trip digits in fixed notation: the longest, the smallest subnormal,
    // is 327 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QString::fromLatin1(text, result.ptr - text);
}

CounterValues countersFromSlots(const SlotTexts& texts)
{
    CounterValues counters;
    for (std::size_t i = 0; i < kCounterSlots.size(); ++i) {
        const std::optional<qint16> value = roundToInt16(lenientValue(texts[kCounterSlots[i]]));
        if (!value)
            break;
        counters.values[i] = *value;
        counters.valid = static_cast<int>(i) + 1;
    }
    return counters;
}

}  // namespace files
