/*
 * Drives the main window's file commands (New, Open, Save, drop, the command line and exit) and
 * checks what they leave in the window and on disk. A test queues answers, file names and draws in
 * the fixture before the command that will use them, because the prompter replies from those
 * queues in place of real dialogs. It then compares the labels, counters, title, currentFile,
 * got_a_file and doneSomething with what is expected, and often the saved bytes too. The fixture
 * and the temporary folder are made afresh for every test, while the environment is kept and just
 * has its store reset.
 */
#include "files/GameFile.h"
#include "files/FileCommands.h"
#include "game/frmClrDlg.h"
#include "game/frmMain.h"
#include "lang/Settings.h"
#include "support/TestSupport.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using testing::drawing;
using ui::Answer;

namespace {

#define HEAD "\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n"

// Wins 2, losses 1, ties 1, games 4; rock played 2 with 1 win, paper 1 with 1 loss, scissors 1 with 1 win.
const QByteArray kGame = QByteArrayLiteral(HEAD "2\r\n1\r\n1\r\n4\r\n2\r\n1\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n0\r\n");
// Differs from a game file in the year on the second line, 2002 against 2001, and that is enough
// for it to be refused.
const QByteArray kForeign = QByteArrayLiteral("\"Zorvane Game File\"\r\n\"Copyright 2002 Zorvane Team\"\r\n2\r\n");

// Gives a null array when the file can't be opened. QByteArray compares null and empty as equal,
// so a comparison with QByteArray() holds for a missing file as well as for an empty one.
QByteArray readBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList labelTexts(const frmMain& w)
{
    QStringList texts;
    for (ui::Label* label : {w.Label10, w.Label11, w.Label12, w.Label14, w.Label16, w.Label18, w.Label20, w.Label22,
                             w.Label24, w.Label26, w.Label28, w.Label30, w.Label32})
        texts << label->text();
    return texts;
}

// There are twelve counters for thirteen labels, because the games total has none. From the fourth
// place on, a counter therefore stands one place before its label: rock's count is labelTexts()[4]
// but counters()[3].
QList<int> counters(const frmMain& w)
{
    return {w.wins_amt, w.loss_amt, w.tie_amt, w.rocks_amt, w.rw_amt, w.rl_amt,
            w.paps_amt, w.pw_amt,   w.pl_amt,  w.scis_amt,  w.sw_amt, w.sl_amt};
}

}  // namespace

// Qt Test runs init(), one slot and cleanup() for every test, and for every row when a slot has a
// _data partner of the same name. A new test must be declared among the private slots to be run,
// while the helpers below stay out of them.
class tst_filecommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveWritesTheScoreboard();
    void saveCancelledChangesNothing();
    void saveThatFailsKeepsTheOldFile_data();
    void saveThatFailsKeepsTheOldFile();
    void openLoadsAndClears();
    void openAsksFirstWithYesAndNo();
    void openForeignFileRestoresThePreviousName();
    void openFailureKeepsTheScoreboard();
    void openAppliesValuesAsRead_data();
    void openAppliesValuesAsRead();
    void valueNoCounterHoldsRefusesTheFile_data();
    void valueNoCounterHoldsRefusesTheFile();
    void newAsksWithCancel();
    void languageKeepsTheFileInTheTitle_data();
    void languageKeepsTheFileInTheTitle();
    void yesWithoutASaveKeepsTheGame_data();
    void yesWithoutASaveKeepsTheGame();
    void newFromTheToolbarGoesOnPastAFailingStep();
    void commandLine_data();
    void commandLine();
    void dragOffersCopyOnlyForFiles();
    void dropLoadsEachFileInTurn();
    void dropOntoUnsavedChangesAsks();
    void dropForeignAndShortFiles();
    void exitYesSavesTheGame();

