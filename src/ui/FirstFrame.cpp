#include "ui/FirstFrame.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

class FirstFrameWaiter final : public QObject {
public:
    FirstFrameWaiter(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
        QTimer::singleShot(kGiveUpMs, this, &FirstFrameWaiter::fire);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The window's own paint event comes first in the pass. Queued, a call runs after the
        // pass has flushed the frame to the window system, with whatever else the paint queued;
        // the next turn of the event loop is then left to the window system and to others.
        if (event->type() == QEvent::Paint && !queued_) {
            queued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { QTimer::singleShot(0, this, &FirstFrameWaiter::fire); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fire()
    {
        if (!then_)
            return;
        parent()->removeEventFilter(this);
        const std::function<void()> then = std::exchange(then_, nullptr);
        deleteLater();
        then();
    }

    static constexpr int kGiveUpMs = 1000;
    std::function<void()> then_;
    bool queued_ = false;
};

}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> then) { new FirstFrameWaiter(window, std::move(then)); }

}  // namespace ui
