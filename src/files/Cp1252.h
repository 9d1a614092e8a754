#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Game files are single-byte Windows-1252 text. Qt's Latin-1 agrees with it except in
// 0x80..0x9F, where 1252 holds typographic punctuation and a few letters.
namespace files {

// Every byte decodes to one character; the five bytes that 1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control of the same value, so that
// decoding and encoding again gives back the original bytes.
QString fromCp1252(QByteArrayView bytes);

// A character that 1252 cannot hold becomes one '?', a surrogate pair included.
QByteArray toCp1252(QStringView text);

}  // namespace files
