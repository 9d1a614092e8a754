/*
 * Checks the rules of a round and the counters of the scoreboard on plain values, with no window
 * and no application object. The draw and slot tests take their rows from the matching _data
 * functions, while the others spell out their cases. The scoreboard tests also hold three things
 * together that must change as one: the slots, the labels that show them and the counters that the
 * game file keeps. Each test builds its own values, so their order does not matter.
 */
#include "files/GameFile.h"
#include "game/Round.h"
#include "game/Scoreboard.h"

#include <QTest>

#include <algorithm>
#include <limits>

class tst_round : public QObject {
    Q_OBJECT
private slots:
    void draw_data();
    void draw();
    void outOfRangeMovesHaveNoOutcome();
    void cheatingAlwaysWins();
    void incrementStopsAtTheTop();
    void scoreboardSlots_data();
    void scoreboardSlots();
    void scoreboardCountsAndLoads();
};

void tst_round::draw_data()
{
    // A row's value must have exactly its column's type, which is why the numbers below carry an
    // f.
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("move");
    QTest::newRow("zero") << 0.0f << 1;
    QTest::newRow("just below a third") << std::nextafter(1.0f / 3.0f, 0.0f) << 1;
    QTest::newRow("a half") << 0.5f << 2;
    QTest::newRow("two thirds") << 0.6667f << 3;
    // One more step up would be 1 itself. The value must still draw 3 and not reach a fourth move.
    QTest::newRow("largest float below one") << std::nextafter(1.0f, 0.0f) << 3;
}

void tst_round::draw()
{
    QFETCH(float, r);
    QFETCH(int, move);
    QCOMPARE(game::drawMove(r), move);
}

void tst_round::outOfRangeMovesHaveNoOutcome()
{
    // These are the neighbours of the valid range 1 to 3 and a negative. The other argument is a
    // valid move in both calls, so a refusal can only come from the bad one.
    for (qint16 bad : {qint16(0), qint16(4), qint16(-1)}) {
        QVERIFY(!game::outcomeOf(1, bad));
        QVERIFY(!game::outcomeOf(bad, 2));
    }
}

void tst_round::cheatingAlwaysWins()
{
    for (qint16 move = 1; move <= 3; ++move) {
        // The result is seen from the first argument, so the move that loses to it goes second.
        const auto outcome = game::outcomeOf(move, game::beatenBy(move));
        QVERIFY(outcome);
        QCOMPARE(outcome->result, game::Result::Win);
    }
}

void tst_round::incrementStopsAtTheTop()
{
    qint16 counter = 32766;
    game::increment(counter);
    QCOMPARE(counter, qint16(32767));
    game::increment(counter);
    QCOMPARE(counter, qint16(32767));
}

using game::Scoreboard;
using game::Slot;
using CounterField = qint16 Scoreboard::*;
// A member pointer can be a column type only once it is declared to the meta-type system.
Q_DECLARE_METATYPE(CounterField)

void tst_round::scoreboardSlots_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<CounterField>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("wins") << int(Slot::Wins) << &Scoreboard::wins_amt << "Label10";
    QTest::newRow("losses") << int(Slot::Losses) << &Scoreboard::loss_amt << "Label11";
    QTest::newRow("ties") << int(Slot::Ties) << &Scoreboard::tie_amt << "Label12";
    // The games total has no field of its own, so its row holds a null member pointer, which tests
    // false below.
    QTest::newRow("games") << int(Slot::Games) << CounterField() << "Label14";
    QTest::newRow("rocks") << int(Slot::RocksPlayed) << &Scoreboard::rocks_amt << "Label16";
    QTest::newRow("rock wins") << int(Slot::RockWins) << &Scoreboard::rw_amt << "Label18";
    QTest::newRow("rock losses") << int(Slot::RockLosses) << &Scoreboard::rl_amt << "Label20";
    QTest::newRow("papers") << int(Slot::PapersPlayed) << &Scoreboard::paps_amt << "Label22";
    QTest::newRow("paper wins") << int(Slot::PaperWins) << &Scoreboard::pw_amt << "Label24";
    QTest::newRow("paper losses") << int(Slot::PaperLosses) << &Scoreboard::pl_amt << "Label26";
    QTest::newRow("scissors") << int(Slot::ScissorsPlayed) << &Scoreboard::scis_amt << "Label28";
    QTest::newRow("scissors wins") << int(Slot::ScissorsWins) << &Scoreboard::sw_amt << "Label30";
    QTest::newRow("scissors losses") << int(Slot::ScissorsLosses) << &Scoreboard::sl_amt << "Label32";
}

void tst_round::scoreboardSlots()
{
    QFETCH(int, slot);
    QFETCH(CounterField, field);
    QFETCH(QString, label);
    Scoreboard board;
    QCOMPARE(board.counter(Slot(slot)), field ? &(board.*field) : nullptr);
    QCOMPARE(QString::fromLatin1(game::kSlotLabels[size_t(slot)]), label);
    // The game file keeps the counters in the same order, skipping the games total.
    const auto& fileSlots = files::kCounterSlots;
    QCOMPARE(std::find(fileSlots.begin(), fileSlots.end(), slot) != fileSlots.end(), bool(field));
}

void tst_round::scoreboardCountsAndLoads()
{
    Scoreboard board;
    board.wins_amt = 32767;
    board.count(Slot::Wins);
    QCOMPARE(board.wins_amt, qint16(32767));
    // Wins, losses and ties now add up to 32767 + 32767 + 5 = 65539, more than a qint16 holds.
    board.loss_amt = 32767;
    board.tie_amt = 5;
    // The total is held to the counters' range so that a saved game always fits the file.
    QCOMPARE(board.value(Slot::Games), qint16(32767));
    board.count(Slot::Games);
    QCOMPARE(board.value(Slot::Games), qint16(32767));

    // A load that stops at its fourth counter sets the three before it only.
    board.zero();
    // The 9 differs from both the 0 left by zero() and the 4 in the list, so it shows whether the
    // fourth counter was written.
    board.rocks_amt = 9;
    board.setCounters({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3);
    QCOMPARE(board.wins_amt, qint16(1));
    QCOMPARE(board.loss_amt, qint16(2));
    QCOMPARE(board.tie_amt, qint16(3));
    QCOMPARE(board.rocks_amt, qint16(9));
    board.setCounters({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12);
    QCOMPARE(board.sl_amt, qint16(12));
    // The list follows the file's order: wins, losses, ties, rocks, rock wins, then rock losses as
    // the sixth.
    QCOMPARE(board.rl_amt, qint16(6));
    QCOMPARE(board.paps_amt, qint16(7));
}

QTEST_APPLESS_MAIN(tst_round)
#include "tst_round.moc"