private:
    // With a file named on the command line, once the file has been read (after the first frame).
    frmMain& start(const QString& commandLine = QString())
    {
        // Queued draws must be in place before the window is used. Without a file this returns at
        // once. With one it runs the event loop until got_a_file is 1, which happens for a refused
        // file too. A timeout gives a warning and lets the test's own checks fail.
        frmMain& window = fixture_->start(commandLine);
        if (!commandLine.isEmpty() && !QTest::qWaitFor([&] { return window.got_a_file == 1; }))
            qWarning("the command line's file was never read");
        return window;
    }
    // A null array, the default, yields just the path and creates nothing, which is how tests name
    // a target still to be written or a file that is absent. Missing parent folders are not
    // created, so a name such as "missing/game.zvn" can't be written.
    QString file(const QString& name, const QByteArray& bytes = QByteArray())
    {
        const QString path = QDir(dir_->path()).filePath(name);
        if (!bytes.isNull()) {
            // The file is closed when it goes out of scope, so its bytes are on disk before the
            // path is returned.
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        return path;
    }
    // Leaves exactly the scoreboard of kGame, unsaved: 2 wins, 1 loss, 1 tie, 4 games.
    // doneSomething is then 4, one for every round. Many tests compare with these figures, so a
    // change to the rounds must be carried into kGame and the expected lists.
    frmMain& playFourRounds()
    {
        // rock beats scissors, paper loses to scissors, scissors beat paper, rock ties.
        fixture_->draws = {drawing(3), drawing(3), drawing(2), drawing(1)};
        frmMain& w = start();
        QTest::mouseClick(w.Option1, Qt::LeftButton);
        QTest::mouseClick(w.Option2, Qt::LeftButton);
        QTest::mouseClick(w.Option3, Qt::LeftButton);
        QTest::mouseClick(w.Option1, Qt::LeftButton);
        return w;
    }
    // Imitates a drag from outside with two events sent straight to the window. It returns void
    // because QVERIFY leaves a function with a bare return, and such a return ends this helper but
    // not the test that called it.
    void drop(frmMain& w, const QStringList& names)
    {
        // Both events hold a pointer to this data and do not own it, so it has to outlive them.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << QUrl::fromLocalFile(name);
        data.setUrls(urls);
        // A drop reaches the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(50, 100), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(50, 100), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&w, &event);
        QVERIFY(event.isAccepted());
        // Lets work that the drop has put in the event queue run before the caller checks the
        // window.
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so declaring the environment first keeps it alive
    // until the fixture and the folder are gone.
    std::unique_ptr<testing::TempEnvironment> env_;
    std::unique_ptr<testing::MainWindowFixture> fixture_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// The order matters: the reset would wipe a setting written before it, and the setting has to be
// in the store before the fixture is built.
void tst_filecommands::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    env_->resetStore();
    lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
    fixture_ = std::make_unique<testing::MainWindowFixture>();
    dir_ = std::make_unique<QTemporaryDir>();
}

// Takes the window down before the next init() resets the store and replaces dir_, which removes
// the folder that the window's file names point into.
void tst_filecommands::cleanup() { fixture_.reset(); }

// Covers the whole round trip of a good save: what the dialog is offered, the bytes written, the
// state afterwards, and a second save over the same file.
void tst_filecommands::saveWritesTheScoreboard()
{
    frmMain& w = playFourRounds();
    const QString target = file(QStringLiteral("no extension"));
    fixture_->prompter.files.push_back(target);
    w.mnuFileSave->trigger();

    // The reference is used up before the second save, since a list that grows may move its
    // elements. The later dialog is looked up afresh with at(1).
    const ui::FileDialogRequest& dialog = fixture_->prompter.dialogs.first();
    QCOMPARE(dialog.mode, ui::FileDialogMode::Save);
    QCOMPARE(dialog.title, QStringLiteral("Save Zorvane Game"));
    QCOMPARE(dialog.filters, QStringList({"All files (*.*)", "Zorvane (*.zvn)"}));
    // Two filters are listed, so 2 counts from one and selects the Zorvane filter.
    QCOMPARE(dialog.selectedFilter, 2);
    QCOMPARE(dialog.fileName, QStringLiteral("Untitled"));
    // Exactly the typed name: no extension added.
    QCOMPARE(readBytes(target), kGame);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + target);
    QCOMPARE(w.currentFile, target);
    // QCOMPARE wants both sides of the same type, hence the qint16 around the plain number here
    // and in the tests below.
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(0));
    // The next Save offers the saved name, and replaces the file without a question.
    fixture_->prompter.files.push_back(target);
    w.toolbarButton(QStringLiteral("Save"))->trigger();
    QCOMPARE(fixture_->prompter.dialogs.at(1).fileName, target);
    QVERIFY(fixture_->prompter.messages.isEmpty());
    QCOMPARE(readBytes(target), kGame);
}

// No file name is queued, and the prompter answers the dialog as cancelled. The dialog is still
// recorded, which shows that the command got that far, and the four rounds still count as unsaved.
void tst_filecommands::saveCancelledChangesNothing()
{
    frmMain& w = playFourRounds();
    w.mnuFileSave->trigger();
    QCOMPARE(fixture_->prompter.dialogs.size(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    QCOMPARE(w.got_a_file, qint16(0));
    QCOMPARE(w.doneSomething, qint16(4));
}

// The first three rows put a text into a label that can't be saved: 40000, for one, is above
// 32767, the highest qint16. The last row keeps a good value, 3, so that the missing folder is the
// sole cause of the failure.
void tst_filecommands::saveThatFailsKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<bool>("badFolder");
    QTest::newRow("empty label") << "" << false;
    QTest::newRow("not a number") << "12abc" << false;
    QTest::newRow("too large") << "40000" << false;
    QTest::newRow("folder missing") << "3" << true;
}

void tst_filecommands::saveThatFailsKeepsTheOldFile()
{
    QFETCH(QString, labelText);
    QFETCH(bool, badFolder);
    frmMain& w = playFourRounds();
    // The old file holds kForeign, which no save would write, so finding those bytes again proves
    // that the file was left alone and not rewritten.
    const QString target = badFolder ? file(QStringLiteral("missing/game.zvn")) : file(QStringLiteral("old.zvn"), kForeign);
    w.Label24->setCaption(labelText);
    fixture_->prompter.files.push_back(target);
    // Calls saveGame() directly because the menu action gives no result to check.
    QVERIFY(!w.saveGame());

    QCOMPARE(readBytes(target), badFolder ? QByteArray() : kForeign);
    // The chosen name is taken over although nothing was written: title, currentFile and
    // got_a_file have moved on. doneSomething stays at 4, so the next command still asks about
    // saving.
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + target);
    QCOMPARE(w.currentFile, target);
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(4));
    QVERIFY(fixture_->prompter.messages.isEmpty());
}

