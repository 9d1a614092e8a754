#pragma once

#include "lang/Catalog.h"

#include <array>

// Words an assistive tool reads that the window never shows, in the interface language: the
// meaning of the statistics column's numbers and the names of the hands on the table. The
// shown words (headings, move captions, tool tips) stay the catalog's.
namespace lang {

struct AccessibleColumn {
    // After a move's name, before its number: "Rock played 2", "Rock won 1", "Rock lost 0".
    const char* played;
    const char* won;
    const char* lost;
    // The pictures of the table, rock, paper and scissors.
    std::array<const char*, 3> yourHand;
    std::array<const char*, 3> opponentsHand;
};

const AccessibleColumn& accessibleColumn(Language language);

// Sentences spoken as a game goes on that no window shows as such.
struct AccessibleSentences {
    // A chat message arriving: %1 is its text.
    const char* peerSays;
    // The chat messages a flood brought while one was being heard, counted: %1 is their number,
    // two or more.
    const char* moreLines;
};

const AccessibleSentences& accessibleSentences(Language language);

}  // namespace lang
