#pragma once

#include <QWidget>

class QLabel;

namespace ui {

// A status bar of two sunken panels, numbered from 1 as the window's code refers to them,
// and a third at the right end that shows only while it has a text: a state that lasts.
// Its own widget rather than a QStatusBar: the window gives it 255 twips (17 pixels at
// 96 DPI), and QStatusBar keeps 5 of them empty around its items, which leaves a line of
// 8-point text too little room and clips it at the bottom.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    StatusBar(const QString& objectName, QWidget* parent);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

private:
    QLabel* panels_[3];
};

}  // namespace ui
