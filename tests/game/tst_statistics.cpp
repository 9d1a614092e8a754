/*
 * Drives the main window and its clear-statistics dialog as a player would, by mouse, keys and
 * accessibility actions, then checks counters, captions, stored settings and window state. init()
 * resets the settings and builds a new window fixture before each test or data row, and cleanup()
 * destroys it. Tests that need counts play three scripted rounds, then either answer the dialog or
 * take the silent way that the clrHides setting selects. Settings that the window should begin
 * with must be written before start(). The last test runs the same dialog on a small fake table
 * instead of the window.
 */
#include "game/frmClrDlg.h"
#include "files/FileCommands.h"
#include "game/frmMain.h"
#include "lang/Settings.h"
#include "support/TestSupport.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

using testing::drawing;

namespace {

// Just the fields and calls the dialog works on, to show that it needs nothing else.
class FakeTable final : public game::ClearDialogTable {
public:
    // A real widget, because the dialog disables its owner while open and enables it again when
    // answered, and the test reads that state here.
    QWidget owner;
    QString caption = QStringLiteral("Zorvane -- a.zvn");
    QString currentFile = QStringLiteral("a.zvn");
    bool dialogNameCleared = false;
    // Starts at neither 0 nor 5, so both outcomes show as a change: clearing counts one more and
    // gives 5, closing resets to 0.
    qint16 changes = 4;
    // A count and not a flag, so that one Ok which zeroed twice would show up as 2.
    int zeroed = 0;

    QWidget* window() override { return &owner; }
    void showCaptionWithoutFile() override { caption = QStringLiteral("Zorvane"); }
    void clearDialogFileName() override { dialogNameCleared = true; }
    void setCurrentFile(const QString& name) override { currentFile = name; }
    qint16 doneSomething() const override { return changes; }
    void setDoneSomething(qint16 count) override { changes = count; }
    void zeroStatistics() override { ++zeroed; }
};

}  // namespace

class tst_statistics : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void widerAndNarrowerWindowIsRemembered();
    void clearStatisticsOpensTheDialog_data();
    void clearStatisticsOpensTheDialog();
    void dialogTextsFollowTheLanguage();
    void okClearsTheCurrentGame();
    void okClosesTheCurrentGame();
    void cancelClearsNothingButChoicesAreStored_data();
    void cancelClearsNothingButChoicesAreStored();
    void labelTogglesTheBox();
    void withoutAskingClearsAtOnce();
    void withoutAskingAfterClosingAGame();
    void settingsPreselectTheDialog();
    void dialogAgainstASmallTable_data();
    void dialogAgainstASmallTable();

private:
    // The window belongs to the current fixture. A test that replaces fixture_ has to drop the
    // reference first, which is why widerAndNarrowerWindowIsRemembered() keeps it inside a block.
    frmMain& start() { return fixture_->start(); }
    frmMain& playThreeRounds()
    {
        // One drawing for each of the three clicks below, set before the window starts, so the
        // rounds do not depend on chance.
        fixture_->draws = {drawing(3), drawing(1), drawing(1)};
        frmMain& w = start();
        QTest::mouseClick(w.Option1, Qt::LeftButton);
        QTest::mouseClick(w.Option2, Qt::LeftButton);
        QTest::mouseClick(w.Option3, Qt::LeftButton);
        return w;
    }
    // A failing QCOMPARE returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next line.
    static void verifyZeroed(const frmMain& w)
    {
        // The texts on show and the fields behind them are separate state, so both are checked:
        // thirteen labels here, twelve fields in the sum below.
        for (ui::Label* counter : {w.Label10, w.Label11, w.Label12, w.Label14, w.Label16, w.Label18, w.Label20,
                                   w.Label22, w.Label24, w.Label26, w.Label28, w.Label30, w.Label32})
            QCOMPARE(counter->text(), QStringLiteral("0"));
        QCOMPARE(w.wins_amt + w.loss_amt + w.tie_amt + w.rocks_amt + w.paps_amt + w.scis_amt + w.rw_amt + w.pw_amt +
                     w.sw_amt + w.rl_amt + w.pl_amt + w.sl_amt,
                 0);
    }

    // Made by the first init() and kept for the whole run. It is declared before fixture_, so it
    // is also destroyed after it.
    std::unique_ptr<testing::TempEnvironment> env_;
    std::unique_ptr<testing::MainWindowFixture> fixture_;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// settings that an earlier one stored.
