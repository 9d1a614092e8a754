// One side of a two-player game played over a lossy link: a real main window, driven through
// its buttons, playing rounds with a chat line sent right before and right after every move
// (only after it when the player is an older copy, LOSSY_PLAIN=1: a chat line and a command
// close together may reach an older copy as one arrival, which it takes as one message; the
// line then follows the move a moment later, as a person types it, since a copy busy for a few
// milliseconds reads two messages waiting together as one).
// To watch a game in real windows: LOSSY_LANGUAGE sets the interface language, LOSSY_CHAT_HOST
// and LOSSY_CHAT_PLAYER are added to every chat line of that side (give both to both sides),
// and LOSSY_LINGER_MS shows the chat page and keeps the windows open that long at the end.
// The host writes its table after every round to a file, the player its own; lossy_link.sh
// compares them.
#include "game/frmMain.h"
#include "lang/Settings.h"
#include "net/frmConnPanel.h"
#include "support/TestSupport.h"
#include "ui/Controls.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

const QString kYourTurn = QStringLiteral("It is now your turn...");
constexpr int kWaitMs = 30000;
// The panel whose state a failure reports, and every state it showed, with the time.
frmConnPanel* shownPanel = nullptr;
QStringList shownStates;
QElapsedTimer sinceStart;

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "lossy_peer: %s (connection state: %s; states shown: %s)\n", qPrintable(why),
                 shownPanel ? qPrintable(shownPanel->txtState->text()) : "none", qPrintable(shownStates.join(u", ")));
    std::fflush(stderr);
    std::_Exit(1);
}

