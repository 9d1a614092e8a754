#include "net/Endpoint.h"
#include "net/Frames.h"
#include "net/Match.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <deque>
#include <memory>

using net::Match;
using net::Protocol;

namespace {

// A game table as the main window keeps one: the moves enabled, the captions, the rounds
// counted from its own side.
struct Table final : net::RoundTable {
    Match* match = nullptr;
    QString language = QStringLiteral("ENG");
    QString label2;
    QString command2;
    bool moves = false;
    int clears = 0;
    QList<QPair<qint16, qint16>> picks;
    int wins = 0, losses = 0, ties = 0;

    QString keySL1() const override { return language; }
    void setLabel2(const QString& text) override { label2 = text; }
    void setCommand2Caption(const QString& caption) override { command2 = caption; }
    void setMovesEnabled(bool enabled) override { moves = enabled; }
    void ClearGameArea() override
    {
        ++clears;
        label2.clear();
        moves = true;
    }
    void myPick(qint16 yours, qint16 mine) override
    {
        picks.append({yours, mine});
        const int result = (yours - mine + 3) % 3;
        (result == 0 ? ties : result == 1 ? wins : losses) += 1;
        moves = false;
        match->roundResolved(yours, mine);
    }
    // A click on a move button, as the main window hands it on.
    void click(qint16 move)
    {
        if (const std::optional<qint16> theirs = match->moveMade(move))
            myPick(move, *theirs);
    }
};

// The panel: one new-game question open at a time, answered when the test says.
struct Panel final : net::RoundPanel {
    Match* match = nullptr;
    QStringList chat;
    QStringList notes;
    int asked = 0;
    int notReady = 0;
    bool questionOpen = false;

    void peerSaid(const QString& text) override { chat << text; }
    void note(const QString& entry) override { notes << entry; }
    void askNewGame() override
    {
        if (questionOpen)
            return;
        questionOpen = true;
        ++asked;
    }
    void tellNotReady() override { ++notReady; }
    void protocolChanged() override {}
    bool answer(bool yes)
    {
        if (!questionOpen)
            return false;
        questionOpen = false;
        match->answerNewGame(yes);
        return true;
    }
};

enum class Delivery { PerWrite, Coalesced, Bytewise };

// One end of a connection whose bytes reach the other end's match when the event loop runs.
struct Link final : net::MatchLink {
    Match* match = nullptr;
    Link* other = nullptr;
    qint16 state = net::sckClosed;
    quint32 closes = 0;
    Delivery delivery = Delivery::PerWrite;
    QByteArray written;
    std::deque<QByteArray> inbox;
    bool scheduled = false;
    // Arrivals wait, as on a link that holds them up, until released.
    bool held = false;

    // The far end has vanished: what is written goes nowhere.
    bool cut = false;

    void sendBytes(const QByteArray& bytes) override
    {
        if (state != net::sckConnected)
            return;
        written += bytes;
        if (!cut)
            other->arrive(bytes);
    }
    qint16 linkState() const override { return state; }
    quint32 linkCloses() const override { return closes; }
    void speakFrames() override { ++framesSpoken; }
    void dropLink() override
    {
        ++drops;
        state = net::sckError;
        match->linkChanged();
    }
    void closeLink() override
    {
        ++closes;
        state = net::sckClosed;
        match->linkChanged();
    }
    int framesSpoken = 0;
    int drops = 0;

    void arrive(const QByteArray& bytes)
    {
        inbox.push_back(bytes);
        schedule();
    }
    void schedule()
    {
        if (held || std::exchange(scheduled, true))
            return;
        QMetaObject::invokeMethod(match, [this] { deliver(); }, Qt::QueuedConnection);
    }
    void release()
    {
        held = false;
        schedule();
    }
    void deliver()
    {
        scheduled = false;
        if (state != net::sckConnected) {
            inbox.clear();
            return;
        }
        std::deque<QByteArray> pieces = std::exchange(inbox, {});
        if (delivery == Delivery::PerWrite) {
            for (const QByteArray& piece : pieces)
                match->bytesArrived(piece);
            return;
        }
        QByteArray all;
        for (const QByteArray& piece : pieces)
            all += piece;
        if (delivery == Delivery::Coalesced) {
            match->bytesArrived(all);
            return;
        }
        for (char byte : all)
            match->bytesArrived(QByteArray(1, byte));
    }
};

struct Side {
    Table table;
    Panel panel;
    Link link;
    Match match{link, table, panel};

