// A host and a player in one process over 127.0.0.1, the host asking for a new game round
// after round while other threads keep the processors busy. Each time the player's question
// is on screen it must be in the accessibility tree as a tool that keeps the tree (Orca does)
// sees it: among the program's windows it was told of, at the index the application gives
// it, read as an alert with its text. Prints how many rounds had it so; exits non-zero unless
// every round did.
//
// Usage: question_stress [--rounds N] [--load-threads K]

#include "game/frmMain.h"
#include "net/frmConnPanel.h"
#include "ui/Prompter.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "BenchSettings.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

const QString kQuestion = QStringLiteral("The host has requested a new game.\r\nAre you ready to play?");
const QString kYourTurn = QStringLiteral("It is now your turn...");

// The windows a tree-keeping tool knows: those there when it first looked, then those it
// was told joined, less those it was told left.
QSet<QObject*> g_known;

void followTree(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::ObjectCreated)
        g_known.insert(event->object());
    else if (event->type() == QAccessible::ObjectDestroyed)
        g_known.remove(event->object());
}

bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QMessageBox* shownQuestion()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible() && box->text() == kQuestion)
            return box;
    }
    return nullptr;
}

// Why the box is not in the tree as a tool sees it, or empty.
QString missing(QMessageBox* box)
{
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    if (!iface)
        return QStringLiteral("no interface");
    // The dead interface of an earlier window made at the same address.
    if (!iface->isValid() || iface->object() != box)
        return QStringLiteral("an earlier window's interface");
    if (!g_known.contains(box))
        return QStringLiteral("never told it joined");
    if (app->indexOfChild(iface) < 0 || iface->parent() != app)
        return QStringLiteral("not a child of the application");
    if (iface->role() != QAccessible::AlertMessage)
        return QStringLiteral("role %1").arg(int(iface->role()));
    if (iface->text(QAccessible::Value) != kQuestion)
        return QStringLiteral("text \"%1\"").arg(iface->text(QAccessible::Value));
    return QString();
}

bool connectPair(frmMain& host, frmMain& player)
{
    host.mnuView2p->trigger();
    player.mnuView2p->trigger();
    frmConnPanel& hostPanel = host.connectionPanel();
    frmConnPanel& playerPanel = player.connectionPanel();
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return false;
    const QString port = QString::number(probe.serverPort());
    probe.close();
    hostPanel.txtPort->setText(port);
    hostPanel.cmdConnect->click();
    if (!waitUntil([&] { return hostPanel.txtState->text() == QLatin1String("Listening"); }))
        return false;
    playerPanel.optMode[1]->click();
    playerPanel.txtName->setText(QStringLiteral("127.0.0.1"));
    playerPanel.txtPort->setText(port);
    playerPanel.cmdConnect->click();
    return waitUntil([&] {
        return hostPanel.txtState->text() == QLatin1String("Connected") &&
               playerPanel.txtState->text() == QLatin1String("Connected");
    });
}

int fail(const char* why)
{
    std::fprintf(stderr, "question_stress: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    int rounds = 100;
    int loadThreads = int(std::max(2u, std::thread::hardware_concurrency() / 2));
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--load-threads"))
            loadThreads = std::atoi(argv[i + 1]);
        else
            return fail("usage: question_stress [--rounds N] [--load-threads K]");
    }
    if (rounds < 1 || loadThreads < 0)
        return fail("usage: question_stress [--rounds N] [--load-threads K]");

    QTemporaryDir settingsRoot;
    if (!useOwnSettings(settingsRoot))
        return fail("cannot write the settings file");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        return fail("this platform plugin has no accessibility");
    QAccessible::installUpdateHandler(followTree);
    platform->setActive(true);

    ui::QtPrompter prompter;
    std::mt19937 generator(7);
    auto random = [&generator] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator); };
    frmMain host({&prompter, random, QString(), [](const QUrl&) { return true; }});
    frmMain player({&prompter, random, QString(), [](const QUrl&) { return true; }});
    host.load();
    player.load();
    if (!connectPair(host, player))
        return fail("the two sides did not connect");

    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int i = 0; i < loadThreads; ++i) {
        load.emplace_back([&stop] {
            volatile unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    }

    // What a tool found when it first looked at the program.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < application->childCount(); ++i) {
        if (QAccessibleInterface* child = application->child(i))
            g_known.insert(child->object());
    }

    int inTree = 0;
    int played = 0;
    for (int round = 1; round <= rounds; ++round) {
        host.Command2->click();
        QPointer<QMessageBox> box;
        if (!waitUntil([&] { return (box = shownQuestion()) != nullptr; }))
            break;
        const QString why = missing(box);
        if (why.isEmpty())
            ++inTree;
        else
            std::printf("round %d: the question is on screen but not in the tree: %s\n", round, qPrintable(why));
        box->button(QMessageBox::Yes)->click();
        if (!waitUntil([&] { return host.Label2->text() == kYourTurn && !shownQuestion(); }))
            break;
        host.Option1->click();
        if (!waitUntil([&] { return player.Label2->text() == kYourTurn && player.Option3->isEnabled(); }))
            break;
        player.Option3->click();
        if (!waitUntil([&] { return host.Label14->text() == QString::number(round); }))
            break;
        ++played;
    }
    stop = true;
    for (std::thread& thread : load)
        thread.join();

    if (played < rounds) {
        std::fprintf(stderr, "question_stress: round %d did not complete\n", played + 1);
        return 2;
    }
    std::printf("question box in the tree, as a tool that keeps the tree sees it: %d of %d rounds "
                "(%d busy threads beside)\n",
                inTree, rounds, loadThreads);
    return inTree == rounds ? 0 : 1;
}
