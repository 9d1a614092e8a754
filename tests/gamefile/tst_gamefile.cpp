#include "files/Cp1252.h"
#include "files/GameFile.h"
#include "support/SparseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using files::ReadOutcome;
using files::SlotTexts;
using files::WriteConversion;

// Lets these types travel through the columns of a data table and come back out of QFETCH.
Q_DECLARE_METATYPE(files::ReadOutcome)
Q_DECLARE_METATYPE(testing::TextsAndHoles)

// Fixtures are spelt out byte by byte; these are the two lines every game file starts with.
#define HEAD "\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n"
#define ZEROS12 "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
#define COUNTS12 "2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes the length from the array type, so NULs inside a literal survive; a plain const char*
// would end at the first one. N counts the closing NUL too: "1\0002" is an array of 4 and gives
// the 3 bytes 1, NUL and 2.
template <qsizetype N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

const QByteArray kZeroGame = bytes(HEAD "0\r\n" ZEROS12);

QStringList counts()
{
    QStringList texts;
    for (int i = 1; i <= files::kValueCount; ++i)
        texts << QString::number(i);
    return texts;
}

QStringList replaced(QStringList texts, int slot, const QString& text)
{
    texts[slot] = text;
    return texts;
}

// What a game of three lines reads as: one text, and the other slots left empty.
QStringList onlyFirst(const QString& text)
{
    return QStringList{text} + QStringList(files::kValueCount - 1, QString());
}

QStringList toList(const SlotTexts& texts) { return QStringList(texts.begin(), texts.end()); }

// value() gives an empty text past the end of the list, so a list that is too short fills the
// remaining slots with empty texts instead of failing.
SlotTexts toSlots(const QStringList& list)
{
    SlotTexts texts;
    for (int i = 0; i < files::kValueCount; ++i)
        texts[i] = list.value(i);
    return texts;
}

QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QFile buffers what it is given, so a write error may appear only in flush(), which is why that
// is part of the result.
bool writeBytes(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// Compares bits, not values: 0.0 and -0.0 count as different, so the rows that expect a plain zero
// also rule out a negative one.
bool sameDouble(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

// The most memory the process has held since start(), above what it held then; Linux keeps
// that peak and lets a process reset it.
class PeakMemory {
public:
    // Writing 5 to clear_refs sets the peak back to what the process holds now, and that present
    // amount then becomes the base. A false result means that growthKiB() has no meaning, so
    // callers have to leave out their memory check.
    bool start()
    {
#ifdef Q_OS_LINUX
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
            return false;
        reset.close();
        m_base = status("VmRSS:");
        return m_base > 0;
#else
        return false;
#endif
    }
    // Peak minus base, both in KiB as Linux reports them. Memory already freed again still counts,
    // since the peak does not go down by itself.
    qint64 growthKiB() const { return status("VmHWM:") - m_base; }

private:
    // Finds a line such as "VmRSS:   1234 kB", cuts off the key and returns the first word after
    // it, here 1234. A missing file or key gives -1, which start() turns into false.
    static qint64 status(const char* key)
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        // Files under /proc report a size of 0, so the loop does not ask for the end but reads
        // until a line comes back empty. A blank line would still hold its LF and not stop it.
        for (QByteArray line; !(line = file.readLine()).isEmpty();) {
            if (line.startsWith(key))
                return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

    qint64 m_base = 0;
};

// A file of size bytes whose first line is a hole of NULs, which any file system that keeps
// sparse files stores in no space; the rest is a game of one block.
bool writeSparseGame(const QString& fileName, qint64 size)
{
    const QByteArray rest = "\r\n\"Copyright 2001 Zorvane Team\"\r\n1\r\n" COUNTS12;
    QFile file(fileName);
    // Seeking past the end and writing there leaves the hole. The size must be greater than that
    // of the rest; the final comparison makes sure that the file came out at exactly the size
    // asked for.
    return file.open(QIODevice::WriteOnly) && file.seek(size - rest.size()) && file.write(rest) == rest.size() &&
           file.flush() && file.size() == size;
}

// Seventeen significant digits tell any two different doubles apart, so a failure message does not
// show the same text on both sides.
QString describe(double value) { return QString::number(value, 'g', 17); }

#ifdef Q_OS_UNIX
// A game of one block in a folder of its own, to be saved over with a zero game.
struct SavedOver {
    // The members below are initialised from one another in the order of their declaration, so the
    // folder has to stay first.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("game.zvn"));
    const QByteArray path = QFile::encodeName(fileName);
    const QByteArray old = bytes(HEAD "9\r\n" COUNTS12);

    // Owner first: a change of owner clears the set-id bits of the mode.
    bool make(int mode, uid_t owner = uid_t(-1), gid_t group = gid_t(-1)) const
    {
        // The mode comes last for another reason as well: a read-only mode set earlier would stop
        // writeBytes(). An owner of -1 leaves out the chown step and keeps the file with whoever
        // runs the test.
        return dir.isValid() && writeBytes(fileName, old) &&
               (owner == uid_t(-1) || ::chown(path.constData(), owner, group) == 0) &&
               ::chmod(path.constData(), mode_t(mode)) == 0;
    }
    bool save() const
    {
        return files::writeGameFile(fileName, toSlots(QStringList(13, QStringLiteral("0"))), WriteConversion::Strict);
    }
    struct stat status() const
    {
        // If stat fails the zeroed struct is returned. Its mode has no file type, which no
        // existing file has, so a comparison with a real status fails.
        struct stat result {};
        (void)::stat(path.constData(), &result);
        return result;
    }
    // What the folder holds besides the game: a temporary file left behind.
    QStringList leftBehind() const
    {
        // Hidden names are listed as well, because a leftover whose name starts with a dot would
        // otherwise go unseen.
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeOne(QStringLiteral("game.zvn"));
        return names;
    }
};
#endif

}  // namespace

// A test with a partner ending in _data runs once for each row of that table. The class has no
// fields, so nothing passes from one test to the next, and each builds its own folder and files.
class tst_GameFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void parse_data();
    void parse();
    void parseInPieces_data();
    void parseInPieces();
    void readsLastOfManyBlocksInABigFile();
    void bigFileLoadsWithoutHoldingIt();
    void hugeSparseFileFailsWithoutBeingRead();
    void sizeCap_data();
    void sizeCap();
    void longLinesOfALargeFile_data();
    void longLinesOfALargeFile();
    void readFailures_data();
    void readFailures();

    void counters_data();
    void counters();

    void lenientValue_data();
    void lenientValue();
    void roundToInt16_data();
    void roundToInt16();
    void strictInt16_data();
    void strictInt16();
    void formatNumber_data();
    void formatNumber();
    void formatNumberReadsBack_data();
    void formatNumberReadsBack();

    void zeroGameIs91Bytes();
    void formatStrict_data();
    void formatStrict();
    void formatLenient_data();
    void formatLenient();
    void writtenGameReadsBack_data();
    void writtenGameReadsBack();
    void saveReplacesLongerFile();
    void failedConversionLeavesOldFile_data();
    void failedConversionLeavesOldFile();
    void failedWriteLeavesOldFile();
    void writeFailures();
    void saveRefusesWhatIsNotAFile_data();
    void saveRefusesWhatIsNotAFile();
    void saveThroughALinkReplacesItsFile_data();
    void saveThroughALinkReplacesItsFile();
    void nameWithANulReachesNoOtherFile();
    void saveNameOfAnyLength_data();
    void saveNameOfAnyLength();
    void saveKeepsModeAndOwner_data();
    void saveKeepsModeAndOwner();
    void saveAsAnotherUser_data();
    void saveAsAnotherUser();

    void cp1252Decodes_data();
    void cp1252Decodes();
    void cp1252RoundTripsEveryByte();
    void cp1252Encodes_data();
    void cp1252Encodes();
    void nonAsciiFirstSlot();
};

// Qt Test forgets such patterns when a test function ends, so the pattern has to be set here for
// each test and not once for the whole run.
void tst_GameFile::init()
{
    // The format code must stay silent: any warning it causes is a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// The expected texts matter only for Values and OutOfRange; the other outcomes pass an empty list.
// parseInPieces() uses the same rows and cuts each at every place, so the time for a row grows
// with the square of its length.
void tst_GameFile::parse_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("normalise");
    QTest::addColumn<ReadOutcome>("outcome");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    // Fixes the number, order and types of the columns at compile time; the stream operator of a
    // data row checks types only when the test runs.
    const auto row = [](const char* name, const QByteArray& data, bool normalise, ReadOutcome outcome,
                        const QStringList& expected) {
        QTest::newRow(name) << data << normalise << outcome << expected;
    };

    row("written by the program", kZeroGame, false, ReadOutcome::Values, QStringList(13, QStringLiteral("0")));
    row("other line 1", bytes("Scores of last Tuesday\r\n\"Copyright 2001 Zorvane Team\"\r\n1\r\n" COUNTS12),
        false, ReadOutcome::Values, counts());
    row("empty line 1", bytes("\r\n\"Copyright 2001 Zorvane Team\"\r\n1\r\n" COUNTS12), false,
        ReadOutcome::Values, counts());
    row("last line without its end", bytes(HEAD "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13"),
        false, ReadOutcome::Values, counts());
    row("last line ends in CR only", bytes(HEAD "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r"),
        false, ReadOutcome::Values, counts());
    // A line ends at a CR, and an LF directly after it belongs to that end. An LF anywhere else is
    // an ordinary byte of the line, as the next two rows show.
    row("CR alone ends every line",
        bytes("h\r\"Copyright 2001 Zorvane Team\"\r1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r"), false,
        ReadOutcome::Values, counts());
    row("lone LF is part of the line", bytes(HEAD "1\r\n\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"),
        false, ReadOutcome::Values, replaced(counts(), 1, QStringLiteral("\n2")));
    // Normalising rewrites the text as the number it stands for, and blanks, tabs and LFs are
    // skipped on the way to it.
    row("lone LF normalised away", bytes(HEAD "1\r\n\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"),
        true, ReadOutcome::Values, counts());

    row("signature without quotes", bytes("h\r\nCopyright 2001 Zorvane Team\r\n0\r\n" ZEROS12), false,
        ReadOutcome::NotAGameFile, none);
    row("signature with trailing blank", bytes("h\r\n\"Copyright 2001 Zorvane Team\" \r\n0\r\n" ZEROS12), false,
        ReadOutcome::NotAGameFile, none);
    row("signature with leading blank", bytes("h\r\n \"Copyright 2001 Zorvane Team\"\r\n0\r\n" ZEROS12), false,
        ReadOutcome::NotAGameFile, none);
    row("signature in another case", bytes("h\r\n\"Copyright 2001 Zorvane team\"\r\n0\r\n" ZEROS12), false,
        ReadOutcome::NotAGameFile, none);
    row("signature with another year", bytes("h\r\n\"Copyright 2002 Zorvane Team\"\r\n0\r\n" ZEROS12), false,
        ReadOutcome::NotAGameFile, none);
    row("signature on line 1", bytes("\"Copyright 2001 Zorvane Team\"\r\n0\r\n" ZEROS12), false,
        ReadOutcome::NotAGameFile, none);
    row("empty signature line", bytes("h\r\n\r\n0\r\n" ZEROS12), false, ReadOutcome::NotAGameFile, none);
    row("two foreign lines", bytes("first\r\nsecond"), false, ReadOutcome::NotAGameFile, none);
    row("binary with CRs", bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0"), false, ReadOutcome::NotAGameFile, none);

    // Without a second line nothing can be told about the signature, so the outcome is Failure and
    // not NotAGameFile. A correct signature with no third line is a Failure too.
    row("empty file", QByteArray(), false, ReadOutcome::Failure, none);
    row("one line", bytes("\"Zorvane Game File\""), false, ReadOutcome::Failure, none);
    row("one line with its end", bytes("\"Zorvane Game File\"\r\n"), false, ReadOutcome::Failure, none);
    row("header and signature only", bytes(HEAD), false, ReadOutcome::Failure, none);
    row("signature without its end", bytes("\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\""), false,
        ReadOutcome::Failure, none);
    row("LF line ends only", bytes("\"Zorvane Game File\"\n\"Copyright 2001 Zorvane Team\"\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"),
        false, ReadOutcome::Failure, none);
    row("binary without CR", bytes("\x7f" "ELF\x02\x01\x01\0\0\0\n\xff\xfe"), false, ReadOutcome::Failure, none);

    row("three lines", bytes(HEAD "5\r\n"), false, ReadOutcome::Values, onlyFirst(QStringLiteral("5")));
    row("three lines, last without its end", bytes(HEAD "5"), false, ReadOutcome::Values, onlyFirst(QStringLiteral("5")));
    row("three lines, unfilled slots stay empty when normalising", bytes(HEAD "5\r\n"), true, ReadOutcome::Values,
        onlyFirst(QStringLiteral("5")));
    row("three lines, empty value", bytes(HEAD "\r\n"), false, ReadOutcome::Values, onlyFirst(QString()));
    row("fourteen lines", bytes(HEAD "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"), false,
        ReadOutcome::Failure, none);
    // Even an empty line begins a new block, so this file ends one line into its second block. The
    // same goes for a single CR or a single LF after the last line.
    row("one extra empty line", bytes(HEAD "0\r\n" ZEROS12 "\r\n"), false, ReadOutcome::Failure, none);
    row("one extra CR", bytes(HEAD "0\r\n" ZEROS12 "\r"), false, ReadOutcome::Failure, none);
    row("one extra lone LF", bytes(HEAD "0\r\n" ZEROS12 "\n"), false, ReadOutcome::Failure, none);
    row("second block cut short", bytes(HEAD "0\r\n" ZEROS12 "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"),
        false, ReadOutcome::Failure, none);
    row("15 + 12 lines: last block wins", bytes(HEAD "1\r\n" ZEROS12 COUNTS12), false, ReadOutcome::Values, counts());
    row("15 + 24 lines: last block wins", bytes(HEAD "1\r\n" ZEROS12 ZEROS12 COUNTS12), false, ReadOutcome::Values,
        counts());
    row("15 + 36 lines, CR alone ends them", QByteArray(HEAD "1\r\n" ZEROS12 ZEROS12 COUNTS12).replace("\r\n", "\r"),
        false, ReadOutcome::Values, counts());
    // The LF between two line ends is a line of its own, which makes 40 lines instead of the 39
    // that three blocks have. The other lone LFs only lengthen the line they open.
    row("15 + 36 lines, lone LFs inside", bytes(HEAD "1\r\n\n\r\n" ZEROS12 "\n" ZEROS12 "2\r\n3\r\n\n4\r\n5\r\n6\r\n7\r\n"
                                                "8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"),
        false, ReadOutcome::Failure, none);
    row("15 + 36 lines, lone LF in the last block", bytes(HEAD "1\r\n" ZEROS12 ZEROS12 "2\r\n3\r\n\n4\r\n5\r\n6\r\n7\r\n"
                                                      "8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n"),
        false, ReadOutcome::Values, replaced(counts(), 3, QStringLiteral("\n4")));
    row("15 + 36 lines, last without its end", bytes(HEAD "1\r\n" ZEROS12 ZEROS12 COUNTS12).chopped(2), false,
        ReadOutcome::Values, counts());
    // Four bytes are the 13 and its line end, which leaves 38 lines and a block one short.
    row("15 + 35 lines", bytes(HEAD "1\r\n" ZEROS12 ZEROS12 COUNTS12).chopped(4), false, ReadOutcome::Failure, none);
    row("15 + 37 lines", bytes(HEAD "1\r\n" ZEROS12 ZEROS12 COUNTS12 "1\r\n"), false, ReadOutcome::Failure, none);
    row("15 + 36 lines, then an empty one", bytes(HEAD "1\r\n" ZEROS12 ZEROS12 COUNTS12 "\r"), false,
        ReadOutcome::Failure, none);

    const QByteArray abcFirst = bytes(HEAD "12abc\r\n" COUNTS12);
    row("12abc on line 3", abcFirst, false, ReadOutcome::Values, replaced(counts(), 0, QStringLiteral("12abc")));
    row("12abc on line 3, normalising", abcFirst, true, ReadOutcome::Values,
        replaced(counts(), 0, QStringLiteral("12abc")));
    const QByteArray abcSecond = bytes(HEAD "1\r\n12abc\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n");
    row("12abc on line 4", abcSecond, false, ReadOutcome::Values, replaced(counts(), 1, QStringLiteral("12abc")));
    row("12abc on line 4, normalising", abcSecond, true, ReadOutcome::Values, replaced(counts(), 1, QStringLiteral("12")));
    const QByteArray abcLast = bytes(HEAD "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n12abc\r\n");
    row("12abc on line 15", abcLast, false, ReadOutcome::Values, replaced(counts(), 12, QStringLiteral("12abc")));
    row("12abc on line 15, normalising", abcLast, true, ReadOutcome::Values, replaced(counts(), 12, QStringLiteral("12")));

    const QByteArray odd = bytes(HEAD " 7 \r\n 7\r\nabc\r\n7.5\r\n6.5\r\n-0\r\n0007\r\n&H1F\r\n1E999\r\n\r\n1 2\r\n-2.50\r\n40000\r\n");
    // 1E999 and 40000 fit no counter: the file is refused, its texts kept to say which.
    row("hand-edited values as read", odd, false, ReadOutcome::OutOfRange,
        {QStringLiteral(" 7 "), QStringLiteral(" 7"), QStringLiteral("abc"), QStringLiteral("7.5"), QStringLiteral("6.5"),
         QStringLiteral("-0"), QStringLiteral("0007"), QStringLiteral("&H1F"), QStringLiteral("1E999"), QString(),
         QStringLiteral("1 2"), QStringLiteral("-2.50"), QStringLiteral("40000")});
    // The rule for each text: no leading number or an empty line gives 0, -0 loses its sign, &H1F
    // becomes 31, the blank in "1 2" is skipped, and -2.50 drops its last zero. An infinite value
    // is written as 1E999.
    row("hand-edited values normalised", odd, true, ReadOutcome::OutOfRange,
        {QStringLiteral(" 7 "), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("7.5"), QStringLiteral("6.5"),
         QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("31"), QStringLiteral("1E999"), QStringLiteral("0"),
         QStringLiteral("12"), QStringLiteral("-2.5"), QStringLiteral("40000")});

    const QByteArray hugeExponents = bytes(HEAD "1E10000000000000000000\r\n1E-18446744073709551616\r\n"
                                                "1E92233720368547758080\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n");
    row("exponents beyond 64 bits normalised", hugeExponents, true, ReadOutcome::OutOfRange,
        replaced(replaced(replaced(counts(), 0, QStringLiteral("1E10000000000000000000")), 1, QStringLiteral("0")), 2,
                 QStringLiteral("1E999")));

    // Only the games total, which no counter holds, may be any number.
    const QByteArray bounds = bytes(HEAD "32767\r\n-32768\r\n32767.4\r\n123456789\r\n-32768.5\r\n6\r\n7\r\n8\r\n"
                                         "9\r\n10\r\n11\r\n12\r\n13\r\n");
    // Range is judged after rounding, with halves going to the even neighbour: 32767.4 becomes
    // 32767 and -32768.5 becomes -32768, so both fit. The 123456789 stands in slot 3, the games
    // total.
    const QStringList boundTexts{"32767", "-32768", "32767.4", "123456789", "-32768.5", "6", "7", "8", "9", "10",
                                 "11", "12", "13"};
    row("the counters' bounds fit", bounds, false, ReadOutcome::Values, boundTexts);
    // Changes one slot of the fitting game and expects the refusal to bring along all thirteen
    // texts, the one out of range included.
    const auto outOfRange = [&](const char* name, int slot, const char* text) {
        QByteArray data = bytes(HEAD);
        QStringList texts = boundTexts;
        texts[slot] = QString::fromLatin1(text);
        for (const QString& t : texts)
            data += t.toLatin1() + "\r\n";
        row(name, data, false, ReadOutcome::OutOfRange, texts);
    };
    outOfRange("32768 on line 3", 0, "32768");
    outOfRange("-32769 on line 4", 1, "-32769");
    outOfRange("32767.5 rounds past the bound", 2, "32767.5");
    outOfRange("-32768.6 rounds past the bound", 4, "-32768.6");
    outOfRange("40000 on the last line", 12, "40000");
    outOfRange("an infinity", 7, "1E999");
    const QByteArray lastBlockOutOfRange = bytes(HEAD "1\r\n" ZEROS12 "40000\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"
                                                       "11\r\n12\r\n13\r\n");
    row("40000 in the last of two blocks, normalising", lastBlockOutOfRange, true, ReadOutcome::OutOfRange,
        replaced(counts(), 1, QStringLiteral("40000")));
    // Only the texts left at the end are checked for range. This 40000 is replaced by the last
    // block and does no harm, unlike the one in the row above.
    row("40000 in a block overwritten", bytes(HEAD "1\r\n0\r\n40000\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n" COUNTS12),
        false, ReadOutcome::Values, counts());

    // Lines past the signature hold at most kMaxLineBytes bytes, the LF after a CR not counted;
    // line 1 is never kept and may be of any length.
    const QByteArray atBound = QByteArray(files::kMaxLineBytes - 1, '0') + '7';
    // A zero in front makes the line one byte too long without changing its value, so only the
    // length can be the reason to refuse it.
    const QByteArray pastBound = '0' + atBound;
    // A lone LF counts as a byte of its line. One byte is cut from the end to make room for it,
    // which puts the line exactly at the bound.
    const QByteArray lfAndBound = "\n" + atBound.chopped(1);
    row("line 3 at the bound", bytes(HEAD) + atBound + "\r\n", false, ReadOutcome::Values,
        onlyFirst(QString::fromLatin1(atBound)));
    row("line 3 past the bound", bytes(HEAD) + pastBound + "\r\n", false, ReadOutcome::Failure, none);
    row("line 3 past the bound, without its end", bytes(HEAD) + pastBound, false, ReadOutcome::Failure, none);
    row("line 3 at the bound, a lone LF first", bytes(HEAD) + lfAndBound + "\r\n", false, ReadOutcome::Values,
        onlyFirst(QString::fromLatin1(lfAndBound)));
    row("line 3 past the bound, a lone LF first", bytes(HEAD) + "\n" + atBound + "\r\n", false, ReadOutcome::Failure,
        none);
    // Four zeros, the bound less five, and the 9 add up to exactly the bound, on a last line that
    // has no line end.
    row("last line at the bound", bytes(HEAD "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n") +
        "0000" + atBound.chopped(5) + "9", false, ReadOutcome::Values,
        replaced(counts(), 12, QStringLiteral("0000") + QString::fromLatin1(atBound.chopped(5)) + u'9'));
    row("last line past the bound", bytes(HEAD "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n") +
        pastBound, false, ReadOutcome::Failure, none);
    // A block overwritten is counted without being looked at, but its lines are bounded too:
    // first, inside and last in that block, with either line end.
    for (const char* lineEnd : {"\r\n", "\r"}) {
        // Three positions, at and past the bound, with two line ends make twelve rows. The long
        // line is always in the first block, and the last block replaces it.
        for (const int at : {0, 5, 11}) {
            for (const bool past : {false, true}) {
                QByteArray data = bytes(HEAD "1") + lineEnd;
                for (int i = 0; i < 12; ++i)
                    data += (i == at ? (past ? pastBound : atBound) : QByteArray("0")) + lineEnd;
                // The head keeps its CR LF while the rest uses the chosen end, so half of these
                // rows also mix both line ends in one file.
                data += QByteArray(COUNTS12).replace("\r\n", lineEnd);
                row(qPrintable(QStringLiteral("line %1 the bound, %2 of a block overwritten, ends %3")
                                   .arg(past ? QStringLiteral("past") : QStringLiteral("at"))
                                   .arg(at + 1)
                                   .arg(strlen(lineEnd))),
                    data, false, past ? ReadOutcome::Failure : ReadOutcome::Values, past ? none : counts());
            }
        }
    }
    row("line 1 of any length", QByteArray(100000, 'h') + bytes("\r\n\"Copyright 2001 Zorvane Team\"\r\n1\r\n" COUNTS12),
        false, ReadOutcome::Values, counts());
    row("line 2 past the bound", bytes("h\r\n") + pastBound + "\r\n1\r\n", false, ReadOutcome::NotAGameFile, none);
    row("line 2 past the bound, without its end", bytes("h\r\n") + pastBound, false, ReadOutcome::NotAGameFile, none);

    // An octal escape takes at most three digits, so \000 is the NUL and the digit after it an
    // ordinary character. Reading keeps the NUL as part of the text; normalising stops the number
    // there, so the second text becomes 4.
    const QByteArray nul = bytes(HEAD "1\0002\r\n4\0005\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n");
    row("NUL inside value lines", nul, false, ReadOutcome::Values,
        replaced(replaced(counts(), 0, QString::fromLatin1("1\0002", 3)), 1, QString::fromLatin1("4\0005", 3)));
    row("NUL inside value lines, normalising", nul, true, ReadOutcome::Values,
        replaced(replaced(counts(), 0, QString::fromLatin1("1\0002", 3)), 1, QStringLiteral("4")));
}

// Sends the same bytes through memory and through a file and expects the same result from both.
void tst_GameFile::parse()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, normalise);
    QFETCH(ReadOutcome, outcome);
    QFETCH(QStringList, expected);

    const files::ReadResult parsed = files::parseGameFile(data, normalise);
    QCOMPARE(parsed.outcome, outcome);
    if (outcome == ReadOutcome::Values || outcome == ReadOutcome::OutOfRange)
        QCOMPARE(toList(parsed.slotTexts), expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("game.zvn"));
    QVERIFY(writeBytes(fileName, data));
    const files::ReadResult read = files::readGameFile(fileName, normalise);
    QCOMPARE(read.outcome, outcome);
    // Compared for every outcome: a refused file has to leave the same texts behind whether it
    // came from memory or from disk.
    QCOMPARE(toList(read.slotTexts), toList(parsed.slotTexts));
}