void tst_statistics::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    // The reset has to come before the write below, which it would otherwise wipe out, and both
    // before any window reads the settings.
    env_->resetStore();
    lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
    fixture_ = std::make_unique<testing::MainWindowFixture>();
}

// Qt Test runs this after a failed test too, so a window left open half-way through does not live
// on into the next test.
void tst_statistics::cleanup() { fixture_.reset(); }

// Follows the statsMore setting through three starts of the window: widened and stored as TRUE,
// found wide and narrowed to FALSE, found narrow. One of the two pictures is on show at a time,
// Picture11 to widen and Picture12 to narrow.
void tst_statistics::widerAndNarrowerWindowIsRemembered()
{
    {
        frmMain& w = start();
        QTest::mouseClick(w.Picture11, Qt::LeftButton);
        QCOMPARE(w.outerWidth(), ui::twips(7590));
        QCOMPARE(lang::readSetting(QStringLiteral("statsMore"), QString()), QStringLiteral("TRUE"));
        QVERIFY(w.Picture11->isHidden());
        QVERIFY(w.Picture12->isVisible());
        QCOMPARE(w.Picture12->pos(), ui::twips(5040, 3960));
        // The column beyond the line is now on show.
        QVERIFY(w.Label32->geometry().right() < w.width());
    }
    // A new fixture without a reset of the store acts as the next run of the program: only what
    // was written to the settings carries over.
    fixture_ = std::make_unique<testing::MainWindowFixture>();
    {
        frmMain& w = start();
        QCOMPARE(w.outerWidth(), ui::twips(7590));
        QVERIFY(w.Picture12->isVisible());
        QTest::mouseClick(w.Picture12, Qt::LeftButton);
        QCOMPARE(w.outerWidth(), ui::twips(5880));
        QCOMPARE(lang::readSetting(QStringLiteral("statsMore"), QString()), QStringLiteral("FALSE"));
        QVERIFY(w.Picture11->isVisible());
        QVERIFY(w.Picture12->isHidden());
    }
    fixture_ = std::make_unique<testing::MainWindowFixture>();
    QCOMPARE(start().outerWidth(), ui::twips(5880));
}

void tst_statistics::clearStatisticsOpensTheDialog_data()
{
    // The name picks the branch in the test. Its last branch takes whatever matches no other, so a
    // new row without a branch of its own would run as an assistive press.
    QTest::addColumn<QString>("how");
    QTest::newRow("menu") << "menu";
    QTest::newRow("F11") << "F11";
    QTest::newRow("double-click") << "double-click";
    // A button to the keyboard and assistive tools, so one click, Space or a press is enough.
    QTest::newRow("click") << "click";
    QTest::newRow("Space") << "Space";
    QTest::newRow("assistive press") << "assistive press";
}

