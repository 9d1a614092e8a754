#include "game/Round.h"

#include <QTest>

#include <limits>

class tst_round : public QObject {
    Q_OBJECT
private slots:
    void draw_data();
    void draw();
    void outOfRangeMovesHaveNoOutcome();
    void cheatingAlwaysWins();
    void incrementStopsAtTheTop();
};

void tst_round::draw_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("move");
    QTest::newRow("zero") << 0.0f << 1;
    QTest::newRow("just below a third") << std::nextafter(1.0f / 3.0f, 0.0f) << 1;
    QTest::newRow("a half") << 0.5f << 2;
    QTest::newRow("two thirds") << 0.6667f << 3;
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
    for (qint16 bad : {qint16(0), qint16(4), qint16(-1)}) {
        QVERIFY(!game::outcomeOf(1, bad));
        QVERIFY(!game::outcomeOf(bad, 2));
    }
}

void tst_round::cheatingAlwaysWins()
{
    for (qint16 move = 1; move <= 3; ++move) {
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

QTEST_APPLESS_MAIN(tst_round)
#include "tst_round.moc"
