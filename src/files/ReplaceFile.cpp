#include "files/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDir>
#include <QTemporaryFile>

#include <io.h>
#include <string>
#include <windows.h>
#endif

namespace files {
namespace {

// The file that fileName leads to through any links, which is the one replaced; nothing for
// a loop of links, a name no file can have, or where a folder on the way does not exist.
std::optional<QFileInfo> linkedFile(const QString& fileName)
{
    // The system would end the name at a NUL and write another file.
    if (fileName.contains(QChar(0)))
        return std::nullopt;
#ifdef Q_OS_UNIX
    // Each link's text is read against the real folder the link is in, as the system reads
    // it: tidied as text, a "../" after a linked folder would lead somewhere else.
    QString path = fileName;
    for (int depth = 0; depth <= 40; ++depth) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.first(slash);
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (realFolder.isEmpty())
            return std::nullopt;
        const QString name = path.sliced(slash + 1);
        const QString here = realFolder == u"/" ? u'/' + name : realFolder + u'/' + name;
        const QByteArray encoded = QFile::encodeName(here);
        QByteArray text(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return QFileInfo(here);
        text.truncate(length);
        const QString target = QFile::decodeName(text);
        path = target.startsWith(u'/') ? target : realFolder + u'/' + target;
    }
    return std::nullopt;
#else
    QFileInfo info(fileName);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 40)
            return std::nullopt;
        info.setFile(info.symLinkTarget());
    }
    return info;
#endif
}

}  // namespace

#ifdef Q_OS_UNIX
namespace {

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* pos = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, pos, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        pos += written;
        left -= written;
    }
    return true;
}

// A name of its own length, whatever the target's: a suffix on the target's name would pass
// the file system's limit of 255 bytes for the longest names a user may give. Made in the
// opened folder, so that the length of the path to it does not matter either.
int createBeside(int folder, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".zvn-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Owner and group first: a change of owner clears the set-id bits, which the mode then puts
// back, but only on a file that kept its owner.
bool takeOver(int fd, const struct stat& old)
{
    const bool sameOwner = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    // Else the group alone, where the saver belongs to it; failing that the file is the saver's.
    if (!sameOwner) {
        [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    return ::fchmod(fd, old.st_mode & (sameOwner ? 07777 : 0777)) == 0;
}

}  // namespace

bool replaceFile(const QString& fileName, QByteArrayView bytes)
{
    const std::optional<QFileInfo> linked = linkedFile(fileName);
    if (fileName.isEmpty() || !linked)
        return false;
    const QFileInfo& info = *linked;
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folderPath = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());

    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (!existed && errno != ENOENT)
        return false;
    if (existed && !S_ISREG(old.st_mode))
        return false;
    // A rename would get round a file its user made read-only; a write in place would not.
    if (existed && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return false;

    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    // A new game gets what any new file gets under the umask; a replaced one stays private
    // until it has the old one's mode.
    QByteArray temporary;
    const int fd = createBeside(folder, existed ? 0600 : 0666, temporary);
    bool ok = fd >= 0;
    if (ok) {
        ok = writeAll(fd, bytes) && (!existed || takeOver(fd, old)) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0;
        if (ok)
            (void)::fsync(folder);
        else
            ::unlinkat(folder, temporary.constData(), 0);
    }
    ::close(folder);
    return ok;
}

#else

bool replaceFile(const QString& fileName, QByteArrayView bytes)
{
    const std::optional<QFileInfo> linked = linkedFile(fileName);
    if (fileName.isEmpty() || !linked)
        return false;
    const QFileInfo& info = *linked;
    const bool existed = info.exists();
    // A rename would get round a file marked read-only; a write in place would not.
    if (existed && (!info.isFile() || !info.isWritable()))
        return false;
    // A name of its own length, whatever the target's: a suffix on the target's name would
    // pass the 255 characters that a name may have.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.zvn-XXXXXX"));
    if (!file.open())
        return false;
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return false;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE || !::FlushFileBuffers(handle))
        return false;
    file.close();
    const std::wstring from = QDir::toNativeSeparators(file.fileName()).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(info.absoluteFilePath()).toStdWString();
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    file.setAutoRemove(false);
    return true;
}

#endif

}  // namespace files
