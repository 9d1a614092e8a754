#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QPlainTextEdit;

namespace net {

// The incoming chat box's behaviour: what goes into it and how, and where its view stands.
// The panel makes and places the box; this object takes it over and is its only writer.
//
// Each line of a message is a block of the box's document, its continuation lines (after the
// text's own line breaks and the breaks of long lines) beginning with the continuation indent.
// The box draws every line on the screen but a message's first indented: the lines a block
// wraps into after its first, and every line of a continuation block. So no line on the
// screen but a message's first can begin like a speaker's tag, whatever spaces, tabs or width
// the other side uses. (One block per message would do the same, but the box lays out a whole
// block to show any of it, and a message may be 64 KiB.)
//
// The other side's messages are taken in batches: a flood costs one insertion, one trim and
// one scroll per batch instead of one per message, and the oldest lines go in blocks of lines.
class IncomingChat : public QObject {
    Q_OBJECT
public:
    explicit IncomingChat(QPlainTextEdit& box, QObject* parent = nullptr);
    ~IncomingChat() override;

    // A chat message from the other side, its payload as it arrived. It shows in the next turn
    // of the event loop; while a flood comes in, with the others that came within kBatchMs.
    void peerSaid(const QString& payload);
    // The user's own line, as the user typed it; it shows at once, after whatever came before.
    void userSaid(const QString& text);
    // A whole entry of the program's own (that the other side has left); it shows at once.
    void note(const QString& entry);
    // Empties the box, and gives the memory its text held back to the system.
    void clear();
    // The newest line of text at the bottom of the view.
    void scrollToEnd();

    // Up to kShownAtOnce messages of the other side within kBatchMs show each in the turn after
    // its arrival; more than that are a flood: they, and all that come while it lasts, wait for
    // the end of their kBatchMs and show together. A spell of kBatchMs with fewer ends it.
    static constexpr int kBatchMs = 20;
    static constexpr int kShownAtOnce = 4;
    // The history the box keeps, besides its kChatHistoryLines lines: a flood of long lines
    // would otherwise hold megabytes no one reads.
    static constexpr qsizetype kHistoryCharacters = 1000 * 1000;

signals:
    // A chat message from the other side has arrived: its text as the box shows it.
    void peerMessage(const QString& text);

private:
    struct Entry {
        QString text;
        qsizetype lines;
    };
    void add(const QString& entry);
    void flush();
    void trim();

    QPlainTextEdit& box_;
    std::deque<Entry> pending_;
    qsizetype pendingLines_ = 0;
    qsizetype pendingCharacters_ = 0;
    // Lines in the box: its blocks.
    qsizetype lines_ = 1;
    QTimer batch_;
    bool flushPosted_ = false;
    QElapsedTimer clock_;
    qint64 windowStartMs_ = -kBatchMs;
    int shownInWindow_ = 0;
    int cameInWindow_ = 0;
    bool flooded_ = false;
};

}  // namespace net
