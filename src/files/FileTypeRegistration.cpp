#include "files/FileTypeRegistration.h"

#include "files/PackagedFileType.h"
#include "files/RegularFile.h"
#include "files/Registry.h"
#include "files/ReplaceFile.h"
#include "lang/Settings.h"
#include "lang/UserHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace files {
namespace {

const QString kAssocCheck = QStringLiteral("AssocCheck");
const QString kTypeName = QStringLiteral("Zorvane Game");
const QString kCommandKey = QStringLiteral("Zorvane Game\\shell\\open\\command");

QString xdgFolder(const char* variable, const QString& underHome)
{
    // Relative values are invalid by the base directory rules and must be ignored.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + underHome;
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    // A pipe or a device in its place is the user's: it is neither written to nor replaced.
    if (pathKind(path) == PathKind::Other)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Replaced in one step, so an interrupted write never leaves half a mimeapps.list; a
    // link's own file is replaced, with its mode, and a file made read-only is left alone.
    return replaceFile(path, bytes);
}

// The caches only speed up lookups and the tools may be missing, so nobody waits for
// them; their output would reach the user's terminal, hence the null device.
void startRefresh(const QString& tool, const QString& folder)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return;
    QProcess process;
    process.setProgram(path);
    process.setArguments({folder});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

QByteArray preferredFirst(const QByteArray& value, const QByteArray& desktopId)
{
    QByteArray list = desktopId + ';';
    for (const QByteArray& item : value.split(';')) {
        const QByteArray id = item.trimmed();
        if (!id.isEmpty() && id != desktopId)
            list += id + ';';
    }
    return list;
}

bool makeDefault(const QString& mimeappsPath)
{
    QByteArray current;
    switch (pathKind(mimeappsPath)) {
    case PathKind::Missing:
        break;
    case PathKind::Regular: {
        // Without the user's own lines the file must stay as it is.
        QFile file;
        if (!openRegularFile(file, mimeappsPath))
            return false;
        current = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        break;
    }
    case PathKind::Other:
        // Opening a pipe would wait for a writer, before the window has even appeared.
        return false;
    }
    return writeWhole(mimeappsPath,
                      withDefaultApplication(current, QString::fromLatin1(kGameMimeType),
                                             QString::fromLatin1(kOpenerDesktopId)));
}

}  // namespace

bool fileTypeRegistrationDue() { return lang::readSetting(kAssocCheck, QStringLiteral("FALSE")) == u"FALSE"; }

FileTypeBinding platformFileTypeBinding()
{
#if defined(Q_OS_WIN)
    return FileTypeBinding::Registry;
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    return FileTypeBinding::Freedesktop;
#else
    return FileTypeBinding::None;
#endif
}

void RegisterFileType() { RegisterFileType(platformFileTypeBinding()); }

void RegisterFileType(FileTypeBinding binding)
{
    // Without a home the per-user bindings would land in the root folder.
    if (!lang::userHomeUsable())
        return;
    try {
        lang::writeSetting(kAssocCheck, QStringLiteral("TRUE"));
        if (!QCoreApplication::instance())
            return;
        const QString program = QCoreApplication::applicationFilePath();
        if (program.isEmpty())
            return;
        switch (binding) {
        case FileTypeBinding::Registry:
            writeRegistryAssociation(QDir::toNativeSeparators(program));
            break;
        case FileTypeBinding::Freedesktop:
            if (!packagedFileTypeFor(program))
                writeFreedesktopAssociation(userXdgFolders(), program);
            break;
        case FileTypeBinding::None:
            break;
        }
    } catch (...) {
        // A binding is a convenience; start-up goes on without it.
    }
}

QString registryOpenCommand(const QString& program) { return u'"' + program + QStringLiteral("\" %1"); }

void writeRegistryAssociation(const QString& program)
{
    const RegistryRoot root = classesRoot();
    CreateRegistryKey(QStringLiteral(".zvn"), root);
    SetKeyValue(QStringLiteral(".zvn"), QString(), kTypeName, kRegSz);
    CreateRegistryKey(kCommandKey, root);
    SetKeyValue(kTypeName, QString(), kTypeName, kRegSz);
    SetKeyValue(kCommandKey, QString(), registryOpenCommand(program), kRegSz);
}

