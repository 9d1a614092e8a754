#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// The contents and index files of a compiled help file: HTML lists of "text/sitemap"
// objects whose parameters name each entry and the page it opens. Written by hand or by
// tools of every age, so the reader takes what it can and never gives up on a file.
namespace help {

struct SitemapTopic {
    QString name;
    // A path inside the help file as topicPath gives it, or an address outside it.
    QString local;
};

struct SitemapEntry {
    QString name;
    // Every Name and Local pair in the object's order; the first Name is the entry's own.
    // An index entry may list several pages this way.
    QList<SitemapTopic> topics;
    QString seeAlso;
    QList<SitemapEntry> children;

    // The first page the entry opens, or empty.
    QString local() const;
};

// Lists nested deeper than this are read as if they stood at this depth.
inline constexpr int kMaxSitemapDepth = 32;

QList<SitemapEntry> parseSitemap(QByteArrayView bytes);

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise: the help compilers write
// one or the other.
QString decodeHelpText(QByteArrayView bytes);

// Character references and the named entities help pages use.
QString decodeEntities(QStringView text);

// A link of a contents or index file or of a page as a path inside the help file: "/",
// forward slashes, no "file.chm::" prefix, the "#fragment" kept. Addresses with a scheme
// of their own ("http:", "mailto:") come back unchanged; an empty link gives empty.
QString topicPath(QStringView link);

}  // namespace help
