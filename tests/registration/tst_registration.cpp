/*
 * Exercises how the program ties its game files to itself, on freedesktop systems through a MIME
 * package, a desktop entry and mimeapps.list, and on Windows through registry values. Each test
 * gets fresh data and config folders, cleared settings and an empty in-memory registry from
 * init(), so the "AssocCheck" flag starts out absent. A typical test puts obstacles or existing
 * content in place, calls RegisterFileType() or one of the functions beneath it, then compares
 * exact bytes, the flag and the files left behind. Replacement registries are installed with
 * setRegistryBackend() before the call they observe, and cleanup() takes them out again.
 */
#include "files/FileTypeRegistration.h"
#include "files/InstallFolder.h"
#include "files/PackagedFileType.h"
#include "files/Registry.h"
#include "lang/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace files;

namespace {

// Ends in a backslash, so tests append a key name directly: kClasses + ".zvn" is the extension's
// key.
const QString kClasses = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\");

// Gives a marker instead of empty bytes when the file cannot be opened, so a missing file cannot
// pass for an empty one, and a polling comparison simply keeps waiting while the file is not there
// yet.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Creates the parent folders first and replaces what the file held. The result of mkpath() is not
// looked at, because open() fails anyway when the folder is not there.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The default is a text no test expects as a stored value, so a flag that was not written shows up
// by name in a failed comparison.
QString assocCheck() { return lang::readSetting(QStringLiteral("AssocCheck"), QStringLiteral("<absent>")); }

// Remembers what the flag read when the registry was first touched.
class WatchingRegistry final : public MemoryRegistry {
public:
    // Null until the first create or open call. After that it keeps its value, as note() writes to
    // a null string only.
    QString flagAtFirstCall;

    // The flag is noted before the call is passed on, so what is recorded is the state before this
    // registry changes anything.
    qint32 createKey(RegistryKey parent, const QString& subKey, quint32 access, RegistryKey* result) override
    {
        note();
        return MemoryRegistry::createKey(parent, subKey, access, result);
    }
    qint32 openKey(RegistryKey parent, const QString& subKey, quint32 access, RegistryKey* result) override
    {
        note();
        return MemoryRegistry::openKey(parent, subKey, access, result);
    }

private:
    // assocCheck() gives "<absent>" rather than a null string when the flag is not there. A
    // registry call made too early is therefore recorded as "<absent>", and a later call that sees
    // "TRUE" cannot cover it up.
    void note()
    {
        if (flagAtFirstCall.isNull())
            flagAtFirstCall = assocCheck();
    }
};

// A user without the rights to change anything: every call is denied.
class RefusingRegistry final : public RegistryBackend {
public:
    // The counters let a test tell which calls were tried, not just that the registration came
    // back.
    int creates = 0;
    int opens = 0;
    int sets = 0;
    int closes = 0;

    // Sets the handle to 0 along with the error, so a caller that ignored the result code would
    // carry on with 0 and be seen in `sets` or `closes`.
    qint32 createKey(RegistryKey, const QString&, quint32, RegistryKey* result) override
    {
        ++creates;
        *result = 0;
        return kRegistryAccessDenied;
    }
    qint32 openKey(RegistryKey, const QString&, quint32, RegistryKey* result) override
    {
        ++opens;
        *result = 0;
        return kRegistryAccessDenied;
    }
    qint32 setValue(RegistryKey, const QString&, quint32, const QByteArray&) override
    {
        ++sets;
        return kRegistryAccessDenied;
    }
    // No handle is ever given out here, so a close can only be for one that is not valid, and the
    // result says so.
    qint32 closeKey(RegistryKey) override
    {
        ++closes;
        return kRegistryInvalidHandle;
    }
};

#ifdef Q_OS_UNIX
// Uses lstat() so that a link leading to a pipe does not count: the pipe itself must still be at
// the path. A missing path gives false.
bool isFifo(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// Once the time is up, keeps opening the pipe for writing and closing it again, which lets
// a reader blocked on it go on: a regression then fails the test instead of hanging it.
class PipeWatchdog {
public:
    // The thread starts inside the initializer list and goes straight into watch(), which uses the
    // mutex, the condition variable and both flags. They are declared before m_thread and so are
    // ready by then.
    PipeWatchdog(const QString& path, std::chrono::milliseconds limit)
        : m_path(QFile::encodeName(path)), m_thread([this, limit] { watch(limit); })
    {
    }
    // m_done is set under the mutex so that watch() cannot check it, find it false and then miss
    // the wake-up. The inner block releases the mutex before join(), because watch() needs it to
    // return from its wait.
    ~PipeWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Can be read while the thread is still running and without the mutex, which is why m_fired is
    // atomic.
    bool fired() const { return m_fired; }

private:
    void watch(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        // wait_for() gives back the predicate's value: true means the destructor asked for the end
        // within the limit, and the pipe is left alone. False means the time ran out.
        if (m_wake.wait_for(lock, limit, [this] { return m_done; }))
            return;
        m_fired = true;
        // Repeats every 10 ms until the destructor runs, since the code under test may open the
        // pipe more than once, and one release would free just the first reader.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; })) {
            // With O_NONBLOCK, opening a pipe for writing fails at once when nobody reads it, so
            // the watchdog cannot get stuck itself. When a reader is waiting, its open() returns,
            // and the close() that follows gives it end of file.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    // Must stay the last member: members are built in order of declaration, and the thread uses
    // the ones above as soon as it starts.
    std::thread m_thread;
};
#endif

}  // namespace

// Qt Test runs the private slots in order of declaration. initTestCase() runs once, init() and
// cleanup() run around each test function and each of its data rows, and a slot ending in "_data"
// supplies the rows for the slot of the same name. Such a "_data" slot runs before init() has made
// the folder for its rows, so rows hold path tails or placeholders instead of full paths.
class tst_registration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationDue_data();
    void registrationDue();

    void firstStartWritesFlagThenFreedesktopFiles();
    void openerDesktopEntryBytes();
    void execQuoting_data();
    void execQuoting();
    void execLaunchesProgram_data();
    void execLaunchesProgram();
    void programNoEntryCanNameWritesNothing_data();
    void programNoEntryCanNameWritesNothing();
    void defaultApplication_data();
    void defaultApplication();
    void existingMimeappsKeepsForeignLines();
    void unwritableFolders_data();
    void unwritableFolders();
    void pipesAreNeverOpened_data();
    void pipesAreNeverOpened();
    void mimeappsThroughALinkIsMerged_data();
    void mimeappsThroughALinkIsMerged();
    void xdgFolders_data();
    void xdgFolders();
    void refreshToolsStartedWithArgumentLists();
    void packagedFileType_data();
    void packagedFileType();
    void installedProgramOnlyMarksFlag();

    void registryEntries();
    void registryNamesRunningProgramAfterFlag();
    void registryOverwritesOnlyOurValues();
    void setRegistryValueData_data();
    void setRegistryValueData();
    void setRegistryValueGivesResultCode();
    void refusingRegistryLeavesFlagSet();

private:
    // The folder names hold a blank on purpose, so a path that is split or left unquoted somewhere
    // on its way shows up as a failure.
    QString dataHome() const { return m_tmp->path() + QStringLiteral("/data home"); }
    QString configHome() const { return m_tmp->path() + QStringLiteral("/config home"); }
    QString desktopEntryPath() const
    {
        return dataHome() + QStringLiteral("/applications/") + QString::fromLatin1(kOpenerDesktopId);
    }
    QString mimePackagePath() const
    {
        return dataHome() + QStringLiteral("/mime/packages/") + QString::fromLatin1(kMimePackageFileName);
    }
    QString mimeappsPath() const { return configHome() + QStringLiteral("/mimeapps.list"); }

    // Serves as HOME for the whole run, while m_tmp below is replaced for each test.
    QTemporaryDir m_home;
    // A pointer so that init() can put a new folder in place of the old one, which is deleted with
    // its contents at that moment.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_emptyBin;
    // This and m_gio stay empty when the tool is not installed, and the checks that need it are
    // then left out.
    QString m_desktopFileValidate;
    QString m_gio;
    // The backend for tests that do not install their own. init() resets it by assignment, so its
    // address stays the same.
    MemoryRegistry m_registry;
};

void tst_registration::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The tools are looked up before PATH is emptied, so no test starts the real caches.
    m_desktopFileValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Kept as a full path, so it can still be started once init() has pointed PATH at the empty
    // folder.
    m_gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    m_emptyBin = m_home.path() + QStringLiteral("/empty bin");
    QVERIFY(QDir().mkpath(m_emptyBin));

