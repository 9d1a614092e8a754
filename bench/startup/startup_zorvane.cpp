#include "FirstFrame.h"

#include "game/Startup.h"
#include "game/frmMain.h"

#include <memory>

// The program's own start-up, stopped at the main window's first frame.
int main(int argc, char* argv[])
{
    std::unique_ptr<FirstFrameWatcher> watcher;
    return game::runProgram(argc, argv, [&watcher](frmMain& window) { watcher = std::make_unique<FirstFrameWatcher>(window); });
}
