#include "lang/Settings.h"
#include "support/TestSupport.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QTest>

#include <memory>

// The windows are laid out for Arial's metrics (Liberation Sans shares them). Whatever fits
// its place in those metrics must fit on screen in the fonts the program picks: nothing cut
// by a neighbour, wrapped where it would fit, or clipped by a fixed height.
namespace {

const QStringList kLanguages{QStringLiteral("ENG"), QStringLiteral("ESP"), QStringLiteral("FRA"),
                             QStringLiteral("DEU")};

// Arial's advance widths, through the face that copies them.
QFont arialMetrics(const QFont& like)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(like.pointSizeF());
    font.setBold(like.bold());
    return font;
}

// Where a label's text lands, as ui::Label paints it, in the coordinates of its parent.
QRect drawnText(const ui::Label& label, const QFont& font)
{
    const int wrap = label.wordWrap() ? int(Qt::TextWordWrap) : 0;
    const QRect area = label.contentsRect();
    const QRect text = QFontMetrics(font).boundingRect(area, int(label.alignment()) | Qt::TextShowMnemonic | wrap,
                                                       label.text());
    return text.translated(label.pos());
}

int lineCount(const ui::Label& label, const QFont& font)
{
    const QFontMetrics metrics(font);
    return (drawnText(label, font).height() + metrics.leading()) / metrics.lineSpacing();
}

}  // namespace

class tst_layout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void designedFacesHaveArialsMetrics_data();
    void designedFacesHaveArialsMetrics();
    void headingsEndBeforeTheLine_data();
    void headingsEndBeforeTheLine();
    void moveLineWrapsOnlyWhereArialWould_data();
    void moveLineWrapsOnlyWhereArialWould();
    void statusBarShowsItsTextWhole_data();
    void statusBarShowsItsTextWhole();

private:
    QWidget* start(const QString& language)
    {
        lang::writeSetting(QStringLiteral("startLang"), language);
        return &fixture_->start();
    }
    template <typename T>
    T* control(const char* name)
    {
        return fixture_->window->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<testing::TempEnvironment> env_;
    std::unique_ptr<testing::MainWindowFixture> fixture_;
};

void tst_layout::initTestCase()
{
    QVERIFY2(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")),
             "Liberation Sans is missing: scripts/deps.sh installs fonts-liberation2");
}

void tst_layout::init()
{
    if (!env_)
        env_ = std::make_unique<testing::TempEnvironment>();
    env_->resetStore();
    lang::writeSetting(QStringLiteral("AssocCheck"), QStringLiteral("TRUE"));
    fixture_ = std::make_unique<testing::MainWindowFixture>();
}

void tst_layout::cleanup() { fixture_.reset(); }

void tst_layout::designedFacesHaveArialsMetrics_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("families");
    const QStringList sans{"Arial", "Liberation Sans", "MS Sans Serif", "Microsoft Sans Serif"};
    // The 8-point texts of MS Sans Serif, Arial's headings, Times New Roman's "VS".
    QTest::newRow("move line") << "Label1" << sans;
    QTest::newRow("outcome") << "Label3" << sans;
    QTest::newRow("heading") << "Label7" << QStringList{"Arial", "Liberation Sans"};
    QTest::newRow("counter") << "Label10" << sans;
    QTest::newRow("VS") << "Label6" << QStringList{"Times New Roman", "Liberation Serif"};
}

void tst_layout::designedFacesHaveArialsMetrics()
{
    QFETCH(QString, name);
    QFETCH(QStringList, families);
    start(QStringLiteral("ENG"));
    auto* label = fixture_->window->findChild<QLabel*>(name);
    QVERIFY(label);
    const QString family = QFontInfo(label->font()).family();
    QVERIFY2(families.contains(family), qPrintable(family));
}

void tst_layout::headingsEndBeforeTheLine_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