// Waits as the program's own event loop does, taking every event the moment it comes: a
// loop that sleeps between rounds of events (as QTest::qWaitFor does) would read two messages
// that arrived a few milliseconds apart as one arrival, which the program itself never does.
void waitFor(const std::function<bool()>& condition, const QString& what)
{
    QElapsedTimer waited;
    waited.start();
    // Wakes the loop to look at the condition again when nothing else comes.
    QTimer look;
    look.start(5);
    while (!condition()) {
        if (waited.hasExpired(kWaitMs))
            fail(QStringLiteral("waited %1 s for %2").arg(kWaitMs / 1000).arg(what));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

ui::OptionButton* moveButton(frmMain& w, int move)
{
    ui::OptionButton* const buttons[] = {w.Option1, w.Option2, w.Option3};
    return buttons[move - 1];
}

void say(frmConnPanel& panel, const QString& text)
{
    panel.txtOutgoing->setPlainText(text);
    click(panel.cmdSend);
}

QString state(frmConnPanel& panel) { return panel.txtState->text(); }

void reconnectIfEnded(frmConnPanel& panel)
{
    if (state(panel) == QLatin1String("Closed") || state(panel) == QLatin1String("Error"))
        click(panel.cmdConnect);
}

// Between a move and the chat line after it, when the other side reads each arrival as one
// message: a person does not type a line within milliseconds of a click.
constexpr int kPlainTypingMs = 150;

void pauseAsTyping()
{
    QElapsedTimer typing;
    typing.start();
    while (!typing.hasExpired(kPlainTypingMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString extraChat(const QString& speaker) { return qEnvironmentVariable(("LOSSY_CHAT_" + speaker.toUpper()).toLatin1()); }

QString chatLine(const QString& speaker, int round)
{
    return QStringLiteral("\n[Player] %1 says round %2%3\n").arg(speaker).arg(round).arg(extraChat(speaker));
}

// Whether the other side's chat line of a round has been shown.
bool heard(frmConnPanel& panel, const QString& speaker, int round)
{
    return panel.txtIncoming->toPlainText().contains(chatLine(speaker, round));
}

// Every chat line of the other side arrived whole, in order, and never with a command in it.
void checkChat(frmConnPanel& panel, const QString& speaker, int rounds)
{
    const QString incoming = panel.txtIncoming->toPlainText();
    if (incoming.contains(QLatin1String("$$")))
        fail(QStringLiteral("a tag reached the chat box: a command was lost"));
    qsizetype at = 0;
    const bool plain = qEnvironmentVariableIntValue("LOSSY_PLAIN") == 1;
    for (int round = 1; round <= rounds; ++round) {
        if (!plain) {
            at = incoming.indexOf(QStringLiteral("\n[Player] %1 moves in round %2\n").arg(speaker).arg(round), at);
            if (at < 0)
                fail(QStringLiteral("%1's line before the move of round %2 never arrived").arg(speaker).arg(round));
        }
        at = incoming.indexOf(chatLine(speaker, round), at);
        if (at < 0)
            fail(QStringLiteral("%1's chat line of round %2 never arrived").arg(speaker).arg(round));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool host = args.value(1) == QLatin1String("host");
    if (args.size() != (host ? 5 : 6) || (!host && args.value(1) != QLatin1String("player")))
        fail(QStringLiteral("usage: lossy_peer host PORT ROUNDS LOG | player ADDRESS PORT ROUNDS LOG"));
    const int shift = host ? 0 : 1;
    const QString address = host ? QString() : args[2];
    const QString port = args[2 + shift];
    const int rounds = args[3 + shift].toInt();
    QFile log(args[4 + shift]);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        fail(QStringLiteral("cannot write %1").arg(log.fileName()));

    testing::TempEnvironment environment;
    lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
    if (qEnvironmentVariableIsSet("LOSSY_LANGUAGE"))
        lang::writeSetting(QStringLiteral("startLang"), qEnvironmentVariable("LOSSY_LANGUAGE"));
    testing::MainWindowFixture fixture;
    for (int i = 0; i < rounds + 1; ++i)
        fixture.prompter.answers.push_back(ui::Answer::Yes);
    frmMain& w = fixture.start();
    w.mnuView2p->trigger();
    frmConnPanel& panel = w.connectionPanel();
    shownPanel = &panel;
    sinceStart.start();
    QObject::connect(&panel, &frmConnPanel::stateShown, [&panel] {
        shownStates.append(QStringLiteral("%1 at %2 ms").arg(panel.txtState->text()).arg(sinceStart.elapsed()));
    });
    const bool plain = qEnvironmentVariableIntValue("LOSSY_PLAIN") == 1;
    if (plain && !host)
        panel.match.setGreets(false);
    panel.txtPort->setText(port);
    QRandomGenerator moves(host ? 20261 : 20262);
    // Watched in a real window: the chat, as it comes.
    if (qEnvironmentVariableIntValue("LOSSY_LINGER_MS") > 0)
        panel.SSTab1->setCurrentIndex(1);

    if (host) {
        click(panel.cmdConnect);
        // The player may come the moment the host listens.
        waitFor([&] { return state(panel) == QLatin1String("Listening") || state(panel) == QLatin1String("Connected"); },
                QStringLiteral("listening"));
        std::printf("listening\n");
        std::fflush(stdout);
    } else {
        click(panel.optMode[1]);
        panel.txtName->setText(address);
        // The host may not listen yet: try again until it answers.
        waitFor(
            [&] {
                reconnectIfEnded(panel);
                return state(panel) == QLatin1String("Connected");
            },
            QStringLiteral("the connection"));
    }
    waitFor([&] { return state(panel) == QLatin1String("Connected"); }, QStringLiteral("the player"));

    // Each side moves with a chat line just before and just after, so that commands and chat
    // lines are on their way together; before the next step it waits for the other side's
    // line, as a person would read it.
    for (int round = 1; round <= rounds; ++round) {
        const int move = int(moves.bounded(1, 4));
        if (host) {
            click(w.Command2);
            waitFor([&] { return w.Label2->text() == kYourTurn; }, QStringLiteral("the answer of round %1").arg(round));
            if (!plain)
                say(panel, QStringLiteral("host moves in round %1").arg(round));
            click(moveButton(w, move));
            if (plain)
                pauseAsTyping();
            say(panel, QStringLiteral("host says round %1").arg(round) + extraChat(QStringLiteral("host")));
            waitFor([&] { return w.Label14->text().toInt() == round; },
                    QStringLiteral("the result of round %1").arg(round));
            waitFor([&] { return heard(panel, QStringLiteral("player"), round); },
                    QStringLiteral("the player's chat line of round %1").arg(round));
        } else {
            waitFor(
                [&] {
                    // An older copy says nothing when it connects. When the last step of the
                    // handshake and the host's repeats of its answer are all lost, the host never
                    // took the connection this side thinks it has, and the system ends it a few
                    // seconds later; a person then presses Connect again, and so does this side
                    // until the game has begun.
                    if (plain && round == 1 && w.Label14->text().toInt() == 0)
                        reconnectIfEnded(panel);
                    return w.Command2->text() == QLatin1String("&Go...");
                },
                QStringLiteral("the host's move of round %1").arg(round));
            waitFor([&] { return heard(panel, QStringLiteral("host"), round); },
                    QStringLiteral("the host's chat line of round %1").arg(round));
            if (!plain)
                say(panel, QStringLiteral("player moves in round %1").arg(round));
            click(moveButton(w, move));
            if (plain)
                pauseAsTyping();
            say(panel, QStringLiteral("player says round %1").arg(round) + extraChat(QStringLiteral("player")));
            // Resolved at once against an older host's move, on the host's reveal in frames.
            waitFor([&] { return w.Label14->text().toInt() == round; },
                    QStringLiteral("the count of round %1").arg(round));
        }
        log.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                      .arg(round)
                      .arg(w.wins_amt)
                      .arg(w.loss_amt)
                      .arg(w.tie_amt)
                      .arg(w.Label14->text())
                      .toLatin1());
        log.flush();
    }

    if (const int linger = qEnvironmentVariableIntValue("LOSSY_LINGER_MS")) {
        QElapsedTimer shown;
        shown.start();
        while (!shown.hasExpired(linger))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (host) {
        checkChat(panel, QStringLiteral("player"), rounds);
        click(panel.cmdClose);
    } else {
        // What is still on its way goes out before the host ends the game.
        waitFor([&] { return state(panel) != QLatin1String("Connected"); }, QStringLiteral("the host to close"));
        checkChat(panel, QStringLiteral("host"), rounds);
    }
    std::printf("%s played %d rounds\n", host ? "host" : "player", rounds);
    return 0;
}