void tst_GameFile::parseInPieces_data() { parse_data(); }

void tst_GameFile::parseInPieces()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, normalise);
    QFETCH(ReadOutcome, outcome);
    QFETCH(QStringList, expected);

    // Cut in two at every place (a CR at the end of one piece and its LF at the start of
    // the next included), and fed one byte at a time.
    for (qsizetype cut = 0; cut <= data.size(); ++cut) {
        // A scanner carries its place from piece to piece, so each cut needs a new one. Cutting at
        // 0 and at the full size makes one of the two pieces empty.
        files::GameFileScanner scanner;
        scanner.feed(QByteArrayView(data).first(cut));
        scanner.feed(QByteArrayView(data).sliced(cut));
        const files::ReadResult read = scanner.finish(normalise);
        QVERIFY2(read.outcome == outcome, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        if (outcome == ReadOutcome::Values || outcome == ReadOutcome::OutOfRange)
            QCOMPARE(toList(read.slotTexts), expected);
    }
    files::GameFileScanner scanner;
    for (qsizetype i = 0; i < data.size(); ++i) {
        // An empty piece must change nothing, not even between a CR and its LF, where the scanner
        // has to remember that the line has already ended.
        scanner.feed(QByteArrayView());
        scanner.feed(QByteArrayView(data).sliced(i, 1));
    }
    const files::ReadResult read = scanner.finish(normalise);
    QCOMPARE(read.outcome, outcome);
    if (outcome == ReadOutcome::Values || outcome == ReadOutcome::OutOfRange)
        QCOMPARE(toList(read.slotTexts), expected);
}

void tst_GameFile::readsLastOfManyBlocksInABigFile()
{
    constexpr qsizetype kTargetSize = 50 * 1024 * 1024;
    // The block is 63 bytes long. That is odd, so reading in chunks of a power of two would cut it
    // at ever different places.
    const QByteArray block = bytes("101\r\n202\r\n303\r\n404\r\n505\r\n606\r\n707\r\n808\r\n909\r\n1000\r\n1100\r\n1200\r\n");
    const QByteArray head = bytes(HEAD "1\r\n");
    const QByteArray last = bytes("2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n");
    // The integer division gives whole blocks only; a part of one would shift every later line to
    // another slot.
    const QByteArray data = head + block.repeated((kTargetSize - head.size()) / block.size()) + last;
    // Whole blocks can miss the target by less than one block, so this shows that the file really
    // is about 50 MiB.
    QVERIFY(data.size() > kTargetSize - block.size());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("big.zvn"));
    QVERIFY(writeBytes(fileName, data));
    const files::ReadResult read = files::readGameFile(fileName, false);
    QCOMPARE(read.outcome, ReadOutcome::Values);
    QCOMPARE(toList(read.slotTexts), counts());

    // The same file with one more empty line starts a block that never ends.
    QVERIFY(writeBytes(fileName, data + "\r\n"));
    QCOMPARE(files::readGameFile(fileName, true).outcome, ReadOutcome::Failure);
}

void tst_GameFile::bigFileLoadsWithoutHoldingIt()
{
    // Written piece by piece, so that the test itself never holds the file either.
    constexpr qint64 kTargetSize = 200 * 1024 * 1024;
    const QByteArray block = bytes("101\r\n202\r\n303\r\n404\r\n505\r\n606\r\n707\r\n808\r\n909\r\n1000\r\n1100\r\n1200\r\n");
    // As many whole blocks as fit into 1 MiB: 16644 of 63 bytes each. The loop below may then stop
    // after any write and still leave every block complete.
    const QByteArray blocks = block.repeated(1024 * 1024 / block.size());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("big.zvn"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(bytes(HEAD "1\r\n")) > 0);
        while (file.size() < kTargetSize)
            QCOMPARE(file.write(blocks), blocks.size());
        QVERIFY(file.write(bytes(COUNTS12)) > 0);
    }
    QVERIFY(QFileInfo(fileName).size() > kTargetSize);

    // Started after the file is written, so that the peak covers the reading alone.
    PeakMemory peak;
    const bool measured = peak.start();
    const files::ReadResult read = files::readGameFile(fileName, true);
    QCOMPARE(read.outcome, ReadOutcome::Values);
    QCOMPARE(toList(read.slotTexts), counts());
    // The skip stands after the checks of outcome and texts, so those count on every system and
    // only the memory limit is left out.
    if (!measured)
        QSKIP("this system does not tell the peak memory of a process");
    // The limit of 16 MiB is far below the 200 MiB of the file, so a reader that held the whole
    // file, or a good part of it, would fail here.
    QVERIFY2(peak.growthKiB() < 16 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(peak.growthKiB())));
}

void tst_GameFile::hugeSparseFileFailsWithoutBeingRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("huge.zvn"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing an empty file writes no data, so 64 GiB cost next to nothing where sparse files
        // are kept. Reading them through would take very long, which is why the size alone has to
        // refuse the file.
        if (!file.resize(qint64(64) * 1024 * 1024 * 1024))
            QSKIP("this file system keeps no sparse files of 64 GiB");
    }

    PeakMemory peak;
    const bool measured = peak.start();
    QCOMPARE(files::readGameFile(fileName, false).outcome, ReadOutcome::Failure);
    QCOMPARE(files::readGameFile(fileName, true).outcome, ReadOutcome::Failure);
    if (measured)
        QVERIFY2(peak.growthKiB() < 16 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(peak.growthKiB())));
}

void tst_GameFile::sizeCap_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<ReadOutcome>("outcome");

    // The cap itself is still allowed; only a size above it is refused.
    QTest::newRow("at the cap") << files::kMaxGameFileBytes << ReadOutcome::Values;
    QTest::newRow("one byte beyond") << files::kMaxGameFileBytes + 1 << ReadOutcome::Failure;
}

