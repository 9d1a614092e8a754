#include "FirstFrame.h"

#include "game/Random.h"
#include "game/frmMain.h"
#include "ui/CommandLine.h"
#include "ui/Prompter.h"

#include <QApplication>

// The program's own start-up, step for step as in main.cpp, stopped at the main window's first frame.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.zorvane.Zorvane"));

    ui::QtPrompter prompter;
    frmMain window({&prompter, game::clockSeededUniform(), ui::commandLineArgumentText(argc, argv)});
    FirstFrameWatcher watcher(window);
    window.load();
    return app.exec();
}
