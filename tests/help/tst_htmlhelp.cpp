#include "ScriptedViewer.h"

#include "files/Registry.h"
#include "help/ProgramFolder.h"
#include "help/htmlhelp.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using help::Command;
using help::htmlhelp;

// Lets addColumn and QFETCH carry a Command in commandsAndData. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(help::Command)

namespace {

// The default title in expectOneMessage. The test of a refused registration passes another one.
const QString kTitle = QStringLiteral("HTML Help Class");
// Spelled with the root's name in front, as value() and hasKey() of the memory registry take it.
// createKey() takes the root as a separate constant and the path below it.
const QString kListKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\HTML Help");

// The caller passes the name in the form the message must show: the completed native path for a
// bare name, the unchanged text for a name that already has separators.
QString missingText(const QString& name)
{
    return QStringLiteral("The file ") + name
           + QStringLiteral(" does not exist.\nPlease make sure the correct path and file name have been specified.");
}

// Takes the name as the program gave it, because the extension is checked before a bare name is
// completed: zvn.txt appears in the message without its folder.
QString notHelpText(const QString& name) { return name + QStringLiteral(" is not a valid HTML Help file."); }

// Makes the parent folders first, so docs/zvn.chm works in an empty folder. An existing file is
// overwritten. The result is true once the file opened and all bytes were written; a path that
// names a folder fails at the open.
bool touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using Display = std::function<void(htmlhelp&)>;

struct DisplayMethod {
    const char* name;
    Display run;
};

// Every member that runs the two checks of the help file first.
const QList<DisplayMethod>& checkedDisplays()
{
    // The data rows address these entries by position, for instance 4 for HHDisplayIndex, so a new
    // entry belongs at the end, and moving one means changing the numbers in commandsAndData_data
    // and windowTypeJoinsTarget.
    static const QList<DisplayMethod> methods{
        {"HHDisplayTopicURL", [](htmlhelp& h) { h.HHDisplayTopicURL(); }},
        {"HHDisplayTopicID", [](htmlhelp& h) { h.HHDisplayTopicID(); }},
        {"HHDisplaySearch", [](htmlhelp& h) { h.HHDisplaySearch(); }},
        {"HHDisplayKeyword", [](htmlhelp& h) { h.HHDisplayKeyword(); }},
        {"HHDisplayIndex", [](htmlhelp& h) { h.HHDisplayIndex(); }},
        {"HHDisplayContents", [](htmlhelp& h) { h.HHDisplayContents(); }},
        {"HHDisplayALink", [](htmlhelp& h) { h.HHDisplayALink(); }},
        {"HHDisplayPopup of a help-file text",
         [](htmlhelp& h) {
             // Kind 0 takes its text from the help file, which is why the help file is checked;
             // kinds 1 and 2 skip those checks. The source name ends in txt, so that the one
             // message expected can come from the help file alone.
             h.HHPopupType(0);
             h.HHPopupFile(QStringLiteral("popups.txt"));
             h.HHDisplayPopup();
         }},
    };
    return methods;
}

}  // namespace

// Qt Test calls each private slot as a test, except init and cleanup, which it runs around each
// test and each row, and the slots ending in _data, which supply the rows of the slot they are
// named after. The rows are built before init runs, so they cannot hold paths of the temporary
// folder; such rows carry a marker that the test replaces.
class tst_htmlhelp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsEmpty();
    void contentsCompletesBareNameAndOpens();
    void unreadableFileSaysSoOncePerRequest_data();
    void unreadableFileSaysSoOncePerRequest();
    void missingFileNamesFullPathOncePerRequest();
    void extensionCheck_data();
    void extensionCheck();
    void namesWithSeparatorsAreUsedUnchanged_data();
    void namesWithSeparatorsAreUsedUnchanged();
    void folderNamedLikeHelpFileIsMissing();
    void everyDisplayChecksFirst_data();
    void everyDisplayChecksFirst();
    void commandsAndData_data();
    void commandsAndData();
    void windowTypeJoinsTarget_data();
    void windowTypeJoinsTarget();
    void ownerOnlyWhenOnTop_data();
    void ownerOnlyWhenOnTop();
    void searchRecord();
    void keywordOpensThenLooksUp();
    void linkRecordsPassAbsentTexts_data();
    void linkRecordsPassAbsentTexts();
    void failingViewerIsPassedOver();
    void failingMessageBoxIsPassedOver();
    void closeNeedsNoChecks();
    void setHelpFile_data();
    void setHelpFile();

    void popupOfOwnText();
    void popupFontText_data();
    void popupFontText();
    void popupCustomColours();
    void popupResetsAfterShowing();
    void popupEndsWithoutText_data();
    void popupEndsWithoutText();
    void popupOfHelpFileText();
    void popupSourceMustBeText_data();
    void popupSourceMustBeText();

    void registerWritesTheFolder();
    void registerCompletesCallersName();
    void checkRegistryFindsWithoutRegardToCase();
    void checkRegistrySeesMissingFile();
    void registerTwiceWarns();
    void unregisterRemovesAndChecksAgain();
    void unregisterUnlistedWarns();
    void registryMembersIgnoreEmptyNames();
    void registryMembersCheckTheName_data();
    void registryMembersCheckTheName();
    void registerMissingFileWritesNothing();
    void registerRefusedShowsErrorNumber();
    void checkRegistryPassesOverLongValues();
    void keyInfoAndInstalled();
    void registryLayerListsAndDeletesValues();

    void programFolderRule_data();
    void programFolderRule();
    void configuredLayout();
    void programFolderOfThisTest();

private:
    // Valid between init and cleanup; outside of them the pointer is null.
    htmlhelp& help() { return *m_help; }
    QString dir() const { return m_dir->path(); }
    // The path htmlhelp is expected to make of a bare name: the program folder, a separator and
    // the name, in the platform's own separators.
    QString full(const QString& name) const { return QDir::toNativeSeparators(dir() + u'/' + name); }
    void expectOneMessage(const QString& text, ui::Icon icon = ui::Icon::Exclamation, const QString& title = kTitle);

    // Replaced by init for each test, and the old folder is deleted from disk with its object, so
    // no file made by one test is seen by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    testing::ScriptedPrompter m_prompter;
    ScriptedViewer m_viewer;
    files::MemoryRegistry m_registry;
    std::unique_ptr<htmlhelp> m_help;
};

void tst_htmlhelp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Gives the tests one help file that passes both checks. Its content is a single byte, which
    // is enough because the scripted viewer stands in for a real one.
    QVERIFY(touch(dir() + QStringLiteral("/zvn.chm")));
    help::setProgramFolder(dir());
    m_prompter = testing::ScriptedPrompter();
    m_viewer = ScriptedViewer();
    m_registry = files::MemoryRegistry();
    files::setRegistryBackend(&m_registry);
    help::setViewer(&m_viewer);
    // Built last, when the program folder, the registry and the viewer are already in place.
    m_help = std::make_unique<htmlhelp>(m_prompter);
}

void tst_htmlhelp::cleanup()
{
    // Goes first, while the viewer and the registry are still installed. After that the global
    // pointers to this object's members are dropped, and the empty folder name undoes the choice
    // made in init.
    m_help.reset();
    help::setViewer(nullptr);
    files::setRegistryBackend(nullptr);
    help::setProgramFolder(QString());
}

