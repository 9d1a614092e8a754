#include "net/IncomingChat.h"

#include "net/Wire.h"

#include <QFontMetrics>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace net {
namespace {

// The plain text layout, with every line of a block after its first moved in by a hanging
// indent. The plain layout (which lays out only what is shown, and so keeps a flood cheap) has
// no indents of its own; asked to leave room for line-separator marks, it lays out every line
// that much narrower, and the indent takes that room.
class HangingIndentLayout final : public QPlainTextDocumentLayout {
public:
    explicit HangingIndentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document)
    {
        QTextOption option = document->defaultTextOption();
        option.setFlags(option.flags() | QTextOption::AddSpaceForLineAndParagraphSeparators);
        document->setDefaultTextOption(option);
    }

    // The room the plain layout leaves, as it measures it.
    static qreal indentOf(const QTextBlock& block)
    {
        return QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    }

    // Every way to a block's lines on the screen, its painting and its cursor's place, asks for
    // its rectangle first: the lines are moved in here, after the plain layout has made them.
    // A block that begins with the continuation indent continues a message: all its lines are
    // moved in; of any other block, all but its first.
    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        const QRectF plain = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
        if (!layout || layout->lineCount() == 0)
            return plain;
        const int firstMoved = block.text().startsWith(kContinuationIndent) ? 0 : 1;
        const qreal x = document()->documentMargin() + indentOf(block);
        bool moved = false;
        for (int i = firstMoved; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            if (line.x() != x) {
                line.setPosition(QPointF(x, line.y()));
                moved = true;
            }
        }
        return moved ? QPlainTextDocumentLayout::blockBoundingRect(block) : plain;
    }
};

qsizetype linesIn(QStringView text)
{
    return std::count(text.begin(), text.end(), u'\n');
}

}  // namespace

IncomingChat::IncomingChat(QPlainTextEdit& box, QObject* parent) : QObject(parent), box_(box)
{
    auto* document = new QTextDocument(&box_);
    document->setDocumentLayout(new HangingIndentLayout(document));
    document->setDefaultFont(box_.font());
    document->setUndoRedoEnabled(false);
    box_.setDocument(document);
    box_.setReadOnly(true);
    box_.setUndoRedoEnabled(false);
    clock_.start();
    batch_.setSingleShot(true);
    connect(&batch_, &QTimer::timeout, this, &IncomingChat::flush);
}

IncomingChat::~IncomingChat() = default;

void IncomingChat::peerSaid(const QString& payload)
{
    const QString shown = shownPeerText(payload);
    QString entry = boundedChatText(chatEntry(u"[Player] ", shown, true));
    const qsizetype lines = linesIn(entry);
    pendingLines_ += lines;
    pendingCharacters_ += entry.size();
    pending_.push_back({std::move(entry), lines});
    // What the box would drop at once is not kept waiting either.
    while (pending_.size() > 1 &&
           (pendingLines_ - pending_.front().lines >= kChatHistoryLines ||
            pendingCharacters_ - pending_.front().text.size() >= kHistoryCharacters)) {
        pendingLines_ -= pending_.front().lines;
        pendingCharacters_ -= pending_.front().text.size();
        pending_.pop_front();
    }
    const qint64 now = clock_.elapsed();
    if (now - windowStartMs_ >= kBatchMs) {
        flooded_ = cameInWindow_ > kShownAtOnce && now - windowStartMs_ < 2 * kBatchMs;
        windowStartMs_ = now;
        shownInWindow_ = 0;
        cameInWindow_ = 0;
    }
    ++cameInWindow_;
    // Heard at once; what is heard of a flood is the listener's business.
    emit peerMessage(shown);
    if (batch_.isActive() || flushPosted_)
        return;
    if (!flooded_ && shownInWindow_ < kShownAtOnce) {
        ++shownInWindow_;
        flushPosted_ = true;
        QMetaObject::invokeMethod(this, &IncomingChat::flush, Qt::QueuedConnection);
    } else {
        batch_.start(int(std::max<qint64>(windowStartMs_ + kBatchMs - now, 1)));
    }
}

void IncomingChat::userSaid(const QString& text) { add(chatEntry(u"[You] ", text, false)); }

void IncomingChat::note(const QString& entry) { add(entry); }

void IncomingChat::add(const QString& entry)
{
    QString text = boundedChatText(entry);
    const qsizetype lines = linesIn(text);
    pendingLines_ += lines;
    pendingCharacters_ += text.size();
    pending_.push_back({std::move(text), lines});
    flush();
}

void IncomingChat::flush()
{
    flushPosted_ = false;
    batch_.stop();
    if (pending_.empty())
        return;
    QString text;
    text.reserve(pendingCharacters_);
    for (const Entry& entry : pending_)
        text += entry.text;
    lines_ += pendingLines_;
    pending_.clear();
    pendingLines_ = 0;
    pendingCharacters_ = 0;

    // The blocks in view scroll away now. A block keeps the shaped glyphs of what was painted of
    // it for as long as it stays laid out: a few hundred bytes a character, which a flood of
    // long messages would pile up. Laid out again, should they come into view again.
    const int shownLines = box_.viewport()->height() / std::max(box_.fontMetrics().lineSpacing(), 1) + 2;
    int cleared = 0;
    for (QTextBlock shown = box_.document()->lastBlock(); shown.isValid() && cleared < shownLines;
         shown = shown.previous()) {
        cleared += std::max(shown.lineCount(), 1);
        shown.clearLayout();
    }
    QTextCursor end(box_.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    trim();
    scrollToEnd();
}

void IncomingChat::trim()
{
    QTextDocument* document = box_.document();
    if (lines_ <= kChatHistoryLines && document->characterCount() <= kHistoryCharacters)
        return;
    // Down to nine tenths of the bound, so that the next trim is a while away: one removal of
    // many lines costs the document about what one of a single line does.
    const qsizetype keptLines = kChatHistoryLines - kChatHistoryLines / 10;
    const qsizetype keptCharacters = kHistoryCharacters - kHistoryCharacters / 10;
    qsizetype lines = lines_;
    qsizetype characters = document->characterCount();
    QTextBlock first = document->begin();
    // The newest line stays, however long: what it holds was bounded when it came.
    while (first.next().isValid() && (lines > keptLines || characters > keptCharacters)) {
        --lines;
        characters -= first.length();
        first = first.next();
    }
    QTextCursor oldest(document);
    oldest.setPosition(first.position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    lines_ = lines;
}

void IncomingChat::clear()
{
    pending_.clear();
    pendingLines_ = 0;
    pendingCharacters_ = 0;
    box_.clear();
    lines_ = 1;
#if defined(__GLIBC__)
    // The allocator keeps what the text held for reuse; a chat box emptied after a flood gives
    // it back.
    malloc_trim(0);
#endif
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
