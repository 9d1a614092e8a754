#include "files/GameFile.h"
#include "files/FileCommands.h"
#include "game/frmMain.h"
#include "lang/Settings.h"
#include "support/TestSupport.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using testing::drawing;
using ui::Answer;

namespace {

#define HEAD "\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n"

// Wins 2, losses 1, ties 1, games 4; rock played 2 with 1 win, paper 1 with 1 loss, scissors 1 with 1 win.
const QByteArray kGame = QByteArrayLiteral(HEAD "2\r\n1\r\n1\r\n4\r\n2\r\n1\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n0\r\n");
const QByteArray kForeign = QByteArrayLiteral("\"Zorvane Game File\"\r\n\"Copyright 2002 Zorvane Team\"\r\n2\r\n");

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

QList<int> counters(const frmMain& w)
{
    return {w.wins_amt, w.loss_amt, w.tie_amt, w.rocks_amt, w.rw_amt, w.rl_amt,
            w.paps_amt, w.pw_amt,   w.pl_amt,  w.scis_amt,  w.sw_amt, w.sl_amt};
}

}  // namespace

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
    void newAsksWithCancel();
    void newYesThenCancelledSaveStillClears();
    void newFromTheToolbarGoesOnPastAFailingStep();
    void commandLine_data();
    void commandLine();
    void dragOffersCopyOnlyForFiles();
    void dropLoadsEachFileInTurn();
    void dropOntoUnsavedChangesAsks();
    void dropForeignAndShortFiles();
    void exitYesSavesTheGame();

private:
    frmMain& start(const QString& commandLine = QString()) { return fixture_->start(commandLine); }
    QString file(const QString& name, const QByteArray& bytes = QByteArray())
    {
        const QString path = QDir(dir_->path()).filePath(name);
        if (!bytes.isNull()) {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        return path;
    }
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
    void drop(frmMain& w, const QStringList& names)
    {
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
        QCoreApplication::processEvents();
    }

    std::unique_ptr<testing::TempEnvironment> env_;
    std::unique_ptr<testing::MainWindowFixture> fixture_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void tst_filecommands::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    env_->resetStore();
    lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
    fixture_ = std::make_unique<testing::MainWindowFixture>();
    dir_ = std::make_unique<QTemporaryDir>();
}

void tst_filecommands::cleanup() { fixture_.reset(); }

void tst_filecommands::saveWritesTheScoreboard()
{
    frmMain& w = playFourRounds();
    const QString target = file(QStringLiteral("no extension"));
    fixture_->prompter.files.push_back(target);
    w.mnuFileSave->trigger();

    const ui::FileDialogRequest& dialog = fixture_->prompter.dialogs.first();
    QCOMPARE(dialog.mode, ui::FileDialogMode::Save);
    QCOMPARE(dialog.title, QStringLiteral("Save Zorvane Game"));
    QCOMPARE(dialog.filters, QStringList({"All files (*.*)", "Zorvane (*.zvn)"}));
    QCOMPARE(dialog.selectedFilter, 2);
    QCOMPARE(dialog.fileName, QStringLiteral("Untitled"));
    // Exactly the typed name: no extension added.
    QCOMPARE(readBytes(target), kGame);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + target);
    QCOMPARE(w.currentFile, target);
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(0));
    // The next Save offers the saved name, and replaces the file without a question.
    fixture_->prompter.files.push_back(target);
    w.toolbarButton(QStringLiteral("Save"))->trigger();
    QCOMPARE(fixture_->prompter.dialogs.at(1).fileName, target);
    QVERIFY(fixture_->prompter.messages.isEmpty());
    QCOMPARE(readBytes(target), kGame);
}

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
    const QString target = badFolder ? file(QStringLiteral("missing/game.zvn")) : file(QStringLiteral("old.zvn"), kForeign);
    w.Label24->setCaption(labelText);
    fixture_->prompter.files.push_back(target);
    QVERIFY(!w.saveGame());

    QCOMPARE(readBytes(target), badFolder ? QByteArray() : kForeign);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + target);
    QCOMPARE(w.currentFile, target);
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(4));
    QVERIFY(fixture_->prompter.messages.isEmpty());
}

