#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The small internal files of a compiled help file that the viewer reads besides the
// sitemaps, and the text of its pages. Pure format code over the bytes the archive gives.
namespace help {

// "#SYSTEM": a version number, then records of a 16-bit code, a 16-bit length and that many
// bytes. Codes 0 to 3 name the contents file, the index file, the default topic and the title.
struct SystemInfo {
    QString contentsFile;
    QString indexFile;
    QString defaultTopic;
    QString title;
    quint32 locale = 0;
};

// nullopt when even the version number is missing; a record cut short ends the reading.
std::optional<SystemInfo> parseSystemFile(QByteArrayView bytes);

// "#IVB" pairs context numbers with offsets into "#STRINGS", whose NUL-ended texts are the
// topics' file names. Pairs that point outside the strings are left out.
QHash<qint32, QString> parseContextMap(QByteArrayView ivb, QByteArrayView strings);

// A text pop-up file: ".topic N" lines, each followed by the text of pop-up N up to the
// next ".topic" line. Topics named by a symbol rather than a number are left out.
QHash<qint32, QString> parseTextPopups(QByteArrayView bytes);

struct PageText {
    QString title;
    // The words a reader sees, separated by single blanks.
    QString text;
    // Names of the associative links the page declares.
    QStringList alinks;
};

PageText extractPageText(QByteArrayView html);

// Whether every word of query stands in text as a whole word, without regard to case.
// A query without words matches nothing.
bool matchesAllWords(const QString& text, const QString& query);

}  // namespace help
