#pragma once

#include <QtGlobal>

#include <optional>

// The rules of one round, apart from any window: which outcome a pair of moves gives,
// the computer's draw and the move that cheating forces.
namespace game {

// Move numbers as the game state keeps them: 1 rock, 2 paper, 3 scissors.
inline constexpr qint16 kRock = 1;
inline constexpr qint16 kPaper = 2;
inline constexpr qint16 kScissors = 3;

enum class Result { Tie, Win, Lose };

// The first half of the outcome sentence: the pair of moves named in the winner's terms.
enum class Fragment { SameThing, RockBreaksScissors, PaperCoversRock, ScissorsCutPaper };

struct Outcome {
    Result result;
    Fragment fragment;
    // The result code seen from the user: the user's move letter and the user's outcome.
    const char* code;
};

// Nothing for a move outside 1..3 on either side.
std::optional<Outcome> outcomeOf(qint16 yours, qint16 mine);

// floor(r * 3 + 1) for r in [0, 1): 1, 2 or 3 with equal chance.
qint16 drawMove(float r);

// The move that the given move beats, so that a cheated round is always a win.
qint16 beatenBy(qint16 yours);

// Counters are 16-bit; one that reaches the top stays there rather than wrap.
constexpr void increment(qint16& counter)
{
    if (counter < 32767)
        ++counter;
}

}  // namespace game
