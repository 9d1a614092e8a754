#pragma once

#include <QFile>
#include <QString>

// Files the user names or edits by hand may be anything the file system holds. A pipe
// waits for a writer before it even opens, a device may never end or may act on being
// opened, so only regular files are ever opened.
namespace files {

enum class PathKind { Missing, Regular, Other };

// What fileName names, through any symbolic links: nothing (a missing path, a link to
// nothing, an empty name), a regular file, or anything else (a folder, a pipe, a socket,
// a device, or a path that cannot be looked at).
PathKind pathKind(const QString& fileName);

// Opens fileName for reading, with any further flags (Unbuffered, Text), when it names a
// regular file, and only then: anything else is refused without being opened, and what was
// opened is checked again, in case the path changed in between. The opened file carries no
// file name.
bool openRegularFile(QFile& file, const QString& fileName, QIODevice::OpenMode flags = {});

}  // namespace files
