#pragma once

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
class GameTable {
public:
    virtual ~GameTable() = default;

    // 1 asks the panel to put its captions in the current language on its next tick.
    virtual qint16 loadUp() const = 0;
    virtual void setLoadUp(qint16 value) = 0;
    // The current language code: "ENG", "ESP", "FRA" or "DEU".
    virtual QString keySL1() const = 0;
    // The title of the panel's message boxes.
    virtual QString frmCap() const = 0;
    // The mark over the opponent's side when the opponent wins.
    virtual void setCpuOr2p(const QString& mark) = 0;
    // The caption of the New Game button.
    virtual void setCommand2Caption(const QString& caption) = 0;
    // Rock, paper and scissors.
    virtual std::array<ui::OptionButton*, 3> moveButtons() = 0;
    // The line that names the opponent's move.
    virtual void setLabel2(const QString& text) = 0;
    // Resolves a round: the table's own move, then the opponent's.
    virtual void myPick(qint16 yours, qint16 mine) = 0;
    // Empties the play area and enables the move buttons.
    virtual void ClearGameArea() = 0;
    virtual ui::Prompter& prompter() = 0;
    // The owner of the panel and of its message boxes.
    virtual QWidget* window() = 0;
};

}  // namespace net