void tst_statistics::clearStatisticsOpensTheDialog()
{
    QFETCH(QString, how);
    frmMain& w = playThreeRounds();
    if (how == QLatin1String("menu")) {
        w.mnuViewStats->trigger();
    } else if (how == QLatin1String("F11")) {
        // A shortcut fires only in the active window, so the key has to wait until the activation
        // has really happened.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F11);
    } else if (how == QLatin1String("double-click")) {
        QTest::mouseDClick(w.Picture7, Qt::LeftButton);
    } else if (how == QLatin1String("click")) {
        QTest::mouseClick(w.Picture7, Qt::LeftButton);
    } else if (how == QLatin1String("Space")) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Picture7->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.Picture7, Qt::Key_Space);
    } else {
        // Goes the way a screen reader does: it asks for the accessible object, expects the role
        // of a button and triggers its press action without any mouse or key event.
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(w.Picture7);
        QVERIFY(picture && picture->actionInterface());
        QCOMPARE(picture->role(), QAccessible::Button);
        picture->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    frmClrDlg* dialog = w.clearDialogIfLoaded();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The dialog holds the main window back by disabling it, so isEnabled() is the sign both of an
    // open question here and of an answered one below.
    QVERIFY(!w.isEnabled());
    // Nothing is cleared until the dialog is answered.
    QCOMPARE(w.Label14->text(), QStringLiteral("3"));
    QCOMPARE(dialog->objectName(), QStringLiteral("frmClrDlg"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    // Equal minimum and maximum sizes are how a window of fixed size shows itself in Qt.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    // The keys go to the dialog, where Esc is Cancel.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    // A real key press goes to the widget with the focus; the dialog itself is used only when
    // nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
    QVERIFY(dialog->isHidden());
    QVERIFY(w.isEnabled());
    QCOMPARE(w.Label14->text(), QStringLiteral("3"));
}

void tst_statistics::dialogTextsFollowTheLanguage()
{
    // Written before start(), because the dialog is already loaded, though hidden, when the window
    // has started, and has its texts by then.
    lang::writeSetting(QStringLiteral("startLang"), QStringLiteral("FRA"));
    frmMain& w = start();
    frmClrDlg* dialog = w.clearDialogIfLoaded();
    QVERIFY(dialog);
    QVERIFY(dialog->isHidden());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Efface l'Statistiques"));
    QCOMPARE(dialog->Option1->text(), QStringLiteral("Effacez le jeu actuel"));
    QCOMPARE(dialog->Option2->text(), QStringLiteral("Fermez le jeu actuel"));
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Ne pas afficher ce message ultérieurement"));
    QCOMPARE(dialog->Command1->text(), QStringLiteral("&Continuar"));
    QCOMPARE(dialog->Command2->text(), QStringLiteral("&Annuler"));
}

void tst_statistics::okClearsTheCurrentGame()
{
    frmMain& w = playThreeRounds();
    const QString title = w.windowTitle();
    const QString picturesBefore = w.Label3->text();
    w.mnuViewStats->trigger();
    frmClrDlg& dialog = *w.clearDialogIfLoaded();
    QVERIFY(dialog.Option1->isChecked());
    dialog.Command1->click();

    verifyZeroed(w);
    QCOMPARE(dialog.newGame, qint16(0));
    // Three rounds made three changes and the clearing is the fourth. The count is not 0, so the
    // exit below asks once before it goes on.
    QCOMPARE(w.doneSomething, qint16(4));
    QCOMPARE(w.windowTitle(), title);
    // The play area is not touched.
    QCOMPARE(w.Label3->text(), picturesBefore);
    QVERIFY(w.Picture2->isVisible());
    QVERIFY(dialog.isHidden());
    QVERIFY(w.isEnabled());

    w.mnuFileExit->trigger();
    QCOMPARE(fixture_->prompter.messages.size(), 1);
}

void tst_statistics::okClosesTheCurrentGame()
{
    frmMain& w = playThreeRounds();
    // These four settings imitate a loaded game without opening a file. Closing is expected to
    // reset three of them and to leave got_a_file at 1.
    w.got_a_file = 1;
    w.currentFile = QStringLiteral("/games/one.zvn");
    w.fileCommands().cdbox.FileName = w.currentFile;
    w.setWindowTitle(QStringLiteral("Zorvane -- /games/one.zvn"));
    w.mnuViewStats->trigger();
    frmClrDlg& dialog = *w.clearDialogIfLoaded();
    QTest::mouseClick(dialog.Option2, Qt::LeftButton);
    dialog.Command1->click();

    verifyZeroed(w);
    QCOMPARE(dialog.newGame, qint16(1));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
    QCOMPARE(w.fileCommands().cdbox.FileName, QString());
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    // Closing leaves no change to save, so the exit below asks nothing and the window goes away at
    // once.
    QCOMPARE(w.doneSomething, qint16(0));
    QCOMPARE(w.got_a_file, qint16(1));

    w.mnuFileExit->trigger();
    QVERIFY(fixture_->prompter.messages.isEmpty());
    QVERIFY(!w.isVisible());
}

void tst_statistics::cancelClearsNothingButChoicesAreStored_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

// The two choices are stored as soon as they are clicked, so they outlast Cancel. newGame takes
// the choice over only on Ok, and therefore still reads 0 with Option2 selected.
void tst_statistics::cancelClearsNothingButChoicesAreStored()
{
    QFETCH(bool, escape);
    frmMain& w = playThreeRounds();
    w.mnuViewStats->trigger();
    frmClrDlg& dialog = *w.clearDialogIfLoaded();
    QTest::mouseClick(dialog.Option2, Qt::LeftButton);
    QTest::mouseClick(dialog.Check1, Qt::LeftButton);
    QCOMPARE(lang::readSetting(QStringLiteral("statsClr"), QString()), QStringLiteral("CLS"));
    QCOMPARE(lang::readSetting(QStringLiteral("clrHides"), QString()), QStringLiteral("TRUE"));
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.Command2->click();

    QVERIFY(dialog.isHidden());
    QVERIFY(w.isEnabled());
    QCOMPARE(w.Label14->text(), QStringLiteral("3"));
    QCOMPARE(w.doneSomething, qint16(3));
    QCOMPARE(dialog.newGame, qint16(0));
    QCOMPARE(lang::readSetting(QStringLiteral("statsClr"), QString()), QStringLiteral("CLS"));
}

void tst_statistics::labelTogglesTheBox()
{
    frmMain& w = start();
    w.mnuViewStats->trigger();
    frmClrDlg& dialog = *w.clearDialogIfLoaded();
    // The text is a label apart from the box, so a click on it must both toggle the box and store
    // the setting, as a click on the box does.
    QTest::mouseClick(dialog.Label1, Qt::LeftButton);
    QCOMPARE(dialog.Check1->value(), Qt::Checked);
    QCOMPARE(lang::readSetting(QStringLiteral("clrHides"), QString()), QStringLiteral("TRUE"));
    QTest::mouseClick(dialog.Label1, Qt::LeftButton);
    QCOMPARE(dialog.Check1->value(), Qt::Unchecked);
    QCOMPARE(lang::readSetting(QStringLiteral("clrHides"), QString()), QStringLiteral("FALSE"));
}

void tst_statistics::withoutAskingClearsAtOnce()
{
    // Whatever the stored choice, a silent clearing before any Ok clears the current game.
    lang::writeSetting(QStringLiteral("clrHides"), QStringLiteral("TRUE"));
    lang::writeSetting(QStringLiteral("statsClr"), QStringLiteral("CLS"));
    frmMain& w = playThreeRounds();
    w.got_a_file = 1;
    w.currentFile = QStringLiteral("/games/one.zvn");
    w.setWindowTitle(QStringLiteral("Zorvane -- /games/one.zvn"));
    QTest::mouseDClick(w.Picture7, Qt::LeftButton);

    QVERIFY(w.clearDialogIfLoaded()->isHidden());
    QVERIFY(w.isEnabled());
    verifyZeroed(w);
    QCOMPARE(w.Picture7->toolTip(), QStringLiteral("Clear current game"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- /games/one.zvn"));
    QCOMPARE(w.currentFile, QStringLiteral("/games/one.zvn"));
    // Still the three rounds: the silent way adds no change, where an Ok in the dialog would have
    // made it 4.
    QCOMPARE(w.doneSomething, qint16(3));
}

// The choice confirmed by the last Ok decides what later silent clearings do. Here that was
// closing the game, so the second trigger closes without showing the dialog.
void tst_statistics::withoutAskingAfterClosingAGame()
{
    // With German set, the English tooltip expected below shows that this text does not follow the
    // language.
    lang::writeSetting(QStringLiteral("startLang"), QStringLiteral("DEU"));
    frmMain& w = playThreeRounds();
    w.mnuViewStats->trigger();
    frmClrDlg& dialog = *w.clearDialogIfLoaded();
    QTest::mouseClick(dialog.Option2, Qt::LeftButton);
    QTest::mouseClick(dialog.Check1, Qt::LeftButton);
    dialog.Command1->click();

    // The Ok above set the change count to 0, so this one round makes it 1, the value expected at
    // the end.
    QTest::mouseClick(w.Option1, Qt::LeftButton);
    w.fileCommands().cdbox.FileName = QStringLiteral("/games/two.zvn");
    w.currentFile = w.fileCommands().cdbox.FileName;
    w.setWindowTitle(QStringLiteral("Zorvane -- /games/two.zvn"));
    w.mnuViewStats->trigger();
    QVERIFY(dialog.isHidden());
    verifyZeroed(w);
    QCOMPARE(w.Picture7->toolTip(), QStringLiteral("Close current game"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
    QCOMPARE(w.fileCommands().cdbox.FileName, QString());
    // The silent way changes neither the current file nor the change count.
    QCOMPARE(w.currentFile, QStringLiteral("/games/two.zvn"));
    QCOMPARE(w.doneSomething, qint16(1));
}

void tst_statistics::settingsPreselectTheDialog()
{
    lang::writeSetting(QStringLiteral("statsClr"), QStringLiteral("CLS"));
    lang::writeSetting(QStringLiteral("clrHides"), QStringLiteral("TRUE"));
    frmMain& w = start();
    frmClrDlg& dialog = *w.clearDialogIfLoaded();
    QVERIFY(dialog.Option2->isChecked());
    QCOMPARE(dialog.Check1->value(), Qt::Checked);

    // The other spelling must select Option2 as well, and makeChanges() must take both settings
    // over while the window is running.
    lang::writeSetting(QStringLiteral("statsClr"), QStringLiteral("Cls"));
    lang::writeSetting(QStringLiteral("clrHides"), QStringLiteral("FALSE"));
    w.makeChanges();
    QVERIFY(dialog.Option2->isChecked());
    QCOMPARE(dialog.Check1->value(), Qt::Unchecked);
    // Preselecting an option must not store it again: a write would have turned the text into CLS.
    QCOMPARE(lang::readSetting(QStringLiteral("statsClr"), QString()), QStringLiteral("Cls"));
}

void tst_statistics::dialogAgainstASmallTable_data()
{
    QTest::addColumn<bool>("closeTheGame");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("currentFile");
    QTest::addColumn<int>("changes");
    QTest::newRow("clear the current game") << false << "Zorvane -- a.zvn" << "a.zvn" << 5;
    QTest::newRow("close the current game") << true << "Zorvane" << "Untitled" << 0;
}

void tst_statistics::dialogAgainstASmallTable()
{
    QFETCH(bool, closeTheGame);
    QFETCH(QString, caption);
    QFETCH(QString, currentFile);
    QFETCH(int, changes);
    FakeTable table;
    table.owner.show();
    // The dialog works on the table by reference, so the table is declared first and destroyed
    // last.
    frmClrDlg dialog(table);
    dialog.open();
    QVERIFY(!table.owner.isEnabled());
    (closeTheGame ? dialog.Option2 : dialog.Option1)->setValue(true);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    QVERIFY(table.owner.isEnabled());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.newGame, qint16(closeTheGame ? 1 : 0));
    QCOMPARE(table.zeroed, 1);
    QCOMPARE(table.caption, caption);
    QCOMPARE(table.currentFile, currentFile);
    QCOMPARE(table.dialogNameCleared, closeTheGame);
    QCOMPARE(table.changes, qint16(changes));
}

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_statistics)
#include "tst_statistics.moc"
