#include "ui/Prompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kGameFilters{QStringLiteral("All files (*.*)"), QStringLiteral("Zorvane (*.zvn)")};

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

}  // namespace

class tst_filedialog : public QObject {
    Q_OBJECT
private slots:
    void nameFilters_data();
    void nameFilters();
    void dialogListsWhatItsFilterSays_data();
    void dialogListsWhatItsFilterSays();
};

void tst_filedialog::nameFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("expected");
#ifdef Q_OS_WIN
    QTest::newRow("Windows matches *.* itself") << kGameFilters << kGameFilters;
#else
    QTest::newRow("the game's filters")
        << kGameFilters << QStringList{"All files (*.*) (*)", "Zorvane (*.zvn) (*.zvn)"};
    QTest::newRow("*.* among other patterns")
        << QStringList{"Pictures (*.png *.*  *.jpg)"} << QStringList{"Pictures (*.png *.*  *.jpg) (*.png * *.jpg)"};
    QTest::newRow("*.*.* is no wildcard for everything")
        << QStringList{"Backups (*.*.*)"} << QStringList{"Backups (*.*.*) (*.*.*)"};
    QTest::newRow("no patterns") << QStringList{"Everything"} << QStringList{"Everything"};
    QTest::newRow("none") << QStringList{} << QStringList{};
#endif
}

void tst_filedialog::nameFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, expected);
    QCOMPARE(ui::dialogNameFilters(filters), expected);
}

void tst_filedialog::dialogListsWhatItsFilterSays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("selectedFilter");
    QTest::addColumn<QStringList>("listed");
    // A game saved as "game" has no extension: Save adds none.
    const QStringList all{"game", "notes.txt", "saved.zvn"};
    QTest::newRow("open, all files") << int(ui::FileDialogMode::Open) << 1 << all;
    QTest::newRow("open, game files") << int(ui::FileDialogMode::Open) << 2 << QStringList{"saved.zvn"};
    QTest::newRow("save, all files") << int(ui::FileDialogMode::Save) << 1 << all;
}

void tst_filedialog::dialogListsWhatItsFilterSays()
{
    QFETCH(int, mode);
    QFETCH(int, selectedFilter);
    QFETCH(QStringList, listed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : {QStringLiteral("game"), QStringLiteral("notes.txt"), QStringLiteral("saved.zvn")})
        QVERIFY(touch(dir.filePath(name)));

    QFileDialog dialog;
    // The dialog of Qt's own widgets, which shows its lists to the test; shown without
    // waiting on it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(dir.path());
    ui::setUpFileDialog(dialog, {ui::FileDialogMode(mode), QStringLiteral("Open Zorvane Game"), kGameFilters,
                                 selectedFilter, QString()});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The labels read as written.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QStringList labels;
    for (int i = 0; i < types->count(); ++i)
        labels.append(types->itemText(i));
    QCOMPARE(labels, kGameFilters);
    QCOMPARE(types->currentIndex(), selectedFilter - 1);

    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(list);
    const auto shown = [list] {
        QStringList names;
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            names.append(list->model()->index(row, 0, root).data().toString());
        names.sort();
        return names;
    };
    QTRY_COMPARE(shown(), listed);
}

QTEST_MAIN(tst_filedialog)
#include "tst_filedialog.moc"