// The window starts without changes, so Open goes straight to its dialog with no question first.
void tst_filecommands::openLoadsAndClears()
{
    const QString game = file(QStringLiteral("game.zvn"), kGame);
    frmMain& w = start();
    fixture_->prompter.files.push_back(game);
    // The name held here is what the open dialog offers, and the name picked in the dialog
    // replaces it.
    w.fileCommands().cdbox.FileName = QStringLiteral("last used");
    w.mnuFileOpen->trigger();

    QVERIFY(fixture_->prompter.messages.isEmpty());
    const ui::FileDialogRequest& dialog = fixture_->prompter.dialogs.first();
    QCOMPARE(dialog.mode, ui::FileDialogMode::Open);
    QCOMPARE(dialog.title, QStringLiteral("Open Zorvane Game"));
    QCOMPARE(dialog.selectedFilter, 2);
    QCOMPARE(dialog.fileName, QStringLiteral("last used"));
    QCOMPARE(labelTexts(w), QStringList({"2", "1", "1", "4", "2", "1", "0", "1", "0", "1", "1", "1", "0"}));
    // The games total, 4 in the labels, has no place in this list.
    QCOMPARE(counters(w), QList<int>({2, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 0}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + game);
    QCOMPARE(w.currentFile, game);
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(0));
    QCOMPARE(w.fileCommands().cdbox.FileName, game);

    // A later change of language keeps the dialog's name in the title.
    lang::writeSetting(QStringLiteral("startLang"), QStringLiteral("ESP"));
    // Applies the language setting just written to the window that is already open.
    w.makeChanges();
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + game);
}

// Answering Yes runs a complete save before the open, so one command uses two file names.
void tst_filecommands::openAsksFirstWithYesAndNo()
{
    const QString game = file(QStringLiteral("game.zvn"), kGame);
    frmMain& w = playFourRounds();
    const QString saved = file(QStringLiteral("saved.zvn"));
    fixture_->prompter.answers = {Answer::Yes};
    // Names are handed out in order: the first goes to the save dialog, the second to the open
    // dialog.
    fixture_->prompter.files = {saved, game};
    w.toolbarButton(QStringLiteral("Open"))->trigger();

    QCOMPARE(fixture_->prompter.messages.size(), 1);
    const ui::MessageRequest& prompt = fixture_->prompter.messages.first();
    QCOMPARE(prompt.text, QStringLiteral("Do you want to save your changes to Untitled?"));
    QCOMPARE(prompt.buttons, ui::Buttons::YesNo);
    QCOMPARE(prompt.icon, ui::Icon::Exclamation);
    QCOMPARE(readBytes(saved), kGame);
    QCOMPARE(fixture_->prompter.dialogs.size(), 2);
    QCOMPARE(fixture_->prompter.dialogs.at(0).mode, ui::FileDialogMode::Save);
    QCOMPARE(fixture_->prompter.dialogs.at(1).mode, ui::FileDialogMode::Open);
    QCOMPARE(w.Label10->text(), QStringLiteral("2"));
    // Opening clears the play area as the Clear button does.
    QCOMPARE(w.Label3->text(), QString());
    // The played and the loaded scoreboards hold the same figures, so it is the emptied play area
    // that shows the load went through.
    QVERIFY(w.Picture1->isHidden());
    QCOMPARE(w.StatusBar1->panelText(2), QString());
}

// The two messages are the save question, answered No, and then the refusal. The four rounds
// survive because a refused file changes no value and leaves doneSomething alone.
void tst_filecommands::openForeignFileRestoresThePreviousName()
{
    const QString foreign = file(QStringLiteral("foreign.zvn"), kForeign);
    frmMain& w = playFourRounds();
    fixture_->prompter.answers = {Answer::No};
    fixture_->prompter.files = {foreign};
    w.mnuFileOpen->trigger();

    QCOMPARE(fixture_->prompter.messages.size(), 2);
    const ui::MessageRequest& box = fixture_->prompter.messages.at(1);
    QCOMPARE(box.text, QStringLiteral("This file can not be used"));
    QCOMPARE(box.title, QStringLiteral("Zorvane"));
    QCOMPARE(box.icon, ui::Icon::Exclamation);
    QCOMPARE(box.buttons, ui::Buttons::Ok);
    // The title was the bare program name before. Putting the previous name back writes
    // currentFile into it, so "Untitled" now shows, and got_a_file is 1 even though nothing was
    // loaded.
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- Untitled"));
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(4));
    QCOMPARE(w.Label14->text(), QStringLiteral("4"));
}

