#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

// Ends the event loop once the watched window has been painted for the first time. The quit is
// queued, so the paint pass that delivered the event finishes and its frame is flushed first.
class FirstFrameWatcher final : public QObject {
public:
    explicit FirstFrameWatcher(QWidget& window)
    {
        window.installEventFilter(this);
        // A window that is never exposed must fail the run, not hang the benchmark.
        QTimer::singleShot(kGiveUpMs, this, [] { QCoreApplication::exit(kNeverPainted); });
    }

    static constexpr int kNeverPainted = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kGiveUpMs = 30000;
    bool painted_ = false;
};
