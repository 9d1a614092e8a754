#pragma once

#include <QString>

namespace ui {

// The whole argument text after the program's own name, the way a game file's name reaches
// the program: on Windows the raw command line, elsewhere the arguments joined by single
// blanks, so that an unquoted path with blanks arrives whole. Nothing is stripped.
QString commandLineArgumentText(int argc, char* argv[]);

}  // namespace ui