// Three files that can't be read to a first value: one with just the two header lines, one that
// does not exist, and a folder. In contrast to a foreign file, they bring no refusal message and
// their name stays in the title and in currentFile.
void tst_filecommands::openFailureKeepsTheScoreboard()
{
    const QString shortFile = file(QStringLiteral("short.zvn"), QByteArrayLiteral(HEAD));
    frmMain& w = playFourRounds();
    fixture_->prompter.answers = {Answer::No};
    for (const QString& bad : {shortFile, file(QStringLiteral("absent.zvn")), dir_->path()}) {
        fixture_->prompter.files = {bad};
        w.mnuFileOpen->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + bad);
        QCOMPARE(w.currentFile, bad);
        QCOMPARE(w.Label14->text(), QStringLiteral("4"));
        QCOMPARE(w.doneSomething, qint16(4));
        QVERIFY(!w.Label3->text().isEmpty());
    }
    // One save question for each pass, as doneSomething stays at 4, and none for the failures
    // themselves.
    QCOMPARE(fixture_->prompter.messages.size(), 3);
}

// Labels take the text of a line while counters take the number read from it, so the two are
// listed apart.
void tst_filecommands::openAppliesValuesAsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("counters");
    QTest::addColumn<bool>("completes");
    // A number is read as far as it goes: "12abc" gives 12. The last line has no line end here and
    // still counts as a value.
    QTest::newRow("12abc on lines 3 and 5")
        << QByteArrayLiteral(HEAD "12abc\r\n0\r\n12abc\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0")
        << QStringList{"12abc", "0", "12abc", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QList<int>{12, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    // 7.5 lies between 7 and 8 and goes to 8, while 6.5 goes down to 6, the even neighbour in both
    // cases.
    QTest::newRow("halves go to even")
        << QByteArrayLiteral(HEAD "7.5\r\n6.5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n")
        << QStringList{"7.5", "6.5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QList<int>{8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    // One value is enough for the open to complete. The lines that are missing leave empty labels
    // and counters of 0, and nothing of the four rounds remains.
    QTest::newRow("three lines") << QByteArrayLiteral(HEAD "5\r\n")
                                 << QStringList{"5", "", "", "", "", "", "", "", "", "", "", "", ""}
                                 << QList<int>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    // The games total has no counter, so any number may stand there.
    QTest::newRow("a large games total")
        << QByteArrayLiteral(HEAD "9\r\n9\r\n9\r\n123456789\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n")
        << QStringList{"9", "9", "9", "123456789", "9", "9", "9", "9", "9", "9", "9", "9", "9"}
        << QList<int>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9} << true;
}

// A counter holds -32768 to 32767. 40000 and -32769 lie outside, 32767.5 rounds to the even 32768
// and so is one too high, and 1E999 is beyond what a double can hold. The bad value stands in a
// different place in each file, so a check of the first line alone would not pass.
void tst_filecommands::valueNoCounterHoldsRefusesTheFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    const QList<QPair<const char*, QByteArray>> files{
        {"40000 on line 3", QByteArrayLiteral(HEAD "40000\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n")},
        {"-32769 on line 8", QByteArrayLiteral(HEAD "9\r\n9\r\n9\r\n27\r\n9\r\n-32769\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n")},
        {"32767.5 on the last line", QByteArrayLiteral(HEAD "9\r\n9\r\n9\r\n27\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n32767.5\r\n")},
        {"1E999 on line 5", QByteArrayLiteral(HEAD "9\r\n9\r\n1E999\r\n27\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n")},
    };
    // Three ways in times four files gives twelve rows.
    for (const char* path : {"Open", "command line", "drop"}) {
        for (const auto& [name, bytes] : files)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(path), QLatin1String(name))))
                << path << bytes;
    }
}

