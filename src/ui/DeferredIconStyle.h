#pragma once

#include <QProxyStyle>

// The desktop's style, except that its standard icons load their files when first drawn or
// measured: the toolbar's and the menu bar's overflow buttons ask for theirs when they are
// built, though they show only in a window too narrow for its toolbar or menus, and that
// first icon alone sets up the image readers.
namespace ui {

class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Over base, which it takes over: the style the application chose, from its command line,
    // its environment or the desktop.
    explicit DeferredIconStyle(QStyle* base);
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace ui
