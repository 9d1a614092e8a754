/*
 * Tests two stages of an invitation link's journey: opening it in the main window, and passing it
 * between two copies of the program through a local socket. The opening tests start a fresh window
 * and read what the user was asked or told from the fixture's prompter, which also supplies the
 * answers. A listening QTcpServer stands in for the friend's game, so a connection, or its
 * absence, is seen from the far side. The door tests put both copies in one process, with a signal
 * spy on the receiving one.
 */
#include "game/InvitationDoor.h"
#include "game/OpenInvitation.h"
#include "game/frmMain.h"
#include "net/Invitation.h"
#include "net/frmConnPanel.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// An invitation link opened in the game, and handed from a second start to the running copy.
class tst_openinvitation : public QObject {
    Q_OBJECT
private slots:
    void hostileLinkConnectsNowhere_data();
    void hostileLinkConnectsNowhere();
    void goodLinkConnectsAfterTheQuestion();
    void noToTheQuestionChangesNothing();
    void secondStartHandsTheLinkOver();
    void socketLeftByACrashIsTakenOver();

private:
    testing::TempEnvironment env_;
};

// Qt Test pairs this with the test of the same name without _data and runs that test once for each
// row, so a new bad link needs only a new row.
void tst_openinvitation::hostileLinkConnectsNowhere_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("why");
    QTest::newRow("user info") << "zorvane://me@127.0.0.1:1" << "This invitation holds more than a host and a port.";
    QTest::newRow("path") << "zorvane://127.0.0.1:1/x" << "This invitation holds more than a host and a port.";
    QTest::newRow("huge port") << "zorvane://127.0.0.1:99999" << "This invitation does not name a port from 1 to 65535.";
    // The colon ends the hex escape, since it is no hex digit; a digit or a letter from a to f
    // there would be read as part of the escape.
    QTest::newRow("control character") << "zorvane://127.0.0.1\x01:1" << "This invitation holds characters no invitation has.";
    QTest::newRow("10 kB") << "zorvane://" + QString(10240, u'a') + ":1" << "This invitation is far too long to be one.";
    QTest::newRow("other scheme") << "zorvanex://127.0.0.1:1" << "This is not a Zorvane invitation: it must begin with zorvane://";
}

void tst_openinvitation::hostileLinkConnectsNowhere()
{
    QFETCH(QString, link);
    QFETCH(QString, why);
    testing::MainWindowFixture fixture;
    frmMain& window = fixture.start();
    game::openInvitation(window, fixture.prompter, link);
    // QCOMPARE leaves the test on failure, so messages[0] below is never read from an empty list.
    QCOMPARE(fixture.prompter.messages.size(), 1);
    QCOMPARE(fixture.prompter.messages[0].text, why);
    QCOMPARE(fixture.prompter.messages[0].title, window.frmCap);
    QCOMPARE(fixture.prompter.messages[0].icon, ui::Icon::Exclamation);
    // Not even the two-player mode began.
    QVERIFY(!window.isTwoPlayer());
    QVERIFY(!window.connectionPanelIfLoaded());
}

void tst_openinvitation::goodLinkConnectsAfterTheQuestion()
{
    QTcpServer friendsGame;
    // With no port given, the system picks a free one, which is why the link is built from
    // serverPort().
    QVERIFY(friendsGame.listen(QHostAddress::LocalHost));
    const QString port = QString::number(friendsGame.serverPort());
    testing::MainWindowFixture fixture;
    frmMain& window = fixture.start();
    // The answer has to be queued before the call, because the question is asked and answered
    // inside it.
    fixture.prompter.answers.push_back(ui::Answer::Yes);
    game::openInvitation(window, fixture.prompter, "zorvane://127.0.0.1:" + port);
    QCOMPARE(fixture.prompter.messages.size(), 1);
    QCOMPARE(fixture.prompter.messages[0].text, "Connect to the game at 127.0.0.1, port " + port + "?");
    QCOMPARE(fixture.prompter.messages[0].buttons, ui::Buttons::YesNo);
    frmConnPanel& panel = window.connectionPanel();
    QVERIFY(window.isTwoPlayer());
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.vConnectMode, 1);
    QVERIFY(panel.optMode[1]->value());
    QCOMPARE(panel.txtName->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(panel.txtPort->text(), port);
    QVERIFY(friendsGame.waitForNewConnection(5000));
    // The server may see the connection before the panel's socket has handled its own side, so
    // this retries while events run.
    QTRY_COMPARE(panel.wsTic.State(), qint16(net::Winsock::sckConnected));
}

void tst_openinvitation::noToTheQuestionChangesNothing()
{
    QTcpServer friendsGame;
    QVERIFY(friendsGame.listen(QHostAddress::LocalHost));
    testing::MainWindowFixture fixture;
    frmMain& window = fixture.start();
    fixture.prompter.answers.push_back(ui::Answer::No);
    game::openInvitation(window, fixture.prompter,
                         "zorvane://127.0.0.1:" + QString::number(friendsGame.serverPort()));
    QCOMPARE(fixture.prompter.messages.size(), 1);
    QVERIFY(!window.isTwoPlayer());
    // A passing run waits out the full 300 ms, as only the timeout shows that nobody connected.
    QVERIFY(!friendsGame.waitForNewConnection(300));
}

void tst_openinvitation::secondStartHandsTheLinkOver()
{
    QTemporaryDir runtime;
    // Declared before the doors, the directory is destroyed after them, so the socket path
    // outlives both.
    const QString path = runtime.filePath(QStringLiteral("door"));
    game::InvitationDoor later(path);
    // Nothing runs yet: the second start goes on as a first one.
    QVERIFY(!later.handOver(QStringLiteral("zorvane://host:1")));
    game::InvitationDoor running(path);
    QVERIFY(running.open());
    QSignalSpy arrived(&running, &game::InvitationDoor::arrived);
    QVERIFY(later.handOver(QStringLiteral("zorvane://198.51.100.7:11001")));
    // wait() counts only signals emitted after it starts, so arrived must come from the event loop
    // and not from within handOver().
    QVERIFY(arrived.wait(2000));
    // takeFirst() also empties the spy, so the next takeFirst() yields the second link.
    QCOMPARE(arrived.takeFirst().at(0).toString(), QStringLiteral("zorvane://198.51.100.7:11001"));
    // A link far too long arrives too long still, for the reader to refuse, not cut to fit.
    QVERIFY(later.handOver("zorvane://" + QString(10240, u'a') + ":1"));
    QVERIFY(arrived.wait(2000));
    QVERIFY(arrived.takeFirst().at(0).toString().size() > net::kLongestInvitation);
}

void tst_openinvitation::socketLeftByACrashIsTakenOver()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("door"));
    // A socket file nobody listens on any more.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    // Binding creates the socket file, and closing the descriptor does not remove it, which leaves
    // what a crashed copy would.
    QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
    QVERIFY(QFile::exists(path));
    game::InvitationDoor running(path);
    QVERIFY(running.open());
    QSignalSpy arrived(&running, &game::InvitationDoor::arrived);
    // This temporary door is gone before the wait begins, so the link must still arrive after its
    // sender is destroyed.
    QVERIFY(game::InvitationDoor(path).handOver(QStringLiteral("zorvane://host:2")));
    QVERIFY(arrived.wait(2000));
}

QTEST_MAIN(tst_openinvitation)
#include "tst_openinvitation.moc"