// A file whose values do not all fit their counters is refused whole, as a file that is not
// a game file: the message, the name before, and the scoreboard as it was.
void tst_filecommands::valueNoCounterHoldsRefusesTheFile()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    const QString game = file(QStringLiteral("large values.zvn"), bytes);
    const bool commandLine = path == QLatin1String("command line");
    // Zeros are what a window started from the command line shows. The other two ways play four
    // rounds first and replace these lists with a snapshot taken before the file arrives.
    QStringList labels = QStringList(13, QStringLiteral("0"));
    QList<int> before(12, 0);
    frmMain* window = nullptr;
    if (commandLine) {
        window = &start(game);
    } else {
        window = &playFourRounds();
        labels = labelTexts(*window);
        before = counters(*window);
        // Set by hand, without touching the title, so the checks below can tell a title written
        // from currentFile from one left as it was.
        window->currentFile = QStringLiteral("/games/before.zvn");
        fixture_->prompter.answers = {Answer::No};
        fixture_->prompter.files = {game};
        if (path == QLatin1String("Open"))
            window->mnuFileOpen->trigger();
        else
            drop(*window, {game});
    }
    frmMain& w = *window;
    // A file named on the command line is read after the window's first frame.
    QTRY_VERIFY(!fixture_->prompter.messages.isEmpty());
    // The last message is taken because Open and drop ask about saving first, and the refusal
    // comes after that question.
    const ui::MessageRequest& told = fixture_->prompter.messages.constLast();
    QCOMPARE(told.text, QStringLiteral("This file can not be used"));
    QCOMPARE(told.icon, ui::Icon::Exclamation);
    QCOMPARE(labelTexts(w), labels);
    QCOMPARE(counters(w), before);
    QCOMPARE(w.doneSomething, qint16(commandLine ? 0 : 4));
    QCOMPARE(w.currentFile, commandLine ? QStringLiteral("Untitled") : QStringLiteral("/games/before.zvn"));
    // Open writes the previous name back into the title when it refuses a file. The drop and the
    // command line leave the title as they found it.
    QCOMPARE(w.windowTitle(), path == QLatin1String("Open") ? QStringLiteral("Zorvane -- /games/before.zvn")
                                                            : QStringLiteral("Zorvane"));
    // No round was played in the command line case, so its play area is empty. In the other two
    // the last round must still be on the table.
    QCOMPARE(w.Label3->text().isEmpty(), commandLine);
}

void tst_filecommands::openAppliesValuesAsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, counters);
    QFETCH(bool, completes);
    const QString game = file(QStringLiteral("values.zvn"), bytes);
    frmMain& w = playFourRounds();
    fixture_->prompter.answers = {Answer::No};
    fixture_->prompter.files = {game};
    w.mnuFileOpen->trigger();
    QCOMPARE(labelTexts(w), labels);
    // The fetched column hides the function of the same name, so the function is reached through
    // the global scope.
    QCOMPARE(::counters(w), counters);
    QCOMPARE(w.doneSomething, qint16(completes ? 0 : 4));
    QCOMPARE(w.Label3->text().isEmpty(), completes);
}

// New offers Cancel as a third button, where Open and drop offer Yes and No. Cancel must leave
// both the scoreboard and the play area as they are.
void tst_filecommands::newAsksWithCancel()
{
    frmMain& w = playFourRounds();
    fixture_->prompter.answers = {Answer::Cancel};
    w.mnuFileNew->trigger();
    QCOMPARE(fixture_->prompter.messages.first().buttons, ui::Buttons::YesNoCancel);
    QCOMPARE(w.Label14->text(), QStringLiteral("4"));
    QCOMPARE(w.doneSomething, qint16(4));
    QVERIFY(!w.Label3->text().isEmpty());

    // Without changes New asks nothing.
    w.doneSomething = 0;
    // Puts the window in the state of an open game without changes, so the second New has a name
    // to clear and nothing to ask about.
    w.got_a_file = 1;
    w.fileCommands().cdbox.FileName = QStringLiteral("/games/x.zvn");
    w.currentFile = w.fileCommands().cdbox.FileName;
    w.mnuFileNew->trigger();
    // Still the one message from the cancelled New above.
    QCOMPARE(fixture_->prompter.messages.size(), 1);
    QCOMPARE(w.Label14->text(), QStringLiteral("0"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    QCOMPARE(w.fileCommands().cdbox.FileName, QString());
    // New drops the file name but leaves got_a_file at 1, so this field does not tell whether a
    // game is open now.
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.Picture7->toolTip(), QStringLiteral("Clear current game"));
    QCOMPARE(w.Label3->text(), QString());
}

// The name in the title and currentFile are separate columns because they can differ: after New
// the title is bare while currentFile is "Untitled", and a file refused at the start puts
// "Untitled" into both.
void tst_filecommands::languageKeepsTheFileInTheTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("named");  // "game", "saved", "Untitled" or "" for the bare title
    QTest::addColumn<QString>("current");
    const struct {
        const char* path;
        const char* named;
        const char* current;
    } paths[] = {
        {"Open", "game", "game"},
        {"Save", "saved", "saved"},
        {"drop", "game", "game"},
        {"command line", "game", "game"},
        {"New after Open", "", "Untitled"},
        {"foreign file after Open", "game", "game"},
        {"foreign file at start", "Untitled", "Untitled"},
        {"Clear Statistics closes the game", "", "Untitled"},
    };
    // Eight ways to reach a title times four languages gives 32 rows.
    for (const auto& p : paths) {
        for (const char* language : {"ENG", "ESP", "FRA", "DEU"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(p.path), QLatin1String(language))))
                << p.path << language << p.named << p.current;
    }
}

