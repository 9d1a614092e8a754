#pragma once

#include <QString>

// Where the program keeps the files it ships with, such as its help file: the folder of
// the running binary, except for an installed program whose binary sits in the install's
// bin folder, which keeps them in the install's data folder.
namespace help {

struct InstallLayout {
    // The binary folder below the install prefix, for example "bin".
    QString binDir;
    // The data folder as seen from the binary folder, for example "../share/zorvane".
    QString binToData;
    // The folder the build writes the program to; a binary there is never an installed one.
    QString buildDir;
};

// The layout this program was configured with.
InstallLayout installLayout();

// The folder for a binary in binaryDir; on Windows always binaryDir. Uses '/' separators.
QString programFolderFor(const QString& binaryDir, const InstallLayout& layout);

// The folder for the running program in native separators, without a closing separator,
// or the one set with setProgramFolder.
QString programFolder();
// Replaces what programFolder gives, for tests that run beside another binary; an empty
// text goes back to the running program's folder.
void setProgramFolder(const QString& folder);

}  // namespace help