    explicit Side(qint32 role)
    {
        table.match = &match;
        panel.match = &match;
        link.match = &match;
        match.vConnectMode = role;
        match.setWaits(30, 400);
    }
    QString notesText() const { return panel.notes.join(QString()); }
};

struct Game {
    Side host{0};
    Side player{1};

    explicit Game(bool framed)
    {
        host.link.other = &player.link;
        player.link.other = &host.link;
        player.match.setGreets(framed);
    }
    void connect()
    {
        for (Side* side : {&host, &player}) {
            side->link.state = net::sckConnected;
            side->match.linkChanged();
        }
    }
    void drop()
    {
        for (Side* side : {&host, &player}) {
            side->link.state = net::sckClosed;
            ++side->link.closes;
            side->match.linkChanged();
        }
    }
    bool settled(Protocol protocol)
    {
        return QTest::qWaitFor([&] { return host.match.protocol() == protocol && player.match.protocol() == protocol; });
    }
    // Lets every message on its way arrive and be acted on.
    void settle() { QTest::qWait(5); }
    // A win on one table is a loss on the other; a tie a tie on both.
    bool agree() const
    {
        return host.table.wins == player.table.losses && host.table.losses == player.table.wins &&
               host.table.ties == player.table.ties;
    }
    int rounds() const { return host.table.wins + host.table.losses + host.table.ties; }
    void newGame(bool yes = true)
    {
        host.match.newGameClicked();
        settle();
        player.panel.answer(yes);
        settle();
    }
};

QString scoreOf(const Table& t) { return QStringLiteral("%1/%2/%3").arg(t.wins).arg(t.losses).arg(t.ties); }

}  // namespace

class tst_match : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data();

    void nineOutcomes();
    void newGameBothWays();
    void hostMovesAgainAfterClear();
    void answersCrossAMoveAgain();
    void playerOutOfTurnAfterClear();
    void peerLeavesMidRound();
    void anySequenceOfClicksAgrees();

    void framedOnlyWhenBothGreet();
    void greetingAloneThenHeldBack();
    void framedStreamInAnyArrivals_data();
    void framedStreamInAnyArrivals();
    void unansweredRoundIsVoided();
    void lateGreetingStillSwitches();
    void openingCutAnywhere();
    void brokenRoundToldInTheTablesLanguage_data();
    void brokenRoundToldInTheTablesLanguage();
    void silentPeerEndsOnlyAFramedConnection();
    void firstFramedVersionGetsNoKeepAlive();
    void unreadableStreamToldInTheTablesLanguage_data();
    void unreadableStreamToldInTheTablesLanguage();

private:
    static bool framed()
    {
        QFETCH_GLOBAL(bool, framed);
        return framed;
    }
    std::unique_ptr<Game> connected()
    {
        auto game = std::make_unique<Game>(framed());
        game->connect();
        if (!game->settled(framed() ? Protocol::Framed : Protocol::Plain))
            return nullptr;
        return game;
    }
};

void tst_match::initTestCase_data()
{
    QTest::addColumn<bool>("framed");
    QTest::newRow("plain") << false;
    QTest::newRow("framed") << true;
}

void tst_match::nineOutcomes()
{
    auto game = connected();
    QVERIFY(game);
    Table& h = game->host.table;
    Table& p = game->player.table;
    int round = 0;
    for (qint16 hostMove = 1; hostMove <= 3; ++hostMove) {
        for (qint16 playerMove = 1; playerMove <= 3; ++playerMove) {
            ++round;
            game->newGame();
            QVERIFY(h.moves);
            QCOMPARE(h.label2, QStringLiteral("It is now your turn..."));
            h.click(hostMove);
            QCOMPARE(h.command2, QStringLiteral("&Wait..."));
            QTRY_VERIFY(p.moves);
            QCOMPARE(p.command2, QStringLiteral("&Go..."));
            p.click(playerMove);
            QTRY_COMPARE(h.picks.size(), round);
            QTRY_COMPARE(p.picks.size(), round);
            QCOMPARE(h.picks.last(), (QPair<qint16, qint16>(hostMove, playerMove)));
            QCOMPARE(p.picks.last(), (QPair<qint16, qint16>(playerMove, hostMove)));
            QCOMPARE(h.command2, QStringLiteral("&New Game..."));
            QVERIFY2(game->agree(), qPrintable(scoreOf(h) + u' ' + scoreOf(p)));
        }
    }
    QCOMPARE(h.wins + h.losses + h.ties, 9);
    QCOMPARE(h.ties, 3);
    QVERIFY(game->host.panel.notes.isEmpty() && game->player.panel.notes.isEmpty());
}