// Checks the count over the whole test, so it fits the first message only; tests with further
// messages compare the list themselves. A failed comparison returns from this helper, not from the
// test that called it: the test is marked as failed but runs on.
void tst_htmlhelp::expectOneMessage(const QString& text, ui::Icon icon, const QString& title)
{
    // Comes first because first() below must not be called on an empty list.
    QCOMPARE(m_prompter.messages.size(), 1);
    const ui::MessageRequest& shown = m_prompter.messages.first();
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.buttons, ui::Buttons::Ok);
    QCOMPARE(m_prompter.ownerVisible.first(), false);
}

// The other tests set just what they need and count on the rest being empty or off. searchRecord,
// for example, expects no window type without having touched HHWindow.
void tst_htmlhelp::startsEmpty()
{
    const htmlhelp& h = help();
    for (const QString* text : {&h.HHWindow, &h.HHTopicURL, &h.HHMsgTitle, &h.HHMsgText, &h.HHKeyword, &h.HHDefaultURL,
                                &h.HHALink, &h.CHMFile})
        QVERIFY(text->isEmpty());
    QCOMPARE(h.HHTopicID, 0);
    QCOMPARE(h.HHShowOnTop, false);
    QCOMPARE(h.HHPopupCustomColors, false);
    QVERIFY(h.HHRegFileName().isEmpty());
    QVERIFY(h.HHRegFilePath().isEmpty());
    QCOMPARE(h.HHRegFileExists(), false);
}

void tst_htmlhelp::contentsCompletesBareNameAndOpens()
{
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHDisplayContents();

    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(m_viewer.calls.size(), 1);
    const help::HelpCall& call = m_viewer.calls.first();
    // No calling form was passed and HHShowOnTop is off; ownerOnlyWhenOnTop covers the other
    // cases.
    QCOMPARE(call.owner, 0);
    QCOMPARE(call.target, full(QStringLiteral("zvn.chm")));
    QCOMPARE(call.command, Command::DisplayToc);
    // The table of contents needs nothing but the file, so the record holds the empty alternative
    // of the variant.
    QVERIFY(std::holds_alternative<std::monostate>(call.data));
    // The completed path is written back to the public member, so a second request starts from the
    // full name instead of the bare one.
    QCOMPARE(help().CHMFile, full(QStringLiteral("zvn.chm")));
}

void tst_htmlhelp::unreadableFileSaysSoOncePerRequest_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("calls");
    QTest::newRow("contents") << "contents" << 1;
    // The lookup would follow the opening of the file: it is not tried once that failed.
    QTest::newRow("keyword") << "keyword" << 1;
    // The text would come out of the help file, so the pop-up call itself is what fails, and the
    // message names the help file, not popups.txt.
    QTest::newRow("pop-up from the file") << "pop-up" << 1;
}

// The viewer answers that the file is there but does not read: one message, in the text the
// program gave (or English), naming the full path, for each request.
void tst_htmlhelp::unreadableFileSaysSoOncePerRequest()
{
    QFETCH(QString, display);
    QFETCH(int, calls);
    m_viewer.unreadable = true;
    help().CHMFile = QStringLiteral("zvn.chm");
    // Matters for the pop-up row alone. The kind is not set here: that row counts on a new
    // htmlhelp starting with the kind that reads from the help file.
    help().HHPopupFile(QStringLiteral("popups.txt"));
    const auto request = [&] {
        if (display == u"contents")
            help().HHDisplayContents(0);
        else if (display == u"keyword")
            help().HHDisplayKeyword(0);
        else
            help().HHDisplayPopup(0);
    };
    request();
    expectOneMessage(QStringLiteral("The help file %1 cannot be read.").arg(full(QStringLiteral("zvn.chm"))));
    QCOMPARE(m_viewer.calls.size(), calls);
    // Calling form 0 gives a message without an owner window.
    QCOMPARE(m_prompter.owners.constLast(), nullptr);

    // The text is read anew at each request, and %1 in it is replaced by the full path, as in the
    // English one.
    help().unreadableMessage = QStringLiteral("Die Hilfedatei %1 kann nicht gelesen werden.");
    request();
    // The second request brings its own message, so the failure is not remembered or kept quiet.
    // The list now holds two, which is why expectOneMessage cannot be used again.
    QCOMPARE(m_prompter.messages.size(), 2);
    QCOMPARE(m_prompter.messages.constLast().text,
             QStringLiteral("Die Hilfedatei %1 kann nicht gelesen werden.").arg(full(QStringLiteral("zvn.chm"))));
    // The viewer is asked again as well: one call for each request, two in all, for the keyword
    // row too.
    QCOMPARE(m_viewer.calls.size(), 2 * calls);
}

void tst_htmlhelp::missingFileNamesFullPathOncePerRequest()
{
    // Takes away the file made by init, so the name passes the extension check and fails the one
    // for existence.
    QVERIFY(QFile::remove(dir() + QStringLiteral("/zvn.chm")));
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHDisplayContents();
    expectOneMessage(missingText(full(QStringLiteral("zvn.chm"))));
    QVERIFY(m_viewer.calls.isEmpty());

    // The program names the bare file again before each request; the completed form,
    // kept from the first, gives the same message.
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHDisplayContents();
    // Runs on the full path that the call before left in CHMFile; completing it once more must not
    // put the folder in front twice.
    help().HHDisplayContents();
    // One message from the first request and two from the pair above.
    QCOMPARE(m_prompter.messages.size(), 3);
    for (const ui::MessageRequest& shown : m_prompter.messages)
        QCOMPARE(shown.text, missingText(full(QStringLiteral("zvn.chm"))));
    QVERIFY(m_viewer.calls.isEmpty());
}

// The rule the rows pin down: the last three characters must be chm in any case. A dot is not
// asked for, so zvnchm passes, and nothing is trimmed, so a blank at the end makes the last three
// characters "hm " and the name fails.
void tst_htmlhelp::extensionCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("passes");
    QTest::newRow("lower case") << "zvn.chm" << true;
    QTest::newRow("upper case") << "ZVN.CHM" << true;
    QTest::newRow("mixed case") << "Zvn.cHm" << true;
    QTest::newRow("no dot before chm") << "zvnchm" << true;
    QTest::newRow("just chm") << "chm" << true;
    QTest::newRow("other extension") << "zvn.hlp" << false;
    QTest::newRow("chm not last") << "zvn.chm.bak" << false;
    QTest::newRow("blank after chm") << "zvn.chm " << false;
    QTest::newRow("no extension") << "zvn" << false;
    // An empty name is refused with a message too, which then begins with the blank before "is
    // not". The registry members treat an empty name differently and stay silent.
    QTest::newRow("empty") << "" << false;
}

void tst_htmlhelp::extensionCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, passes);
    // Puts the file on disk for each row, so that a refusal can come from the name alone. For the
    // row with the blank, zvn.chm is made without it. For the empty row the path is the folder
    // itself and touch fails, which the second condition allows.
    QVERIFY(touch(dir() + u'/' + name.trimmed()) || name.trimmed().isEmpty());
    help().CHMFile = name;
    help().HHDisplayContents();
    if (passes) {
        QVERIFY(m_prompter.messages.isEmpty());
        QCOMPARE(m_viewer.calls.size(), 1);
    } else {
        expectOneMessage(notHelpText(name));
        QVERIFY(m_viewer.calls.isEmpty());
        // A refused name is left as it was; completion comes after the extension check.
        QCOMPARE(help().CHMFile, name);
    }
}

