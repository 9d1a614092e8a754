#include "net/Wire.h"

#include "files/Cp1252.h"

#include <algorithm>
#include <vector>

namespace net {
namespace {

struct ResultRow {
    QStringView code;
    ResultMoves moves;
};

// The sender resolved the round with its own move; its code is its move letter and its
// outcome, from which the receiver takes the move it beat, lost to or tied with.
constexpr std::array<ResultRow, 9> kResultCodes{{
    {u"rtie", {1, 1}},
    {u"ptie", {2, 2}},
    {u"stie", {3, 3}},
    {u"rwin", {3, 1}},
    {u"rlose", {2, 1}},
    {u"pwin", {1, 2}},
    {u"plose", {3, 2}},
    {u"swin", {2, 3}},
    {u"slose", {1, 3}},
}};

// No command word is longer than this; a longer payload is no command whatever its case.
constexpr qsizetype kLongestWord = 8;

// The characters at which a text document starts a new block. CR LF counts once.
bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

}  // namespace

QByteArray toWire(QStringView text) { return files::toCp1252(text); }

QString fromWire(QByteArrayView bytes) { return files::fromCp1252(bytes); }

Arrival splitArrival(QStringView text, QStringView commandTag, QStringView messageTag)
{
    if (text.size() < kTagLength)
        return {};
    const QStringView head = text.first(kTagLength);
    if (head == commandTag)
        return {ArrivalKind::Command, text.sliced(kTagLength).toString()};
    if (head == messageTag)
        return {ArrivalKind::Message, text.sliced(kTagLength).toString()};
    return {};
}

std::vector<Arrival> splitArrivals(QStringView text, QStringView commandTag, QStringView messageTag)
{
    std::vector<Arrival> arrivals;
    while (text.startsWith(commandTag)) {
        // No command word holds a '$', so the word ends at the first one after the tag.
        const qsizetype end = text.indexOf(u'$', kTagLength);
        if (end <= kTagLength || end - kTagLength > kLongestWord)
            break;
        const QStringView rest = text.sliced(end);
        if (!rest.startsWith(commandTag) && !rest.startsWith(messageTag))
            break;
        const QStringView word = text.sliced(kTagLength, end - kTagLength);
        if (parseCommand(word).kind == CommandKind::None)
            break;
        arrivals.push_back({ArrivalKind::Command, word.toString()});
        text = rest;
    }
    arrivals.push_back(splitArrival(text, commandTag, messageTag));
    return arrivals;
}

QString shownPeerText(QStringView text)
{
    QString shown = text.toString();
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n')
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

QString chatEntry(QStringView speakerTag, QStringView text, bool closingBreak)
{
    QString entry;
    entry.reserve(2 + speakerTag.size() + text.size() + 2);
    entry += u"\r\n";
    entry += speakerTag;
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!isBreak(text[at]))
            continue;
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        entry += text.sliced(from, at + 1 - from);
        from = at + 1;
        if (from < text.size() && !isBreak(text[from]))
            entry += kContinuationIndent;
    }
    entry += text.sliced(from);
    if (closingBreak)
        entry += u"\r\n";
    return entry;
}

std::optional<ResultMoves> movesOfResult(QStringView code)
{
    for (const ResultRow& row : kResultCodes) {
        if (row.code == code)
            return row.moves;
    }
    return std::nullopt;
}

Command parseCommand(QStringView payload)
{
    if (payload.size() > kLongestWord)
        return {};
    const QString word = payload.toString().toLower();
    if (word == u"newgame")
        return {CommandKind::NewGame};
    if (word == u"newyes")
        return {CommandKind::NewYes};
    if (word == u"newno")
        return {CommandKind::NewNo};
    if (word == u"rock")
        return {CommandKind::Move, 1};
    if (word == u"paper")
        return {CommandKind::Move, 2};
    if (word == u"scissors")
        return {CommandKind::Move, 3};
    if (const std::optional<ResultMoves> moves = movesOfResult(word))
        return {CommandKind::Result, 0, moves->ownMove, moves->opponentMove};
    return {};
}

QString commandWord(const Command& command)
{
    static const QString kMoveWords[] = {QStringLiteral("rock"), QStringLiteral("paper"), QStringLiteral("scissors")};
    switch (command.kind) {
    case CommandKind::NewGame:
        return QStringLiteral("newgame");
    case CommandKind::NewYes:
        return QStringLiteral("newYes");
    case CommandKind::NewNo:
        return QStringLiteral("newNo");
    case CommandKind::Move:
        return command.move >= 1 && command.move <= 3 ? kMoveWords[command.move - 1] : QString();
    case CommandKind::Result:
        // The table is written from the receiver's side: the sender's own move is the
        // receiver's opponent's.
        for (const ResultRow& row : kResultCodes) {
            if (row.moves.ownMove == command.opponentMove && row.moves.opponentMove == command.ownMove)
                return row.code.toString();
        }
        return QString();
    case CommandKind::None:
        break;
    }
    return QString();
}

std::optional<qint32> portNumber(QStringView text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString boundedChatText(QStringView entry, int historyLines, int lineLength)
{
    historyLines = std::max(historyLines, 1);
    lineLength = std::max(lineLength, 1);
    const qsizetype continuedLength = std::max<qsizetype>(lineLength - kContinuationIndent.size(), 1);
    // Pieces of lines, newest first, gathered from the end so that a flood costs no more
    // than the part of it the box keeps.
    struct Piece {
        qsizetype from;
        qsizetype length;
        bool indented;
    };
    std::vector<Piece> pieces;
    bool cut = false;
    qsizetype end = entry.size();
    while (true) {
        qsizetype start = end;
        while (start > 0 && !isBreak(entry[start - 1]))
            --start;
        // A long line breaks after lineLength characters and then after every
        // continuedLength, never inside a surrogate pair.
        std::vector<qsizetype> bounds{start};
        for (qsizetype at = start, room = lineLength; end - at > room; room = continuedLength) {
            at += room;
            if (entry[at - 1].isHighSurrogate() && entry[at].isLowSurrogate())
                ++at;
            if (at >= end)
                break;
            bounds.push_back(at);
        }
        for (auto b = bounds.size(); b-- > 0;) {
            if (pieces.size() == size_t(historyLines)) {
                cut = true;
                break;
            }
            const qsizetype pieceEnd = b + 1 < bounds.size() ? bounds[b + 1] : end;
            pieces.push_back({bounds[b], pieceEnd - bounds[b], b > 0});
        }
        if (cut || start == 0)
            break;
        end = start - 1;
        if (entry[end] == u'\n' && end > 0 && entry[end - 1] == u'\r')
            --end;
    }

    qsizetype total = qsizetype(pieces.size()) + (cut ? 1 : 0);
    for (const Piece& piece : pieces)
        total += piece.length + (piece.indented ? kContinuationIndent.size() : 0);
    QString text;
    text.reserve(total);
    // Every line of the box then comes from this entry: start it on a line of its own.
    if (cut)
        text += u'\n';
    for (auto p = pieces.size(); p-- > 0;) {
        if (pieces[p].indented)
            text += kContinuationIndent;
        text += entry.sliced(pieces[p].from, pieces[p].length);
        if (p > 0)
            text += u'\n';
    }
    return text;
}

}  // namespace net
