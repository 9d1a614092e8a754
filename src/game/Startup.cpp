#include "game/Startup.h"

#include "game/Random.h"
#include "game/frmMain.h"
#include "net/RouterPort.h"
#include "ui/CommandLine.h"
#include "ui/DeferredIconStyle.h"
#include "ui/Look.h"
#include "ui/Prompter.h"

#include <QApplication>

namespace game {

int runProgram(int& argc, char* argv[], const std::function<void(frmMain&)>& beforeLoad)
{
    // Before the application object: connecting to the window system needs no fonts.
    const ui::FontConfigurationReader fonts;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.zorvane.Zorvane"));
    // Before any window is made.
    QApplication::setStyle(new ui::DeferredIconStyle(QApplication::style()));

    // A host asks its home router to forward its port, unless told not to (as the tests that
    // run the program on this machine's own network do).
    net::RouterPort::setAskRouters(qEnvironmentVariable("ZORVANE_ASK_ROUTER") != QLatin1String("0"));

    ui::QtPrompter prompter;
    // Qt has taken its own options out of argv by now; the rest names the game file.
    frmMain window({&prompter, clockSeededUniform(), ui::commandLineArgumentText(argc, argv), {}});
    if (beforeLoad)
        beforeLoad(window);
    window.load();
    return app.exec();
}

}  // namespace game
