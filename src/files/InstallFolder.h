#pragma once

#include <QString>

// Where an installed program keeps a kind of its files (data, libraries), found from the
// running binary's folder and the install layout the build was configured with.
namespace files {

struct FolderLayout {
    // The binary folder below the install prefix ("bin", "games"), or an absolute one.
    QString binDir;
    // The wanted folder as seen from the binary folder, for example "../share/zorvane".
    QString binToFolder;
    // The folder the build writes the program to; a binary there is never an installed one.
    QString buildDir;
};

// binaryDir + binToFolder for a binary in the install's bin folder; binaryDir itself for any
// other binary, one in the build folder included, and always on Windows. Uses '/' separators.
QString installFolderFor(const QString& binaryDir, const FolderLayout& layout);

// This build's layouts: for the program's data ("../share/zorvane") and for its libraries.
FolderLayout dataFolderLayout();
FolderLayout libraryFolderLayout();

// Whether path is folder or lies below it, links resolved where they exist.
bool isWithinFolder(const QString& path, const QString& folder);

}  // namespace files
