#pragma once

#include <functional>

class frmMain;

namespace game {

// The whole program: the application object, the one main window and its start-up
// sequence, then the event loop. beforeLoad sees the window before its start-up runs.
int runProgram(int& argc, char* argv[], const std::function<void(frmMain&)>& beforeLoad = {});

}  // namespace game