void tst_match::newGameBothWays()
{
    auto game = connected();
    QVERIFY(game);
    game->newGame(false);
    QCOMPARE(game->host.panel.notReady, 1);
    QCOMPARE(game->host.table.clears, 0);
    QCOMPARE(game->player.match.onewgame, qint16(7));
    game->newGame(true);
    QCOMPARE(game->player.match.onewgame, qint16(6));
    QCOMPARE(game->host.table.clears, 1);
    QCOMPARE(game->player.table.clears, 1);
    QVERIFY(game->host.table.moves);
    QVERIFY(!game->player.table.moves);
    // The player's New Game asks nothing.
    const QByteArray before = game->player.link.written;
    game->player.match.newGameClicked();
    QCOMPARE(game->player.link.written, before);
    QVERIFY(game->host.panel.notes.isEmpty());
}

void tst_match::hostMovesAgainAfterClear()
{
    auto game = connected();
    QVERIFY(game);
    game->newGame();
    game->host.table.click(1);
    QTRY_VERIFY(game->player.table.moves);
    // Clear enables the host's moves while it waits; its second move is the round's.
    game->host.table.ClearGameArea();
    game->host.table.click(2);
    game->settle();
    game->player.table.click(3);
    QTRY_COMPARE(game->host.table.picks.size(), 1);
    QTRY_COMPARE(game->player.table.picks.size(), 1);
    QCOMPARE(game->host.table.picks.first(), (QPair<qint16, qint16>(2, 3)));
    QVERIFY(game->agree());
}

void tst_match::answersCrossAMoveAgain()
{
    auto game = connected();
    QVERIFY(game);
    game->newGame();
    game->host.table.click(1);
    QTRY_VERIFY(game->player.table.moves);
    // The player answers while the host's second move is already on its way.
    game->player.table.click(2);
    game->host.table.ClearGameArea();
    game->host.table.click(3);
    game->settle();
    game->settle();
    if (game->player.table.moves)
        game->player.table.click(1);
    game->settle();
    game->settle();
    QVERIFY2(game->agree(), qPrintable(scoreOf(game->host.table) + u' ' + scoreOf(game->player.table)));
    QVERIFY(game->host.panel.notes.isEmpty() && game->player.panel.notes.isEmpty());
}

void tst_match::playerOutOfTurnAfterClear()
{
    auto game = connected();
    QVERIFY(game);
    game->newGame();
    game->host.table.click(1);
    QTRY_VERIFY(game->player.table.moves);
    game->player.table.click(1);
    QTRY_COMPARE(game->host.table.ties, 1);
    QTRY_COMPARE(game->player.table.ties, 1);
    // Clear enables the player's moves; a click no host move invited counts nowhere.
    game->player.table.ClearGameArea();
    game->player.table.click(3);
    game->settle();
    QCOMPARE(game->player.table.picks.size(), 1);
    QCOMPARE(game->host.table.picks.size(), 1);
    QVERIFY(!game->player.table.moves);
    QCOMPARE(game->player.table.label2, QStringLiteral("Wait for the host's move."));
    QVERIFY(game->agree());
}

void tst_match::peerLeavesMidRound()
{
    auto game = connected();
    QVERIFY(game);
    game->newGame();
    game->host.table.click(2);
    QTRY_VERIFY(game->player.table.moves);
    game->drop();
    game->player.table.click(1);
    game->settle();
    QCOMPARE(game->rounds(), 0);
    QVERIFY(game->player.table.picks.isEmpty());
    // Connected again, a new game counts on both sides as before.
    game->connect();
    QVERIFY(game->settled(framed() ? Protocol::Framed : Protocol::Plain));
    game->newGame();
    game->host.table.click(3);
    QTRY_VERIFY(game->player.table.moves);
    game->player.table.click(1);
    QTRY_COMPARE(game->host.table.picks.size(), 1);
    QTRY_COMPARE(game->player.table.picks.size(), 1);
    QVERIFY(game->agree());
    QCOMPARE(game->host.table.losses, 1);
}