void tst_filecommands::openLoadsAndClears()
{
    const QString game = file(QStringLiteral("game.zvn"), kGame);
    frmMain& w = start();
    fixture_->prompter.files.push_back(game);
    w.fileCommands().cdbox.FileName = QStringLiteral("last used");
    w.mnuFileOpen->trigger();

    QVERIFY(fixture_->prompter.messages.isEmpty());
    const ui::FileDialogRequest& dialog = fixture_->prompter.dialogs.first();
    QCOMPARE(dialog.mode, ui::FileDialogMode::Open);
    QCOMPARE(dialog.title, QStringLiteral("Open Zorvane Game"));
    QCOMPARE(dialog.selectedFilter, 2);
    QCOMPARE(dialog.fileName, QStringLiteral("last used"));
    QCOMPARE(labelTexts(w), QStringList({"2", "1", "1", "4", "2", "1", "0", "1", "0", "1", "1", "1", "0"}));
    QCOMPARE(counters(w), QList<int>({2, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 0}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + game);
    QCOMPARE(w.currentFile, game);
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(0));
    QCOMPARE(w.fileCommands().cdbox.FileName, game);

    // A later change of language keeps the dialog's name in the title.
    lang::writeSetting(QStringLiteral("startLang"), QStringLiteral("ESP"));
    w.makeChanges();
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + game);
}

void tst_filecommands::openAsksFirstWithYesAndNo()
{
    const QString game = file(QStringLiteral("game.zvn"), kGame);
    frmMain& w = playFourRounds();
    fixture_->prompter.answers = {Answer::Yes};
    // The save dialog is cancelled; the open dialog still comes.
    fixture_->prompter.files = {std::nullopt, game};
    w.toolbarButton(QStringLiteral("Open"))->trigger();

    QCOMPARE(fixture_->prompter.messages.size(), 1);
    const ui::MessageRequest& prompt = fixture_->prompter.messages.first();
    QCOMPARE(prompt.text, QStringLiteral("Do you want to save your changes to Untitled?"));
    QCOMPARE(prompt.buttons, ui::Buttons::YesNo);
    QCOMPARE(prompt.icon, ui::Icon::Exclamation);
    QCOMPARE(fixture_->prompter.dialogs.size(), 2);
    QCOMPARE(fixture_->prompter.dialogs.at(0).mode, ui::FileDialogMode::Save);
    QCOMPARE(fixture_->prompter.dialogs.at(1).mode, ui::FileDialogMode::Open);
    QCOMPARE(w.Label10->text(), QStringLiteral("2"));
    // Opening clears the play area as the Clear button does.
    QCOMPARE(w.Label3->text(), QString());
    QVERIFY(w.Picture1->isHidden());
    QCOMPARE(w.StatusBar1->panelText(2), QString());
}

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
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- Untitled"));
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.doneSomething, qint16(4));
    QCOMPARE(w.Label14->text(), QStringLiteral("4"));
}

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
    QCOMPARE(fixture_->prompter.messages.size(), 3);
}

