#include "files/RegularFile.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace files {

PathKind pathKind(const QString& fileName)
{
    if (fileName.isEmpty())
        return PathKind::Missing;
    // No file has a NUL in its name; the system would end the name there and find another.
    if (fileName.contains(QChar(0)))
        return PathKind::Other;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    return S_ISREG(status.st_mode) ? PathKind::Regular : PathKind::Other;
#else
    const QFileInfo info(fileName);
    if (!info.exists())
        return PathKind::Missing;
    return info.isFile() ? PathKind::Regular : PathKind::Other;
#endif
}

bool openRegularFile(QFile& file, const QString& fileName, QIODevice::OpenMode flags)
{
    if (pathKind(fileName) != PathKind::Regular)
        return false;
#ifdef Q_OS_UNIX
    // Non-blocking only so that a pipe swapped in after the check cannot hold the open.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return false;
    }
    // The file closes the handle from now on, but not when this open fails.
    if (!file.open(fd, QIODevice::ReadOnly | flags, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(fileName);
    return file.open(QIODevice::ReadOnly | flags);
#endif
}

}  // namespace files
