#include "lang/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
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

private:
    std::unique_ptr<testing::TempEnvironment> env_;
};

void tst_settings::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    env_->resetStore();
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
    const QString appFile = env_->settingsFile();
    const QString pipe = which == QLatin1String("app")
                             ? appFile
                             : QFileInfo(QFileInfo(appFile).path()).dir().filePath(QStringLiteral("Zorvane.conf"));
    QDir().mkpath(QFileInfo(pipe).path());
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

QTEST_GUILESS_MAIN(tst_settings)
#include "tst_settings.moc"
