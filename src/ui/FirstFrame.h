#pragma once

#include <functional>

class QWidget;

namespace ui {

// Runs `then` once the window's first frame is out: after the event loop's pass that painted
// it has returned, so that whatever `then` costs is not paid before the window is seen. A
// window that is shown but not painted within a second (minimised, or on no screen) runs it
// then. Nothing runs once the window is gone.
void afterFirstFrame(QWidget& window, std::function<void()> then);

}  // namespace ui
