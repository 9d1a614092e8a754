#include "FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// A window of the main window's kind written as plain Qt, with none of the game behind it: a
// menu bar, a toolbar of eight SVG icons, a status bar of two panels and thirty labels in
// three fonts. What the main window's start-up may cost beyond the bare window is measured
// against this.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationName(QStringLiteral("Zorvane"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zorvane"));
    window.setWindowIcon(QIcon(QStringLiteral(":/art/zorvane.svg")));
    window.resize(392, 369);

    for (const char* menu : {"&File", "&View", "&Help"}) {
        QMenu* m = window.menuBar()->addMenu(QString::fromLatin1(menu));
        for (int i = 0; i < 6; ++i)
            m->addAction(QStringLiteral("Item &%1").arg(i));
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("Toolbar"));
    bar->setIconSize(QSize(16, 16));
    for (const char* art : {"tb_new", "tb_open", "tb_save", "tb_options", "tb_clear", "tb_help", "tb_1p", "tb_2p"})
        bar->addAction(QIcon(QStringLiteral(":/art/%1.svg").arg(QLatin1String(art))), QString::fromLatin1(art));
    window.statusBar()->addWidget(new QLabel(QStringLiteral("ENG")));
    window.statusBar()->addWidget(new QLabel(QString()), 1);

    auto* area = new QWidget;
    window.setCentralWidget(area);
    QFont heading = window.font();
    heading.setPointSizeF(15.75);
    heading.setBold(true);
    QFont mark = window.font();
    mark.setPointSizeF(18);
    mark.setBold(true);
    for (int i = 0; i < 30; ++i) {
        auto* label = new QLabel(i < 4 ? QStringLiteral("Wins") : QString::number(i), area);
        if (i < 4)
            label->setFont(heading);
        else if (i < 6)
            label->setFont(mark);
        label->move(10 + (i % 5) * 70, 10 + (i / 5) * 40);
        label->adjustSize();
    }
    FirstFrameWatcher watcher(window);
    window.show();
    return app.exec();
}