void tst_match::anySequenceOfClicksAgrees()
{
    // Seeded runs of whatever a user may click, with the messages of each side arriving at
    // any moment in between: both tables agree at the end of every run.
    const quint32 only = qEnvironmentVariableIntValue("MATCH_SEED");
    int counted = 0;
    for (quint32 seed = only ? only : 1; seed <= (only ? only : 150); ++seed) {
        auto game = connected();
        QVERIFY(game);
        QRandomGenerator random(seed);
        QStringList steps;
        for (int i = 0; i < 40; ++i) {
            switch (random.bounded(9)) {
            case 0:
                steps << QStringLiteral("host new game");
                game->host.match.newGameClicked();
                break;
            case 1:
            case 2:
                if (game->host.table.moves) {
                    const qint16 move = qint16(random.bounded(1, 4));
                    steps << QStringLiteral("host %1").arg(move);
                    game->host.table.click(move);
                }
                break;
            case 3:
                steps << QStringLiteral("host clear");
                game->host.table.ClearGameArea();
                break;
            case 4:
            case 5:
                if (game->player.table.moves) {
                    const qint16 move = qint16(random.bounded(1, 4));
                    steps << QStringLiteral("player %1").arg(move);
                    game->player.table.click(move);
                }
                break;
            case 6:
                steps << QStringLiteral("player clear");
                game->player.table.ClearGameArea();
                break;
            case 7: {
                const bool yes = random.bounded(4) != 0;
                if (game->player.panel.answer(yes))
                    steps << (yes ? QStringLiteral("yes") : QStringLiteral("no"));
                break;
            }
            case 8:
                steps << QStringLiteral("wait");
                game->settle();
                break;
            }
        }
        // Whatever was on its way arrives; a round still open stays uncounted on both sides.
        game->settle();
        game->settle();
        counted += game->rounds();
        QVERIFY2(game->agree(), qPrintable(QStringLiteral("seed %1: host %2, player %3 after %4")
                                               .arg(seed)
                                               .arg(scoreOf(game->host.table), scoreOf(game->player.table),
                                                    steps.join(QStringLiteral(", ")))));
        // Honest sides never see a broken round.
        QVERIFY2(game->host.panel.notes.isEmpty() && game->player.panel.notes.isEmpty(),
                 qPrintable(QStringLiteral("seed %1: %2 / %3 after %4")
                                .arg(seed)
                                .arg(game->host.notesText(), game->player.notesText(), steps.join(QStringLiteral(", ")))));
    }
    // The runs did play rounds, not only clicks that led nowhere.
    QVERIFY2(only || counted > 40, qPrintable(QString::number(counted)));
}

void tst_match::framedOnlyWhenBothGreet()
{
    Game game(framed());
    game.connect();
    QVERIFY(game.settled(framed() ? Protocol::Framed : Protocol::Plain));
    if (framed())
        QVERIFY(game.host.link.written.startsWith(net::kGreetingHead));
    else
        // The older copy said nothing; the new one only its greeting.
        QCOMPARE(game.player.link.written, QByteArray());
}

void tst_match::greetingAloneThenHeldBack()
{
    if (framed())
        QSKIP("against an older copy only");
    // The host's New Game pressed the moment the connection is up waits for the greeting's
    // answer, so that the greeting reaches an older copy as an arrival of its own.
    Game game(false);
    game.host.match.setWaits(200, 400);
    game.connect();
    game.host.match.newGameClicked();
    const QByteArray greeting = game.host.link.written;
    QCOMPARE(greeting.size(), net::kGreetingLength);
    QTest::qWait(100);
    QCOMPARE(game.host.link.written, greeting);
    QVERIFY(game.settled(Protocol::Plain));
    QCOMPARE(game.host.link.written, greeting + "$$cmd$$newgame");
    QTRY_COMPARE(game.player.panel.asked, 1);
}

