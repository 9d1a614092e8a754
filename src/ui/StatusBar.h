#pragma once

#include <QStatusBar>

class QLabel;

namespace ui {

// A status bar of two panels, numbered from 1 as the window's code refers to them.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    StatusBar(const QString& objectName, QWidget* parent);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

private:
    QLabel* panels_[2];
};

}  // namespace ui