void tst_layout::headingsEndBeforeTheLine()
{
    QFETCH(QString, language);
    start(language);
    auto* line = control<QFrame>("Line1");
    QVERIFY(line);
    QCOMPARE(line->x(), ui::twips(5760));

    for (const char* name : {"Label7", "Label8", "Label9", "Label13"}) {
        auto* heading = control<ui::Label>(name);
        QVERIFY(heading);
        const QRect onScreen = drawnText(*heading, heading->font());
        const QRect inArial = drawnText(*heading, arialMetrics(heading->font()));
        const QString what = QStringLiteral("%1 \"%2\" ends at %3 in Arial's metrics, at %4 on screen; the line is at %5")
                                 .arg(QLatin1String(name), heading->shownText())
                                 .arg(inArial.right())
                                 .arg(onScreen.right())
                                 .arg(line->x());
        // Where Arial's heading is cut too, the layout itself is too narrow for it.
        if (inArial.right() < line->x())
            QVERIFY2(onScreen.right() < line->x(), qPrintable(what));
        // The label itself is wide enough for what it shows.
        QVERIFY2(heading->geometry().right() >= onScreen.right(), qPrintable(what));
    }
    if (language == u"DEU") {
        QCOMPARE(control<ui::Label>("Label7")->shownText(), QStringLiteral("Gewinne"));
        QCOMPARE(control<ui::Label>("Label8")->shownText(), QStringLiteral("Verluste"));
        for (const char* name : {"Label7", "Label8"}) {
            auto* heading = control<ui::Label>(name);
            QVERIFY2(drawnText(*heading, heading->font()).right() < line->x(), name);
        }
    }
}

void tst_layout::moveLineWrapsOnlyWhereArialWould_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("button");
    for (const QString& language : kLanguages) {
        for (const char* button : {"Option1", "Option2", "Option3"})
            QTest::addRow("%s %s", qPrintable(language), button) << language << QString::fromLatin1(button);
    }
}

void tst_layout::moveLineWrapsOnlyWhereArialWould()
{
    QFETCH(QString, language);
    QFETCH(QString, button);
    start(language);
    auto* move = fixture_->window->findChild<QAbstractButton*>(button);
    QVERIFY(move);
    QTest::mouseClick(move, Qt::LeftButton);
    auto* line = control<ui::Label>("Label1");
    QVERIFY(line);
    QCOMPARE(line->width(), ui::twips(1455));

    const QFont arial = arialMetrics(line->font());
    const int inArial = lineCount(*line, arial);
    const int onScreen = lineCount(*line, line->font());
    QVERIFY2(onScreen <= inArial, qPrintable(QStringLiteral("\"%1\" takes %2 lines, %3 in Arial's metrics")
                                                 .arg(line->shownText())
                                                 .arg(onScreen)
                                                 .arg(inArial)));
    // Two lines are a pixel taller than the label even in Arial's metrics.
    if (line->geometry().contains(drawnText(*line, arial)))
        QVERIFY(line->geometry().contains(drawnText(*line, line->font())));
    if (language == u"DEU" && button == u"Option1") {
        QCOMPARE(line->shownText(), QStringLiteral("Sie wählten Falsen"));
        QCOMPARE(onScreen, 1);
    }
}

void tst_layout::statusBarShowsItsTextWhole_data() { headingsEndBeforeTheLine_data(); }

void tst_layout::statusBarShowsItsTextWhole()
{
    QFETCH(QString, language);
    start(language);
    QTest::mouseClick(control<QAbstractButton>("Option2"), Qt::LeftButton);

    auto* bar = control<QWidget>("StatusBar1");
    QVERIFY(bar);
    QCOMPARE(bar->height(), ui::twips(255));
    QCOMPARE(bar->geometry().bottom(), bar->parentWidget()->rect().bottom());
    for (const char* name : {"Panel1", "Panel2"}) {
        auto* panel = bar->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(panel);
        QVERIFY2(!panel->text().isEmpty(), name);
        const QRect inBar = QRect(panel->mapTo(bar, QPoint(0, 0)), panel->size());
        QVERIFY2(bar->rect().contains(inBar), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a bar of height %6")
                                                              .arg(QLatin1String(name))
                                                              .arg(inBar.x())
                                                              .arg(inBar.y())
                                                              .arg(inBar.width())
                                                              .arg(inBar.height())
                                                              .arg(bar->height())));
        // QLabel draws inside its contents less its margin and, on the side it is aligned
        // to, its indent.
        QRect textArea =
            panel->contentsRect().adjusted(panel->margin(), panel->margin(), -panel->margin(), -panel->margin());
        if (panel->indent() > 0)
            textArea.setLeft(textArea.left() + panel->indent());
        const QFontMetrics metrics(panel->font());
        QVERIFY2(textArea.height() >= metrics.height(),
                 qPrintable(QStringLiteral("%1: %2 px for text %3 px high").arg(QLatin1String(name)).arg(textArea.height()).arg(metrics.height())));
        QVERIFY2(textArea.width() >= metrics.horizontalAdvance(panel->text()), qPrintable(panel->text()));
    }
}

QTEST_MAIN(tst_layout)
#include "tst_layout.moc"
