// A real main window and connection panel, scripted over standard input one command a line,
// answering each with one JSON line on standard output. The two-host test runs one in each
// network namespace, as an ordinary user, and plays them against each other.
//
//   status                    what the user sees (state box, its tooltip, fields, list, chat, table)
//   player | host             the role option, clicked
//   listen | connect          Listen or Connect, clicked (the same button)
//   close                     Close, clicked
//   choose NAME               opens the games list with Alt+Down and picks NAME by keyboard
//   typehost TEXT             types TEXT into Host Name
//   typeport TEXT             types TEXT into IP Socket Port
//   newgame                   the host's New Game (the player's copy answers Yes to its question)
//   move N                    clicks move button N (1 rock, 2 paper, 3 scissors)
//   say TEXT                  sends TEXT in the chat
//   showlist                  opens the games list with Alt+Down and leaves it open
//   showwhy                   shows the state box's tooltip, as hovering over it would
//   tab N                     shows page N of the panel (0 Connect, 1 Chat)
//   oneplayer | twoplayer     the View menu's play mode
//   copy                      clicks the invitation line's Copy button; status then holds the clipboard
//   exit                      File > Exit, as a user ends the program (the save prompt answered No), then quit
//   quit
//
// The environment's ZORVANE_DRIVER_LANGUAGE, when set, is the language it starts in;
// ZORVANE_DRIVER_LEASE, when set, the seconds the router is asked to forward the port for.

#include "game/Scoreboard.h"
#include "game/frmMain.h"
#include "lang/Settings.h"
#include "net/GamesList.h"
#include "net/InviteLine.h"
#include "net/frmConnPanel.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class Driver {
public:
    Driver()
    {
        env_.resetStore();
        lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
        if (const QString language = qEnvironmentVariable("ZORVANE_DRIVER_LANGUAGE"); !language.isEmpty())
            lang::writeSetting(QStringLiteral("startLang"), language);
        fixture_.start();
        // It runs only inside the tests' own network namespaces, where the router is the test's.
        net::RouterPort::setAskRouters(true);
        if (const QString lease = qEnvironmentVariable("ZORVANE_DRIVER_LEASE"); !lease.isEmpty())
            main().connectionPanel().routerPort.setLeaseSeconds(lease.toUInt());
        fixture_.window->mnuView2p->trigger();
        for (int i = 0; i < 100; ++i)
            fixture_.prompter.answers.push_back(ui::Answer::Yes);
    }

    frmMain& main() { return *fixture_.window; }
    frmConnPanel& panel() { return main().connectionPanel(); }

    void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2)); }

    QJsonObject status()
    {
        frmConnPanel& p = panel();
        QJsonArray games;
        QJsonArray entries;
        for (QAction* entry : p.gamesList->menu()->actions()) {
            games.append(entry->data().toString());
            entries.append(entry->text());
        }
        QJsonArray table;
        for (const char* name : game::kSlotLabels)
            table.append(main().findChild<ui::Label*>(QLatin1String(name))->caption());
        return {{"state", p.txtState->text()},
                {"why", p.txtState->toolTip()},
                {"whyAccessible", p.txtState->accessibleDescription()},
                {"host", p.txtName->text()},
                {"port", p.txtPort->text()},
                {"games", games},
                {"entries", entries},
                {"entryTips", p.gamesList->menu()->toolTipsVisible()},
                {"listButton", p.gamesList->button()->isVisible()},
                {"listName", listName()},
                {"announced", p.localGames.announcedName()},
                {"incoming", p.txtIncoming->toPlainText()},
                {"table", table},
                {"label2", main().Label2->caption()},
                {"moves", main().Option1->isEnabled()},
                {"ip", p.txtIPAddress->text()},
                {"invite", p.inviteLine->lblInvite->isVisibleTo(&p) ? p.inviteLine->lblInvite->text() : QString()},
                {"copyButton", p.inviteLine->cmdCopyInvite->isVisibleTo(&p)},
                {"clipboard", QGuiApplication::clipboard()->text()}};
    }

    QJsonObject run(const QString& line)
    {
        const QString command = line.section(u' ', 0, 0);
        const QString argument = line.section(u' ', 1);
        frmConnPanel& p = panel();
        if (command == u"player")
            click(p.optMode[1]);
        else if (command == u"host")
            click(p.optMode[0]);
        else if (command == u"listen" || command == u"connect")
            click(p.cmdConnect);
        else if (command == u"close")
            click(p.cmdClose);
        else if (command == u"typehost") {
            p.txtName->setFocus();
            p.txtName->selectAll();
            QTest::keyClicks(p.txtName, argument);
        } else if (command == u"typeport") {
            p.txtPort->setFocus();
            p.txtPort->selectAll();
            QTest::keyClicks(p.txtPort, argument);
        } else if (command == u"choose") {
            if (!choose(argument))
                return {{"error", "not in the list"}};
        } else if (command == u"newgame")
            click(main().Command2);
        else if (command == u"move") {
            ui::OptionButton* const buttons[] = {main().Option1, main().Option2, main().Option3};
            click(buttons[qBound(1, argument.toInt(), 3) - 1]);
        } else if (command == u"say") {
            p.SSTab1->setCurrentIndex(1);
            p.txtOutgoing->setPlainText(argument);
            click(p.cmdSend);
            p.SSTab1->setCurrentIndex(0);
        } else if (command == u"showlist") {
            p.activateWindow();
            p.txtName->setFocus();
            QTest::keyClick(p.txtName, Qt::Key_Down, Qt::AltModifier);
        } else if (command == u"showwhy") {
            QToolTip::showText(p.txtState->mapToGlobal(QPoint(4, p.txtState->height())), p.txtState->toolTip(),
                               p.txtState);
        } else if (command == u"tab") {
            p.SSTab1->setCurrentIndex(argument.toInt());
        } else if (command == u"oneplayer") {
            main().mnuView1p->trigger();
        } else if (command == u"twoplayer") {
            main().mnuView2p->trigger();
        } else if (command == u"copy") {
            if (!p.inviteLine->cmdCopyInvite->isVisibleTo(&p))
                return {{"error", "no Copy button"}};
            click(p.inviteLine->cmdCopyInvite);
        } else if (command == u"exit") {
            fixture_.prompter.answers.push_front(ui::Answer::No);
            main().mnuFileExit->trigger();
            QCoreApplication::quit();
        } else if (command == u"quit") {
            QCoreApplication::quit();
        } else if (command != u"status") {
            return {{"error", "unknown command"}};
        }
        QCoreApplication::processEvents();
        return status();
    }

    // What a screen reader calls the list's button and the list.
    QString listName()
    {
        frmConnPanel& p = panel();
        for (QToolButton* b : p.txtName->findChildren<QToolButton*>()) {
            if (b->defaultAction() == p.gamesList->button())
                return b->accessibleName() + u'|' + p.gamesList->menu()->accessibleName();
        }
        return QString();
    }

    bool choose(const QString& name)
    {
        frmConnPanel& p = panel();
        p.activateWindow();
        p.txtName->setFocus();
        QTest::keyClick(p.txtName, Qt::Key_Down, Qt::AltModifier);
        QMenu* menu = p.gamesList->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            return false;
        const QList<QAction*> entries = menu->actions();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i]->data().toString() != name)
                continue;
            for (int step = 0; step < i; ++step)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        return false;
    }

private:
    testing::TempEnvironment env_;
    testing::MainWindowFixture fixture_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Driver driver;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QJsonObject answer = driver.run(QString::fromUtf8(line).trimmed());
        std::cout << QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    });
    std::cout << QJsonDocument(driver.status()).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    return app.exec();
}
