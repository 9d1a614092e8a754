#include "lang/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

class tst_settings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pipeInPlaceOfTheStore_data();
    void pipeInPlaceOfTheStore();
    void oversizedStore_data();
    void oversizedStore();
    void lockInTheWay_data();
    void lockInTheWay();

private:
    // The program's own file of the store ("app") or the maker's beside it ("organization"),
    // which QSettings reads too; its folder is made.
    QString storeFile(const QString& which) const;

    std::unique_ptr<testing::TempEnvironment> env_;
};

void tst_settings::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    env_->resetStore();
}

QString tst_settings::storeFile(const QString& which) const
{
    const QString appFile = env_->settingsFile();
    const QString file = which == QLatin1String("app")
                             ? appFile
                             : QFileInfo(QFileInfo(appFile).path()).dir().filePath(QStringLiteral("Zorvane.conf"));
    QDir().mkpath(QFileInfo(file).path());
    return file;
}

void tst_settings::pipeInPlaceOfTheStore_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("the program's file") << "app";
    QTest::newRow("the maker's file") << "organization";
}

// A pipe in place of a file of the store would block the first read for good, before the
// window shows: the store then reads as empty and takes no writes.
void tst_settings::pipeInPlaceOfTheStore()
{
    QFETCH(QString, which);
    const QString pipe = storeFile(which);
    QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);

    auto attempt = std::async(std::launch::async, [] {
        lang::writeSetting(QStringLiteral("startLang"), QStringLiteral("DEU"));
        return lang::readSetting(QStringLiteral("startLang"), QStringLiteral("ENG"));
    });
    if (attempt.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked open through, so that the failure is reported rather than hung.
        for (int i = 0; i < 4; ++i)
            ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
        QFAIL("the store blocked on a pipe");
    }
    QCOMPARE(attempt.get(), QStringLiteral("ENG"));
    QVERIFY(!QFileInfo(pipe).isFile());
    QVERIFY(QFileInfo::exists(pipe));
}

void tst_settings::oversizedStore_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("used");
    // The store's file is a link to a file of that size elsewhere.
    QTest::addColumn<bool>("linked");

    constexpr qint64 kMiB = 1024 * 1024;
    for (const char* which : {"app", "organization"}) {
        QTest::addRow("%s's file at 1 MiB", which) << which << kMiB << true << false;
        QTest::addRow("%s's file one byte over", which) << which << kMiB + 1 << false << false;
        QTest::addRow("%s's file of 20 MiB", which) << which << 20 * kMiB << false << false;
        QTest::addRow("%s's file, a link to 1 MiB", which) << which << kMiB << true << true;
        QTest::addRow("%s's file, a link to 20 MiB", which) << which << 20 * kMiB << false << true;
    }
}

// No real store comes near a megabyte, and reading one of a hundred holds the start for
// seconds: beyond the cap the store reads as empty and takes no writes, like a pipe.
void tst_settings::oversizedStore()
{
    QFETCH(QString, which);
    QFETCH(qint64, size);
    QFETCH(bool, used);
    QFETCH(bool, linked);

    const QString appFile = env_->settingsFile();
    const QString link = storeFile(which);
    const QString file = linked ? QFileInfo(link).dir().filePath(QStringLiteral("elsewhere.conf")) : link;
    if (linked)
        QVERIFY(QFile::link(file, link));
    QByteArray contents = "[Startup]\nstartLang=DEU\n";
    const QByteArray filler = "; " + QByteArray(76, 'x') + '\n';
    while (contents.size() + filler.size() <= size)
        contents += filler;
    contents += QByteArray(size - contents.size() - 1, ';') + '\n';
    QCOMPARE(contents.size(), size);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(contents), size);
    }

    QCOMPARE(lang::readSetting(QStringLiteral("startLang"), QStringLiteral("ENG")),
             used ? QStringLiteral("DEU") : QStringLiteral("ENG"));
    QCOMPARE(lang::readPreferences().startLang, used ? QStringLiteral("DEU") : QStringLiteral("ENG"));
    lang::writeSetting(QStringLiteral("statsMore"), QStringLiteral("TRUE"));
    QCOMPARE(lang::readSetting(QStringLiteral("statsMore"), QStringLiteral("FALSE")),
             used ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    if (!used) {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll() == contents);
        QCOMPARE(QFileInfo(link).isSymLink(), linked);
        if (which == QLatin1String("organization"))
            QVERIFY(!QFileInfo::exists(appFile));
    }
}

QTEST_GUILESS_MAIN(tst_settings)
void tst_settings::lockInTheWay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    // What stands where the store's lock file goes, and what a written value then reads as.
    QTest::newRow("a folder") << "folder" << "ENG";
    QTest::newRow("a pipe") << "pipe" << "ENG";
    QTest::newRow("a dangling link") << "link" << "ENG";
    QTest::newRow("a lock an hour old, of a program gone") << "stale" << "DEU";
}

// The store is written under a lock file, which QSettings waits for without end: anything in
// its place that is not a lock would hang the program at its first start. The value is then
// not written; a lock left behind long ago is taken over.
void tst_settings::lockInTheWay()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    const QString lock = storeFile(QStringLiteral("app")) + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lock);
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(lock));
    else if (kind == u"pipe")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == u"link")
        QVERIFY(QFile::link(lock + QStringLiteral(".gone"), lock));
    else {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        file.close();
    }

    auto attempt = std::async(std::launch::async, [] {
        lang::writeSetting(QStringLiteral("startLang"), QStringLiteral("DEU"));
        return lang::readSetting(QStringLiteral("startLang"), QStringLiteral("ENG"));
    });
    if (attempt.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Clear the way (a blocked open of the pipe let through, the node removed), so that
        // the failure is reported rather than hung.
        for (int i = 0; i < 4; ++i)
            ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
        QDir().rmdir(lock);
        QFile::remove(lock);
        QFAIL("writing the store waited for its lock");
    }
    QCOMPARE(attempt.get(), stored);
}

#include "tst_settings.moc"
