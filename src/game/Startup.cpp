#include "game/Startup.h"

#include "game/InvitationDoor.h"
#include "game/OpenInvitation.h"
#include "game/Random.h"
#include "game/frmMain.h"
#include "net/Invitation.h"
#include "net/RouterPort.h"
#include "ui/CommandLine.h"
#include "ui/DeferredIconStyle.h"
#include "ui/Look.h"
#include "ui/Prompter.h"

#include <QApplication>

#include <utility>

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

    // Qt has taken its own options out of argv by now; the rest names the game file, or is
    // an invitation to a friend's game, which a copy already running takes over.
    QString commandLine = ui::commandLineArgumentText(argc, argv);
    QString invitation;
    if (net::looksLikeInvitation(commandLine))
        invitation = std::exchange(commandLine, QString());
    InvitationDoor door;
    if (!invitation.isEmpty() && door.handOver(invitation))
        return 0;

    ui::QtPrompter prompter;
    frmMain window({&prompter, clockSeededUniform(), commandLine, {}});
    if (beforeLoad)
        beforeLoad(window);
    window.load();
    // Opened once the event loop runs, each in a turn of its own: the question it asks waits
    // for the user.
    auto open = [&window, &prompter](const QString& link) {
        QMetaObject::invokeMethod(
            &window,
            [&window, &prompter, link] {
                window.raise();
                window.activateWindow();
                openInvitation(window, prompter, link);
            },
            Qt::QueuedConnection);
    };
    door.open();
    QObject::connect(&door, &InvitationDoor::arrived, &window, open);
    if (!invitation.isEmpty())
        open(invitation);
    return app.exec();
}

}  // namespace game