void tst_match::framedStreamInAnyArrivals_data()
{
    QTest::addColumn<int>("delivery");
    QTest::newRow("one arrival each") << int(Delivery::PerWrite);
    QTest::newRow("all in one") << int(Delivery::Coalesced);
    QTest::newRow("byte by byte") << int(Delivery::Bytewise);
}

void tst_match::framedStreamInAnyArrivals()
{
    if (!framed())
        QSKIP("frames only");
    QFETCH(int, delivery);
    Game game(true);
    for (Side* side : {&game.host, &game.player})
        side->link.delivery = Delivery(delivery);
    game.connect();
    QVERIFY(game.settled(Protocol::Framed));
    const QStringList lines{QStringLiteral("Γειά σου"), QStringLiteral("Günaydın, ışık"), QStringLiteral("こんにちは、世界"),
                            QStringLiteral("مرحبا بالعالم"), QStringLiteral("🎲✂️📄🪨"), QString(),
                            QStringLiteral("line\r\nbreak"), QString(64 * 1024, u'x')};
    // Chat right before and right after every command, nothing waited for.
    for (const QString& line : lines)
        QVERIFY(game.host.match.sendChat(line));
    game.host.match.newGameClicked();
    for (const QString& line : lines)
        QVERIFY(game.host.match.sendChat(line));
    QTRY_COMPARE(game.player.panel.chat.size(), 2 * lines.size());
    QCOMPARE(game.player.panel.chat, lines + lines);
    QTRY_COMPARE(game.player.panel.asked, 1);
    game.player.panel.answer(true);
    QTRY_VERIFY(game.host.table.moves);
    game.host.table.click(2);
    QVERIFY(game.host.match.sendChat(lines[2]));
    QTRY_VERIFY(game.player.table.moves);
    game.player.table.click(3);
    QVERIFY(game.player.match.sendChat(lines[3]));
    QTRY_COMPARE(game.player.table.wins, 1);
    QTRY_COMPARE(game.host.table.losses, 1);
    QTRY_COMPARE(game.host.panel.chat, QStringList{lines[3]});
}

void tst_match::unansweredRoundIsVoided()
{
    if (!framed())
        QSKIP("the plain protocol waits as long as the other side takes");
    auto game = connected();
    QVERIFY(game);
    game->newGame();
    game->host.table.click(1);
    QTRY_VERIFY(game->player.table.moves);
    // The player never moves: after the wait the host's round does not count, and it may move again.
    QTRY_COMPARE(game->host.panel.notes.size(), 1);
    QCOMPARE(game->host.panel.notes.first(),
             QStringLiteral("\r\n\u25CF The other player did not answer within a minute; the round does not count.\r\n"));
    QVERIFY(game->host.table.moves);
    // Its late move is no lie, and counts nowhere.
    game->player.table.click(2);
    QTest::qWait(600);
    QCOMPARE(game->rounds(), 0);
    QVERIFY(game->player.table.picks.isEmpty());
    QCOMPARE(game->host.panel.notes.size(), 1);
    QCOMPARE(game->player.panel.notes.size(), 1);
    // The round is played again.
    game->host.table.click(3);
    QTRY_VERIFY(game->player.table.moves);
    game->player.table.click(3);
    QTRY_COMPARE(game->host.table.ties, 1);
    QTRY_COMPARE(game->player.table.ties, 1);
}

void tst_match::lateGreetingStillSwitches()
{
    if (!framed())
        QSKIP("two new copies only");
    // The player's greeting is held up past the host's wait: the host has settled on the plain
    // protocol by then, and still ends in frames with the player.
    Game game(true);
    game.host.match.setWaits(10, 400);
    game.player.match.setWaits(1000, 400);
    game.host.link.held = true;
    game.connect();
    QTRY_COMPARE(game.host.match.protocol(), Protocol::Plain);
    QCOMPARE(game.player.match.protocol(), Protocol::Unsettled);
    game.host.link.release();
    QVERIFY(game.settled(Protocol::Framed));
    game.newGame();
    game.host.table.click(1);
    QTRY_VERIFY(game.player.table.moves);
    game.player.table.click(2);
    QTRY_COMPARE(game.host.table.losses, 1);
    QTRY_COMPARE(game.player.table.wins, 1);
}

