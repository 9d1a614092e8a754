#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <utility>
#include <vector>

// Shared by the tests and the benchmarks, so header-only: neither needs the other's library.
namespace testing {

// Texts and, after each, a hole of so many NUL bytes.
using TextsAndHoles = std::vector<std::pair<QByteArray, qint64>>;

// Writes the texts with their holes between them. A file system that keeps sparse files
// stores the holes in no room, so a line of hundreds of megabytes costs nothing to write.
inline bool writeWithHoles(const QString& fileName, const TextsAndHoles& parts)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 at = 0;
    for (const auto& [text, hole] : parts) {
        if (!file.seek(at) || file.write(text) != text.size())
            return false;
        at += text.size() + hole;
    }
    return file.resize(at) && file.flush();
}

}  // namespace testing