void tst_GameFile::sizeCap()
{
    QFETCH(qint64, size);
    QFETCH(ReadOutcome, outcome);

    // The rows are built from the constant and would follow it to any value, so the value itself
    // is pinned here at 1 GiB.
    QCOMPARE(files::kMaxGameFileBytes, qint64(1) << 30);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("capped.zvn"));
    QVERIFY(writeSparseGame(fileName, size));

    PeakMemory peak;
    const bool measured = peak.start();
    const files::ReadResult read = files::readGameFile(fileName, false);
    QCOMPARE(read.outcome, outcome);
    if (outcome == ReadOutcome::Values)
        QCOMPARE(toList(read.slotTexts), counts());
    // Line 1 is a gigabyte long, and ignored: none of it is kept.
    if (measured)
        QVERIFY2(peak.growthKiB() < 16 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(peak.growthKiB())));
}

void tst_GameFile::longLinesOfALargeFile_data()
{
    QTest::addColumn<testing::TextsAndHoles>("textsAndHoles");
    QTest::addColumn<ReadOutcome>("outcome");

    // Below the cap of 1 GiB, so the size does not refuse these files and the outcome comes from
    // the long line itself.
    constexpr qint64 k900MB = qint64(900) * 1024 * 1024;
    const QByteArray sig = "\"Copyright 2001 Zorvane Team\"\r\n";
    QTest::newRow("900 MB on line 3") << testing::TextsAndHoles{{bytes(HEAD "1"), k900MB}, {"\r\n" COUNTS12, 0}}
                                      << ReadOutcome::Failure;
    QTest::newRow("900 MB in a block") << testing::TextsAndHoles{{bytes(HEAD "1\r\n2\r\n3"), k900MB}, {"\r\n" ZEROS12, 0}}
                                       << ReadOutcome::Failure;
    QTest::newRow("900 MB on the last line") << testing::TextsAndHoles{{bytes(HEAD "1\r\n" ZEROS12 "3"), k900MB}}
                                             << ReadOutcome::Failure;
    QTest::newRow("NUL bytes just under 1 GiB") << testing::TextsAndHoles{{QByteArray(), files::kMaxGameFileBytes - 1}}
                                                << ReadOutcome::Failure;
    QTest::newRow("900 MB on line 2") << testing::TextsAndHoles{{"h\r\n", k900MB}, {"\r\n1\r\n", 0}} << ReadOutcome::NotAGameFile;
    // Never kept, so of any length.
    QTest::newRow("900 MB on line 1") << testing::TextsAndHoles{{"h", k900MB}, {"\r\n" + sig + "1\r\n" ZEROS12, 0}}
                                      << ReadOutcome::Values;
}

// A line of hundreds of megabytes is a failure as soon as it is too long for a game's line.
// What reading such a file costs is measured in bench/gamefile_bench.
void tst_GameFile::longLinesOfALargeFile()
{
    QFETCH(testing::TextsAndHoles, textsAndHoles);
    QFETCH(ReadOutcome, outcome);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("large.zvn"));
    if (!testing::writeWithHoles(fileName, textsAndHoles))
        QSKIP("this file system keeps no sparse file of a gigabyte");
    // Both ways of reading are tried because normalising must not alter which files are accepted.
    QCOMPARE(files::readGameFile(fileName, false).outcome, outcome);
    QCOMPARE(files::readGameFile(fileName, true).outcome, outcome);
}

void tst_GameFile::readFailures_data()
{
    QTest::addColumn<QString>("relativeName");
    // A name given as relative is looked up in the temporary folder, an absolute one is used as it
    // is, and a row with neither tries the empty name.
    QTest::addColumn<QString>("absoluteName");

    QTest::newRow("empty file") << QStringLiteral("empty.zvn") << QString();
    QTest::newRow("folder") << QStringLiteral("folder.zvn") << QString();
    QTest::newRow("missing file") << QStringLiteral("gone.zvn") << QString();
    QTest::newRow("missing folder") << QStringLiteral("nowhere/game.zvn") << QString();
    QTest::newRow("empty name") << QString() << QString();
#ifdef Q_OS_UNIX
    // Neither a pipe nor a device may be read like a file: the pipe would block, and /dev/zero
    // would deliver bytes without end.
    QTest::newRow("pipe") << QStringLiteral("pipe.zvn") << QString();
    QTest::newRow("endless device") << QString() << QStringLiteral("/dev/zero");
#endif
}

void tst_GameFile::readFailures()
{
    QFETCH(QString, relativeName);
    QFETCH(QString, absoluteName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("empty.zvn")), QByteArray()));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.zvn")));
#ifdef Q_OS_UNIX
    // Opening a pipe for reading would wait for a writer that never comes.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.zvn"))).constData(), 0600), 0);
#endif

    QString fileName = absoluteName;
    if (!relativeName.isEmpty())
        fileName = dir.filePath(relativeName);
    QCOMPARE(files::readGameFile(fileName, false).outcome, ReadOutcome::Failure);
    QCOMPARE(files::readGameFile(fileName, true).outcome, ReadOutcome::Failure);
}

void tst_GameFile::counters_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("expected");
    // The number of counters converted before the first text that fits none. Conversion stops
    // there, and the expected list holds exactly that many values.
    QTest::addColumn<int>("valid");

    // Thirteen slots feed twelve counters. Slot 3, the games total, has none, so the 4 is missing
    // from the expected values.
    QTest::newRow("whole numbers, games slot skipped")
        << counts() << QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13} << 12;
    // A half goes to the even neighbour: 7.5 gives 8, 6.5 gives 6, and -2.5 gives -2. The x stands
    // in the games slot and is not looked at. 1D-1 is 0.1 and rounds to 0.
    QTest::newRow("halves to even")
        << QStringList{"7.5", "6.5", "-2.5", "x", "0.5", "1.5", "2.4999", "2.5001", "-3.5", "1E1", "1D-1", "&H10", "&O17"}
        << QList<int>{8, 6, -2, 0, 2, 2, 3, -4, 10, 0, 16, 15} << 12;
    // Each text counts as far as it is a number: "1.2.3" reads 1.2 and rounds to 1, "--1" has no
    // number and gives 0, and ".5" is a half that rounds down to the even 0.
    QTest::newRow("leading numbers, blanks, nothing")
        << QStringList{"12abc", "", "abc", "", " 1 2 ", "\t-4", "\n5", "+6", "7.", ".5", "1.2.3", "--1", "9,5"}
        << QList<int>{12, 0, 0, 12, -4, 5, 6, 7, 0, 1, 0, 9} << 12;
    QTest::newRow("range edges")
        << QStringList{"32767", "-32768", "32767.4", "", "-32768.5", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QList<int>{32767, -32768, 32767, -32768, 0, 0, 0, 0, 0, 0, 0, 0} << 12;
    QTest::newRow("games slot has no counter")
        << replaced(counts(), 3, QStringLiteral("40000")) << QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13} << 12;
    QTest::newRow("40000 stops at losses")
        << replaced(counts(), 1, QStringLiteral("40000")) << QList<int>{1} << 1;
    QTest::newRow("40000 stops at the first")
        << replaced(counts(), 0, QStringLiteral("40000")) << QList<int>{} << 0;
    QTest::newRow("40000 stops at the last")
        << replaced(counts(), 12, QStringLiteral("40000")) << QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12} << 11;
    // Slot 5 is the fifth counter, since slot 3 is skipped, so four values come before the stop.
    // The second bad text in slot 8 is never reached.
    QTest::newRow("stops at the first of two")
        << replaced(replaced(counts(), 5, QStringLiteral("-40000")), 8, QStringLiteral("40000"))
        << QList<int>{1, 2, 3, 5} << 4;
    QTest::newRow("32767.5 rounds out of range") << replaced(counts(), 0, QStringLiteral("32767.5")) << QList<int>{} << 0;
    QTest::newRow("-32768.6 is out of range") << replaced(counts(), 0, QStringLiteral("-32768.6")) << QList<int>{} << 0;
    QTest::newRow("infinity is out of range") << replaced(counts(), 2, QStringLiteral("1E999")) << QList<int>{1, 2} << 2;
    // Hexadecimal digits are read without a sign, so this is 65535 and not -1.
    QTest::newRow("&HFFFF is out of range") << replaced(counts(), 0, QStringLiteral("&HFFFF")) << QList<int>{} << 0;
    QTest::newRow("exponent of 10^19 is out of range")
        << replaced(counts(), 0, QStringLiteral("1E10000000000000000000")) << QList<int>{} << 0;
    // In 64 bits ten times 2^63 wraps round to 0. The value would then be 1 and pass as a counter,
    // so this row tells a saturated exponent from a wrapped one.
    QTest::newRow("exponent of 10 x 2^63 is out of range")
        << replaced(counts(), 1, QStringLiteral("1E92233720368547758080")) << QList<int>{1} << 1;
    QTest::newRow("exponent of -2^64 reads 0")
        << replaced(counts(), 0, QStringLiteral("1E-18446744073709551616"))
        << QList<int>{0, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13} << 12;
}

void tst_GameFile::counters()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, expected);
    QFETCH(int, valid);

    const files::CounterValues counters = files::countersFromSlots(toSlots(texts));
    QCOMPARE(counters.valid, valid);
    // Only the first valid values are compared; what stands after them is left open.
    QCOMPARE(QList<int>(counters.values.begin(), counters.values.begin() + counters.valid), expected);
}