void tst_htmlhelp::namesWithSeparatorsAreUsedUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("onDisk");  // relative to the test's folder; empty: not there
    QTest::addColumn<bool>("relativeToCurrent");
    // The message must repeat this name as written, even on platforms where backslashes and a
    // drive letter do not make a path absolute.
    QTest::newRow("absolute, backslashes, missing") << "C:\\Program Files\\Zorvane\\zvn.chm" << "" << false;
    QTest::newRow("relative, backslash, missing") << "help\\zvn.chm" << "" << false;
    // The same name as in the row above, this time with a file on disk under help/zvn.chm: the
    // check for existence has to take the backslash as a separator while the name passed on keeps
    // it.
    QTest::newRow("relative, backslash, there") << "help\\zvn.chm" << "help/zvn.chm" << true;
    QTest::newRow("leading backslash, missing") << "\\zvn.chm" << "" << false;
#ifndef Q_OS_WIN
    // A slash counts as a separator too: the name is not joined to the program folder, and the
    // viewer gets it as given.
    QTest::newRow("relative, slash, there") << "docs/zvn.chm" << "docs/zvn.chm" << true;
#endif
}

void tst_htmlhelp::namesWithSeparatorsAreUsedUnchanged()
{
    QFETCH(QString, name);
    QFETCH(QString, onDisk);
    QFETCH(bool, relativeToCurrent);
    const QString previous = QDir::currentPath();
    // Names with separators are resolved against the current folder, so the test's folder becomes
    // the current one for the call.
    QVERIFY(QDir::setCurrent(dir()));
    if (!onDisk.isEmpty())
        QVERIFY(touch(dir() + u'/' + onDisk));
    help().CHMFile = name;
    help().HHDisplayIndex();
    // Put back before the comparisons, because a failing one leaves the function at once and later
    // tests would run with a current folder that is about to be deleted.
    QDir::setCurrent(previous);

    QCOMPARE(help().CHMFile, name);
    if (onDisk.isEmpty()) {
        expectOneMessage(missingText(name));
        QVERIFY(m_viewer.calls.isEmpty());
    } else {
        // Guards the table: a row with a file on disk has to be one that is found from the current
        // folder.
        QVERIFY(relativeToCurrent);
        QVERIFY(m_prompter.messages.isEmpty());
        QCOMPARE(m_viewer.calls.size(), 1);
        QCOMPARE(m_viewer.calls.first().target, name);
    }
}

// Existing under that name is not enough, it has to be a file. The message is the one for a
// missing file, since the extension is in order.
void tst_htmlhelp::folderNamedLikeHelpFileIsMissing()
{
    QVERIFY(QDir(dir()).mkdir(QStringLiteral("folder.chm")));
    help().CHMFile = QStringLiteral("folder.chm");
    help().HHDisplayContents();
    expectOneMessage(missingText(full(QStringLiteral("folder.chm"))));
    QVERIFY(m_viewer.calls.isEmpty());
}

void tst_htmlhelp::everyDisplayChecksFirst_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Two rows for each of the eight members, sixteen in all.
    for (int i = 0; i < checkedDisplays().size(); ++i) {
        const char* method = checkedDisplays()[i].name;
        // There is no zvn.txt on disk either, yet the message is about the extension: this fixes
        // the order of the two checks.
        QTest::addRow("%s, not chm", method) << i << "zvn.txt" << notHelpText(QStringLiteral("zvn.txt"));
        // The full path is not known while rows are built, so the text after the colon is
        // completed in the test.
        QTest::addRow("%s, missing", method) << i << "gone.chm" << QStringLiteral("missing:gone.chm");
    }
}

void tst_htmlhelp::everyDisplayChecksFirst()
{
    QFETCH(int, method);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // The marker "missing:" is eight characters long, so mid(8) turns "missing:gone.chm" into
    // gone.chm.
    if (message.startsWith(QStringLiteral("missing:")))
        message = missingText(full(message.mid(8)));
    help().CHMFile = name;
    checkedDisplays()[method].run(help());
    expectOneMessage(message);
    QVERIFY(m_viewer.calls.isEmpty());
}

// The numbers are positions in checkedDisplays(). Position 3, the keyword, is left out because it
// makes two calls and has its own test, and so is 7, the pop-up, whose record is checked further
// down.
void tst_htmlhelp::commandsAndData_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<Command>("command");
    QTest::addRow("HHDisplayTopicURL") << 0 << Command::DisplayTopic;
    QTest::addRow("HHDisplayTopicID") << 1 << Command::HelpContext;
    QTest::addRow("HHDisplaySearch") << 2 << Command::DisplaySearch;
    QTest::addRow("HHDisplayIndex") << 4 << Command::DisplayIndex;
    QTest::addRow("HHDisplayContents") << 5 << Command::DisplayToc;
    QTest::addRow("HHDisplayALink") << 6 << Command::AlinkLookup;
}

void tst_htmlhelp::commandsAndData()
{
    QFETCH(int, method);
    QFETCH(Command, command);
    // All inputs are set for each row, so a member that took the wrong one, say the address
    // instead of the number, would show.
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHTopicURL = QStringLiteral("scoreboard.htm");
    help().HHTopicID = 1040;
    help().HHALink = QStringLiteral("GameFiles");
    checkedDisplays()[method].run(help());

    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(m_viewer.calls.size(), 1);
    const help::HelpCall& call = m_viewer.calls.first();
    QCOMPARE(call.command, command);
    QCOMPARE(call.target, full(QStringLiteral("zvn.chm")));
    // std::get throws if the record holds another alternative, which Qt Test reports as a failure,
    // so these lines check the type of the data along with its value.
    switch (command) {
    case Command::DisplayTopic: QCOMPARE(std::get<QString>(call.data), QStringLiteral("scoreboard.htm")); break;
    case Command::HelpContext: QCOMPARE(std::get<qint32>(call.data), 1040); break;
    case Command::DisplaySearch: QVERIFY(std::holds_alternative<help::SearchQuery>(call.data)); break;
    case Command::AlinkLookup: QCOMPARE(std::get<help::LinkQuery>(call.data).keywords, QStringLiteral("GameFiles")); break;
    // Index and contents end up here: both commands go out without data.
    default: QVERIFY(std::holds_alternative<std::monostate>(call.data)); break;
    }
}

void tst_htmlhelp::windowTypeJoinsTarget_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("none") << "" << "";
    // Blanks alone count as no window type, while the row " main " keeps its blanks in the target:
    // trimming serves the test for emptiness and does not change the name.
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("named") << "main" << ">main";
    QTest::newRow("kept as given") << " main " << "> main ";
}

