#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// What two copies of the game say to each other over their one TCP connection when one of them
// is an older copy (the plain protocol). A message is a seven-character tag and its payload,
// with no terminator and no length: one arrival is taken as one message. Pure protocol code;
// only the match (Match.h) reads and writes it.
namespace net {

inline constexpr qsizetype kTagLength = 7;
inline constexpr QStringView kCommandTag = u"$$cmd$$";
inline constexpr QStringView kMessageTag = u"$$msg$$";

// Both ends turn text into bytes as Windows-1252, one byte per character; a character that
// 1252 cannot hold goes out as '?'.
QByteArray toWire(QStringView text);
QString fromWire(QByteArrayView bytes);

enum class ArrivalKind { Command, Message, Dropped };

struct Arrival {
    ArrivalKind kind = ArrivalKind::Dropped;
    // Everything after the tag, other tags included.
    QString payload;
};

// The head is the first seven characters, compared exactly. An arrival shorter than a tag
// holds no message at all and is dropped.
Arrival splitArrival(QStringView text, QStringView commandTag = kCommandTag, QStringView messageTag = kMessageTag);

// The messages of one arrival. TCP may deliver a command and whatever was sent after it in
// one piece (a resent segment carries both), and a command word never contains a tag: so
// an arrival that begins with the command tag, a command word and at once another tag is
// taken apart there, and each part read as an arrival of its own. Anything else is one
// message, and a tag inside chat text stays text.
std::vector<Arrival> splitArrivals(QStringView text, QStringView commandTag = kCommandTag,
                                   QStringView messageTag = kMessageTag);

enum class CommandKind { None, NewGame, NewYes, NewNo, Move, Result };

struct Command {
    CommandKind kind = CommandKind::None;
    // Move: the sender's move, 1 rock, 2 paper, 3 scissors.
    qint16 move = 0;
    // Result: the receiver's own move and its opponent's, rebuilt from the sender's code.
    qint16 ownMove = 0;
    qint16 opponentMove = 0;
};

// Command words are matched without regard to case; anything else is no command.
Command parseCommand(QStringView payload);

struct ResultMoves {
    qint16 ownMove;
    qint16 opponentMove;
};

// The word of a command as the plain protocol writes it: "newgame", "newYes", "newNo", the
// move words, and for a result the code of the side whose move is ownMove and whose
// opponent played opponentMove. Empty for no command.
QString commandWord(const Command& command);

// A result code names the sender's move and the sender's outcome; the receiver played the
// other side of that round.
std::optional<ResultMoves> movesOfResult(QStringView code);

// The names the connection panel shows for the endpoint's state codes 0 to 9.
inline constexpr std::array<QStringView, 10> kStateNames{
    u"Closed",        u"Open",       u"Listening", u"Connection Pending", u"Resolving Host",
    u"Host Resolved", u"Connecting", u"Connected", u"Closing",            u"Error",
};

// The port field as a number: an optional sign and decimal digits, blanks around them
// allowed. Anything else is no number.
std::optional<qint32> portNumber(QStringView text);

// The incoming chat box keeps the last kChatHistoryLines lines, and breaks a line longer
// than kChatLineLength characters into lines of that length: a peer that floods the chat
// can neither exhaust memory nor freeze the window laying out one enormous line.
inline constexpr int kChatHistoryLines = 5000;
inline constexpr int kChatLineLength = 1000;

// Every line of a chat message but its first starts with this, so that only a message's
// first line can begin with a speaker's tag: a peer cannot forge a line that reads like the
// user's own.
inline constexpr QStringView kContinuationIndent = u"  ";

// Chat text from a peer as the box shows it: NUL and every other control character but TAB,
// CR and LF become U+FFFD, so that nothing is cut off or hidden on the way to the screen or
// to a screen reader.
QString shownPeerText(QStringView text);

// One message as the chat box takes it: a line break, the speaker's tag ("[You] ",
// "[Player] ") and the text, whose continuation lines (after CR LF, a lone CR or LF) are
// indented; with closingBreak, a line break after it. An empty line is left empty.
QString chatEntry(QStringView speakerTag, QStringView text, bool closingBreak);

// The text to insert at the end of a chat box holding at most historyLines lines, so that
// the box shows what inserting the whole entry would have left in it. Line breaks are those
// of a text document (CR LF, CR, LF, paragraph separator) and come out as LF; lines longer
// than lineLength are broken, each piece after the first indented like a continuation line
// and no longer than lineLength with its indent; lines the box would drop at once are left
// out.
QString boundedChatText(QStringView entry, int historyLines = kChatHistoryLines, int lineLength = kChatLineLength);

}  // namespace net