// These rows pin the forgiving way of reading: the longest number at the start of the text counts,
// the rest is ignored, and a text without one is 0. No text is an error.
void tst_GameFile::lenientValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("no digits") << QStringLiteral("abc") << 0.0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
    QTest::newRow("point only") << QStringLiteral(".") << 0.0;
    QTest::newRow("exponent without mantissa") << QStringLiteral("E5") << 0.0;
    QTest::newRow("two signs") << QStringLiteral("--5") << 0.0;
    QTest::newRow("leading number") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("blanks inside") << QStringLiteral(" 1 2 ") << 12.0;
    // Blanks, tabs and LFs are skipped wherever they stand, even between sign and digits, so this
    // reads as -34. A CR or a no-break space ends the number, as the next rows show.
    QTest::newRow("tab and LF inside") << QStringLiteral("\t-\t3\n4") << -34.0;
    QTest::newRow("CR stops") << QStringLiteral("1\r2") << 1.0;
    QTest::newRow("NBSP stops") << QStringLiteral("1\u00A02") << 1.0;
    QTest::newRow("plus") << QStringLiteral("+5") << 5.0;
    QTest::newRow("minus") << QStringLiteral("-5") << -5.0;
    QTest::newRow("fraction") << QStringLiteral("7.5") << 7.5;
    QTest::newRow("point twice") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("leading point") << QStringLiteral(".25") << 0.25;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5.0;
    QTest::newRow("comma stops") << QStringLiteral("9,5") << 9.0;
    // E and D, in either case, start an exponent. One without digits is dropped and the number
    // before it stays, so 3E reads as 3.
    QTest::newRow("exponent E") << QStringLiteral("1E3") << 1000.0;
    QTest::newRow("exponent e") << QStringLiteral("2.5e+1") << 25.0;
    QTest::newRow("exponent D") << QStringLiteral("1D2") << 100.0;
    QTest::newRow("exponent d with sign") << QStringLiteral("5d-1") << 0.5;
    QTest::newRow("exponent with blanks") << QStringLiteral("1 E - 2") << 0.01;
    QTest::newRow("exponent without digits") << QStringLiteral("3E") << 3.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("3E+x") << 3.0;
    QTest::newRow("second exponent stops") << QStringLiteral("1E1E1") << 10.0;
    QTest::newRow("hex") << QStringLiteral("&H1F") << 31.0;
    QTest::newRow("hex lower case") << QStringLiteral("&hff") << 255.0;
    QTest::newRow("hex with blanks") << QStringLiteral(" & H 1 F") << 31.0;
    QTest::newRow("hex stops at G") << QStringLiteral("&H1G2") << 1.0;
    QTest::newRow("hex 16 bits unsigned") << QStringLiteral("&HFFFF") << 65535.0;
    // The largest value of 64 bits has no double of its own; the expected literal and the result
    // both round to 2^64.
    QTest::newRow("hex 64 bits") << QStringLiteral("&HFFFFFFFFFFFFFFFF") << 18446744073709551615.0;
    QTest::newRow("hex without digits") << QStringLiteral("&H") << 0.0;
    QTest::newRow("octal") << QStringLiteral("&O17") << 15.0;
    QTest::newRow("octal lower case") << QStringLiteral("&o777") << 511.0;
    QTest::newRow("octal stops at 8") << QStringLiteral("&O78") << 7.0;
    QTest::newRow("ampersand alone") << QStringLiteral("&") << 0.0;
    QTest::newRow("ampersand and digits") << QStringLiteral("&17") << 0.0;
    // A sign is allowed neither before the ampersand nor after the H, so both texts hold no
    // number.
    QTest::newRow("sign before ampersand") << QStringLiteral("-&H10") << 0.0;
    QTest::newRow("sign after &H") << QStringLiteral("&H-1") << 0.0;
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0661") << 0.0;
    QTest::newRow("correctly rounded 0.1") << QStringLiteral("0.1") << 0.1;
    QTest::newRow("largest double") << QStringLiteral("1.7976931348623157E308") << std::numeric_limits<double>::max();
    // The true value lies past the middle between the largest double and the next step, so correct
    // rounding gives infinity and not the largest double.
    QTest::newRow("just past the largest") << QStringLiteral("1.7976931348623159E308") << kInf;
    QTest::newRow("smallest subnormal") << QStringLiteral("4.9406564584124654E-324")
                                        << std::numeric_limits<double>::denorm_min();
    // The smallest subnormal is about 4.94E-324, and half of it lies between this text and the
    // next. The one above rounds up to the subnormal, the one below down to 0.
    QTest::newRow("above half the smallest") << QStringLiteral("2.4703282292062328E-324")
                                             << std::numeric_limits<double>::denorm_min();
    QTest::newRow("below half the smallest") << QStringLiteral("2.4703282292062327E-324") << 0.0;
    QTest::newRow("huge exponent") << QStringLiteral("1E999") << kInf;
    QTest::newRow("huge negative") << QStringLiteral("-1E999") << -kInf;
    QTest::newRow("tiny") << QStringLiteral("1E-999") << 0.0;
    // The expected zero has no sign, and the comparison of bits would notice a -0.0.
    QTest::newRow("tiny negative") << QStringLiteral("-1E-999") << 0.0;
    QTest::newRow("exponent past 64 bits") << QStringLiteral("1E99999999999999999999999999") << kInf;
    QTest::newRow("negative exponent past 64 bits") << QStringLiteral("1E-99999999999999999999999999") << 0.0;
    QTest::newRow("zero with huge exponent") << QStringLiteral("0E99999") << 0.0;
    // Exponents whose digits alone overflow 64 bits must stay saturated, not wrap.
    QTest::newRow("exponent of 10^19") << QStringLiteral("1E10000000000000000000") << kInf;
    // Kept in 64 bits, 2^64 would wrap round to 0 and the result would be 1 instead of 0.
    QTest::newRow("negative exponent of 2^64") << QStringLiteral("1E-18446744073709551616") << 0.0;
    QTest::newRow("exponent of 10 x 2^63") << QStringLiteral("1E92233720368547758080") << kInf;
    QTest::newRow("exponent of 2^63 - 1") << QStringLiteral("1E9223372036854775807") << kInf;
    QTest::newRow("negative exponent of 2^63") << QStringLiteral("1E-9223372036854775808") << 0.0;
    QTest::newRow("exponent of 2^60") << QStringLiteral("1E1152921504606846976") << kInf;
    // One more digit than in the row before, which makes ten times 2^60. That is more than a
    // signed 64-bit number can hold.
    QTest::newRow("exponent one digit past 2^60") << QStringLiteral("1E11529215046068469760") << kInf;
    QTest::newRow("negative value, exponent of 10^19") << QStringLiteral("-1E10000000000000000000") << -kInf;
    QTest::newRow("negative exponent of 10^19") << QStringLiteral("1E-10000000000000000000") << 0.0;
    QTest::newRow("small mantissa, exponent of 10^19") << QStringLiteral("0.0001E10000000000000000000") << kInf;
    QTest::newRow("long digit run, exponent of -2^64")
        << QStringLiteral("1") + QString(1000, u'0') + QStringLiteral("E-18446744073709551616") << 0.0;
    // Leading zeros add digits but no size, so an exponent must be limited by its value and not by
    // the count of its digits.
    QTest::newRow("exponent with 30 leading zeros") << QString(QStringLiteral("1E") + QString(30, u'0') + u'2') << 100.0;
    QTest::newRow("exponent of 25 nines") << QStringLiteral("1E") + QString(25, u'9') << kInf;
    // 2^53 + 1 lies exactly between two doubles, 9007199254740992 and 9007199254740994, and a tie
    // goes to the even one, here the lower.
    QTest::newRow("tie to even at 2^53") << QStringLiteral("9007199254740993") << 9007199254740992.0;
    // A single 1 after a thousand zeros lifts the value above the tie, so the result is now the
    // upper neighbour. No digit may be dropped before rounding.
    QTest::newRow("long run just above the tie")
        << QStringLiteral("9007199254740993.") + QString(1000, u'0') + u'1' << 9007199254740994.0;
    QTest::newRow("1000-digit integer") << QStringLiteral("1") + QString(1000, u'0') << kInf;
    // The digits alone are far too large for a double, yet with the exponent the value is 1, so
    // the two must be combined before anything is judged to be infinite.
    QTest::newRow("1000-digit integer scaled back")
        << QStringLiteral("1") + QString(1000, u'0') + QStringLiteral("E-1000") << 1.0;
    // The 1 stands at decimal place 1001, so the value is 10^-1001 x 10^1010 = 10^9.
    QTest::newRow("1000 leading fraction zeros scaled back")
        << QStringLiteral("0.") + QString(1000, u'0') + QStringLiteral("1E1010") << 1e9;
    QTest::newRow("long zero run") << QString(100000, u'0') + QStringLiteral("7") << 7.0;
    // Three hundred hex digits F come to almost 2^1200, beyond the largest double, which lies just
    // below 2^1024.
    QTest::newRow("300 hex digits") << QStringLiteral("&H") + QString(300, u'F') << kInf;
}

void tst_GameFile::lenientValue()
{
    QFETCH(QString, text);
    QFETCH(double, expected);

    const double actual = files::lenientValue(text);
    // QCOMPARE takes nearly equal doubles for equal, which would hide an error in the last digit,
    // so bits are compared and both values printed in full.
    QVERIFY2(sameDouble(actual, expected), qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)));
}

void tst_GameFile::roundToInt16_data()
{
    // The expected number counts only when inRange is true; the 0 in the other rows is never
    // looked at.
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<int>("expected");

    QTest::newRow("7.5") << 7.5 << true << 8;
    QTest::newRow("6.5") << 6.5 << true << 6;
    QTest::newRow("0.5") << 0.5 << true << 0;
    QTest::newRow("1.5") << 1.5 << true << 2;
    QTest::newRow("-0.5") << -0.5 << true << 0;
    QTest::newRow("-2.5") << -2.5 << true << -2;
    QTest::newRow("-3.5") << -3.5 << true << -4;
    // The largest double below a half. Adding 0.5 and cutting off the fraction would give 1,
    // because the sum itself rounds up to 1.0.
    QTest::newRow("just below a half") << 0.49999999999999994 << true << 0;
    // The next double after 2.5, so it is no longer a tie and goes up to 3, where 2.5 itself would
    // go to 2.
    QTest::newRow("just above a half") << 2.5000000000000004 << true << 3;
    QTest::newRow("2.4") << 2.4 << true << 2;
    QTest::newRow("-2.6") << -2.6 << true << -3;
    QTest::newRow("32767") << 32767.0 << true << 32767;
    QTest::newRow("32767.4") << 32767.4 << true << 32767;
    // The range is tested on the rounded value: this tie goes to the even 32768, which no longer
    // fits. At the other end -32768.5 goes to -32768 and does.
    QTest::newRow("32767.5") << 32767.5 << false << 0;
    QTest::newRow("-32768") << -32768.0 << true << -32768;
    QTest::newRow("-32768.5") << -32768.5 << true << -32768;
    QTest::newRow("-32768.50001") << -32768.50001 << false << 0;
    QTest::newRow("-32769.5") << -32769.5 << false << 0;
    QTest::newRow("40000") << 40000.0 << false << 0;
    QTest::newRow("1e300") << 1e300 << false << 0;
    QTest::newRow("infinity") << kInf << false << 0;
    QTest::newRow("negative infinity") << -kInf << false << 0;
    // Every comparison with NaN is false, so a range check that only looks for values outside
    // would let it pass.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0;
}

void tst_GameFile::roundToInt16()
{
    QFETCH(double, value);
    QFETCH(bool, inRange);
    QFETCH(int, expected);

    const std::optional<qint16> rounded = files::roundToInt16(value);
    QCOMPARE(rounded.has_value(), inRange);
    if (inRange)
        QCOMPARE(*rounded, expected);
}

