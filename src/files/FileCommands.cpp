// The ways a game file enters or leaves the main window: New, Open, Save, the command line
// and files dropped on the window.

#include "files/GameFile.h"
#include "game/frmMain.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

const QString kSaveTitle = QStringLiteral("Save Zorvane Game");
const QString kOpenTitle = QStringLiteral("Open Zorvane Game");

}  // namespace

void frmMain::setUpFileDialog(const QString& title, bool offerCurrentFile)
{
    cdbox.Filters = {QStringLiteral("All files (*.*)"), QStringLiteral("Zorvane (*.zvn)")};
    cdbox.FilterIndex = 2;
    cdbox.DialogTitle = title;
    if (offerCurrentFile)
        cdbox.FileName = currentFile;
}

void frmMain::setCaptionWithFile(const QString& fileName) { setWindowTitle(frmCap + QStringLiteral(" -- ") + fileName); }

std::array<QString, 13> frmMain::scoreboardTexts() const
{
    return {Label10->text(), Label11->text(), Label12->text(), Label14->text(), Label16->text(),
            Label18->text(), Label20->text(), Label22->text(), Label24->text(), Label26->text(),
            Label28->text(), Label30->text(), Label32->text()};
}

bool frmMain::applyReadValues(const std::array<QString, 13>& texts)
{
    ui::Label* const labels[] = {Label10, Label11, Label12, Label14, Label16, Label18, Label20,
                                 Label22, Label24, Label26, Label28, Label30, Label32};
    for (size_t i = 0; i < texts.size(); ++i)
        labels[i]->setCaption(texts[i]);
    qint16* const counters[] = {&wins_amt, &loss_amt, &tie_amt, &rocks_amt, &rw_amt, &rl_amt,
                                &paps_amt, &pw_amt,   &pl_amt,  &scis_amt,  &sw_amt, &sl_amt};
    const files::CounterValues values = files::countersFromSlots(texts);
    for (int i = 0; i < values.valid; ++i)
        *counters[i] = values.values[size_t(i)];
    return values.valid == int(values.values.size());
}

std::vector<frmMain::Step> frmMain::saveGameSteps(std::shared_ptr<bool> saved, bool lenient)
{
    return {
        [this] {
            setUpFileDialog(kSaveTitle, true);
            return cdbox.ShowSave(*services_.prompter, this);
        },
        [this] {
            currentFile = cdbox.FileName;
            setCaptionWithFile(cdbox.FileName);
            got_a_file = 1;
            return true;
        },
        [this, lenient] {
            return files::writeGameFile(cdbox.FileName, scoreboardTexts(),
                                        lenient ? files::WriteConversion::Lenient : files::WriteConversion::Strict);
        },
        [this, saved] {
            doneSomething = 0;
            *saved = true;
            return true;
        },
    };
}

bool frmMain::saveGame()
{
    auto saved = std::make_shared<bool>(false);
    runCommand(saveGameSteps(saved), OnError::Stop);
    return *saved;
}

std::vector<frmMain::Step> frmMain::newGameSteps()
{
    return {
        [this] {
            if (doneSomething <= 0)
                return true;
            const ui::Answer answer = savePrompt(ui::Buttons::YesNoCancel);
            if (answer == ui::Answer::Cancel)
                return false;
            // However the save ends, New goes on.
            if (answer == ui::Answer::Yes)
                saveGame();
            return true;
        },
        [this] {
            Picture7->setToolTip(QStringLiteral("Clear current game"));
            return true;
        },
        [this] {
            setWindowTitle(frmCap);
            cdbox.FileName.clear();
            return true;
        },
        [this] {
            zeroStatistics();
            return true;
        },
        [this] {
            ClearGameArea();
            return true;
        },
        [this] {
            currentFile = QStringLiteral("Untitled");
            doneSomething = 0;
            return true;
        },
    };
}

void frmMain::newGame() { runCommand(newGameSteps(), OnError::Stop); }

std::vector<frmMain::Step> frmMain::openGameSteps()
{
    auto previous = std::make_shared<QString>();
    auto read = std::make_shared<files::ReadResult>();
    return {
        [this] {
            if (doneSomething > 0 && savePrompt(ui::Buttons::YesNo) == ui::Answer::Yes)
                saveGame();
            return true;
        },
        [this, previous] {
            *previous = currentFile;
            return true;
        },
        [this] {
            setUpFileDialog(kOpenTitle, false);
            return cdbox.ShowOpen(*services_.prompter, this);
        },
        [this] {
            currentFile = cdbox.FileName;
            setCaptionWithFile(cdbox.FileName);
            got_a_file = 1;
            return true;
        },
        [this, read] {
            *read = files::readGameFile(cdbox.FileName, false);
            return true;
        },
        [this, read, previous] {
            if (read->outcome == files::ReadOutcome::NotAGameFile) {
                tell(fileNoGood, ui::Icon::Exclamation);
                setCaptionWithFile(*previous);
                currentFile = *previous;
                return false;
            }
            return read->outcome == files::ReadOutcome::Values;
        },
        [this, read] { return applyReadValues(read->slotTexts); },
        [this] {
            doneSomething = 0;
            ClearGameArea();
            return true;
        },
    };
}

void frmMain::openGame() { runCommand(openGameSteps(), OnError::Stop); }

void frmMain::LoadGameFile()
{
    const QString fileName = services_.commandLine;
    const QString previous = currentFile;
    currentFile = fileName;
    setCaptionWithFile(fileName);
    got_a_file = 1;

    const files::ReadResult read = files::readGameFile(fileName, false);
    if (read.outcome == files::ReadOutcome::NotAGameFile) {
        tell(fileNoGood, ui::Icon::Exclamation);
        setWindowTitle(frmCap);
        currentFile = previous;
        return;
    }
    if (read.outcome != files::ReadOutcome::Values || !applyReadValues(read.slotTexts))
        return;
    doneSomething = 0;
    ClearGameArea();
}

void frmMain::OpenGameFile(const QString& fileName)
{
    // The drop's own save step writes the labels' lenient values; a cancelled dialog or a
    // failed write ends only the save, and the load goes on.
    if (doneSomething >= 1 && savePrompt(ui::Buttons::YesNo) == ui::Answer::Yes)
        runCommand(saveGameSteps(std::make_shared<bool>(), true), OnError::Stop);
    const QString previous = currentFile;
    const files::ReadResult read = files::readGameFile(fileName, true);
    if (read.outcome == files::ReadOutcome::NotAGameFile) {
        tell(fileNoGood, ui::Icon::Exclamation);
        currentFile = previous;
        return;
    }
    if (read.outcome != files::ReadOutcome::Values || !applyReadValues(read.slotTexts))
        return;
    setCaptionWithFile(fileName);
    currentFile = fileName;
    doneSomething = 0;
}

namespace {

// The local files a drag offers, in its order; empty when it offers anything else.
QStringList droppedFiles(const QMimeData* data)
{
    QStringList names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        names << url.toLocalFile();
    }
    return names;
}

}  // namespace

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // A list of files may be copied in; anything else is refused.
    if (!droppedFiles(event->mimeData()).isEmpty() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void frmMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void frmMain::dropEvent(QDropEvent* event)
{
    const QStringList names = droppedFiles(event->mimeData());
    if (names.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Loaded once the drag is over, so that a prompt never holds up the program it came from.
    QTimer::singleShot(0, this, [this, names] {
        for (const QString& name : names)
            OpenGameFile(name);
    });
}
