#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The thirteen scoreboard values in the order the game file keeps them, with the counters
// behind them. Apart from any window: the main window shows each value in the label this
// table names, and rewrites that label whenever the value changes.
namespace game {

enum class Slot {
    Wins,
    Losses,
    Ties,
    Games,
    RocksPlayed,
    RockWins,
    RockLosses,
    PapersPlayed,
    PaperWins,
    PaperLosses,
    ScissorsPlayed,
    ScissorsWins,
    ScissorsLosses,
};
inline constexpr int kSlotCount = 13;
// The texts of the thirteen labels, in slot order.
using SlotTexts = std::array<QString, kSlotCount>;

// The label that shows each slot, by its designer name.
inline constexpr std::array<const char*, kSlotCount> kSlotLabels{
    "Label10", "Label11", "Label12", "Label14", "Label16", "Label18", "Label20",
    "Label22", "Label24", "Label26", "Label28", "Label30", "Label32",
};

struct Scoreboard {
    qint16 wins_amt = 0, loss_amt = 0, tie_amt = 0;
    qint16 rocks_amt = 0, paps_amt = 0, scis_amt = 0;
    qint16 rw_amt = 0, pw_amt = 0, sw_amt = 0;
    qint16 rl_amt = 0, pl_amt = 0, sl_amt = 0;

    // The counter behind a slot; none for Games, which is worked out from the others.
    qint16* counter(Slot slot);
    const qint16* counter(Slot slot) const;
    // Games is wins + losses + ties, held to the counters' range so that a saved game
    // always fits the file.
    qint16 value(Slot slot) const;
    QString text(Slot slot) const { return QString::number(value(slot)); }

    // Counters are 16-bit; one that reaches the top stays there rather than wrap.
    void count(Slot slot);
    void zero();
    // The counters from values read in file order (Games has none and is skipped), up to
    // the first of count that did not fit.
    void setCounters(const std::array<qint16, 12>& values, int count);

    static Slot played(qint16 move);
    static Slot wonWith(qint16 move);
    static Slot lostWith(qint16 move);
};

}  // namespace game