    // Nothing may reach the real home folder, not even through a default.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    const QString settings = m_home.path() + QStringLiteral("/settings");
    // setPath() has no effect on QSettings objects that already exist, so it comes before the
    // first one is made in init(). Without it, the tests would clear and write the real user's
    // settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
}

// Undoes whatever the previous test or row changed: the XDG variables, PATH, the settings, the
// registry and the files. Tests such as xdgFolders() rely on this and do not restore anything
// themselves.
void tst_registration::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    // Looking up a program through PATH finds nothing here. refreshToolsStartedWithArgumentLists()
    // sets PATH again to its own folder.
    qputenv("PATH", QFile::encodeName(m_emptyBin));
    QSettings store(QStringLiteral("Zorvane"), QStringLiteral("Zorvane"));
    // Removes the "AssocCheck" flag a previous test left. Without this, the tests that expect a
    // first start would find the registration already done.
    store.clear();
    store.sync();
    m_registry = MemoryRegistry();
    setRegistryBackend(&m_registry);
}

// Runs after a failed check too. Some tests install a registry that lives on their own stack, so
// the pointer must not stay in use once the test has returned.
void tst_registration::cleanup() { setRegistryBackend(nullptr); }

// Only an absent flag or exactly "FALSE" calls for registration. Case and blanks count, and an
// empty stored text is a value like any other, so it is not due.
void tst_registration::registrationDue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("due");
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("FALSE") << "FALSE" << true;
    QTest::newRow("TRUE") << "TRUE" << false;
    QTest::newRow("lower-case false") << "false" << false;
    QTest::newRow("blank before FALSE") << " FALSE" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_registration::registrationDue()
{
    QFETCH(QString, stored);
    QFETCH(bool, due);
    // A null string means that nothing is stored, while the "empty" row holds a non-null empty
    // string and is written. Testing isEmpty() here would turn both rows into the same case.
    if (!stored.isNull())
        lang::writeSetting(QStringLiteral("AssocCheck"), stored);
    QCOMPARE(fileTypeRegistrationDue(), due);
}

void tst_registration::firstStartWritesFlagThenFreedesktopFiles()
{
    QVERIFY(fileTypeRegistrationDue());
    // Names the binding outright instead of relying on the default, so the freedesktop path is
    // tested whatever the platform would choose.
    RegisterFileType(FileTypeBinding::Freedesktop);

    QCOMPARE(assocCheck(), QStringLiteral("TRUE"));
    // A second start must not register again, so the flag just written has to read back as not
    // due.
    QVERIFY(!fileTypeRegistrationDue());

    const QByteArray package = readAll(mimePackagePath());
    QVERIFY(package.contains("<glob pattern=\"*.zvn\"/>"));
    QCOMPARE(package, mimeTypePackage());

    const QString program = QCoreApplication::applicationFilePath();
    const QByteArray entry = readAll(desktopEntryPath());
    // Compares the file with the function's own output, which shows that it was written whole. The
    // fixed bytes themselves are checked in openerDesktopEntryBytes().
    QCOMPARE(entry, openerDesktopEntry(program));
    const QByteArray execLine = "Exec=" + desktopExecArgument(program).toUtf8() + " %f";
    // Splitting into lines demands that the whole line matches, so extra text before or after the
    // Exec value would fail.
    QVERIFY2(entry.split('\n').contains(execLine), entry.constData());
    QVERIFY(entry.contains("\nNoDisplay=true\n"));

    QCOMPARE(readAll(mimeappsPath()),
             QByteArray("[Default Applications]\n"
                        "application/x-zorvane-game=org.zorvane.Zorvane.GameFile.desktop;\n"));

    if (!m_desktopFileValidate.isEmpty()) {
        QProcess validate;
        // The output has to be empty as well as the exit code 0, because a mere warning from the
        // tool is also to fail the test.
        validate.start(m_desktopFileValidate, {desktopEntryPath()});
        QVERIFY(validate.waitForFinished());
        const QByteArray output = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && output.isEmpty(), output.constData());
    }
}