// A change of language rewrites the title from the file the title named, however it came,
// and keeps the current file, so the save prompt and the Save dialog name the open game.
void tst_filecommands::languageKeepsTheFileInTheTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, language);
    QFETCH(QString, named);
    QFETCH(QString, current);
    const QString game = file(QStringLiteral("game.zvn"), kGame);
    const QString saved = file(QStringLiteral("saved.zvn"));
    const QString foreign = file(QStringLiteral("foreign.zvn"), kForeign);
    // Turns the words "game" and "saved" from the table into this run's paths. Other words, such
    // as "Untitled" or the empty one, pass through unchanged.
    const auto name = [&](const QString& which) {
        return which == QLatin1String("game") ? game : which == QLatin1String("saved") ? saved : which;
    };

    frmMain& w = start(path == QLatin1String("command line") ? game : QString());
    if (path == QLatin1String("command line"))
        QTRY_COMPARE(w.got_a_file, qint16(1));
    // Both rows ending in "after Open" need a game open first, and the branches below then carry
    // out their second step.
    if (path == QLatin1String("Open") || path.endsWith(QLatin1String("after Open"))) {
        fixture_->prompter.files = {game};
        w.mnuFileOpen->trigger();
    }
    if (path == QLatin1String("Save")) {
        fixture_->prompter.files = {saved};
        w.mnuFileSave->trigger();
    } else if (path == QLatin1String("drop")) {
        drop(w, {game});
    } else if (path == QLatin1String("New after Open")) {
        w.mnuFileNew->trigger();
    } else if (path.startsWith(QLatin1String("foreign file"))) {
        fixture_->prompter.files = {foreign};
        w.mnuFileOpen->trigger();
    } else if (path == QLatin1String("Clear Statistics closes the game")) {
        fixture_->prompter.files = {game};
        w.mnuFileOpen->trigger();
        w.mnuViewStats->trigger();
        QTest::mouseClick(w.clearDialog().Option2, Qt::LeftButton);
        w.clearDialog().Command1->click();
    }
    const QString title = named.isEmpty() ? QStringLiteral("Zorvane") : QStringLiteral("Zorvane -- ") + name(named);
    // Checked before the change of language as well, so a wrong start is not mistaken for a title
    // that the change spoiled.
    QCOMPARE(w.windowTitle(), title);

    lang::writeSetting(QStringLiteral("startLang"), language);
    w.makeChanges();
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.currentFile, name(current));
    // Plays a round to make an unsaved change, without which New would ask nothing and there would
    // be no prompt to inspect.
    QTest::mouseClick(w.Option1, Qt::LeftButton);
    // The rows with a foreign file have already shown a refusal, so the new question is counted
    // from here and not from zero.
    const int shown = int(fixture_->prompter.messages.size());
    fixture_->prompter.answers = {Answer::Yes};
    w.mnuFileNew->trigger();
    QCOMPARE(fixture_->prompter.messages.size(), shown + 1);
    // saveItNow holds the question's opening in the window's current language, so one comparison
    // serves all four.
    QCOMPARE(fixture_->prompter.messages.constLast().text, w.saveItNow + name(current) + u'?');
    QCOMPARE(fixture_->prompter.dialogs.constLast().fileName, name(current));
}

// Six commands, each with a save dialog that is cancelled and one whose file can't be written,
// give twelve rows.
void tst_filecommands::yesWithoutASaveKeepsTheGame_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("dialogCancelled");
    for (const char* command : {"New", "New from the toolbar", "Open", "Open from the toolbar", "drop", "exit"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, save dialog cancelled").arg(QLatin1String(command))))
            << command << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, write fails").arg(QLatin1String(command)))) << command << false;
    }
}