void tst_match::openingCutAnywhere()
{
    if (!framed())
        QSKIP("once is enough");
    // What a new host sends first, cut in two at every point: the greeting, the switch, chat
    // and a question are all taken.
    const QByteArray stream = net::greetingWord(QByteArray(16, '\x5a')) + net::kSwitchWord.toByteArray() +
                              net::encodeMessage({net::MessageKind::Chat, QStringLiteral("こんにちは")}) +
                              net::encodeMessage({net::MessageKind::NewGame});
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        Side player(1);
        Link sink;
        sink.match = &player.match;
        player.link.other = &sink;
        player.link.state = net::sckConnected;
        player.match.linkChanged();
        player.match.bytesArrived(stream.first(cut));
        player.match.bytesArrived(stream.sliced(cut));
        QCoreApplication::processEvents();
        if (player.match.protocol() != Protocol::Framed || player.panel.chat != QStringList{QStringLiteral("こんにちは")} ||
            player.panel.asked != 1)
            QFAIL(qPrintable(QStringLiteral("cut at %1").arg(cut)));
        // It answered with its own switch, after its greeting.
        QVERIFY(player.link.written.endsWith(net::kSwitchWord));
    }
}

void tst_match::brokenRoundToldInTheTablesLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("unreadable");
    const QString english = "The other player's move did not match what it promised; the round does not count.";
    const QString englishUnreadable =
        "The other player's program sent something that cannot be read; the connection was closed.";
    QTest::newRow("ENG") << "ENG" << english << englishUnreadable;
    QTest::newRow("ESP") << "ESP" << "La jugada del otro jugador no coincide con lo que prometió; la ronda no cuenta."
                         << "El programa del otro jugador envió algo que no se puede leer; se cerró la conexión.";
    QTest::newRow("FRA") << "FRA"
                         << "Le coup de l'autre joueur ne correspond pas à ce qu'il avait promis ; la manche ne compte pas."
                         << "Le programme de l'autre joueur a envoyé quelque chose d'illisible ; la connexion a été fermée.";
    QTest::newRow("DEU") << "DEU"
                         << "Der Zug des anderen Spielers passt nicht zu dem, was er versprochen hat; die Runde zählt nicht."
                         << "Das Programm des anderen Spielers hat etwas Unlesbares gesendet; die Verbindung wurde geschlossen.";
    QTest::newRow("another code: English") << "XYZ" << english << englishUnreadable;
}

void tst_match::brokenRoundToldInTheTablesLanguage()
{
    if (!framed())
        QSKIP("frames only");
    QFETCH(QString, language);
    QFETCH(QString, line);
    auto game = connected();
    QVERIFY(game);
    game->host.table.language = language;
    game->newGame();
    game->host.table.click(1);
    QTRY_VERIFY(game->player.table.moves);
    // A message of a kind no copy sends, then the same again: one line, nothing counted.
    const QByteArray unknown("\0\0\0\6\x09slose", 10);
    game->host.match.bytesArrived(unknown);
    game->host.match.bytesArrived(unknown);
    QTRY_COMPARE(game->host.panel.notes, QStringList{QStringLiteral("\r\n\u25CF ") + line + QStringLiteral("\r\n")});
    QCOMPARE(game->rounds(), 0);
    // The promise is void: the player's late answer counts nowhere, and the host moves again.
    QVERIFY(game->host.table.moves);
    QCOMPARE(game->host.table.command2, QStringLiteral("&New Game..."));
}

