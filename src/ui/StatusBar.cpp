#include "ui/StatusBar.h"

#include <QLabel>

namespace ui {

StatusBar::StatusBar(const QString& objectName, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(objectName);
    setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMargin(1);
        panels_[i] = panel;
    }
    panels_[0]->setMinimumWidth(48);
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}

QString StatusBar::panelText(int panel) const
{
    return panel == 1 || panel == 2 ? panels_[panel - 1]->text() : QString();
}

void StatusBar::setPanelText(int panel, const QString& text)
{
    if (panel == 1 || panel == 2)
        panels_[panel - 1]->setText(text);
}

}  // namespace ui