// Yes asks for the game to be kept: when that save does not happen, the command that asked
// goes no further and the game stays in the window.
void tst_filecommands::yesWithoutASaveKeepsTheGame()
{
    QFETCH(QString, command);
    QFETCH(bool, dialogCancelled);
    // Holds 9 wins against the 2 that were played, so a load that went ahead by mistake would show
    // in the labels and counters.
    const QString game = file(QStringLiteral("game.zvn"), QByteArrayLiteral(HEAD "9\r\n"));
    const QString unwritable = file(QStringLiteral("missing folder/saved.zvn"));
    frmMain& w = playFourRounds();
    const QString round = w.Label3->text();
    fixture_->prompter.answers = {Answer::Yes};
    // An empty optional stands for a cancelled dialog. The second name would serve the open dialog
    // if the command wrongly went on, so that a mistake shows as a loaded game.
    fixture_->prompter.files = {dialogCancelled ? std::optional<QString>() : unwritable, game};

    if (command == QLatin1String("New"))
        w.mnuFileNew->trigger();
    else if (command == QLatin1String("New from the toolbar"))
        w.toolbarButton(QStringLiteral("New"))->trigger();
    else if (command == QLatin1String("Open"))
        w.mnuFileOpen->trigger();
    else if (command == QLatin1String("Open from the toolbar"))
        w.toolbarButton(QStringLiteral("Open"))->trigger();
    else if (command == QLatin1String("drop"))
        drop(w, {game, game});
    else
        w.mnuFileExit->trigger();

    QCOMPARE(fixture_->prompter.messages.size(), 1);
    QCOMPARE(fixture_->prompter.messages.first().text, QStringLiteral("Do you want to save your changes to Untitled?"));
    // Only the save dialog: no open dialog follows, and a drop asks no more for its other file.
    QCOMPARE(fixture_->prompter.dialogs.size(), 1);
    // Together with the count above, this shows that the command stopped at the save.
    QCOMPARE(fixture_->prompter.dialogs.first().mode, ui::FileDialogMode::Save);
    QVERIFY(w.isVisible());
    QCOMPARE(labelTexts(w), QStringList({"2", "1", "1", "4", "2", "1", "0", "1", "0", "1", "1", "1", "0"}));
    QCOMPARE(counters(w), QList<int>({2, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 0}));
    QCOMPARE(w.doneSomething, qint16(4));
    QCOMPARE(w.Label3->text(), round);
    QVERIFY(w.Picture1->isVisible());
    // A failed write leaves the name the dialog gave, as Save does; a cancel changes nothing.
    const QString name = dialogCancelled ? QStringLiteral("Untitled") : unwritable;
    QCOMPARE(w.currentFile, name);
    QCOMPARE(w.windowTitle(), dialogCancelled ? QStringLiteral("Zorvane") : QStringLiteral("Zorvane -- ") + name);
    QVERIFY(readBytes(unwritable).isNull() || readBytes(unwritable).isEmpty());

    // The game is still there to be saved, and then the program may end.
    const QString kept = file(QStringLiteral("kept.zvn"));
    // The first attempt used its answer and file name, so both are set again, this time with a
    // path that can be written. close() returns true only when the window accepts being closed.
    fixture_->prompter.answers = {Answer::Yes};
    fixture_->prompter.files = {kept};
    QVERIFY(w.close());
    QCOMPARE(readBytes(kept), kGame);
}

// Makes the message box itself fail. The request is still recorded, and New from the toolbar
// carries on as if nothing stood in its way: the scoreboard is cleared and the four rounds no
// longer count as unsaved.
void tst_filecommands::newFromTheToolbarGoesOnPastAFailingStep()
{
    frmMain& w = playFourRounds();
    fixture_->prompter.failMessages = true;
    w.toolbarButton(QStringLiteral("New"))->trigger();
    QCOMPARE(fixture_->prompter.messages.size(), 1);
    QCOMPARE(w.Label14->text(), QStringLiteral("0"));
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    QCOMPARE(w.doneSomething, qint16(0));
}

// %1 in a title stands for the full path, known only once the test has its folder. A missing file
// keeps its name in the title and brings no message, while a foreign one brings a message and
// leaves the title bare.
void tst_filecommands::commandLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("wins");
    QTest::addColumn<int>("messages");
    QTest::newRow("good game") << kGame << "Zorvane -- %1" << "2" << 0;
    // The null array makes file() return a path without creating anything there.
    QTest::newRow("missing file") << QByteArray() << "Zorvane -- %1" << "0" << 0;
    QTest::newRow("foreign file") << kForeign << "Zorvane" << "0" << 1;
}

void tst_filecommands::commandLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, wins);
    QFETCH(int, messages);
    // A name with blanks arrives whole.
    const QString name = file(QStringLiteral("my saved game.zvn"), bytes);
    // Uses the fixture's start() and not the helper above, which would wait for the file to be
    // read and so miss the state before it.
    frmMain& w = fixture_->start(name);
    QVERIFY(w.isVisible());
    // The file is read once the window's first frame is out, and not before.
    QCOMPARE(w.got_a_file, qint16(0));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
    QTRY_COMPARE(w.got_a_file, qint16(1));
    // The message comes once the window is on the screen.
    for (bool visible : fixture_->prompter.ownerVisible)
        QVERIFY(visible);
    QCOMPARE(w.windowTitle(), title.arg(name));
    QCOMPARE(w.Label10->text(), wins);
    QCOMPARE(fixture_->prompter.messages.size(), messages);
    // A file that is refused gives way to "Untitled", but one that is missing stays as the current
    // file.
    QCOMPARE(w.currentFile, messages ? QStringLiteral("Untitled") : name);
    QCOMPARE(w.got_a_file, qint16(1));
}

// Qt creates these events unaccepted, so an accepted one shows that the window took it.
void tst_filecommands::dragOffersCopyOnlyForFiles()
{
    frmMain& w = start();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file(QStringLiteral("a.zvn"), kGame))});
    QDragEnterEvent offered(QPoint(40, 80), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &offered);
    QVERIFY(offered.isAccepted());
    // The source also offers move and link. The window must settle on copy, since a move would let
    // the source remove the user's file.
    QCOMPARE(offered.dropAction(), Qt::CopyAction);

    QMimeData text;
    text.setText(QStringLiteral("rock"));
    QDragEnterEvent refusedText(QPoint(40, 80), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &refusedText);
    QVERIFY(!refusedText.isAccepted());

    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QDragEnterEvent refusedPicture(QPoint(40, 80), Qt::CopyAction, &picture, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &refusedPicture);
    QVERIFY(!refusedPicture.isAccepted());

    // Sent without an accepted drag before it. The window must come through this with its title
    // unchanged.
    QDropEvent droppedText(QPointF(40, 80), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &droppedText);
    QCoreApplication::processEvents();
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
}

