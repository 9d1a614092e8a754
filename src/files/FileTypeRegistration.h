#pragma once

#include <QByteArray>
#include <QString>

// Binds ".zvn" files to the running program once per user, so that opening one from
// the desktop starts the program with the file's name on its command line.
namespace files {

// True when "AssocCheck" reads exactly "FALSE" (also when it is absent).
bool fileTypeRegistrationDue();

// Stores "TRUE" in "AssocCheck" first, so a binding that fails is not tried at the next
// start either, then writes the platform's binding. Silent on every failure.
void RegisterFileType();

enum class FileTypeBinding { None, Registry, Freedesktop };

FileTypeBinding platformFileTypeBinding();
void RegisterFileType(FileTypeBinding binding);

// The class entries of the type through the registry layer, opening files with
// `program` (a path in native separators).
void writeRegistryAssociation(const QString& program);
// The shell's open command for `program`: quoted, since the path may hold blanks, and
// "%1" left bare, since the command line is read as one name after the program's own.
QString registryOpenCommand(const QString& program);

inline constexpr auto kGameMimeType = "application/x-zorvane-game";
// Apart from the packaged desktop file, whose menu entry this hidden one must not mask.
inline constexpr auto kOpenerDesktopId = "org.zorvane.Zorvane.GameFile.desktop";
inline constexpr auto kMimePackageFileName = "org.zorvane.Zorvane.xml";

struct XdgFolders {
    QString dataHome;
    QString configHome;
};

// $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults under the home folder when
// they are unset, empty or relative.
XdgFolders userXdgFolders();

// The shared-mime-info package that defines the game type, the same one the install puts
// under share/mime/packages.
QByteArray mimeTypePackage();
// `program` as one quoted argument of a desktop entry's Exec key; empty when the path holds
// a control character that no desktop entry can hold (all but line feed, tab and CR).
QString desktopExecArgument(const QString& program);
// A desktop entry without a menu entry that opens one game file with `program`; empty when
// no Exec key can name it.
QByteArray openerDesktopEntry(const QString& program);
// `mimeappsList` with `desktopId` first in the type's [Default Applications] entry and
// every other line as it was.
QByteArray withDefaultApplication(const QByteArray& mimeappsList, const QString& mimeType, const QString& desktopId);

// Writes the package, the desktop entry and the default under `folders`, then starts
// update-mime-database and update-desktop-database when they are on PATH, without
// waiting for them. Writes nothing when no desktop entry can name `program`. Stops at the
// first file that cannot be written; false then. A path
// that holds anything but a regular file (or a link to one), a pipe or a device, is such
// a file: it is never opened, so start-up cannot wait on it.
bool writeFreedesktopAssociation(const XdgFolders& folders, const QString& program);

}  // namespace files