// The strict way accepts a text only if all of it is one number, with nothing but blanks or tabs
// around it, and only if the rounded value fits 16 bits. These rows have much in common with the
// lenient ones, where nothing is refused.
void tst_GameFile::strictInt16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("expected");

    QTest::newRow("digits") << QStringLiteral("5") << true << 5;
    QTest::newRow("blanks around") << QStringLiteral("  5 ") << true << 5;
    QTest::newRow("tabs around") << QStringLiteral("\t-5\t") << true << -5;
    QTest::newRow("plus") << QStringLiteral("+5") << true << 5;
    QTest::newRow("7.5") << QStringLiteral("7.5") << true << 8;
    QTest::newRow("6.5") << QStringLiteral("6.5") << true << 6;
    QTest::newRow("leading point") << QStringLiteral(".5") << true << 0;
    QTest::newRow("trailing point") << QStringLiteral("5.") << true << 5;
    QTest::newRow("exponent") << QStringLiteral("1E3") << true << 1000;
    // This is 25 x 10^-1 = 2.5, a tie that goes to the even 2.
    QTest::newRow("exponent D with sign") << QStringLiteral("25d-1") << true << 2;
    QTest::newRow("hex") << QStringLiteral("&HFF") << true << 255;
    QTest::newRow("octal") << QStringLiteral("&o17") << true << 15;
    QTest::newRow("range edge") << QStringLiteral("-32768") << true << -32768;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true << 7;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << 0;
    QTest::newRow("not a number") << QStringLiteral("abc") << false << 0;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << false << 0;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false << 0;
    // An LF is not among the characters allowed around the number, though the lenient way skips
    // it.
    QTest::newRow("LF around") << QStringLiteral("\n5") << false << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0;
    QTest::newRow("point only") << QStringLiteral(".") << false << 0;
    QTest::newRow("point twice") << QStringLiteral("1.2.3") << false << 0;
    QTest::newRow("exponent without digits") << QStringLiteral("1E") << false << 0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("1E+") << false << 0;
    QTest::newRow("hex without digits") << QStringLiteral("&H") << false << 0;
    QTest::newRow("hex with a bad digit") << QStringLiteral("&H1G") << false << 0;
    QTest::newRow("octal with 8") << QStringLiteral("&O8") << false << 0;
    QTest::newRow("out of range") << QStringLiteral("40000") << false << 0;
    QTest::newRow("rounds out of range") << QStringLiteral("32767.5") << false << 0;
    QTest::newRow("hex out of range") << QStringLiteral("&HFFFF") << false << 0;
    QTest::newRow("infinite") << QStringLiteral("1E999") << false << 0;
    QTest::newRow("exponent of 10^19") << QStringLiteral("1E10000000000000000000") << false << 0;
    // The value is too small for a double and becomes 0, which is in range. A huge negative
    // exponent is therefore no error, while a huge positive one is.
    QTest::newRow("exponent of -2^64") << QStringLiteral("1E-18446744073709551616") << true << 0;
}

void tst_GameFile::strictInt16()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(int, expected);

    const std::optional<qint16> value = files::strictInt16(text);
    QCOMPARE(value.has_value(), converts);
    if (converts)
        QCOMPARE(*value, expected);
}

// Numbers are written as plain decimal digits without an exponent, and with no more digits than
// are needed to read the same double back.
void tst_GameFile::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // The sign of a zero is not written, so -0.0 cannot be read back as itself. It is therefore
    // missing from the rows of formatNumberReadsBack().
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("whole") << 12.0 << QStringLiteral("12");
    QTest::newRow("negative") << -5.0 << QStringLiteral("-5");
    QTest::newRow("beyond 16 bits") << 40000.0 << QStringLiteral("40000");
    QTest::newRow("large whole") << 1e20 << QStringLiteral("100000000000000000000");
    QTest::newRow("half") << 7.5 << QStringLiteral("7.5");
    QTest::newRow("below one") << 0.25 << QStringLiteral("0.25");
    QTest::newRow("negative below one") << -0.25 << QStringLiteral("-0.25");
    QTest::newRow("shortest 0.1") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("shortest third") << 1.0 / 3 << QStringLiteral("0.3333333333333333");
    QTest::newRow("small") << 1e-5 << QStringLiteral("0.00001");
    // There are no digits for infinity, so it is written as a number too large for a double, which
    // lenientValue() reads as infinity again.
    QTest::newRow("infinity") << kInf << QStringLiteral("1E999");
    QTest::newRow("negative infinity") << -kInf << QStringLiteral("-1E999");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0");
}

void tst_GameFile::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);

    QCOMPARE(files::formatNumber(value), expected);
}

void tst_GameFile::formatNumberReadsBack_data()
{
    // Chosen where too few digits or a wrong rounding would show first: both ends of the range,
    // the subnormals, and 1e23, which is not exactly a double.
    QTest::addColumn<double>("value");

    QTest::newRow("0.1") << 0.1;
    QTest::newRow("third") << 1.0 / 3;
    QTest::newRow("-2.5") << -2.5;
    QTest::newRow("2^53 + 2") << 9007199254740994.0;
    QTest::newRow("1e23") << 1e23;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("largest") << std::numeric_limits<double>::max();
    QTest::newRow("lowest") << std::numeric_limits<double>::lowest();
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("negative subnormal") << -std::numeric_limits<double>::denorm_min();
    QTest::newRow("1e-300") << 1e-300;
    QTest::newRow("infinity") << kInf;
    QTest::newRow("negative infinity") << -kInf;
}

// What formatNumber() writes must give the same bits when lenientValue() reads it. For finite
// values the form of the text is checked as well.
void tst_GameFile::formatNumberReadsBack()
{
    QFETCH(double, value);

    const QString text = files::formatNumber(value);
    QVERIFY2(sameDouble(files::lenientValue(text), value), qPrintable(text));
    if (std::isfinite(value)) {
        // No exponent, no needless leading zero, no trailing zero in the fraction and no point
        // without a digit on both sides. Infinity is left out because its text has an E. The
        // static object saves building the pattern again for each row.
        static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
        QVERIFY2(plain.match(text).hasMatch(), qPrintable(text));
    }
}

void tst_GameFile::zeroGameIs91Bytes()
{
    const SlotTexts zeros = toSlots(QStringList(13, QStringLiteral("0")));
    // The head lines take 21 and 31 bytes with their ends, and thirteen values of one digit take 3
    // bytes each: 21 + 31 + 39 = 91.
    QCOMPARE(kZeroGame.size(), 91);
    // value_or() turns a failed conversion into a text that matches no game, so the comparison
    // fails and prints it; an empty optional is never dereferenced.
    QCOMPARE(files::formatGameFile(zeros, WriteConversion::Strict).value_or("failed"), kZeroGame);
    QCOMPARE(files::formatGameFile(zeros, WriteConversion::Lenient).value_or("failed"), kZeroGame);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("zero.zvn"));
    QVERIFY(files::writeGameFile(fileName, zeros, WriteConversion::Strict));
    QCOMPARE(readBytes(fileName), kZeroGame);
}

void tst_GameFile::formatStrict_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QByteArray>("expected");

    // A null array marks the rows that must fail. The test asks isNull(), so an expected text that
    // is merely empty would not mean the same.
    const QByteArray failed;
    QTest::newRow("counts") << counts() << bytes(HEAD "1\r\n" COUNTS12);
    QTest::newRow("negative and edges")
        << QStringList{"-5", "32767", "-32768", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << bytes(HEAD "-5\r\n32767\r\n-32768\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    // The labels are written as the rounded numbers they stand for: 7.5 as 8, 6.5 as 6, &H10 as
    // 16, 1E2 as 100, 007 as 7 and -0 as 0.
    QTest::newRow("rounded, blanks, hex")
        << QStringList{"7.5", "6.5", " 3\t", "&H10", "1E2", "007", "0", "0", "0", "0", "0", "0", "-0"}
        << bytes(HEAD "8\r\n6\r\n3\r\n16\r\n100\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    // Slot 3 must convert as well. The counters skip the games total, but a strict save does not.
    QTest::newRow("empty label") << replaced(counts(), 3, QString()) << failed;
    QTest::newRow("not a number") << replaced(counts(), 0, QStringLiteral("abc")) << failed;
    QTest::newRow("12abc") << replaced(counts(), 12, QStringLiteral("12abc")) << failed;
    QTest::newRow("40000") << replaced(counts(), 6, QStringLiteral("40000")) << failed;
    QTest::newRow("32767.5") << replaced(counts(), 6, QStringLiteral("32767.5")) << failed;
}

void tst_GameFile::formatStrict()
{
    QFETCH(QStringList, labels);
    QFETCH(QByteArray, expected);

    const std::optional<QByteArray> formatted = files::formatGameFile(toSlots(labels), WriteConversion::Strict);
    QCOMPARE(formatted.has_value(), !expected.isNull());
    if (formatted)
        QCOMPARE(*formatted, expected);
}

void tst_GameFile::formatLenient_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("counts") << counts() << bytes(HEAD "1\r\n" COUNTS12);
    QTest::newRow("leading values")
        << QStringList{"12abc", "", "abc", " 1 2", "7.5", "-0.25", "40000", "1E999", "&HFFFF", "-", "0", "0", "0"}
        << bytes(HEAD "12\r\n0\r\n0\r\n12\r\n7.5\r\n-0.25\r\n40000\r\n1E999\r\n65535\r\n0\r\n0\r\n0\r\n0\r\n");
}

void tst_GameFile::formatLenient()
{
    QFETCH(QStringList, labels);
    QFETCH(QByteArray, expected);

    // A missing result becomes the text "failed" and so shows up as a difference.
    QCOMPARE(files::formatGameFile(toSlots(labels), WriteConversion::Lenient).value_or("failed"), expected);
}

void tst_GameFile::writtenGameReadsBack_data()
{
    QTest::addColumn<QStringList>("labels");
    // The conversion travels as an int and is cast back in the test, so its type needs no
    // declaration as a metatype.
    QTest::addColumn<int>("conversion");
    QTest::addColumn<QStringList>("expected");

    const QStringList game{"3", "1", "2", "6", "2", "1", "0", "1", "0", "1", "3", "0", "0"};
    QTest::newRow("strict") << game << int(WriteConversion::Strict) << game;
    // The replacement happens while the row is built, so the fourth label is already 12 when the
    // game is written, and a strict save accepts it.
    QTest::newRow("strict, hand-edited extremes")
        << QStringList{"-5", "32767", "-32768", "40000x", "0", "0", "0", "0", "0", "0", "0", "0", "0"}.replaceInStrings(
               QStringLiteral("40000x"), QStringLiteral("12"))
        << int(WriteConversion::Strict)
        << QStringList{"-5", "32767", "-32768", "12", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    // 7.5 keeps its fraction and 12abc shrinks to 12, so the file differs from the labels while
    // the counters of both stay the same.
    QTest::newRow("lenient")
        << replaced(replaced(game, 4, QStringLiteral("7.5")), 12, QStringLiteral("12abc")) << int(WriteConversion::Lenient)
        << replaced(replaced(game, 4, QStringLiteral("7.5")), 12, QStringLiteral("12"));
}

// Checks the round trip twice: the texts in the file are the expected ones, and the counters taken
// from the file equal those taken directly from the labels.
void tst_GameFile::writtenGameReadsBack()
{
    QFETCH(QStringList, labels);
    QFETCH(int, conversion);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("round trip.zvn"));
    QVERIFY(files::writeGameFile(fileName, toSlots(labels), WriteConversion(conversion)));
    const files::ReadResult read = files::readGameFile(fileName, false);
    QCOMPARE(read.outcome, ReadOutcome::Values);
    QCOMPARE(toList(read.slotTexts), expected);
    const files::CounterValues fromFile = files::countersFromSlots(read.slotTexts);
    const files::CounterValues fromLabels = files::countersFromSlots(toSlots(labels));
    // All twelve must convert, or the comparison of values below would include entries that were
    // never filled.
    QCOMPARE(fromFile.valid, 12);
    QCOMPARE(fromFile.values, fromLabels.values);
}

void tst_GameFile::saveReplacesLongerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("game.zvn"));
    // Two blocks and some text are well over the 91 bytes of the new game. Writing over the old
    // bytes without shortening the file would leave a tail behind.
    QVERIFY(writeBytes(fileName, bytes(HEAD "1\r\n" ZEROS12 COUNTS12 "trailing text that must go")));
