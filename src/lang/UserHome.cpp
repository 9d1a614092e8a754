#include "lang/UserHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace lang {

bool userHomeUsable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_ANDROID)
    // A relative HOME would put the user's files wherever the program happens to be started.
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return false;
    const QFileInfo info(home);
    if (!info.isDir() || info.canonicalFilePath() == QLatin1String("/"))
        return false;
    // Root started with a user's HOME still set (su without "-") would leave files and folders
    // of root's there, which the user could no longer change.
    return info.ownerId() == uint(::geteuid());
#else
    return true;
#endif
}

}  // namespace lang
