#include "ui/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ui {

StatusBar::StatusBar(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    // Two pixels above the panels, as the classic bar has; a panel is its text between a
    // one-pixel bevel, so a 13-pixel line of text fits the 17 pixels whole.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        panel->setMargin(0);
        panel->setIndent(2);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panels_[i] = panel;
    }
    panels_[0]->setMinimumWidth(48);
    // A sentence longer than the bar is cut at its end, as the classic panel cuts it, rather
    // than pushing the bar wider than its window.
    panels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panels_[2]->hide();
    layout->addWidget(panels_[0]);
    layout->addWidget(panels_[1], 1);
    layout->addWidget(panels_[2]);
}

QString StatusBar::panelText(int panel) const
{
    return panel >= 1 && panel <= 3 ? panels_[panel - 1]->text() : QString();
}

void StatusBar::setPanelText(int panel, const QString& text)
{
    if (panel < 1 || panel > 3)
        return;
    panels_[panel - 1]->setText(text);
    if (panel == 3)
        panels_[2]->setVisible(!text.isEmpty());
}

}  // namespace ui
