#include "FirstFrame.h"

#include <QApplication>
#include <QWidget>

// The least a Qt Widgets program does to show a window: the yardstick for the main window's start-up.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationName(QStringLiteral("Zorvane"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Zorvane"));
    // The main window's designed size (5880 by 5535 twips), so both back the same number of pixels.
    window.resize(392, 369);
    FirstFrameWatcher watcher(window);
    window.show();
    return app.exec();
}