XdgFolders userXdgFolders()
{
    return XdgFolders{xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")),
                      xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
}

QByteArray mimeTypePackage()
{
    QFile file(QStringLiteral(":/freedesktop/") + QString::fromLatin1(kMimePackageFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString desktopExecArgument(const QString& program)
{
    // A string value may hold no control character; line feed, tab and carriage return
    // have escapes, the others none at all.
    const auto inexpressible = [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r') || c.unicode() == 0x7F;
    };
    if (std::any_of(program.begin(), program.end(), inexpressible))
        return {};

    // First the Exec key's own quoting, then the escapes of every string value, which a
    // reader undoes before it looks at the quotes: a backslash in the path ends up as four.
    QString quoted(u'"');
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';

    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray openerDesktopEntry(const QString& program)
{
    const QString exec = desktopExecArgument(program);
    if (exec.isEmpty())
        return {};
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Zorvane\n"
                                         "Comment=Open Zorvane game files\n"
                                         "Icon=org.zorvane.Zorvane\n"
                                         "Exec=%1 %f\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "MimeType=%2;\n")
                              .arg(exec, QString::fromLatin1(kGameMimeType));
    return entry.toUtf8();
}

QByteArray withDefaultApplication(const QByteArray& mimeappsList, const QString& mimeType, const QString& desktopId)
{
    const QByteArray mime = mimeType.toUtf8();
    const QByteArray id = desktopId.toUtf8();
    QList<QByteArray> lines = mimeappsList.split('\n');
    // What follows the last line end is an empty piece, not a line.
    if (lines.last().isEmpty())
        lines.removeLast();
    const QByteArray lineEnd = !lines.isEmpty() && lines.first().endsWith('\r') ? "\r" : "";

    enum class Group { Other, FirstDefaults, LaterDefaults };
    Group group = Group::Other;
    bool seenDefaults = false;
    bool replaced = false;
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool cr = lines[i].endsWith('\r');
        const QByteArray text = (cr ? lines[i].chopped(1) : lines[i]).trimmed();
        if (text.startsWith('[')) {
            if (text != "[Default Applications]")
                group = Group::Other;
            else if (seenDefaults)
                group = Group::LaterDefaults;
            else {
                group = Group::FirstDefaults;
                seenDefaults = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (group == Group::Other || text.isEmpty() || text.startsWith('#'))
            continue;
        if (group == Group::FirstDefaults)
            insertAt = i + 1;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0 || text.left(equals).trimmed() != mime)
            continue;
        lines[i] = mime + '=' + preferredFirst(text.mid(equals + 1), id) + (cr ? "\r" : "");
        replaced = true;
    }

    if (!replaced) {
        const QByteArray entry = mime + '=' + id + ';' + lineEnd;
        if (insertAt >= 0) {
            lines.insert(insertAt, entry);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(lineEnd);
            lines.append("[Default Applications]" + lineEnd);
            lines.append(entry);
        }
    }
    return lines.join('\n') + '\n';
}

bool writeFreedesktopAssociation(const XdgFolders& folders, const QString& program)
{
    const QByteArray package = mimeTypePackage();
    const QByteArray entry = openerDesktopEntry(program);
    if (package.isEmpty() || program.isEmpty() || entry.isEmpty())
        return false;

    const QString mimeFolder = folders.dataHome + QStringLiteral("/mime");
    if (!writeWhole(mimeFolder + QStringLiteral("/packages/") + QString::fromLatin1(kMimePackageFileName), package))
        return false;
    startRefresh(QStringLiteral("update-mime-database"), mimeFolder);

    const QString applications = folders.dataHome + QStringLiteral("/applications");
    if (!writeWhole(applications + u'/' + QString::fromLatin1(kOpenerDesktopId), entry))
        return false;
    const bool madeDefault = makeDefault(folders.configHome + QStringLiteral("/mimeapps.list"));
    startRefresh(QStringLiteral("update-desktop-database"), applications);
    return madeDefault;
}

}  // namespace files
