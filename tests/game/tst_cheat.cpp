#include "game/frmMain.h"
#include "lang/Settings.h"
#include "support/TestSupport.h"
#include "ui/Controls.h"
#include "ui/StatusBar.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

namespace {

// What a screen reader was told to say, in order: each notification that starts showing.
QStringList g_announced;

void recordUpdate(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && iface && iface->role() == QAccessible::Notification)
        g_announced.append(iface->text(QAccessible::Name));
}

}  // namespace

// Cheat wins every round, so it must never be on without the window saying so.
class tst_cheat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cheatIsNeverSilent_data();
    void cheatIsNeverSilent();

private:
    std::unique_ptr<testing::TempEnvironment> env_;
    std::unique_ptr<testing::MainWindowFixture> fixture_;
};

void tst_cheat::initTestCase()
{
    QAccessible::installUpdateHandler(recordUpdate);
    // Accessibility events reach the handler only while the platform's accessibility is
    // active, as it is when an assistive tool listens.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        QSKIP("this platform plugin has no accessibility");
    platform->setActive(true);
}

void tst_cheat::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    env_->resetStore();
    lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
    fixture_ = std::make_unique<testing::MainWindowFixture>();
}

void tst_cheat::cleanup() { fixture_.reset(); }

void tst_cheat::cheatIsNeverSilent_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::newRow("ENG") << "ENG" << "Cheat is on" << "Cheat is off";
    QTest::newRow("ESP") << "ESP" << "Trampa activada" << "Trampa desactivada";
    QTest::newRow("FRA") << "FRA" << "Triche activée" << "Triche désactivée";
    QTest::newRow("DEU") << "DEU" << "Schummeln ist an" << "Schummeln ist aus";
}

// Every round is a win while Cheat works: the status bar says so for as long as it does, and a
// screen reader hears each change once, whatever turns it on or off.
void tst_cheat::cheatIsNeverSilent()
{
    QFETCH(QString, language);
    QFETCH(QString, on);
    QFETCH(QString, off);
    lang::writeSetting(QStringLiteral("startLang"), language);
    g_announced.clear();
    // Only what is said of Cheat; rounds are announced too.
    const auto heard = [] {
        QStringList announced;
        for (const QString& sentence : g_announced) {
            if (sentence.contains(QStringLiteral("Cheat")) || sentence.contains(QStringLiteral("Trampa")) ||
                sentence.contains(QStringLiteral("Triche")) || sentence.contains(QStringLiteral("Schummeln")))
                announced.append(sentence);
        }
        return announced;
    };

    frmMain& w = fixture_->start();
    const auto notice = [&w] { return w.StatusBar1->findChild<QLabel*>(QStringLiteral("Panel3")); };
    QVERIFY(notice());
    QVERIFY(!notice()->isVisible());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(w.mnuHelpCheat->isChecked());
    QVERIFY(notice()->isVisible());
    QCOMPARE(w.StatusBar1->panelText(3), on);
    QCOMPARE(heard(), QStringList{on});
    // A round writes its outcome beside it and leaves it.
    QTest::mouseClick(w.Option1, Qt::LeftButton);
    QCOMPARE(w.StatusBar1->panelText(3), on);
    QVERIFY(notice()->isVisible());

    // Two-player mode takes Cheat away, and one-player mode gives it back.
    w.mnuView2p->trigger();
    QVERIFY(!notice()->isVisible());
    w.mnuView1p->trigger();
    QVERIFY(notice()->isVisible());
    QCOMPARE(heard(), (QStringList{on, off, on}));

    // Another language says it in that language, heard once already.
    const QString other = language == u"DEU" ? QStringLiteral("ENG") : QStringLiteral("DEU");
    lang::writeSetting(QStringLiteral("startLang"), other);
    w.makeChanges();
    QCOMPARE(w.StatusBar1->panelText(3), other == u"DEU" ? QStringLiteral("Schummeln ist an") : QStringLiteral("Cheat is on"));
    QCOMPARE(heard().size(), 3);
    lang::writeSetting(QStringLiteral("startLang"), language);
    w.makeChanges();

    w.mnuHelpCheat->trigger();
    QVERIFY(!notice()->isVisible());
    QCOMPARE(w.StatusBar1->panelText(3), QString());
    QCOMPARE(heard(), (QStringList{on, off, on, off}));
    // Settings that forbid it turn it off as well.
    w.mnuHelpCheat->trigger();
    lang::writeSetting(QStringLiteral("cheatAllow"), QStringLiteral("NCH"));
    w.makeChanges();
    QVERIFY(!notice()->isVisible());
    QCOMPARE(heard(), (QStringList{on, off, on, off, on, off}));
}

QTEST_MAIN(tst_cheat)
#include "tst_cheat.moc"
