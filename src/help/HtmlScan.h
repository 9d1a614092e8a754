#pragma once

#include "help/Sitemap.h"

#include <QList>
#include <QString>
#include <QStringView>

// Tag by tag through the HTML of help files; shared by the sitemap and page readers.
namespace help::html {

inline bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

inline bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':'; }

struct Attribute {
    QString name;
    QString value;
};

struct Tag {
    // Lower case, with a leading '/' for a closing tag.
    QString name;
    QList<Attribute> attributes;

    QString attribute(QLatin1StringView wanted) const
    {
        for (const Attribute& a : attributes)
            if (a.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return a.value;
        return {};
    }
};

// Walks the tags of an HTML text, handing out the text between them on request.
class TagReader {
public:
    explicit TagReader(QStringView text) : m_text(text) {}

    // The next tag; textBefore, when given, receives the text between the previous tag and
    // this one, or at the end the text after the last tag. Comments come back as the tag
    // "!--" and declarations as "!", both without attributes; a '<' that starts no tag is text.
    bool next(Tag* tag, QStringView* textBefore = nullptr)
    {
        qsizetype search = m_pos;
        for (;;) {
            const qsizetype open = m_text.indexOf(u'<', search);
            if (open < 0) {
                if (textBefore)
                    *textBefore = m_text.mid(m_pos);
                m_pos = m_text.size();
                return false;
            }
            qsizetype p = open + 1;
            tag->name.clear();
            tag->attributes.clear();
            if (m_text.mid(p, 3) == u"!--") {
                const qsizetype close = m_text.indexOf(u"-->", p + 3);
                tag->name = QStringLiteral("!--");
                return found(open, close < 0 ? m_text.size() : close + 3, textBefore);
            }
            if (p < m_text.size() && (m_text[p] == u'!' || m_text[p] == u'?')) {
                const qsizetype close = m_text.indexOf(u'>', p);
                tag->name = QStringLiteral("!");
                return found(open, close < 0 ? m_text.size() : close + 1, textBefore);
            }
            if (p < m_text.size() && m_text[p] == u'/') {
                tag->name += u'/';
                ++p;
            }
            const qsizetype nameStart = p;
            while (p < m_text.size() && isNameChar(m_text[p]))
                ++p;
            if (p == nameStart) {
                search = open + 1;
                continue;
            }
            tag->name += m_text.mid(nameStart, p - nameStart).toString().toLower();
            if (textBefore)
                *textBefore = m_text.mid(m_pos, open - m_pos);
            m_pos = p;
            readAttributes(tag);
            return true;
        }
    }

    // The text from the end of the last tag up to closing (lower case, such as "</script"),
    // which is passed over with it; to the end when it never comes.
    QStringView skipTo(QStringView closing)
    {
        const qsizetype start = m_pos;
        const qsizetype at = m_text.indexOf(closing, m_pos, Qt::CaseInsensitive);
        if (at < 0) {
            m_pos = m_text.size();
            return m_text.mid(start);
        }
        const qsizetype close = m_text.indexOf(u'>', at);
        m_pos = close < 0 ? m_text.size() : close + 1;
        return m_text.mid(start, at - start);
    }

private:
    bool found(qsizetype open, qsizetype end, QStringView* textBefore)
    {
        if (textBefore)
            *textBefore = m_text.mid(m_pos, open - m_pos);
        m_pos = end;
        return true;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    void readAttributes(Tag* tag)
    {
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size())
                return;
            const QChar c = m_text[m_pos];
            if (c == u'>') {
                ++m_pos;
                return;
            }
            if (c == u'<')
                return;  // an unclosed tag: the next one starts here
            if (!isNameChar(c)) {
                ++m_pos;  // a stray '/' or quote
                continue;
            }
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
                ++m_pos;
            Attribute attribute{m_text.mid(start, m_pos - start).toString(), {}};
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == u'=') {
                ++m_pos;
                skipSpace();
                attribute.value = decodeEntities(readValue());
            }
            tag->attributes.append(attribute);
        }
    }

    QStringView readValue()
    {
        if (m_pos >= m_text.size())
            return {};
        const QChar quote = m_text[m_pos];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype close = m_text.indexOf(quote, m_pos + 1);
            const qsizetype end = close < 0 ? m_text.size() : close;
            const QStringView value = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = close < 0 ? end : end + 1;
            return value;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]) && m_text[m_pos] != u'>')
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};


}  // namespace help::html
