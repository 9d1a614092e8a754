#pragma once

#include "net/Match.h"
#include "ui/Controls.h"

#include <QString>
#include <QtGlobal>

#include <array>

class QWidget;

namespace ui {
class OptionButton;
class Prompter;
}  // namespace ui

namespace net {

// What the connection panel reads and writes of the game table it serves.
class GameTable : public RoundTable {
public:
    virtual ~GameTable() = default;

    // 1 asks the panel to put its captions in the current language on its next tick.
    virtual qint16 loadUp() const = 0;
    virtual void setLoadUp(qint16 value) = 0;
    // The title of the panel's message boxes.
    virtual QString frmCap() const = 0;
    // The mark over the opponent's side when the opponent wins.
    virtual void setCpuOr2p(const QString& mark) = 0;
    // Rock, paper and scissors.
    virtual std::array<ui::OptionButton*, 3> moveButtons() = 0;
    void setMovesEnabled(bool enabled) override
    {
        for (ui::OptionButton* button : moveButtons()) {
            button->setEnabled(enabled);
            button->setValue(false);
        }
    }
    virtual ui::Prompter& prompter() = 0;
    // The owner of the panel and of its message boxes.
    virtual QWidget* window() = 0;
};

}  // namespace net