void tst_htmlhelp::windowTypeJoinsTarget()
{
    QFETCH(QString, window);
    QFETCH(QString, suffix);
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHWindow = window;
    // The five members that make one call each and put the window type in the target. All run on
    // the same object, so a suffix that found its way into CHMFile would turn up twice from the
    // second call on.
    for (int method : {0, 1, 2, 4, 5})
        checkedDisplays()[method].run(help());
    help().HHDisplayKeyword();
    help().HHDisplayALink();

    // Five calls from the loop, two from the keyword member and one from the A-link member.
    QCOMPARE(m_viewer.calls.size(), 8);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_viewer.calls[i].target, full(QStringLiteral("zvn.chm")) + suffix);
    // The lookups name the window type in their record, on the bare file.
    for (int i = 5; i < 8; ++i)
        QCOMPARE(m_viewer.calls[i].target, full(QStringLiteral("zvn.chm")));
    // Call 5 is the opening of the file before the keyword lookup. It carries no LinkQuery, so
    // std::get would throw on it.
    for (int i : {6, 7}) {
        const help::LinkQuery& query = std::get<help::LinkQuery>(m_viewer.calls[i].data);
        // An empty or blank window type arrives as absent, not as an empty text; any other arrives
        // with its blanks.
        QCOMPARE(query.window, suffix.isEmpty() ? std::nullopt : std::optional<QString>(window));
    }
}

void tst_htmlhelp::ownerOnlyWhenOnTop_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<qint32>("callingForm");
    QTest::addColumn<qint32>("owner");
    // The number stands for a calling form; what counts is that it is not 0, so that it can be
    // told from "no owner".
    QTest::newRow("on top") << true << qint32(0x1234) << qint32(0x1234);
    QTest::newRow("not on top") << false << qint32(0x1234) << qint32(0);
    QTest::newRow("on top, no caller") << true << qint32(0) << qint32(0);
}

void tst_htmlhelp::ownerOnlyWhenOnTop()
{
    QFETCH(bool, onTop);
    QFETCH(qint32, callingForm);
    QFETCH(qint32, owner);
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHShowOnTop = onTop;
    help().HHDisplayTopicURL(callingForm);
    help().HHDisplayTopicID(callingForm);
    help().HHDisplaySearch(callingForm);
    help().HHDisplayKeyword(callingForm);
    help().HHDisplayIndex(callingForm);
    help().HHDisplayContents(callingForm);
    help().HHDisplayALink(callingForm);
    help().HHPopupType(2);
    help().HHPopupText(QStringLiteral("Rock breaks scissors."));
    help().HHDisplayPopup(callingForm);
    help().HHClose();

    // Seven display members make eight calls, as the keyword one makes two; the pop-up is the
    // ninth and the closing the tenth.
    QCOMPARE(m_viewer.calls.size(), 10);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(m_viewer.calls[i].owner, owner);
    // Closing takes no calling form and goes out without an owner even when HHShowOnTop is set.
    QCOMPARE(m_viewer.calls.last().owner, 0);
}

void tst_htmlhelp::searchRecord()
{
    help().CHMFile = QStringLiteral("zvn.chm");
    // Nothing but the file was set, so the search text compared below is one that htmlhelp
    // supplies itself.
    help().HHDisplaySearch();
    QCOMPARE(m_viewer.calls.size(), 1);
    const help::SearchQuery& query = std::get<help::SearchQuery>(m_viewer.calls.first().data);
    QCOMPARE(query.size, 32);
    QCOMPARE(query.unicodeStrings, false);
    QCOMPARE(query.query, QStringLiteral("library"));
    QCOMPARE(query.proximity, 0);
    QCOMPARE(query.stemmedSearch, false);
    QCOMPARE(query.titleOnly, false);
    // The viewer is told to run the search at once, not just to show the search pane.
    QCOMPARE(query.execute, true);
    QCOMPARE(query.window, std::nullopt);
}

// One request becomes two calls whose order matters: the file is opened first, with no topic
// named, and the lookup then runs on it.
void tst_htmlhelp::keywordOpensThenLooksUp()
{
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHKeyword = QStringLiteral("Cheat;Port");
    help().HHDisplayKeyword();

    QCOMPARE(m_viewer.calls.size(), 2);
    QCOMPARE(m_viewer.calls[0].command, Command::DisplayTopic);
    QVERIFY(std::holds_alternative<std::monostate>(m_viewer.calls[0].data));
    QCOMPARE(m_viewer.calls[1].command, Command::KeywordLookup);
    const help::LinkQuery& query = std::get<help::LinkQuery>(m_viewer.calls[1].data);
    QCOMPARE(query.size, 28);
    // Passed on whole; htmlhelp does not split the list at the semicolon.
    QCOMPARE(query.keywords, QStringLiteral("Cheat;Port"));
    QCOMPARE(query.indexOnFail, false);
}

// An empty column stands for a member left empty, which has to reach the viewer as absent. The
// third row shows that each text is decided by itself and not all three together.
void tst_htmlhelp::linkRecordsPassAbsentTexts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("all empty") << "" << "" << "";
    QTest::newRow("all given") << "shortcuts.htm" << "Nothing found." << "Zorvane Help";
    QTest::newRow("only the message") << "" << "Nothing found." << "";
}

void tst_htmlhelp::linkRecordsPassAbsentTexts()
{
    QFETCH(QString, url);
    QFETCH(QString, text);
    QFETCH(QString, title);
    auto expected = [](const QString& value) { return value.isEmpty() ? std::nullopt : std::optional<QString>(value); };
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHDefaultURL = url;
    help().HHMsgText = text;
    help().HHMsgTitle = title;
    help().HHKeyword = QStringLiteral("Cheat");
    help().HHALink = QStringLiteral("Options");
    help().HHDisplayKeyword();
    help().HHDisplayALink();

    QCOMPARE(m_viewer.calls.size(), 3);
    // Call 0 is the opening that precedes the keyword lookup; 1 is that lookup and 2 the A-link
    // one. Both take the same three texts.
    for (int i : {1, 2}) {
        const help::LinkQuery& query = std::get<help::LinkQuery>(m_viewer.calls[i].data);
        QCOMPARE(query.url, expected(url));
        QCOMPARE(query.msgText, expected(text));
        QCOMPARE(query.msgTitle, expected(title));
    }
    // The two lookups share a record type but not their source: this one comes from HHALink, not
    // from HHKeyword.
    QCOMPARE(std::get<help::LinkQuery>(m_viewer.calls[2].data).keywords, QStringLiteral("Options"));
}

// A plain failure differs from an unreadable file: there is no message, and the keyword lookup
// still follows the opening that failed. That makes one call for the contents, two for the keyword
// and one for closing.
void tst_htmlhelp::failingViewerIsPassedOver()
{
    m_viewer.fail = true;
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHDisplayContents();
    help().HHDisplayKeyword();
    help().HHClose();
    QCOMPARE(m_viewer.calls.size(), 4);
    QVERIFY(m_prompter.messages.isEmpty());
}

// Both messages were asked for although the first could not be shown, so the failure does not
// reach the caller or stop later requests. The display is still refused: the viewer gets no call.
void tst_htmlhelp::failingMessageBoxIsPassedOver()
{
    m_prompter.failMessages = true;
    help().CHMFile = QStringLiteral("gone.chm");
    help().HHDisplayContents();
    help().CHMFile = QStringLiteral("zvn.txt");
    help().HHDisplayIndex();
    QCOMPARE(m_prompter.messages.size(), 2);
    QVERIFY(m_viewer.calls.isEmpty());
}

// The name would fail the extension check in a display member. Closing passes it on as it stands,
// neither checked nor completed with the program folder.
void tst_htmlhelp::closeNeedsNoChecks()
{
    help().CHMFile = QStringLiteral("zvn.txt");
    help().HHShowOnTop = true;
    help().HHClose();
    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(m_viewer.calls.size(), 1);
    QCOMPARE(m_viewer.calls.first().command, Command::CloseAll);
    QCOMPARE(m_viewer.calls.first().target, QStringLiteral("zvn.txt"));
    QCOMPARE(m_viewer.calls.first().owner, 0);
    QVERIFY(std::holds_alternative<std::monostate>(m_viewer.calls.first().data));
}