// The expected text is spelled out in full, so a change to any key, its order or the final line
// feed is noticed here, even where other tests compare against the function itself.
void tst_registration::openerDesktopEntryBytes()
{
    QCOMPARE(openerDesktopEntry(QStringLiteral("/opt/zorvane/bin/zorvane")),
             QByteArray("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Zorvane\n"
                        "Comment=Open Zorvane game files\n"
                        "Icon=org.zorvane.Zorvane\n"
                        "Exec=\"/opt/zorvane/bin/zorvane\" %f\n"
                        "Terminal=false\n"
                        "NoDisplay=true\n"
                        "MimeType=application/x-zorvane-game;\n"));
}

// Two layers of escaping meet in the expected values. Quoting the argument puts a backslash before
// a dollar sign, backtick, double quote or backslash, and the string value then doubles each
// backslash: "$" becomes two backslashes and "$", and a single backslash becomes four. A line feed
// or tab goes through the second layer only, and "%" is doubled because it starts a field code.
void tst_registration::execQuoting_data()
{
    // The program lives in "<folder>/<tail>"; `exec` is the Exec value for the folder /opt.
    QTest::addColumn<QString>("tail");
    // Written as raw strings, so the backslashes seen here are the ones in the file.
    QTest::addColumn<QString>("exec");
    // Used by execLaunchesProgram() only. A false value leaves out the launch but still lets the
    // entry be validated.
    QTest::addColumn<bool>("glibLaunches");
    QTest::newRow("plain") << "zorvane" << R"("/opt/zorvane")" << true;
    QTest::newRow("blanks") << "My Games/zorvane" << R"("/opt/My Games/zorvane")" << true;
    QTest::newRow("dollar and backtick") << "a$b`c/zorvane" << R"("/opt/a\\$b\\`c/zorvane")" << true;
    QTest::newRow("double quotes") << "say \"hi\"/zorvane" << R"("/opt/say \\"hi\\"/zorvane")" << true;
    QTest::newRow("backslash") << "back\\slash/zorvane" << R"("/opt/back\\\\slash/zorvane")" << true;
    // GLib looks the program up before it undoes "%%", so it cannot start this one.
    QTest::newRow("percent") << "100%/zorvane" << R"("/opt/100%%/zorvane")" << false;
    QTest::newRow("line feed and tab") << "new\nline\tand tab/zorvane" << R"("/opt/new\nline\tand tab/zorvane")"
                                       << true;
    QTest::newRow("other reserved") << "it's (a) #1;&|<>~*?/zorvane" << R"("/opt/it's (a) #1;&|<>~*?/zorvane")"
                                    << true;
    QTest::newRow("non-ASCII") << QStringLiteral("j\u00fcrgen/zorvane") << QStringLiteral("\"/opt/j\u00fcrgen/zorvane\"")
                               << true;
}

void tst_registration::execQuoting()
{
    QFETCH(QString, tail);
    QFETCH(QString, exec);
    QCOMPARE(desktopExecArgument(QStringLiteral("/opt/") + tail), exec);
}

// Shares the rows, so each path whose quoting is compared as text is also tried with real tools.
void tst_registration::execLaunchesProgram_data() { execQuoting_data(); }

void tst_registration::execLaunchesProgram()
{
    QFETCH(QString, tail);
    QFETCH(bool, glibLaunches);

    // A stand-in program at an awkward path records how it was started.
    const QString program = m_tmp->path() + u'/' + tail;
    const QString log = m_tmp->path() + QStringLiteral("/started.log");
    // The script writes the path it was started by and then each argument on its own line, so both
    // the unquoted program path and the number of arguments can be read from the log.
    QVERIFY(writeAll(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$ZORVANE_TEST_LOG\"\n"));
    // Without the execute right the script could not be started, and the launch would fail for a
    // reason that has nothing to do with quoting.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString entryPath = m_tmp->path() + QStringLiteral("/entry.desktop");
    QVERIFY(writeAll(entryPath, openerDesktopEntry(program)));

    // Comes after the files are written, so the test is skipped only when there is no tool to
    // judge them. With just one of the two, the other half is left out.
    if (m_desktopFileValidate.isEmpty() && m_gio.isEmpty())
        QSKIP("neither desktop-file-validate nor gio is installed");
    if (!m_desktopFileValidate.isEmpty()) {
        QProcess validate;
        validate.start(m_desktopFileValidate, {entryPath});
        QVERIFY(validate.waitForFinished());
        const QByteArray output = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && output.isEmpty(), output.constData());
    }
    if (m_gio.isEmpty() || !glibLaunches)
        return;

    // The blank in the name shows whether the file arrives as one argument: split, it would give
    // extra lines in the log.
    const QString gameFile = m_tmp->path() + QStringLiteral("/a saved game.zvn");
    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The log's path travels in the environment, which keeps it out of the arguments being
    // checked.
    environment.insert(QStringLiteral("ZORVANE_TEST_LOG"), log);
    launch.setProcessEnvironment(environment);
    launch.start(m_gio, {QStringLiteral("launch"), entryPath, gameFile});
    QVERIFY(launch.waitForFinished());
    QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
    // Polls because gio may return before the started program has written its log. Until then
    // readAll() gives "<missing>" or an incomplete text, and neither matches.
    QTRY_COMPARE(readAll(log), (program + u'\n' + gameFile + u'\n').toUtf8());
}

void tst_registration::programNoEntryCanNameWritesNothing_data()
{
    // A string value holds no control character but these three, which it escapes.
    QTest::addColumn<QString>("tail");
    QTest::newRow("escape") << QStringLiteral("a\x1b[0m/zorvane");
    QTest::newRow("group separator") << QStringLiteral("a\x1d/zorvane");
    QTest::newRow("start of heading") << QStringLiteral("\x01/zorvane");
    QTest::newRow("delete") << QStringLiteral("a\x7f/zorvane");
}

void tst_registration::programNoEntryCanNameWritesNothing()
{
    QFETCH(QString, tail);
    const QString program = m_tmp->path() + u'/' + tail;
    // An empty result means that no valid value exists for this path. The entry built from it is
    // empty as well, not an entry with a blank Exec line.
    QCOMPARE(desktopExecArgument(program), QString());
    QCOMPARE(openerDesktopEntry(program), QByteArray());

    // The path is refused before anything is created: not even the two folders may appear, though
    // the MIME package alone would not need the program's name.
    QVERIFY(!writeFreedesktopAssociation(userXdgFolders(), program));
    QVERIFY(!QFileInfo::exists(dataHome()));
    QVERIFY(!QFileInfo::exists(configHome()));
}

void tst_registration::defaultApplication_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Spelled out rather than built from kGameMimeType and kOpenerDesktopId, so a change to either
    // constant shows up here.
    const QByteArray ours = "application/x-zorvane-game=org.zorvane.Zorvane.GameFile.desktop;";

    QTest::newRow("empty") << QByteArray() << "[Default Applications]\n" + ours + "\n";
    // The unfinished last line is ended first, then a blank line sets off the new group.
    QTest::newRow("other group without final line end")
        << QByteArray("[Added Associations]\ntext/plain=gedit.desktop;")
        << "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + ours + "\n";
    // The new line goes after the group's last entry, not at the end of the file, where it would
    // fall into [Added Associations].
    QTest::newRow("added to our group, before the blank line and the next group")
        << QByteArray("# mine\n[Default Applications]\ntext/html=firefox.desktop;\n\n[Added Associations]\n"
                      "image/png=gimp.desktop;\n")
        << "# mine\n[Default Applications]\ntext/html=firefox.desktop;\n" + ours +
               "\n\n[Added Associations]\nimage/png=gimp.desktop;\n";
    QTest::newRow("group without entries")
        << QByteArray("[Default Applications]\n")
        << "[Default Applications]\n" + ours + "\n";
    // The user's earlier choice stays in the list behind ours, and the key keeps its place among
    // the others.
    QTest::newRow("our key with another program keeps it second")
        << QByteArray("[Default Applications]\napplication/x-zorvane-game=other.desktop;\ntext/html=firefox.desktop;\n")
        << QByteArray("[Default Applications]\napplication/x-zorvane-game=org.zorvane.Zorvane.GameFile.desktop;"
                      "other.desktop;\ntext/html=firefox.desktop;\n");
    // The program is already listed, but second. It moves to the front and is not repeated, and
    // the line is written anew without the blanks and with a closing semicolon.
    QTest::newRow("blanks around the equals sign and no final semicolon")
        << QByteArray("[Default Applications]\napplication/x-zorvane-game = other.desktop ; org.zorvane.Zorvane.GameFile.desktop\n")
        << QByteArray("[Default Applications]\napplication/x-zorvane-game=org.zorvane.Zorvane.GameFile.desktop;"
                      "other.desktop;\n");
    // Applying the change twice must give the same bytes as applying it once.
    QTest::newRow("already ours") << QByteArray("[Default Applications]\n" + ours + "\n")
                                  << QByteArray("[Default Applications]\n" + ours + "\n");
    // A key counts only within [Default Applications], so the entry in the other group is kept and
    // a new group is added.
    QTest::newRow("same key in another group untouched")
        << QByteArray("[Added Associations]\napplication/x-zorvane-game=other.desktop;\n")
        << "[Added Associations]\napplication/x-zorvane-game=other.desktop;\n\n[Default Applications]\n" + ours + "\n";
    // The key must match as a whole, and a commented line is not an entry. The new line therefore
    // follows the last real entry and lands before the comment.
    QTest::newRow("longer key and commented key untouched")
        << QByteArray("[Default Applications]\napplication/x-zorvane-game-extra=x.desktop;\n"
                      "#application/x-zorvane-game=y.desktop;\n")
        << "[Default Applications]\napplication/x-zorvane-game-extra=x.desktop;\n" + ours +
               "\n#application/x-zorvane-game=y.desktop;\n";
    // The added line takes over the line ending the file already uses, so the result is not a mix
    // of both kinds.
    QTest::newRow("CR LF kept")
        << QByteArray("[Default Applications]\r\ntext/html=firefox.desktop;\r\n")
        << "[Default Applications]\r\ntext/html=firefox.desktop;\r\n" + ours + "\r\n";
    // The text is handled as bytes, and lines that make no sense as entries pass through
    // unchanged.
    QTest::newRow("UTF-8 and odd lines kept")
        << QByteArray("[Default Applications]\nnot a key line\ntext/x-caf\xc3\xa9=caf\xc3\xa9.desktop;\n")
        << "[Default Applications]\nnot a key line\ntext/x-caf\xc3\xa9=caf\xc3\xa9.desktop;\n" + ours + "\n";
}

void tst_registration::defaultApplication()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(withDefaultApplication(before, QString::fromLatin1(kGameMimeType), QString::fromLatin1(kOpenerDesktopId)),
             after);
}

// Checks the way from file to file, where defaultApplication() checks only the text: the existing
// list has to be read, merged and written back with its other group intact.
void tst_registration::existingMimeappsKeepsForeignLines()
{
    const QByteArray before = "[Default Applications]\ntext/html=firefox.desktop;\n\n[Removed Associations]\n"
                              "text/plain=vim.desktop;\n";
    QVERIFY(writeAll(mimeappsPath(), before));
    RegisterFileType(FileTypeBinding::Freedesktop);
    QCOMPARE(readAll(mimeappsPath()),
             QByteArray("[Default Applications]\ntext/html=firefox.desktop;\n"
                        "application/x-zorvane-game=org.zorvane.Zorvane.GameFile.desktop;\n\n"
                        "[Removed Associations]\ntext/plain=vim.desktop;\n"));
}

// Each row puts an obstacle of the wrong kind in the way: a plain file where a folder is needed,
// or a folder where the list should be. Unlike removed permissions, this also stops a user with
// full rights.
void tst_registration::unwritableFolders_data()
{
    QTest::addColumn<bool>("blockData");
    QTest::addColumn<bool>("blockConfig");
    QTest::addColumn<bool>("mimeappsIsFolder");
    QTest::newRow("data folder is a file") << true << false << false;
    QTest::newRow("config folder is a file") << false << true << false;
    QTest::newRow("mimeapps.list cannot be read") << false << false << true;
}

void tst_registration::unwritableFolders()
{
    QFETCH(bool, blockData);
    QFETCH(bool, blockConfig);
    QFETCH(bool, mimeappsIsFolder);
    if (blockData)
        QVERIFY(writeAll(dataHome(), "in the way"));
    if (blockConfig)
        QVERIFY(writeAll(configHome(), "in the way"));
    // Writing a file below the list's path turns that path into a folder, and gives the test
    // something whose survival can be checked.
    if (mimeappsIsFolder)
        QVERIFY(writeAll(mimeappsPath() + QStringLiteral("/inside"), "the user's"));

    RegisterFileType(FileTypeBinding::Freedesktop);

    // The flag is set even though the registration failed, so the next start does not try again.
    QCOMPARE(assocCheck(), QStringLiteral("TRUE"));
    // The desktop entry is written before the list, so a blocked config folder or an unreadable
    // list does not prevent it.
    QCOMPARE(QFileInfo::exists(desktopEntryPath()), !blockData);
    if (blockData) {
        QCOMPARE(readAll(dataHome()), QByteArray("in the way"));
        // Writing stops at the first failure. A list that named a desktop entry which was never
        // written would point to nothing.
        QVERIFY(!QFileInfo::exists(mimeappsPath()));
    }
    if (blockConfig)
        QCOMPARE(readAll(configHome()), QByteArray("in the way"));
    if (mimeappsIsFolder) {
        QVERIFY(QFileInfo(mimeappsPath()).isDir());
        QCOMPARE(readAll(mimeappsPath() + QStringLiteral("/inside")), QByteArray("the user's"));
    }
    // RegisterFileType() is judged by the flag and the files alone, so the function beneath it is
    // called once more for its result.
    QCOMPARE(writeFreedesktopAssociation(userXdgFolders(), QCoreApplication::applicationFilePath()), false);
}

void tst_registration::pipesAreNeverOpened_data()
{
    // Which of the files the registration reads or writes is a named pipe, and whether the
    // files before it in the order of writing are still written.
    QTest::addColumn<QString>("which");
    QTest::newRow("mimeapps.list") << "mimeapps";
    QTest::newRow("desktop entry") << "entry";
    QTest::newRow("MIME package") << "package";
}

void tst_registration::pipesAreNeverOpened()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, which);
    const QString pipe = which == u"mimeapps" ? mimeappsPath() : which == u"entry" ? desktopEntryPath() : mimePackagePath();
    QVERIFY(QDir().mkpath(QFileInfo(pipe).absolutePath()));
    // Opening a pipe for reading waits until somebody opens it for writing, and here nobody does,
    // so the code under test has to notice the pipe without opening it in that way.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // Starts as true, so the check after the block passes only if the call really gave false. It
    // is declared outside because the watchdog's thread must have ended before the later checks
    // look at the pipe.
    bool written = true;
    {
        // Ten seconds are far more than the registration needs. If they do run out, the watchdog
        // frees the reader, and fired() reports it below.
        const PipeWatchdog watchdog(pipe, std::chrono::seconds(10));
        // What start-up calls when "AssocCheck" is absent.
        RegisterFileType();
        written = writeFreedesktopAssociation(userXdgFolders(), QCoreApplication::applicationFilePath());
        QVERIFY2(!watchdog.fired(), "the registration waited on the pipe");
    }
    // A pipe in the place of a file counts as a failure to write, not as something to pass over.
    QVERIFY(!written);
    QCOMPARE(assocCheck(), QStringLiteral("TRUE"));
    // The pipe has not been replaced by a plain file, as saving to a temporary file and renaming
    // it would do.
    QVERIFY(isFifo(pipe));
    // The files written before the pipe's stay; the package comes first, the entry second.
    QCOMPARE(QFileInfo(mimePackagePath()).isFile(), which != u"package");
    // True in the "mimeapps" row alone. In the "entry" row this path is the pipe itself, which is
    // not a regular file, and in the "package" row the writing stopped before it got here.
    QCOMPARE(QFileInfo(desktopEntryPath()).isFile(), which == u"mimeapps");
    // Nothing was left beside the pipe either.
    QCOMPARE(QDir(QFileInfo(pipe).absolutePath())
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(pipe).fileName()});
#else
    QSKIP("needs named pipes");
#endif
}

void tst_registration::mimeappsThroughALinkIsMerged_data()
{
    // Kept elsewhere and linked in, as dotfile managers do. In the second row the config
    // folder itself is a link, and the list's link climbs out of the folder it really is in.
    QTest::addColumn<bool>("linkedFolder");
    QTest::newRow("list linked") << false;
    QTest::newRow("folder linked, list linked by ../") << true;
}

void tst_registration::mimeappsThroughALinkIsMerged()
{
    QFETCH(bool, linkedFolder);
    const QString kept = m_tmp->path() + QStringLiteral("/dotfiles/lists/mimeapps.list");
    QVERIFY(writeAll(kept, "[Default Applications]\ntext/html=firefox.desktop;\n"));
    // Sets read and write for the owner only, 0x6000 in Qt's flags. The check further down
    // compares with that value and would catch a rewrite that opens the file to the group or
    // others.
    QVERIFY(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (linkedFolder) {
        QVERIFY(QDir().mkpath(m_tmp->path() + QStringLiteral("/dotfiles/config")));
        // The folder's link has to exist first: the next link is created through it and really
        // ends up in dotfiles/config.
        QVERIFY(QFile::link(m_tmp->path() + QStringLiteral("/dotfiles/config"), configHome()));
        // From dotfiles/config, where the link really is, "../lists" leads to dotfiles/lists, the
        // folder of the kept file. Joined as text to the config folder's path, it would lead to
        // "lists" directly under the temporary folder.
        QVERIFY(QFile::link(QStringLiteral("../lists/mimeapps.list"), mimeappsPath()));
        // Where the link would lead if its "../" were taken as text.
        QVERIFY(QDir().mkpath(m_tmp->path() + QStringLiteral("/lists")));
    } else {
        QVERIFY(QDir().mkpath(configHome()));
        QVERIFY(QFile::link(kept, mimeappsPath()));
    }

    QVERIFY(writeFreedesktopAssociation(userXdgFolders(), QCoreApplication::applicationFilePath()));
    // The link itself must survive. Renaming a new file onto the link's path would replace it and
    // cut the user's kept list off from the config folder.
    QVERIFY(QFileInfo(mimeappsPath()).isSymLink());
    QCOMPARE(readAll(kept), QByteArray("[Default Applications]\ntext/html=firefox.desktop;\n"
                                       "application/x-zorvane-game=org.zorvane.Zorvane.GameFile.desktop;\n"));
    // The user's own file, private as it was.
    // Owner, group and others; the current user's own bits repeat the owner's.
    QCOMPARE(int(QFileInfo(kept).permissions()) & 0x7077, int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // In the second row that folder exists, so a write to the wrongly resolved path would have
    // succeeded and left this file behind.
    QVERIFY(!QFileInfo::exists(m_tmp->path() + QStringLiteral("/lists/mimeapps.list")));
}

// A variable that is unset, empty or relative is ignored in favour of the default below HOME. An
// absolute one is used with doubled and trailing slashes removed: "/x//conf/" gives "/x/conf".
void tst_registration::xdgFolders_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("expectedData");
    QTest::addColumn<QString>("expectedConfig");
    // A null value unsets the variable; $HOME stands for the test's home folder.
    QTest::newRow("set") << QByteArray("/x/data") << QByteArray("/x/conf") << "/x/data" << "/x/conf";
    QTest::newRow("unset") << QByteArray() << QByteArray() << "$HOME/.local/share" << "$HOME/.config";
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << "$HOME/.local/share" << "$HOME/.config";
    QTest::newRow("relative") << QByteArray("rel/data") << QByteArray("./conf") << "$HOME/.local/share"
                              << "$HOME/.config";
    QTest::newRow("trailing slash") << QByteArray("/x/data/") << QByteArray("/x//conf/") << "/x/data" << "/x/conf";
}

void tst_registration::xdgFolders()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, config);
    QFETCH(QString, expectedData);
    QFETCH(QString, expectedConfig);
    // Tells null from empty, which the "unset" and "empty" rows depend on: QByteArray() removes
    // the variable, while QByteArray("") sets it to nothing.
    const auto apply = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    apply("XDG_DATA_HOME", data);
    apply("XDG_CONFIG_HOME", config);
    const XdgFolders folders = userXdgFolders();
    // The placeholder is filled in here, once the home folder is known. initTestCase() has pointed
    // HOME to that same folder.
    QCOMPARE(folders.dataHome, expectedData.replace(QStringLiteral("$HOME"), m_home.path()));
    QCOMPARE(folders.configHome, expectedConfig.replace(QStringLiteral("$HOME"), m_home.path()));
}

void tst_registration::refreshToolsStartedWithArgumentLists()
{
    // Stand-ins that write their arguments one a line beside themselves; the data
    // folder holds a blank, which a shell would split.
    const QString bin = m_tmp->path() + QStringLiteral("/bin");
    for (const QString tool : {QStringLiteral("update-mime-database"), QStringLiteral("update-desktop-database")}) {
        const QString path = bin + u'/' + tool;
        // "$0" is the script's own path, so each tool writes a log of its own, such as
        // "update-mime-database.log" next to the script.
        QVERIFY(writeAll(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.log\"\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Has to be set before the call, which finds the tools through PATH. init() empties it again
    // for the next test.
    qputenv("PATH", QFile::encodeName(bin));

    QVERIFY(writeFreedesktopAssociation(userXdgFolders(), QCoreApplication::applicationFilePath()));

    // Polls because the tool may still be at work when the function has returned. The whole path
    // has to be on one line: split at the blank, it would give one line ending in "/data" and
    // another reading "home/mime".
    QTRY_COMPARE(readAll(bin + QStringLiteral("/update-mime-database.log")), (dataHome() + "/mime\n").toUtf8());
    QTRY_COMPARE(readAll(bin + QStringLiteral("/update-desktop-database.log")),
                 (dataHome() + "/applications\n").toUtf8());
}

// Checks the whole registry result for one fixed path: the values, the keys created, the rights
// asked for and the handles given back.
void tst_registration::registryEntries()
{
    writeRegistryAssociation(QStringLiteral("C:\\Program Files\\Zorvane\\zorvane.exe"));

    // The extension's default value names the type, and the type's key holds the command that
    // opens a file. Lengths are given because the closing NUL is part of the stored data: "Zorvane
    // Game" has 12 characters and so 13 bytes, and the command has 41 and so 42.
    const struct {
        QString key;
        QByteArray data;
    } expected[] = {
        {QStringLiteral(".zvn"), QByteArray("Zorvane Game\0", 13)},
        {QStringLiteral("Zorvane Game"), QByteArray("Zorvane Game\0", 13)},
        {QStringLiteral("Zorvane Game\\shell\\open\\command"),
         QByteArray("\"C:\\Program Files\\Zorvane\\zorvane.exe\" %1\0", 42)},
    };
    for (const auto& entry : expected) {
        // An empty value name stands for the key's default value.
        const auto value = m_registry.value(kClasses + entry.key, QString());
        // Must come before the two comparisons, which look inside the value. A failed check leaves
        // the function at once.
        QVERIFY2(value, qPrintable(entry.key));
        QCOMPARE(value->type, kRegSz);
        QCOMPARE(value->data, entry.data);
    }
    // The per-user branch and nothing else; HKEY_CLASSES_ROOT itself is not touched.
    QStringList keys = m_registry.keyPaths();
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("HKEY_CURRENT_USER\\Software"),
                                QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"),
                                kClasses + QStringLiteral(".zvn"),
                                kClasses + QStringLiteral("Zorvane Game"),
                                kClasses + QStringLiteral("Zorvane Game\\shell"),
                                kClasses + QStringLiteral("Zorvane Game\\shell\\open"),
                                kClasses + QStringLiteral("Zorvane Game\\shell\\open\\command")}));

    const QList<quint32> access = m_registry.requestedAccess();
    QVERIFY(!access.isEmpty());
    // Builds a list of the same length filled with 0x3F, so every recorded request must have asked
    // for exactly these rights. The check above keeps an empty list from passing.
    QCOMPARE(access, QList<quint32>(access.size(), 0x3Fu));
    // Each key that was opened or created has to be closed again, the ones in between included.
    QCOMPARE(m_registry.openKeyCount(), 0);
}

void tst_registration::registryNamesRunningProgramAfterFlag()
{
    WatchingRegistry registry;
    setRegistryBackend(&registry);
    RegisterFileType(FileTypeBinding::Registry);

    // "<absent>" here would mean that the registry was touched before the flag was written. The
    // order matters because a registration that breaks off halfway must not be repeated at each
    // start.
    QCOMPARE(registry.flagAtFirstCall, QStringLiteral("TRUE"));
    const auto command = registry.value(kClasses + QStringLiteral("Zorvane Game\\shell\\open\\command"), QString());
    QVERIFY(command);
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // The path is expected with the platform's own separators, in Latin-1 and with the closing NUL
    // that belongs to a REG_SZ value.
    QCOMPARE(command->data, (u'"' + program + QStringLiteral("\" %1")).toLatin1() + '\0');
}

void tst_registration::registryOverwritesOnlyOurValues()
{
    RegistryKey key = 0;
    // Creating the deeper key also creates ".ZVN" above it. The capitals are deliberate: registry
    // key names ignore case, so the registration has to reuse this key and not add a second one.
    QCOMPARE(m_registry.createKey(kCurrentUserKey, QStringLiteral("Software\\Classes\\.ZVN\\OpenWithProgids"),
                                  kRegistryAccess, &key),
             kRegistryOk);
    m_registry.closeKey(key);
    QCOMPARE(m_registry.openKey(kCurrentUserKey, QStringLiteral("Software\\Classes\\.zvn"), kRegistryAccess, &key),
             kRegistryOk);
    // Stands for another program's earlier claim on the extension. This default value is the one
    // to be overwritten, while "Content Type" next to it has to stay.
    m_registry.setValue(key, QString(), kRegSz, QByteArray("Old.Type\0", 9));
    m_registry.setValue(key, QStringLiteral("Content Type"), kRegSz, QByteArray("text/plain\0", 11));
    m_registry.closeKey(key);

    writeRegistryAssociation(QStringLiteral("C:\\z.exe"));

    QCOMPARE(m_registry.value(kClasses + QStringLiteral(".zvn"), QString())->data, QByteArray("Zorvane Game\0", 13));
    QCOMPARE(m_registry.value(kClasses + QStringLiteral(".zvn"), QStringLiteral("Content Type"))->data,
             QByteArray("text/plain\0", 11));
    QVERIFY(m_registry.hasKey(kClasses + QStringLiteral(".zvn\\OpenWithProgids")));
}

// The `stored` column is false for types that SetRegistryValue() does not handle. It still reports
// success for them but writes nothing.
void tst_registration::setRegistryValueData_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("REG_SZ") << kRegSz << QVariant(QStringLiteral("abc")) << true << QByteArray("abc\0", 4);
    // An empty text is still one byte long, the closing NUL.
    QTest::newRow("REG_SZ empty") << kRegSz << QVariant(QString()) << true << QByteArray(1, '\0');
    QTest::newRow("REG_SZ from a number") << kRegSz << QVariant(42) << true << QByteArray("42\0", 3);
    // Numbers are stored with the lowest byte first: 0x01020304 becomes 04 03 02 01.
    QTest::newRow("REG_DWORD") << kRegDword << QVariant(0x01020304) << true << QByteArray("\x04\x03\x02\x01", 4);
    QTest::newRow("REG_DWORD zero") << kRegDword << QVariant(0) << true << QByteArray(4, '\0');
    QTest::newRow("REG_DWORD negative") << kRegDword << QVariant(-1) << true << QByteArray(4, '\xff');
    // The text is converted to a number first: 258 is 0x102, which gives the bytes 02 01 00 00.
    QTest::newRow("REG_DWORD from text") << kRegDword << QVariant(QStringLiteral("258")) << true
                                         << QByteArray("\x02\x01\x00\x00", 4);
    QTest::newRow("REG_NONE") << 0u << QVariant(QStringLiteral("abc")) << false << QByteArray();
    QTest::newRow("REG_EXPAND_SZ") << 2u << QVariant(QStringLiteral("abc")) << false << QByteArray();
    QTest::newRow("REG_BINARY") << 3u << QVariant(QStringLiteral("abc")) << false << QByteArray();
    QTest::newRow("REG_QWORD") << 11u << QVariant(7) << false << QByteArray();
}

void tst_registration::setRegistryValueData()
{
    QFETCH(quint32, type);
    QFETCH(QVariant, value);
    QFETCH(bool, stored);
    QFETCH(QByteArray, data);

    RegistryKey key = 0;
    QCOMPARE(m_registry.createKey(kCurrentUserKey, QStringLiteral("Software\\Test"), kRegistryAccess, &key),
             kRegistryOk);
    // Expects success in each row, even for the types that are not stored, so only the look-up
    // below tells the two cases apart.
    QCOMPARE(SetRegistryValue(key, QStringLiteral("v"), type, value), kRegistryOk);
    m_registry.closeKey(key);

    const auto written = m_registry.value(QStringLiteral("HKEY_CURRENT_USER\\Software\\Test"), QStringLiteral("v"));
    QCOMPARE(bool(written), stored);
    // Rows that store nothing have no type or data to compare, and reading them would go through
    // an empty result.
    if (written) {
        QCOMPARE(written->type, type);
        QCOMPARE(written->data, data);
    }
}

void tst_registration::setRegistryValueGivesResultCode()
{
    RefusingRegistry refusing;
    setRegistryBackend(&refusing);
    // The handle 1 was never opened. That does no harm, because this registry refuses without
    // looking at it.
    QCOMPARE(SetRegistryValue(1, QString(), kRegSz, QStringLiteral("x")), kRegistryAccessDenied);
    QCOMPARE(SetRegistryValue(1, QString(), kRegDword, 1), kRegistryAccessDenied);
    QCOMPARE(refusing.sets, 2);
    // Other types never reach the registry.
    QCOMPARE(SetRegistryValue(1, QString(), 3, QStringLiteral("x")), kRegistryOk);
    // The count is still 2, so the success reported for type 3 came from SetRegistryValue()
    // itself: this registry would have refused the call.
    QCOMPARE(refusing.sets, 2);

    // A key opened without the right to set values refuses the write.
    setRegistryBackend(&m_registry);
    // Goes back to the in-memory registry, because the refusal is now to come from the rights the
    // key was created with and not from a backend that denies everything.
    RegistryKey key = 0;
    QCOMPARE(m_registry.createKey(kCurrentUserKey, QStringLiteral("Software\\Test"), 0x1, &key), kRegistryOk);
    QCOMPARE(SetRegistryValue(key, QString(), kRegSz, QStringLiteral("x")), kRegistryAccessDenied);
    m_registry.closeKey(key);
}

// A refused call must neither end the program nor bring the flag back, so the user is not met by
// the same failed attempt at each start.
void tst_registration::refusingRegistryLeavesFlagSet()
{
    RefusingRegistry refusing;
    setRegistryBackend(&refusing);
    RegisterFileType(FileTypeBinding::Registry);

    QCOMPARE(assocCheck(), QStringLiteral("TRUE"));
    // Together with the three opens below, this shows that the first refusal does not end the
    // attempt: the remaining keys are still tried.
    QCOMPARE(refusing.creates, 2);
    QCOMPARE(refusing.opens, 3);
    // Nothing is written through or closed on a key that was never handed out.
    QCOMPARE(refusing.sets, 0);
    // A failed open or create leaves the handle at 0, and closing that would be a call on a key
    // nobody owns.
    QCOMPARE(refusing.closes, 0);
}

// The application object is a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_registration)
void tst_registration::packagedFileType_data()
{
    // The type counts as packaged only when four things come together: the desktop entry and the
    // MIME package both exist, the prefix lies outside the user's home, and the program sits in
    // the install's own bin folder. The rows that expect false each break one of them.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("installBindir");
    QTest::addColumn<QString>("bindir");
    QTest::addColumn<bool>("desktopEntry");
    QTest::addColumn<bool>("mimeType");
    QTest::addColumn<bool>("packaged");
    // "HOME" stands for the user's home folder, "TMP" for a folder outside it.
    QTest::newRow("system package") << "TMP/usr" << "games" << "games" << true << true << true;
    QTest::newRow("other system prefix") << "TMP/opt/zorvane" << "bin" << "bin" << true << true << true;
    QTest::newRow("no desktop entry") << "TMP/usr" << "games" << "games" << false << true << false;
    QTest::newRow("no MIME type") << "TMP/usr" << "games" << "games" << true << false << false;
    QTest::newRow("user's own prefix") << "HOME/.local" << "games" << "games" << true << true << false;
    // The program is in "build" while the layout names "games", so the shared files next to it
    // belong to some other install and say nothing about this copy.
    QTest::newRow("not the install's bin folder") << "TMP/usr" << "games" << "build" << true << true << false;
}

void tst_registration::packagedFileType()
{
    QFETCH(QString, prefix);
    QFETCH(QString, installBindir);
    QFETCH(QString, bindir);
    QFETCH(bool, desktopEntry);
    QFETCH(bool, mimeType);
    QFETCH(bool, packaged);
    // The placeholders are filled in here because the folder in m_tmp is made anew for each row,
    // after the rows were written down.
    prefix.replace(QStringLiteral("HOME"), m_home.path()).replace(QStringLiteral("TMP"), m_tmp->path());
    const QString program = prefix + u'/' + bindir + QStringLiteral("/zorvane");
    // Also creates the prefix, so the program is a real file even in the rows that lack the
    // desktop entry or the MIME package.
    QVERIFY(writeAll(program, "program"));
    if (desktopEntry)
        QVERIFY(writeAll(prefix + QStringLiteral("/share/applications/org.zorvane.Zorvane.desktop"), "[Desktop Entry]\n"));
    if (mimeType)
        QVERIFY(writeAll(prefix + QStringLiteral("/share/mime/packages/org.zorvane.Zorvane.xml"), mimeTypePackage()));
    const FolderLayout layout{installBindir, QStringLiteral("../share/zorvane"), QString()};
    QCOMPARE(packagedFileTypeFor(program, layout, m_home.path()), packaged);
}

// This test program copied into a system-wide prefix with the packaged desktop entry and
// MIME type, and run from there: its first start marks the flag and writes no file of its own.
void tst_registration::installedProgramOnlyMarksFlag()
{
#ifndef Q_OS_UNIX
    QSKIP("The freedesktop binding is Unix's");
#else
    // The branch taken by the copy started further down. It is a process of its own with its own
    // initTestCase() and init(), so its flag, folders and settings are separate from the parent's.
    if (qEnvironmentVariableIsSet("ZORVANE_TEST_INSTALLED_COPY")) {
        RegisterFileType(FileTypeBinding::Freedesktop);
        QCOMPARE(assocCheck(), QStringLiteral("TRUE"));
        QVERIFY(!QFileInfo::exists(mimePackagePath()));
        QVERIFY(!QFileInfo::exists(desktopEntryPath()));
        QVERIFY(!QFileInfo::exists(mimeappsPath()));
        // Without this return the copy would go on to make and start a copy of itself.
        return;
    }
    const QString prefix = m_tmp->path() + QStringLiteral("/usr");
    // Takes the bin folder's name from the program's own layout, since a copy in any other folder
    // would not be recognised as installed.
    const QString bin = prefix + u'/' + dataFolderLayout().binDir;
    QVERIFY(QDir().mkpath(bin));
    const QString copy = bin + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // QFile::copy() carries the permissions over, so the copy can be started.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QVERIFY(writeAll(prefix + QStringLiteral("/share/applications/org.zorvane.Zorvane.desktop"), "[Desktop Entry]\n"));
    QVERIFY(writeAll(prefix + QStringLiteral("/share/mime/packages/org.zorvane.Zorvane.xml"), mimeTypePackage()));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the variable's presence is tested, so its value does not matter.
    environment.insert(QStringLiteral("ZORVANE_TEST_INSTALLED_COPY"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Joins both streams, so that a failure in the copy is shown in full in this test's message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Naming the test function makes the copy run this one alone, not the whole set.
    child.start(copy, {QStringLiteral("installedProgramOnlyMarksFlag")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // An exit code of 0 is not enough, as a skipped test gives it too. The PASS line shows that
    // the checks in the copy were really run.
    QVERIFY2(output.contains("PASS   : tst_registration::installedProgramOnlyMarksFlag()"), output.constData());

    // The same program in its build folder binds the type for the user, as before.
    RegisterFileType(FileTypeBinding::Freedesktop);
    // The counterpart to the copy's checks: it shows that the missing files there were due to the
    // installed place, not to a registration that writes nothing anywhere.
    QVERIFY(QFileInfo::exists(desktopEntryPath()));
#endif
}

#include "tst_registration.moc"
