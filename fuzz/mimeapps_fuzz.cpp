// The merge of our default into a mimeapps.list that the user may have edited by hand:
// whatever the file holds, one merge makes the game type ours, a second changes nothing,
// and no line of the user's is lost.
#include "files/FileTypeRegistration.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

const QByteArray kMime = files::kGameMimeType;
const QByteArray kId = files::kOpenerDesktopId;

QByteArray merged(const QByteArray& list)
{
    return files::withDefaultApplication(list, QString::fromLatin1(kMime), QString::fromLatin1(kId));
}

QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// Readers merge groups of the same name, and which of two entries for a key they take
// differs: so every entry for the game type in a [Default Applications] group must name us
// first, and there must be one.
bool opensWithUs(const QList<QByteArray>& lines)
{
    bool inGroup = false;
    int entries = 0;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Default Applications]";
            continue;
        }
        if (!inGroup || line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != kMime)
            continue;
        if (line.mid(equals + 1).split(';').first().trimmed() != kId)
            return false;
        ++entries;
    }
    return entries > 0;
}

bool isOurKeyLine(const QByteArray& raw)
{
    const QByteArray line = raw.trimmed();
    const qsizetype equals = line.indexOf('=');
    return equals >= 0 && line.left(equals).trimmed() == kMime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray list(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray once = merged(list);
    require(once.endsWith('\n'), "the merged file ends its last line");
    require(merged(once) == once, "a second merge changes nothing");
    require(opensWithUs(linesOf(once)), "after the merge the game type opens with us");

    // Every line of the user's comes through, in order; only lines of our own key may change.
    const QList<QByteArray> before = linesOf(list);
    const QList<QByteArray> after = linesOf(once);
    qsizetype next = 0;
    for (const QByteArray& line : before) {
        if (isOurKeyLine(line))
            continue;
        while (next < after.size() && after[next] != line)
            ++next;
        require(next < after.size(), "no line of the user's is lost");
        ++next;
    }
    return 0;
}