void tst_htmlhelp::setHelpFile_data()
{
    QTest::addColumn<qint32>("choice");
    QTest::addColumn<QString>("file");
    // "folder" is a marker for the full path of Library.chm, which is not known until init has
    // run.
    QTest::newRow("1") << 1 << "folder";
    // Choice 2 gives the bare name, without the program folder that choice 1 puts in front.
    // Numbers other than these two give an empty text.
    QTest::newRow("2") << 2 << "Library.txt";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("3") << 3 << "";
    QTest::newRow("-1") << -1 << "";
}

void tst_htmlhelp::setHelpFile()
{
    QFETCH(qint32, choice);
    QFETCH(QString, file);
    if (file == u"folder")
        file = full(QStringLiteral("Library.chm"));
    // Neither file is on disk: the member just builds a name, without a check or a message.
    QCOMPARE(help().HHSetHelpFile(choice), file);
    QVERIFY(m_prompter.messages.isEmpty());
    QVERIFY(m_viewer.calls.isEmpty());
}

void tst_htmlhelp::popupOfOwnText()
{
    QCursor::setPos(QPoint(210, 140));
    // Read back rather than assumed, since a platform may not move the pointer to the point asked
    // for. The pop-up is expected where the pointer really is.
    const QPoint pointer = QCursor::pos();
    // Kind 2 needs no help file at all.
    help().CHMFile = QStringLiteral("gone.chm");
    help().HHPopupType(2);
    help().HHPopupText(QStringLiteral("Rock breaks scissors."));
    help().HHPopupTextColor(0x000080);
    help().HHPopupBackColor(0xE0FFFF);
    help().HHDisplayPopup();

    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(m_viewer.calls.size(), 1);
    const help::HelpCall& call = m_viewer.calls.first();
    QCOMPARE(call.command, Command::DisplayTextPopup);
    // The text travels in the record, so no file is named.
    QVERIFY(call.target.isEmpty());
    const help::TextPopup& popup = std::get<help::TextPopup>(call.data);
    QCOMPARE(popup.size, 50);
    QCOMPARE(popup.programResource, false);
    QCOMPARE(popup.text, std::optional<QString>(QStringLiteral("Rock breaks scissors.")));
    QCOMPARE(popup.position, pointer);
    QCOMPARE(popup.margins, QMargins(-1, -1, -1, -1));
    QCOMPARE(popup.textColor, 0x000080);
    QCOMPARE(popup.backColor, 0xE0FFFF);
    // The blank at the end belongs to the format: the list of styles follows it and is empty here.
    QCOMPARE(popup.font, QStringLiteral("Arial, 10, ascii, "));
}

// The text is built as face, size, the word ascii and the styles. An empty face or size gives
// Arial or 10. Bold and Italic each bring a blank after them and Underline does not, so bold alone
// ends in "Bold " and all three give "Bold Italic Underline".
void tst_htmlhelp::popupFontText_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QString>("text");
    QTest::newRow("defaults") << "" << "" << false << false << false << "Arial, 10, ascii, ";
    QTest::newRow("face and size") << "Times New Roman" << "12" << false << false << false
                                   << "Times New Roman, 12, ascii, ";
    QTest::newRow("bold") << "" << "" << true << false << false << "Arial, 10, ascii, Bold ";
    QTest::newRow("italic") << "" << "" << false << true << false << "Arial, 10, ascii, Italic ";
    QTest::newRow("underline") << "" << "" << false << false << true << "Arial, 10, ascii, Underline";
    QTest::newRow("all styles") << "Verdana" << "9" << true << true << true << "Verdana, 9, ascii, Bold Italic Underline";
}

void tst_htmlhelp::popupFontText()
{
    QFETCH(QString, font);
    QFETCH(QString, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QString, text);
    help().HHPopupType(2);
    // Some text is needed, because kind 2 without one ends before the viewer is called. No help
    // file is set, as this kind does not look at it.
    help().HHPopupText(QStringLiteral("x"));
    help().HHPopupTextFont(font);
    help().HHPopupTextSize(size);
    help().HHPopupTextBold(bold);
    help().HHPopupTextItalic(italic);
    help().HHPopupTextUnderline(underline);
    help().HHDisplayPopup();
    QCOMPARE(m_viewer.calls.size(), 1);
    QCOMPARE(std::get<help::TextPopup>(m_viewer.calls.first().data).font, text);
}

void tst_htmlhelp::popupCustomColours()
{
    help().HHPopupType(2);
    help().HHPopupText(QStringLiteral("x"));
    help().HHPopupTextColor(1);
    help().HHPopupBackColor(2);
    help().HHPopupCustomTextColor(0x0000FF);
    help().HHPopupCustomBackColor(0x00FF00);
    // Both pairs of colours are stored side by side; the flag picks which one goes into the
    // record, so 1 and 2 must not appear in it.
    help().HHPopupCustomColors = true;
    help().HHDisplayPopup();
    const help::TextPopup& popup = std::get<help::TextPopup>(m_viewer.calls.first().data);
    QCOMPARE(popup.textColor, 0x0000FF);
    QCOMPARE(popup.backColor, 0x00FF00);
}

// Three showings from one set-up. The first uses the values, the second shows that the plain
// colours and the font were cleared after it, and the third switches to the custom colours to show
// that these were cleared as well, although they had not been used.
void tst_htmlhelp::popupResetsAfterShowing()
{
    help().HHPopupType(2);
    help().HHPopupText(QStringLiteral("first"));
    help().HHPopupTextColor(7);
    help().HHPopupBackColor(8);
    help().HHPopupCustomTextColor(9);
    help().HHPopupCustomBackColor(10);
    help().HHPopupTextFont(QStringLiteral("Verdana"));
    help().HHPopupTextSize(QStringLiteral("14"));
    help().HHPopupTextBold(true);
    help().HHPopupTextItalic(true);
    help().HHPopupTextUnderline(true);
    help().HHDisplayPopup();
    help().HHDisplayPopup();
    help().HHPopupCustomColors = true;
    help().HHDisplayPopup();

    QCOMPARE(m_viewer.calls.size(), 3);
    const help::TextPopup& second = std::get<help::TextPopup>(m_viewer.calls[1].data);
    QCOMPARE(second.textColor, 0);
    QCOMPARE(second.backColor, 0);
    // Face, size and styles are back to empty or off, which gives the default text again.
    QCOMPARE(second.font, QStringLiteral("Arial, 10, ascii, "));
    // The text, the kind and the colour choice stay.
    QCOMPARE(second.text, std::optional<QString>(QStringLiteral("first")));
    // The custom colours 9 and 10 were dropped by the first showing, before the flag was ever set.
    const help::TextPopup& third = std::get<help::TextPopup>(m_viewer.calls[2].data);
    QCOMPARE(third.textColor, 0);
    QCOMPARE(third.backColor, 0);
}

// The cases that end without a call and without a message: kind 2 with nothing to show, and kinds
// outside 0 to 2 even with a text.
void tst_htmlhelp::popupEndsWithoutText_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("kind 2 without text") << 2 << "";
    QTest::newRow("kind 3") << 3 << "text";
    QTest::newRow("kind -1") << -1 << "text";
}

