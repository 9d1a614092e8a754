#include "game/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

// The program's start-up is run for real, in a child process of this test with the
// environment of each case: the child is this same program, told by a variable to start the
// game and leave as soon as its event loop runs.
namespace {

constexpr auto kStartOnly = "ZORVANE_TEST_START_ONLY";

struct Folders {
    QString home;
    bool xdg = false;
};

// Every path under root, files and folders, relative to it.
QStringList everythingUnder(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

}  // namespace

class tst_home : public QObject {
    Q_OBJECT
private slots:
    void startWithoutAHome_data();
    void startWithoutAHome();
};

void tst_home::startWithoutAHome_data()
{
    // How HOME is given: "unset", "empty", or a path; <tmp> stands for the test's folder.
    QTest::addColumn<QString>("home");
    // The XDG folders pointed into the test's folder too, where a store or a file type
    // written for want of a home would land.
    QTest::addColumn<bool>("xdg");
    QTest::addColumn<bool>("writes");

    QTest::newRow("unset") << "unset" << true << false;
    QTest::newRow("empty") << "empty" << true << false;
    QTest::newRow("the root folder") << "/" << true << false;
    QTest::newRow("the root folder, spelt otherwise") << "//." << true << false;
    QTest::newRow("a missing folder") << "<tmp>/nonexistent" << false << false;
    QTest::newRow("a missing folder, XDG set") << "<tmp>/nonexistent" << true << false;
    QTest::newRow("a file") << "<tmp>/a-file" << true << false;
    QTest::newRow("a link to the root folder") << "<tmp>/root-link" << true << false;
    // Started in the test's folder, where a relative home would be found.
    QTest::newRow("a relative path") << "home" << false << false;
    // Root started with a user's HOME still set (su without "-"): what it made there would be
    // root's, and the user could no longer change it.
    QTest::newRow("a home of another user") << "<tmp>/others" << false << false;
    QTest::newRow("a real home") << "<tmp>/home" << false << true;
    QTest::newRow("a real home, XDG set") << "<tmp>/home" << true << true;
}

// Without a home of the user's, nothing is the user's to write to: the start reads the
// defaults and leaves the file system as it was.
void tst_home::startWithoutAHome()
{
    QFETCH(QString, home);
    QFETCH(bool, xdg);
    QFETCH(bool, writes);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir root(tmp.path());
    QVERIFY(root.mkpath(QStringLiteral("home")));
    QVERIFY(root.mkpath(QStringLiteral("config")));
    QVERIFY(root.mkpath(QStringLiteral("data")));
    {
        QFile file(root.filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(QStringLiteral("/"), root.filePath(QStringLiteral("root-link"))));
    QVERIFY(root.mkpath(QStringLiteral("others")));
    if (home.contains(QStringLiteral("others"))) {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QCOMPARE(::chown(QFile::encodeName(root.filePath(QStringLiteral("others"))).constData(), 65534, 65534), 0);
    }
    const QStringList before = everythingUnder(root.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStartOnly), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    // The caches are Qt's and fontconfig's, not the program's: kept out of the way. The
    // type's database tools would go on writing after the child has left, so none is found.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(tmp.path() + QStringLiteral("-cache")).path());
    environment.insert(QStringLiteral("PATH"), tmp.path() + QStringLiteral("-no-tools"));
    if (xdg) {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    }
    if (home == QLatin1String("unset"))
        environment.remove(QStringLiteral("HOME"));
    else if (home == QLatin1String("empty"))
        environment.insert(QStringLiteral("HOME"), QString());
    else
        environment.insert(QStringLiteral("HOME"), QString(home).replace(QStringLiteral("<tmp>"), tmp.path()));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(root.path());
    child.start(QCoreApplication::applicationFilePath());
    QVERIFY2(child.waitForFinished(60000), "the program did not start and leave");
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QDir(tmp.path() + QStringLiteral("-cache")).removeRecursively();

    const QStringList after = everythingUnder(root.path());
    if (!writes) {
        QCOMPARE(after, before);
        return;
    }
    // The same start with a home: the first start stores its flag, so the check above sees
    // a write wherever one happens.
    const QString store = root.filePath(xdg ? QStringLiteral("config/Zorvane/Zorvane.conf")
                                            : QStringLiteral("home/.config/Zorvane/Zorvane.conf"));
    QFile file(store);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(after.join(u' ')));
    QVERIFY(file.readAll().contains("AssocCheck=TRUE"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kStartOnly))
        return game::runProgram(argc, argv, [](frmMain&) { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    QCoreApplication app(argc, argv);
    tst_home test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_home.moc"
