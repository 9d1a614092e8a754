#include "net/IncomingChat.h"

#include "net/Wire.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace net {

IncomingChat::IncomingChat(QPlainTextEdit& box, QObject* parent) : QObject(parent), box_(box)
{
    box_.setReadOnly(true);
    // Whatever a peer sends, the box holds a bounded history of plain text.
    box_.setMaximumBlockCount(kChatHistoryLines);
    box_.setUndoRedoEnabled(false);
}

void IncomingChat::peerSaid(const QString& payload) { add(chatEntry(u"[Player] ", shownPeerText(payload), true)); }

void IncomingChat::userSaid(const QString& text) { add(chatEntry(u"[You] ", text, false)); }

void IncomingChat::note(const QString& entry) { add(entry); }

void IncomingChat::clear() { box_.clear(); }

void IncomingChat::add(const QString& entry)
{
    box_.moveCursor(QTextCursor::End);
    box_.insertPlainText(boundedChatText(entry));
    scrollToEnd();
}

void IncomingChat::scrollToEnd()
{
    // The newest line of text at the bottom of the view, the earlier ones above it. Scrolled
    // to its very end, the box would show the blank line an arrival ends with, and nothing
    // else when it has room for one line only. The insertion point waits at the end of that
    // line; the next entry moves it to the end again.
    QTextBlock newest = box_.document()->lastBlock();
    while (newest.isValid() && newest.length() <= 1 && newest.previous().isValid())
        newest = newest.previous();
    QTextCursor at(newest);
    at.movePosition(QTextCursor::EndOfBlock);
    box_.setTextCursor(at);
    box_.verticalScrollBar()->setValue(0);
    box_.ensureCursorVisible();
}

}  // namespace net