void tst_htmlhelp::popupEndsWithoutText()
{
    QFETCH(qint32, kind);
    QFETCH(QString, text);
    // A missing help file, so that a message would give it away if one of these kinds ran the
    // checks of the help file.
    help().CHMFile = QStringLiteral("gone.chm");
    help().HHPopupType(kind);
    help().HHPopupText(text);
    help().HHPopupTextColor(5);
    help().HHDisplayPopup();
    QVERIFY(m_viewer.calls.isEmpty());
    QVERIFY(m_prompter.messages.isEmpty());
    // Ended before the reset: the colour is still there for the next pop-up.
    help().HHPopupType(2);
    help().HHPopupText(QStringLiteral("now"));
    help().HHDisplayPopup();
    // This is the first call in the list because the attempt above made none; a reset there would
    // have turned the 5 into 0.
    QCOMPARE(std::get<help::TextPopup>(m_viewer.calls.first().data).textColor, 5);
}

void tst_htmlhelp::popupOfHelpFileText()
{
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHPopupType(0);
    help().HHPopupFile(QStringLiteral("popups.txt"));
    help().HHPopupID(2);
    help().HHDisplayPopup();

    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(m_viewer.calls.size(), 1);
    // The help file and the text file inside it are joined by "::/", so the target ends in
    // zvn.chm::/popups.txt.
    QCOMPARE(m_viewer.calls.first().target, full(QStringLiteral("zvn.chm")) + QStringLiteral("::/popups.txt"));
    const help::TextPopup& popup = std::get<help::TextPopup>(m_viewer.calls.first().data);
    QCOMPARE(popup.stringId, 2u);
    // The text is absent rather than empty: the number selects it from the source.
    QCOMPARE(popup.text, std::nullopt);
    QCOMPARE(popup.programResource, false);

    // Kind 1 names a text of the program itself and needs no help file.
    help().CHMFile = QStringLiteral("gone.chm");
    help().HHPopupType(1);
    help().HHPopupID(101);
    help().HHDisplayPopup();
    QCOMPARE(m_viewer.calls.size(), 2);
    const help::TextPopup& resource = std::get<help::TextPopup>(m_viewer.calls[1].data);
    QCOMPARE(resource.programResource, true);
    QCOMPARE(resource.stringId, 101u);
    // With a text of the program itself there is no file to name, and gone.chm is not checked.
    QVERIFY(m_viewer.calls[1].target.isEmpty());
    QVERIFY(m_prompter.messages.isEmpty());
}

void tst_htmlhelp::popupSourceMustBeText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("passes");
    // No popups.txt is on disk in these rows. The name's ending is checked, in any case of
    // letters, and the file is not looked for, since it lies inside the help file.
    QTest::newRow("txt") << "popups.txt" << true;
    QTest::newRow("TXT") << "POPUPS.TXT" << true;
    QTest::newRow("htm") << "popups.htm" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_htmlhelp::popupSourceMustBeText()
{
    QFETCH(QString, file);
    QFETCH(bool, passes);
    help().CHMFile = QStringLiteral("zvn.chm");
    help().HHPopupType(0);
    help().HHPopupFile(file);
    help().HHDisplayPopup();
    if (passes) {
        QVERIFY(m_prompter.messages.isEmpty());
        QCOMPARE(m_viewer.calls.size(), 1);
    } else {
        expectOneMessage(QStringLiteral("The file specified as the text popup source, '") + file
                         + QStringLiteral("', is not a valid popup file."));
        QVERIFY(m_viewer.calls.isEmpty());
    }
}

void tst_htmlhelp::registerWritesTheFolder()
{
    // A full path is split at its last separator: the file name becomes the name of the value and
    // the folder, with its separator, becomes the data.
    QString name = dir() + QStringLiteral("/zvn.chm");
    help().HHRegister(name);

    QVERIFY(m_prompter.messages.isEmpty());
    const std::optional<files::MemoryRegistry::Value> value = m_registry.value(kListKey, QStringLiteral("zvn.chm"));
    QVERIFY(value.has_value());
    QCOMPARE(value->type, files::kRegSz);
    // A text value is stored with its closing zero byte, which therefore counts as part of the
    // data.
    QCOMPARE(value->data, (dir() + QStringLiteral("/")).toLatin1() + QByteArray(1, '\0'));
    // Only the rights that writing needs are asked for; asking for more could be refused to a user
    // who may well write here.
    QCOMPARE(m_registry.requestedAccess().last(), files::kRegistrySetValue | files::kRegistryCreateSubKey);
    // Each key opened on the way has been closed again.
    QCOMPARE(m_registry.openKeyCount(), 0);
}

void tst_htmlhelp::registerCompletesCallersName()
{
    // A variable and not a literal, because HHRegister completes the name in place and the caller
    // sees the result.
    QString name = QStringLiteral("zvn.chm");
    help().HHRegister(name);
    QCOMPARE(name, full(QStringLiteral("zvn.chm")));
    QVERIFY(m_registry.value(kListKey, QStringLiteral("zvn.chm")).has_value());
}

void tst_htmlhelp::checkRegistryFindsWithoutRegardToCase()
{
    QString name = QStringLiteral("zvn.chm");
    help().HHRegister(name);
    // The folder in the argument plays no part: its last piece is compared with the listed names.
    // The return value is false here and also for the unknown name below, so what was found has to
    // be read from the three HHReg members.
    QCOMPARE(help().HHCheckRegistry(QStringLiteral("C:\\Elsewhere\\ZVN.CHM")), false);
    // The name as listed, not in the capitals it was asked for with.
    QCOMPARE(help().HHRegFileName(), QStringLiteral("zvn.chm"));
    QCOMPARE(help().HHRegFilePath(), dir() + QStringLiteral("/"));
    // The file is looked for in the listed folder, not in the one named in the question.
    QCOMPARE(help().HHRegFileExists(), true);
    QCOMPARE(m_registry.openKeyCount(), 0);

    // A look-up that finds nothing clears what the one before had left, so the members never
    // describe an older question.
    QCOMPARE(help().HHCheckRegistry(QStringLiteral("other.chm")), false);
    QVERIFY(help().HHRegFileName().isEmpty());
    QVERIFY(help().HHRegFilePath().isEmpty());
    QCOMPARE(help().HHRegFileExists(), false);
    QVERIFY(m_prompter.messages.isEmpty());
}

// A listed entry whose file is gone is still found; just HHRegFileExists tells the difference.
void tst_htmlhelp::checkRegistrySeesMissingFile()
{
    QString name = QStringLiteral("zvn.chm");
    help().HHRegister(name);
    QVERIFY(QFile::remove(dir() + QStringLiteral("/zvn.chm")));
    help().HHCheckRegistry(QStringLiteral("zvn.chm"));
    QCOMPARE(help().HHRegFileName(), QStringLiteral("zvn.chm"));
    QCOMPARE(help().HHRegFileExists(), false);
}

void tst_htmlhelp::registerTwiceWarns()
{
    QString first = QStringLiteral("zvn.chm");
    help().HHRegister(first);
    QString second = QStringLiteral("zvn.chm");
    help().HHRegister(second);
    expectOneMessage(QStringLiteral("The file zvn.chm is already registered.  HHRegister will not be run as no action "
                                    "need be taken."));
    // Still the bare name: the list is consulted before completion, and the member stops there.
    // The first call did complete its variable.
    QCOMPARE(second, QStringLiteral("zvn.chm"));
}

