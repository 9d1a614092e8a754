#include "ui/Controls.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class tst_controls : public QObject {
    Q_OBJECT
private slots:
    void optionButtonReactsToEveryNewSelection();
    void optionButtonsCanAllBeUnselected();
    void checkBoxReactsToEveryChangeOfState();
    void wrappedCheckBoxTakesClicksOnItsText();
    void labelReportsClicks();
};

void tst_controls::optionButtonReactsToEveryNewSelection()
{
    QWidget page;
    ui::OptionButton first(QStringLiteral("first"), QStringLiteral("&First"), &page);
    ui::OptionButton second(QStringLiteral("second"), QStringLiteral("&Second"), &page);
    second.move(0, 40);
    page.show();
    QSignalSpy firstClicks(&first, &ui::OptionButton::Click);
    QSignalSpy secondClicks(&second, &ui::OptionButton::Click);

    first.setValue(true);
    QCOMPARE(firstClicks.count(), 1);
    first.setValue(true);
    QCOMPARE(firstClicks.count(), 1);
    // A click on the choice already made changes nothing.
    QTest::mouseClick(&first, Qt::LeftButton);
    QCOMPARE(firstClicks.count(), 1);

    QTest::mouseClick(&second, Qt::LeftButton);
    QCOMPARE(secondClicks.count(), 1);
    QVERIFY(!first.value());
    QCOMPARE(firstClicks.count(), 1);
    second.setValue(false);
    QCOMPARE(secondClicks.count(), 1);
}

void tst_controls::optionButtonsCanAllBeUnselected()
{
    QWidget page;
    ui::OptionButton first(QStringLiteral("first"), QStringLiteral("First"), &page);
    ui::OptionButton second(QStringLiteral("second"), QStringLiteral("Second"), &page);
    first.setValue(true);
    first.setValue(false);
    QVERIFY(!first.value());
    QVERIFY(!second.value());
    QVERIFY(first.autoExclusive());
    second.setValue(true);
    QVERIFY(!first.value());
}

void tst_controls::checkBoxReactsToEveryChangeOfState()
{
    QWidget page;
    ui::CheckBox box(QStringLiteral("box"), QStringLiteral("&Box"), &page);
    page.show();
    QSignalSpy clicks(&box, &ui::CheckBox::Click);
    box.setValue(false);
    QCOMPARE(clicks.count(), 0);
    box.setValue(true);
    QCOMPARE(clicks.count(), 1);
    box.setValue(Qt::PartiallyChecked);
    QCOMPARE(clicks.count(), 2);
    box.setValue(Qt::PartiallyChecked);
    QCOMPARE(clicks.count(), 2);
    box.setValue(false);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    QCOMPARE(clicks.count(), 4);
    QCOMPARE(box.value(), Qt::Checked);
}

void tst_controls::wrappedCheckBoxTakesClicksOnItsText()
{
    QWidget page;
    ui::CheckBox box(QStringLiteral("box"), QStringLiteral("A caption long enough to need a second line here"), &page);
    box.setWordWrap(true);
    box.setGeometry(0, 0, 120, 40);
    page.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(110, 30));
    QCOMPARE(box.value(), Qt::Checked);

    ui::OptionButton option(QStringLiteral("option"), box.text(), &page);
    option.setWordWrap(true);
    option.setGeometry(0, 50, 120, 40);
    QSignalSpy clicks(&option, &ui::OptionButton::Click);
    QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(110, 30));
    QCOMPARE(clicks.count(), 1);
}

void tst_controls::labelReportsClicks()
{
    QWidget page;
    ui::Label label(QStringLiteral("label"), &page);
    label.setCaption(QStringLiteral("&Text"));
    label.resize(60, 20);
    page.show();
    QSignalSpy clicks(&label, &ui::Label::Click);
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(tst_controls)
#include "tst_controls.moc"