void tst_filecommands::openAppliesValuesAsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("counters");
    QTest::addColumn<bool>("completes");
    QTest::newRow("12abc on lines 3 and 5")
        << QByteArrayLiteral(HEAD "12abc\r\n0\r\n12abc\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0")
        << QStringList{"12abc", "0", "12abc", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QList<int>{12, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    QTest::newRow("halves go to even")
        << QByteArrayLiteral(HEAD "7.5\r\n6.5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n")
        << QStringList{"7.5", "6.5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QList<int>{8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    QTest::newRow("three lines") << QByteArrayLiteral(HEAD "5\r\n")
                                 << QStringList{"5", "", "", "", "", "", "", "", "", "", "", "", ""}
                                 << QList<int>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << true;
    // Counters before 40000 take their values; it and those after keep theirs.
    QTest::newRow("40000 stops the counters")
        << QByteArrayLiteral(HEAD "9\r\n9\r\n9\r\n27\r\n40000\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n")
        << QStringList{"9", "9", "9", "27", "40000", "9", "9", "9", "9", "9", "9", "9", "9"}
        << QList<int>{9, 9, 9, 2, 1, 0, 1, 0, 1, 1, 1, 0} << false;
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
    QCOMPARE(::counters(w), counters);
    QCOMPARE(w.doneSomething, qint16(completes ? 0 : 4));
    QCOMPARE(w.Label3->text().isEmpty(), completes);
}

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
    w.got_a_file = 1;
    w.fileCommands().cdbox.FileName = QStringLiteral("/games/x.zvn");
    w.currentFile = w.fileCommands().cdbox.FileName;
    w.mnuFileNew->trigger();
    QCOMPARE(fixture_->prompter.messages.size(), 1);
    QCOMPARE(w.Label14->text(), QStringLiteral("0"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
    QCOMPARE(w.currentFile, QStringLiteral("Untitled"));
    QCOMPARE(w.fileCommands().cdbox.FileName, QString());
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.Picture7->toolTip(), QStringLiteral("Clear current game"));
    QCOMPARE(w.Label3->text(), QString());
}

void tst_filecommands::newYesThenCancelledSaveStillClears()
{
    frmMain& w = playFourRounds();
    fixture_->prompter.answers = {Answer::Yes};
    w.mnuFileNew->trigger();
    QCOMPARE(fixture_->prompter.dialogs.size(), 1);
    QCOMPARE(w.Label14->text(), QStringLiteral("0"));
    QCOMPARE(w.doneSomething, qint16(0));
    QVERIFY(w.Picture1->isHidden());
}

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

void tst_filecommands::commandLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("wins");
    QTest::addColumn<int>("messages");
    QTest::newRow("good game") << kGame << "Zorvane -- %1" << "2" << 0;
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
    frmMain& w = start(name);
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
    QCOMPARE(w.currentFile, messages ? QStringLiteral("Untitled") : name);
    QCOMPARE(w.got_a_file, qint16(1));
}

void tst_filecommands::dragOffersCopyOnlyForFiles()
{
    frmMain& w = start();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file(QStringLiteral("a.zvn"), kGame))});
    QDragEnterEvent offered(QPoint(40, 80), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &offered);
    QVERIFY(offered.isAccepted());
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

    QDropEvent droppedText(QPointF(40, 80), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &droppedText);
    QCoreApplication::processEvents();
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane"));
}

void tst_filecommands::dropLoadsEachFileInTurn()
{
    const QString first = file(QStringLiteral("first.zvn"), kGame);
    const QString second = file(
        QStringLiteral("second.zvn"),
        QByteArrayLiteral(HEAD "12abc\r\n 7\r\n3x\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
    fixture_->draws = {drawing(3)};
    frmMain& w = start();
    QTest::mouseClick(w.Option1, Qt::LeftButton);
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
    w.Label24->setCaption(QStringLiteral(" 5abc"));
    fixture_->prompter.answers = {Answer::Yes};
    fixture_->prompter.files = {saved};
    drop(w, {game});

    QCOMPARE(fixture_->prompter.messages.first().buttons, ui::Buttons::YesNo);
    QCOMPARE(fixture_->prompter.dialogs.first().title, QStringLiteral("Save Zorvane Game"));
    // The drop's save writes leniently read values, where Save would have refused.
    QCOMPARE(readBytes(saved),
             QByteArrayLiteral(HEAD "2\r\n1\r\n1\r\n4\r\n2\r\n1\r\n0\r\n1\r\n5\r\n1\r\n1\r\n1\r\n0\r\n"));
    QCOMPARE(w.got_a_file, qint16(1));
    QCOMPARE(w.currentFile, game);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvane -- ") + game);

    // No loads the file and discards the changes.
    QTest::mouseClick(w.Option2, Qt::LeftButton);
    fixture_->prompter.answers = {Answer::No};
    drop(w, {file(QStringLiteral("other.zvn"), QByteArrayLiteral(HEAD "1\r\n"))});
    QCOMPARE(fixture_->prompter.messages.size(), 2);
    QCOMPARE(fixture_->prompter.dialogs.size(), 1);
    QCOMPARE(w.Label10->text(), QStringLiteral("1"));
    QCOMPARE(w.doneSomething, qint16(0));
}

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

QTEST_MAIN(tst_filecommands)
#include "tst_filecommands.moc"