void tst_htmlhelp::unregisterRemovesAndChecksAgain()
{
    QString name = QStringLiteral("zvn.chm");
    help().HHRegister(name);
    help().HHUnRegister(QStringLiteral("zvn.chm"));
    QVERIFY(m_prompter.messages.isEmpty());
    QVERIFY(!m_registry.value(kListKey, QStringLiteral("zvn.chm")).has_value());
    // The members show the state after the removal, as if the name had been looked up once more.
    QVERIFY(help().HHRegFileName().isEmpty());
    QCOMPARE(help().HHRegFileExists(), false);
    QCOMPARE(m_registry.openKeyCount(), 0);
}

void tst_htmlhelp::unregisterUnlistedWarns()
{
    // Nothing is in the list yet, so the member warns and stops instead of trying to delete.
    help().HHUnRegister(QStringLiteral("zvn.chm"));
    expectOneMessage(QStringLiteral("The file zvn.chm is not registered.  HHUnRegister will not be run as no action "
                                    "need be taken."));
}

void tst_htmlhelp::registryMembersIgnoreEmptyNames()
{
    // HHRegister changes its argument and so needs a variable; the other two take a temporary.
    QString empty;
    help().HHRegister(empty);
    help().HHUnRegister(QString());
    QCOMPARE(help().HHCheckRegistry(QString()), false);
    QVERIFY(m_prompter.messages.isEmpty());
    // The key does not exist, so the members did not create it in passing.
    QVERIFY(!m_registry.hasKey(kListKey));
}

void tst_htmlhelp::registryMembersCheckTheName_data()
{
    QTest::addColumn<int>("member");
    QTest::newRow("HHRegister") << 0;
    QTest::newRow("HHUnRegister") << 1;
    QTest::newRow("HHCheckRegistry") << 2;
}

void tst_htmlhelp::registryMembersCheckTheName()
{
    QFETCH(int, member);
    // The file is there, so the message can come from its extension alone.
    QVERIFY(touch(dir() + QStringLiteral("/zvn.txt")));
    QString name = QStringLiteral("zvn.txt");
    if (member == 0)
        help().HHRegister(name);
    else if (member == 1)
        help().HHUnRegister(name);
    else
        QCOMPARE(help().HHCheckRegistry(name), false);
    expectOneMessage(notHelpText(QStringLiteral("zvn.txt")));
    QVERIFY(!m_registry.hasKey(kListKey));
}

void tst_htmlhelp::registerMissingFileWritesNothing()
{
    // The name is completed before the file is looked for, so the caller's variable holds the full
    // path even though nothing gets registered.
    QString name = QStringLiteral("gone.chm");
    help().HHRegister(name);
    expectOneMessage(missingText(full(QStringLiteral("gone.chm"))));
    QCOMPARE(name, full(QStringLiteral("gone.chm")));
    QVERIFY(!m_registry.hasKey(kListKey));
}

void tst_htmlhelp::registerRefusedShowsErrorNumber()
{
    // A user without the rights to write below HKEY_LOCAL_MACHINE.
    class Refusing final : public files::MemoryRegistry {
    public:
        qint32 createKey(files::RegistryKey, const QString&, quint32, files::RegistryKey* result) override
        {
            *result = 0;
            return files::kRegistryAccessDenied;
        }
    } refusing;
    files::setRegistryBackend(&refusing);
    QString name = QStringLiteral("zvn.chm");
    help().HHRegister(name);
    // The message is the bare error number, without an icon and under the program's display name
    // instead of the help title.
    expectOneMessage(QStringLiteral("5"), ui::Icon::None, QGuiApplication::applicationDisplayName());
    // The local object is about to go out of scope, so the backend must not point to it any
    // longer. This line is reached even if the check above fails, as that check returns from its
    // helper only.
    files::setRegistryBackend(&m_registry);
}

void tst_htmlhelp::checkRegistryPassesOverLongValues()
{
    files::RegistryKey key = 0;
    QCOMPARE(m_registry.createKey(files::kLocalMachineKey, QStringLiteral("Software\\Microsoft\\Windows\\HTML Help"),
                                  files::kRegistryAccess, &key),
             files::kRegistryOk);
    // One character above the longest text that is still read. The entry is passed over as if it
    // were not listed, and the entries beside it can still be found.
    files::SetRegistryValue(key, QStringLiteral("long.chm"), files::kRegSz, QString(2049, u'x'));
    // 2047 characters and the slash make 2048, the longest length that is accepted and read whole.
    files::SetRegistryValue(key, QStringLiteral("fits.chm"), files::kRegSz, QString(2047, u'y') + u'/');
    // A listed folder has to be a text; a number under a matching name is passed over.
    files::SetRegistryValue(key, QStringLiteral("number.chm"), files::kRegDword, 7);
    m_registry.closeKey(key);

    help().HHCheckRegistry(QStringLiteral("long.chm"));
    QVERIFY(help().HHRegFileName().isEmpty());
    help().HHCheckRegistry(QStringLiteral("number.chm"));
    QVERIFY(help().HHRegFileName().isEmpty());
    help().HHCheckRegistry(QStringLiteral("fits.chm"));
    QCOMPARE(help().HHRegFileName(), QStringLiteral("fits.chm"));
    QCOMPARE(help().HHRegFilePath().size(), 2048);
}

void tst_htmlhelp::keyInfoAndInstalled()
{
    const QString typeLib = QStringLiteral("SOFTWARE\\Classes\\TypeLib\\{ADB880A2-D8FF-11CF-9377-00AA003B7A11}");
    // Asked before the key exists, so that the answers after its creation can be put down to that
    // one key.
    QCOMPARE(help().GetKeyInfo(typeLib, 0), false);
    QCOMPARE(help().HHInstalled(), false);

    files::CreateRegistryKey(typeLib, files::RegistryRoot{files::kLocalMachineKey, QString()});
    QCOMPARE(help().GetKeyInfo(typeLib, 3), true);
    // GetKeyInfo asks for full access, while HHInstalled below is content with the right to read.
    // A user with fewer rights may therefore get different answers from the two.
    QCOMPARE(m_registry.requestedAccess().last(), files::kRegistryAllAccess);
    QCOMPARE(help().HHInstalled(), true);
    QCOMPARE(m_registry.requestedAccess().last(), files::kRegistryRead);
    QCOMPARE(m_registry.openKeyCount(), 0);
    // The keys on the way were made with it; a key of the same path under another root is
    // not looked at.
    QCOMPARE(help().GetKeyInfo(QStringLiteral("SOFTWARE\\Classes"), 0), true);
    files::CreateRegistryKey(QStringLiteral("Only\\Here"), files::RegistryRoot{files::kCurrentUserKey, QString()});
    QCOMPARE(help().GetKeyInfo(QStringLiteral("Only\\Here"), 0), false);
    QCOMPARE(help().GetKeyInfo(QStringLiteral("SOFTWARE\\Missing"), 0), false);
}