#ifdef Q_OS_UNIX
    // A mode other than the usual one for new files, so that a new file in place of the old one
    // would be noticed if it did not take the mode over.
    QVERIFY(QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
#endif
    const QFileDevice::Permissions before = QFile::permissions(fileName);

    QVERIFY(files::writeGameFile(fileName, toSlots(QStringList(13, QStringLiteral("0"))), WriteConversion::Strict));
    QCOMPARE(readBytes(fileName), kZeroGame);
    QCOMPARE(QFile::permissions(fileName), before);
    // The game is the only name left in the folder, so any temporary file used by the save is
    // gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("game.zvn")});
}

void tst_GameFile::failedConversionLeavesOldFile_data()
{
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("empty label") << replaced(counts(), 5, QString());
    QTest::newRow("non-numeric label") << replaced(counts(), 12, QStringLiteral("abc"));
    QTest::newRow("12abc label") << replaced(counts(), 1, QStringLiteral("12abc"));
    QTest::newRow("out of range label") << replaced(counts(), 0, QStringLiteral("40000"));
}

// All labels have to be converted before the file is touched, so one bad label leaves the old
// bytes as they were and no temporary file behind.
void tst_GameFile::failedConversionLeavesOldFile()
{
    QFETCH(QStringList, labels);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("game.zvn"));
    const QByteArray old = bytes(HEAD "9\r\n" COUNTS12);
    QVERIFY(writeBytes(fileName, old));

    QVERIFY(!files::writeGameFile(fileName, toSlots(labels), WriteConversion::Strict));
    QCOMPARE(readBytes(fileName), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("game.zvn")});

    // The same labels never fail on the lenient path, though 40000 cannot be read back.
    QVERIFY(files::writeGameFile(fileName, toSlots(labels), WriteConversion::Lenient));
    // The lenient save writes the empty and the non-numeric label as 0 and 12abc as 12, and all of
    // those read back as values. Only 40000 is written as it is and then fits no counter.
    QCOMPARE(files::readGameFile(fileName, false).outcome,
             labels.contains(QStringLiteral("40000")) ? ReadOutcome::OutOfRange : ReadOutcome::Values);
}

void tst_GameFile::failedWriteLeavesOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("game.zvn"));
    const QByteArray old = bytes(HEAD "9\r\n" COUNTS12);
    QVERIFY(writeBytes(fileName, old));

    // A file size limit below the 91 bytes of a game makes the write stop half-way, as a
    // full disk would.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise its own limit
    // again afterwards.
    rlimit tight = saved;
    tight.rlim_cur = 40;
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write fail with an error instead, which is what the test needs.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked only after limit and signal handler are back. A failing check
    // returns at once and would leave the limit of 40 bytes in force for the tests that follow.
    const bool written = files::writeGameFile(fileName, toSlots(QStringList(13, QStringLiteral("0"))),
                                              WriteConversion::Strict);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QCOMPARE(readBytes(fileName), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("game.zvn")});
#else
    QSKIP("needs a per-process file size limit");
#endif
}

// Three targets that cannot become a file: a folder, a name inside a folder that does not exist,
// and an empty name. The save must refuse each of them and create nothing, not even the missing
// folder.
void tst_GameFile::writeFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SlotTexts zeros = toSlots(QStringList(13, QStringLiteral("0")));

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.zvn")));
    QVERIFY(!files::writeGameFile(dir.filePath(QStringLiteral("folder.zvn")), zeros, WriteConversion::Strict));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder.zvn"))).isDir());

    QVERIFY(!files::writeGameFile(dir.filePath(QStringLiteral("nowhere/game.zvn")), zeros, WriteConversion::Lenient));
    QVERIFY(!files::writeGameFile(QString(), zeros, WriteConversion::Strict));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("folder.zvn")});
}

void tst_GameFile::saveRefusesWhatIsNotAFile_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("pipe") << false;
    QTest::newRow("link to a pipe") << true;
}

void tst_GameFile::saveRefusesWhatIsNotAFile()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, throughLink);

    // A pipe stands for every node that is not a file: a device is refused the same way,
    // and none may be replaced by a file of ours.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString target = pipe;
    if (throughLink) {
        target = dir.filePath(QStringLiteral("link.zvn"));
        QVERIFY(QFile::link(pipe, target));
    }
    // The System filter is needed because QDir leaves pipes out of its lists otherwise, and the
    // comparison at the end would not see them.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);

    const SlotTexts zeros = toSlots(QStringList(13, QStringLiteral("0")));
    // Renaming a new file over the pipe would succeed, so the refusal has to come from a look at
    // what the target is.
    QVERIFY(!files::writeGameFile(target, zeros, WriteConversion::Strict));
    QVERIFY(!files::writeGameFile(target, zeros, WriteConversion::Lenient));

    struct stat status {};
    // lstat does not follow links, so this looks at the node with the pipe's name itself: it must
    // still be a pipe and not a file in its place.
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    if (throughLink)
        QVERIFY(QFileInfo(target).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden), before);
#else
    QSKIP("needs named pipes");
#endif
}

void tst_GameFile::saveThroughALinkReplacesItsFile_data()
{
    // The game lives in real/deep/shared; saves is a link to real/deep/saves, and shared a
    // folder of its own where a "../" tidied as text would lead.
    QTest::addColumn<QString>("linkIn");
    QTest::addColumn<QString>("linkText");
    QTest::newRow("absolute link") << "real/deep/saves" << "<dir>/real/deep/shared/game.zvn";
    QTest::newRow("relative link") << "real/deep/shared" << "game.zvn";
    // The system follows saves first and then goes up, which leads to real/deep/shared/game.zvn.
    // Shortened as text, saves/../shared would become the other folder, shared, at the top.
    QTest::newRow("../ link reached through a linked folder") << "saves" << "../shared/game.zvn";
}

// A save through a link has to replace the file that the link leads to. The link itself stays, and
// no second file appears where a wrongly resolved path would point.
void tst_GameFile::saveThroughALinkReplacesItsFile()
{
    QFETCH(QString, linkIn);
    QFETCH(QString, linkText);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QDir dir(temporary.path());
    QVERIFY(dir.mkpath(QStringLiteral("real/deep/saves")) && dir.mkpath(QStringLiteral("real/deep/shared")) &&
            dir.mkpath(QStringLiteral("shared")));
    const QString game = dir.filePath(QStringLiteral("real/deep/shared/game.zvn"));
    QVERIFY(writeBytes(game, bytes(HEAD "9\r\n" COUNTS12)));
    // The link text is relative, so it is resolved from the folder that holds the link. This first
    // link also shows whether links can be made at all.
    if (!QFile::link(QStringLiteral("real/deep/saves"), dir.filePath(QStringLiteral("saves"))))
        QSKIP("this file system keeps no links");
    const QString link = dir.filePath(linkIn + QStringLiteral("/link.zvn"));
    QVERIFY(QFile::link(QString(linkText).replace(QStringLiteral("<dir>"), dir.path()), link));

    QVERIFY(files::writeGameFile(link, toSlots(QStringList(13, QStringLiteral("0"))), WriteConversion::Strict));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(game), kZeroGame);
    QCOMPARE(files::readGameFile(link, false).slotTexts, toSlots(QStringList(13, QStringLiteral("0"))));
    // Nothing new may appear beside the three folders, and the shared folder at the top, which a
    // path tidied as text would reach, must stay empty.
    QCOMPARE(dir.entryList({QStringLiteral("*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("real"), QStringLiteral("saves"), QStringLiteral("shared")}));
    QVERIFY(QDir(dir.filePath(QStringLiteral("shared"))).isEmpty());
}

// A name handed over by a drop may hold a NUL; the system would end the name there and use
// another file, which must be neither read nor replaced.
void tst_GameFile::nameWithANulReachesNoOtherFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString game = dir.filePath(QStringLiteral("a.zvn"));
    QVERIFY(writeBytes(game, bytes(HEAD "9\r\n" COUNTS12)));
    // The part before the NUL is the name of an existing and valid game, so a name cut off there
    // would be read, or replaced, without any error.
    const QString name = game + QChar(0) + QStringLiteral(".txt");

    QCOMPARE(files::readGameFile(name, false).outcome, ReadOutcome::Failure);
    QVERIFY(!files::writeGameFile(name, toSlots(QStringList(13, QStringLiteral("0"))), WriteConversion::Strict));
    QCOMPARE(readBytes(game), bytes(HEAD "9\r\n" COUNTS12));
}

void tst_GameFile::saveNameOfAnyLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("existing");
    // The whole path's length, through folders made for it; 0 for the temporary folder's own.
    QTest::addColumn<int>("pathLength");
    // 255 bytes is the longest name most file systems keep.
    for (const int length : {5, 200, 247, 248, 249, 254, 255}) {
        QTest::addRow("new, %d bytes", length) << length << false << 0;
        QTest::addRow("replaced, %d bytes", length) << length << true << 0;
    }
    // Linux takes paths of up to 4095 bytes: a short name at the end of a long path.
    QTest::newRow("new, 5 bytes, path of 4095") << 5 << false << 4095;
    QTest::newRow("replaced, 5 bytes, path of 4095") << 5 << true << 4095;
    QTest::newRow("replaced, 5 bytes, path of 4080") << 5 << true << 4080;
}

void tst_GameFile::saveNameOfAnyLength()
{
    QFETCH(int, length);
    QFETCH(bool, existing);
    QFETCH(int, pathLength);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    if (pathLength > 0) {
        // Folders of up to 200 bytes each, until the name fills what is left; never one
        // byte short, which no folder could fill.
        for (qsizetype left; (left = pathLength - 1 - length - folder.size()) > 0;) {
            // Each round adds a slash and a name. With 403 bytes left it adds 1 + 200 and leaves
            // 202. A name of 200 would now leave a single byte, so 199 is taken, 2 bytes remain,
            // and the last round adds a slash and one letter.
            qsizetype size = std::min<qsizetype>(left - 1, 200);
            if (left - 1 - size == 1)
                --size;
            folder += u'/' + QString(size, u'f');
        }
        QVERIFY(QDir().mkpath(folder));
    }
    const QString name = QString(length - 4, u'g') + QStringLiteral(".zvn");
    // The name is plain ASCII, four characters of it the ending, so its length in bytes is the one
    // the row asks for.
    QCOMPARE(QFile::encodeName(name).size(), length);
    const QString fileName = folder + u'/' + name;
    if (pathLength > 0)
        QCOMPARE(QFile::encodeName(fileName).size(), pathLength);
    if (existing)
        QVERIFY(writeBytes(fileName, bytes(HEAD "9\r\n" COUNTS12)));

    QVERIFY(files::writeGameFile(fileName, toSlots(QStringList(13, QStringLiteral("0"))), WriteConversion::Strict));
    QCOMPARE(readBytes(fileName), kZeroGame);
    // One entry only, so whatever short or long name the save used on the way, it left no file
    // behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{name});
}

void tst_GameFile::saveKeepsModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreignOwner");

    QTest::newRow("0600") << 0600 << false;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0644") << 0644 << false;
    QTest::newRow("0664") << 0664 << false;
    QTest::newRow("0755") << 0755 << false;
    QTest::newRow("0444, read-only") << 0444 << false;
    QTest::newRow("0400, read-only") << 0400 << false;
    // Rows for a foreign owner need root, who may give files away. Without it they are skipped,
    // and the other rows run as usual.
    QTest::newRow("0666, another user's") << 0666 << true;
    QTest::newRow("0640, another user's") << 0640 << true;
}