// A drop takes its own path and differs from Open: it leaves the play area and got_a_file alone,
// and it treats the value texts differently.
void tst_filecommands::dropLoadsEachFileInTurn()
{
    const QString first = file(QStringLiteral("first.zvn"), kGame);
    const QString second = file(
        QStringLiteral("second.zvn"),
        QByteArrayLiteral(HEAD "12abc\r\n 7\r\n3x\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
    fixture_->draws = {drawing(3)};
    frmMain& w = start();
    QTest::mouseClick(w.Option1, Qt::LeftButton);
    // Marks the round as saved, so the drop asks nothing and goes straight to loading.
    w.doneSomething = 0;
    drop(w, {first, second});

    // The last file wins; slots after the first are normalised on this path.
    QCOMPARE(labelTexts(w), QStringList({"12abc", "7", "3", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(w.wins_amt, qint16(12));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + second);
    QCOMPARE(w.currentFile, second);
    QCOMPARE(w.doneSomething, qint16(0));
    QCOMPARE(w.got_a_file, qint16(0));
    // The round on the table stays.
    QCOMPARE(w.Label3->text(), QStringLiteral("Rock breaks scissors, You win!"));
    QVERIFY(w.Picture1->isVisible());
    QVERIFY(fixture_->prompter.messages.isEmpty());
}

void tst_filecommands::dropOntoUnsavedChangesAsks()
{
    const QString game = file(QStringLiteral("game.zvn"), kGame);
    const QString saved = file(QStringLiteral("saved.zvn"));
    frmMain& w = playFourRounds();
    // The ninth value. Read leniently it is 5, and that is the one place where the bytes expected
    // below differ from kGame.
    w.Label24->setCaption(QStringLiteral(" 5abc"));
    fixture_->prompter.answers = {Answer::Yes};
    fixture_->prompter.files = {saved};
    drop(w, {game});

    QCOMPARE(fixture_->prompter.messages.first().buttons, ui::Buttons::YesNo);
    QCOMPARE(fixture_->prompter.dialogs.first().title, QStringLiteral("Save Zorvane Game"));
    // The drop's save writes leniently read values, where Save would have refused.
    QCOMPARE(readBytes(saved),
             QByteArrayLiteral(HEAD "2\r\n1\r\n1\r\n4\r\n2\r\n1\r\n0\r\n1\r\n5\r\n1\r\n1\r\n1\r\n0\r\n"));
    // Comes from the save that Yes started. A drop that saves nothing leaves this field at 0, as
    // the test above shows.
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.currentFile, game);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + game);

    // No loads the file and discards the changes.
    QTest::mouseClick(w.Option2, Qt::LeftButton);
    fixture_->prompter.answers = {Answer::No};
    drop(w, {file(QStringLiteral("other.zvn"), QByteArrayLiteral(HEAD "1\r\n"))});
    QCOMPARE(fixture_->prompter.messages.size(), 2);
    // Still the one save dialog from the first drop, so No went straight on to the file.
    QCOMPARE(fixture_->prompter.dialogs.size(), 1);
    QCOMPARE(w.Label10->text(), QStringLiteral("1"));
    QCOMPARE(w.doneSomething, qint16(0));
}

// A file needs two lines before it is judged by its header. One with a single line, or a folder,
// is passed over in silence, while two wrong lines bring the refusal. The name set by hand must
// survive both.
void tst_filecommands::dropForeignAndShortFiles()
{
    frmMain& w = start();
    w.currentFile = QStringLiteral("/games/kept.zvn");
    drop(w, {file(QStringLiteral("one line"), QByteArrayLiteral("just one line")), dir_->path()});
    QVERIFY(fixture_->prompter.messages.isEmpty());
    drop(w, {file(QStringLiteral("two lines"), QByteArrayLiteral("line one\r\nline two\r\n"))});
    QCOMPARE(fixture_->prompter.messages.size(), 1);
    QCOMPARE(fixture_->prompter.messages.first().text, QStringLiteral("This file can not be used"));
    QCOMPARE(w.currentFile, QStringLiteral("/games/kept.zvn"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
}

// Here the window is closed directly and not through the Exit menu entry. Yes must write the file
// before the window goes.
void tst_filecommands::exitYesSavesTheGame()
{
    frmMain& w = playFourRounds();
    const QString target = file(QStringLiteral("at exit.zvn"));
    fixture_->prompter.answers = {Answer::Yes};
    fixture_->prompter.files = {target};
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(readBytes(target), kGame);
}

// The class is declared in a source file and not in a header, so the code that moc generates for
// its slots has to be included here, after the class.
QTEST_MAIN(tst_filecommands)
#include "tst_filecommands.moc"