void tst_htmlhelp::registryLayerListsAndDeletesValues()
{
    files::RegistryKey writer = 0;
    QCOMPARE(m_registry.createKey(files::kLocalMachineKey, QStringLiteral("Software\\Test"), files::kRegistrySetValue,
                                  &writer),
             files::kRegistryOk);
    files::SetRegistryValue(writer, QStringLiteral("Zvn.Chm"), files::kRegSz, QStringLiteral("C:\\Help\\"));
    files::SetRegistryValue(writer, QStringLiteral("count"), files::kRegDword, 3);

    QString name;
    quint32 type = 0;
    QByteArray data;
    // Listing needs the right to query values.
    QCOMPARE(m_registry.enumValue(writer, 0, &name, &type, &data), files::kRegistryAccessDenied);

    files::RegistryKey reader = 0;
    // Opened under the path in capitals: key names are matched without regard to case, like the
    // names of values.
    QCOMPARE(m_registry.openKey(files::kLocalMachineKey, QStringLiteral("SOFTWARE\\TEST"), files::kRegistryRead, &reader),
             files::kRegistryOk);
    QStringList names;
    quint32 index = 0;
    // Values are listed by counting the index up from 0 until the answer is something other than
    // success.
    while (m_registry.enumValue(reader, index, &name, &type, &data) == files::kRegistryOk) {
        names << name;
        if (name == u"Zvn.Chm") {
            QCOMPARE(type, files::kRegSz);
            // The length is given because the text ends in a zero byte that must be counted: eight
            // characters and the zero make 9. Without it the constructor would stop before the
            // zero.
            QCOMPARE(data, QByteArray("C:\\Help\\\0", 9));
        }
        ++index;
    }
    // Not the order of writing, since Zvn.Chm was set first. The names come sorted without regard
    // to case; by plain character codes the capital Z would precede the c.
    QCOMPARE(names, (QStringList{"count", "Zvn.Chm"}));
    QCOMPARE(m_registry.enumValue(reader, index, &name, &type, &data), files::kRegistryNoMoreItems);

    // Deleting needs the right to set values, and finds the name without regard to case.
    QCOMPARE(m_registry.deleteValue(reader, QStringLiteral("zvn.chm")), files::kRegistryAccessDenied);
    // The same request that the reader was refused succeeds through the handle that may set
    // values.
    QCOMPARE(m_registry.deleteValue(writer, QStringLiteral("zvn.chm")), files::kRegistryOk);
    QCOMPARE(m_registry.deleteValue(writer, QStringLiteral("zvn.chm")), files::kRegistryNotFound);
    QVERIFY(!m_registry.value(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Test"), QStringLiteral("Zvn.Chm")));
    m_registry.closeKey(reader);
    m_registry.closeKey(writer);
    // A closed handle is answered with an error of its own, not with the end of the list.
    QCOMPARE(m_registry.enumValue(reader, 0, &name, &type, &data), files::kRegistryInvalidHandle);
}

void tst_htmlhelp::programFolderRule_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<QString>("binDir");
    QTest::addColumn<QString>("binToData");
    QTest::addColumn<QString>("buildDir");
    QTest::addColumn<QString>("folder");
    // A binary in the build folder uses that folder itself.
    QTest::newRow("build folder") << "/home/ann/zorvane/build" << "bin" << "../share/zorvane"
                                  << "/home/ann/zorvane/build" << "/home/ann/zorvane/build";
    // The build folder is tested before the bin folder: going by the name bin alone would give
    // /home/ann/zorvane/share/zorvane.
    QTest::newRow("build folder named bin") << "/home/ann/zorvane/bin" << "bin" << "../share/zorvane"
                                            << "/home/ann/zorvane/bin" << "/home/ann/zorvane/bin";
    // The binary's folder ends in the configured bin folder, so the relative path is applied to
    // it: /usr/bin and ../share/zorvane give /usr/share/zorvane. The prefix itself is not
    // configured, which lets the next rows work under other prefixes.
    QTest::newRow("system install") << "/usr/bin" << "bin" << "../share/zorvane" << "/b" << "/usr/share/zorvane";
    QTest::newRow("local install") << "/usr/local/bin" << "bin" << "../share/zorvane" << "/b"
                                   << "/usr/local/share/zorvane";
    // The slash at the end must not keep the folder from matching bin.
    QTest::newRow("prefix in a home") << "/home/ann/apps/bin/" << "bin" << "../share/zorvane" << "/b"
                                      << "/home/ann/apps/share/zorvane";
    QTest::newRow("other layout") << "/opt/zv/games" << "games" << "../data/zorvane" << "/b" << "/opt/zv/data/zorvane";
    // A bin folder of two parts has to match both of them, and the relative path climbs two levels
    // to get back to /opt/zv.
    QTest::newRow("deeper bin folder") << "/opt/zv/usr/bin" << "usr/bin" << "../../share/zorvane" << "/b"
                                       << "/opt/zv/share/zorvane";
    // Neither the build folder nor a bin folder, so the files are expected beside the binary.
    QTest::newRow("copied elsewhere") << "/home/ann/Desktop/zorvane" << "bin" << "../share/zorvane" << "/b"
                                      << "/home/ann/Desktop/zorvane";
    QTest::newRow("absolute bin folder, there") << "/opt/zv/bin" << "/opt/zv/bin" << "../share/zorvane" << "/b"
                                                << "/opt/zv/share/zorvane";
    // An absolute bin folder is compared as a whole: /usr/bin ends in bin but is not /opt/zv/bin,
    // so the answer is the binary's own folder.
    QTest::newRow("absolute bin folder, elsewhere") << "/usr/bin" << "/opt/zv/bin" << "../share/zorvane" << "/b"
                                                    << "/usr/bin";
}

void tst_htmlhelp::programFolderRule()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps the program's files beside the binary wherever it is");
#endif
    QFETCH(QString, binary);
    QFETCH(QString, binDir);
    QFETCH(QString, binToData);
    QFETCH(QString, buildDir);
    QFETCH(QString, folder);
    QCOMPARE(help::programFolderFor(binary, help::InstallLayout{binDir, binToData, buildDir}), folder);
}

void tst_htmlhelp::configuredLayout()
{
    const help::InstallLayout layout = help::installLayout();
    // The expected values are macros that must expand to string literals, since QStringLiteral
    // accepts nothing else.
    QCOMPARE(layout.binDir, QStringLiteral(ZORVANE_EXPECTED_BINDIR));
    QCOMPARE(layout.binToData, QStringLiteral(ZORVANE_EXPECTED_BIN_TO_DATA));
    // Both sides are resolved first, so a symbolic link or another spelling of the same folder
    // does not count as a difference.
    QCOMPARE(QDir(layout.buildDir).canonicalPath(), QDir(QStringLiteral(ZORVANE_EXPECTED_BUILD_DIR)).canonicalPath());
}

void tst_htmlhelp::programFolderOfThisTest()
{
    // Drops the folder chosen in init, after which programFolder() falls back to its own rule. For
    // a test run from the build folder that is the folder of the test binary.
    help::setProgramFolder(QString());
    QCOMPARE(help::programFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    // Shows that completing a bare name follows the same fallback, although the htmlhelp object
    // was made while the other folder was set.
    help().CHMFile = QStringLiteral("nowhere.chm");
    help().HHDisplayContents();
    expectOneMessage(
        missingText(QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/nowhere.chm"))));
}

// Supplies main with an application object, which the cursor and the display name need, and runs
// the slots. The moc output has to be included below because the class with Q_OBJECT is declared
// in a source file and not in a header.
QTEST_MAIN(tst_htmlhelp)
#include "tst_htmlhelp.moc"