// The saved game is a new file renamed over the old one: it takes over what the old one
// had, and a file its owner could not write stays as it is.
void tst_GameFile::saveKeepsModeAndOwner()
{
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    QFETCH(bool, foreignOwner);

    // Root may write to a file whatever its mode, so the read-only rows expect a save when run as
    // root and a refusal otherwise.
    const bool root = ::geteuid() == 0;
    if (foreignOwner && !root)
        QSKIP("giving a file to another user needs root");
    const SavedOver game;
    // The nobody account's ids, which no test runs as.
    QVERIFY(foreignOwner ? game.make(mode, 65534, 65534) : game.make(mode));
    const struct stat before = game.status();

    // Only the owner's write bit is looked at, since without root the file belongs to the user who
    // runs the test. A rename needs no more than write access to the folder, so the save has to
    // check the file itself to refuse.
    const bool writable = root || (mode & 0200) != 0;
    QCOMPARE(game.save(), writable);
    QCOMPARE(readBytes(game.fileName), writable ? kZeroGame : game.old);
    const struct stat after = game.status();
    // The whole mode is compared, file type included, and must be the same whether the save went
    // through or was refused.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(game.leftBehind(), QStringList());
#else
    QSKIP("needs Unix modes and owners");
#endif
}

void tst_GameFile::saveAsAnotherUser_data()
{
    QTest::addColumn<bool>("rootsFile");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saved");
    // The saved file's mode; an unsaved one keeps its own.
    QTest::addColumn<int>("modeAfter");

    QTest::newRow("own, 0444") << false << 0444 << false << 0444;
    QTest::newRow("own, 0400") << false << 0400 << false << 0400;
    QTest::newRow("own, 0640") << false << 0640 << true << 0640;
    QTest::newRow("root's, 0644") << true << 0644 << false << 0644;
    QTest::newRow("root's, 0666") << true << 0666 << true << 0666;
    // The file ends up with another owner, and a set-user-id bit carried over would then lend that
    // user's rights. The save therefore drops the bit and keeps the 0666.
    QTest::newRow("root's, 0666, set-user-id") << true << 04666 << true << 0666;
}

// Saved by a user who is not root, in a folder of the user's: a file the user may not
// write stays as it is, one the user may write becomes the user's own, with its mode but
// never a set-id bit of another owner's. Run as root, the save itself is made by a child
// process that has become the nobody account.
void tst_GameFile::saveAsAnotherUser()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, rootsFile);
    QFETCH(int, mode);
    QFETCH(bool, saved);
    QFETCH(int, modeAfter);

    const bool root = ::geteuid() == 0;
    if (rootsFile && !root)
        QSKIP("a file of root's needs root to make");
    // The user who saves: the nobody account when the test runs as root, otherwise whoever runs
    // it.
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    const SavedOver game;
    // The file stays with the account running the test if the row wants root's file or if there is
    // no root at all; otherwise it is handed to the saving user.
    QVERIFY(rootsFile || !root ? game.make(mode) : game.make(mode, user, group));
    // A temporary folder is open to its owner alone. It must belong to the saving user, who has to
    // create the new file in it.
    if (root)
        QCOMPARE(::chown(QFile::encodeName(game.dir.path()).constData(), user, group), 0);
    const struct stat before = game.status();

    if (root) {
        // A process that gives up root for good cannot take it back, so a child does so and the
        // test itself stays root. The child reports through its exit code: 0 refused, 1 saved, 2
        // folder out of reach, 3 change of user failed.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The user id goes last, because groups can no longer be changed once root is given
            // up. The child leaves through _exit, so no destructor runs in it and the shared
            // temporary folder is not removed under the parent.
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
                ::_exit(3);
            // Owning the folder is not enough if a folder above it is closed to the account. That
            // says nothing about the save, so the parent turns this code into a skip.
            if (::access(QFile::encodeName(game.dir.path()).constData(), W_OK | X_OK) != 0)
                ::_exit(2);
            ::_exit(game.save() ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            QSKIP("the temporary folder is out of the nobody account's reach");
        QVERIFY(WEXITSTATUS(status) != 3);
        QCOMPARE(WEXITSTATUS(status) == 1, saved);
    } else {
        QCOMPARE(game.save(), saved);
    }

    QCOMPARE(readBytes(game.fileName), saved ? kZeroGame : game.old);
    const struct stat after = game.status();
    // The mask keeps the permission bits and the set-id and sticky bits and drops the file type,
    // so a set-id bit left over would be seen.
    QCOMPARE(int(after.st_mode & 07777), modeAfter);
    // A saved game is a new file and belongs to the user who saved it; a refused one keeps its old
    // owner and group.
    QCOMPARE(after.st_uid, saved ? user : before.st_uid);
    QCOMPARE(after.st_gid, saved ? group : before.st_gid);
    QCOMPARE(game.leftBehind(), QStringList());
#else
    QSKIP("needs Unix modes and owners");
#endif
}

// Bytes 0x80 to 0x9F are where Windows-1252 and Latin-1 differ. The five without a character
// there, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, are read as the control character of the same number, so
// no byte is lost.
void tst_GameFile::cp1252Decodes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");

    QTest::newRow("ASCII") << 0x41 << 0x41;
    QTest::newRow("NUL") << 0x00 << 0x00;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("unassigned 0x81") << 0x81 << 0x81;
    QTest::newRow("low double quote") << 0x84 << 0x201E;
    QTest::newRow("S caron") << 0x8A << 0x160;
    QTest::newRow("unassigned 0x8D") << 0x8D << 0x8D;
    QTest::newRow("unassigned 0x8F") << 0x8F << 0x8F;
    QTest::newRow("unassigned 0x90") << 0x90 << 0x90;
    QTest::newRow("left quote") << 0x91 << 0x2018;
    QTest::newRow("em dash") << 0x97 << 0x2014;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("unassigned 0x9D") << 0x9D << 0x9D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x178;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("e acute") << 0xE9 << 0xE9;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
}

// Each row is checked in both directions, so the table holds only pairs that convert into each
// other.
void tst_GameFile::cp1252Decodes()
{
    QFETCH(int, byte);
    QFETCH(int, character);

    const char raw = static_cast<char>(byte);
    QCOMPARE(files::fromCp1252(QByteArrayView(&raw, 1)), QString(QChar(char16_t(character))));
    QCOMPARE(files::toCp1252(QString(QChar(char16_t(character)))), QByteArray(1, raw));
}

// All 256 bytes must give one character each, and no two the same one, or the way back would not
// restore them.
void tst_GameFile::cp1252RoundTripsEveryByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QString text = files::fromCp1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(files::toCp1252(text), all);
}

// A character without a byte becomes a question mark, one for each character and not for each
// UTF-16 unit, so a surrogate pair gives a single mark.
void tst_GameFile::cp1252Encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("CJK") << QStringLiteral("a\u4E2Db") << QByteArray("a?b");
    QTest::newRow("pair outside the BMP is one character") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    // The bytes 0x80 and 0x99 stand for the euro and the trade mark sign here, so these control
    // characters have no byte of their own and must not be passed through by number.
    QTest::newRow("Latin-1 C1 without 1252 meaning") << QStringLiteral("\u0080\u0099") << QByteArray("??");
    QTest::newRow("mixed") << QStringLiteral("\u20AC 5 \u00E9\u0152") << QByteArray("\x80 5 \xE9\x8C");
}

void tst_GameFile::cp1252Encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    QCOMPARE(files::toCp1252(text), expected);
}

void tst_GameFile::nonAsciiFirstSlot()
{
    // A hex escape runs on as long as hex digits follow; the blank, the t and the backslash after
    // these escapes end them in time.
    const QByteArray data = bytes(HEAD "\x80 \xE9t\xE9 \x9F\x93\r\n" ZEROS12);
    const files::ReadResult read = files::parseGameFile(data, true);
    QCOMPARE(read.outcome, ReadOutcome::Values);
    const QString expected = QStringLiteral("\u20AC \u00E9t\u00E9 \u0178\u201C");
    QCOMPARE(read.slotTexts[0], expected);
    QCOMPARE(files::toCp1252(read.slotTexts[0]), QByteArray("\x80 \xE9t\xE9 \x9F\x93"));
}

// The tests need no window, so this main creates only a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(tst_GameFile)
#include "tst_gamefile.moc"