// Between two copies in frames each says every few short silences that it is there, so a live
// but quiet connection stays; once one side hears nothing for the longer silence, its peer
// has vanished and the connection ends as a dead link does. The plain protocol adds nothing
// of its own to the wire and leaves a dead link to the system.
void tst_match::silentPeerEndsOnlyAFramedConnection()
{
    Game game(framed());
    for (Side* side : {&game.host, &game.player})
        side->match.setLiveness(40, 300);
    game.connect();
    QVERIFY(game.settled(framed() ? Protocol::Framed : Protocol::Plain));
    game.settle();
    QCOMPARE(game.host.link.framesSpoken, framed() ? 1 : 0);
    QCOMPARE(game.player.link.framesSpoken, framed() ? 1 : 0);
    const QByteArray before = game.host.link.written;
    QTest::qWait(1000);
    for (Side* side : {&game.host, &game.player}) {
        QCOMPARE(side->link.drops, 0);
        QCOMPARE(side->link.state, net::sckConnected);
        QVERIFY(side->panel.chat.isEmpty() && side->panel.notes.isEmpty());
    }
    const QByteArray since = game.host.link.written.sliced(before.size());
    if (framed()) {
        const QByteArray keepAlive("\0\0\0\1\x08", 5);
        QVERIFY2(since.size() >= 5 * keepAlive.size(), qPrintable(since.toHex()));
        QCOMPARE(since, keepAlive.repeated(since.size() / keepAlive.size()));
    } else {
        QCOMPARE(since, QByteArray());
    }
    // The player vanishes: nothing of its reaches the host any more.
    game.player.link.cut = true;
    QElapsedTimer silent;
    silent.start();
    if (!framed()) {
        QTest::qWait(1000);
        QCOMPARE(game.host.link.drops, 0);
        QCOMPARE(game.host.link.state, net::sckConnected);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(game.host.link.drops, 1, 3000);
    QVERIFY2(silent.elapsed() >= 250, qPrintable(QString::number(silent.elapsed())));
    QCOMPARE(game.host.link.state, net::sckError);
    QCOMPARE(game.host.match.protocol(), Protocol::Unsettled);
    QTest::qWait(500);
    QCOMPARE(game.host.link.drops, 1);
}

// A copy of the first framed version reads frames but knows no keep-alive: it would take one
// as an unknown message and void its round. It is sent none, and its silences end nothing.
void tst_match::firstFramedVersionGetsNoKeepAlive()
{
    if (!framed())
        QSKIP("frames only");
    Side host(0);
    host.match.setLiveness(40, 300);
    host.link.cut = true;
    host.link.state = net::sckConnected;
    host.match.linkChanged();
    QVERIFY(host.link.written.startsWith("$$cmd$$zvn-hello/03/"));
    host.match.bytesArrived("$$cmd$$zvn-hello/02/" + QByteArray(32, 'a'));
    host.match.bytesArrived(net::kSwitchWord.toByteArray());
    QTRY_COMPARE(host.match.protocol(), Protocol::Framed);
    const QByteArray before = host.link.written;
    QTest::qWait(800);
    QCOMPARE(host.link.written, before);
    QCOMPARE(host.link.framesSpoken, 0);
    QCOMPARE(host.link.drops, 0);
    QCOMPARE(host.link.state, net::sckConnected);
    // Frames still carry what the user does.
    host.match.moveMade(1);
    QVERIFY(host.link.written.size() > before.size());
    QCOMPARE(host.link.written.at(before.size()), '\0');
}

void tst_match::unreadableStreamToldInTheTablesLanguage_data() { brokenRoundToldInTheTablesLanguage_data(); }

// A greeting sent again after the switch, byte by byte: the frames cannot be found again, so
// the connection ends once, with one line, and nothing after the bytes is acted on.
void tst_match::unreadableStreamToldInTheTablesLanguage()
{
    if (!framed())
        QSKIP("frames only");
    QFETCH(QString, language);
    QFETCH(QString, unreadable);
    auto game = connected();
    QVERIFY(game);
    game->host.table.language = language;
    const quint32 closes = game->host.link.closes;
    const QByteArray stream = net::greetingWord(QByteArray(net::kGreetingNonceBytes, 'g')) +
                              net::encodeMessage({net::MessageKind::NewYes});
    for (char byte : stream)
        game->host.match.bytesArrived(QByteArray(1, byte));
    game->settle();
    QCOMPARE(game->host.panel.notes, QStringList{QStringLiteral("\r\n\u25CF ") + unreadable + QStringLiteral("\r\n")});
    QCOMPARE(game->host.link.closes, closes + 1);
    QCOMPARE(game->host.link.state, net::sckClosed);
    QCOMPARE(game->host.match.protocol(), Protocol::Unsettled);
    QCOMPARE(game->host.table.clears, 0);
    QCOMPARE(game->host.link.drops, 0);
}

QTEST_MAIN(tst_match)
#include "tst_match.moc"
