#pragma once

#include "lang/Catalog.h"

#include <QString>

// Sentences the program says beyond the designed texts, in the interface language: what is
// on that the window would not otherwise show, and what could not be done.
namespace lang {

struct Messages {
    // The status bar while Cheat is on, and what a screen reader hears when it changes.
    const char* cheatOn;
    const char* cheatOff;
    // A help file that is there but cannot be read; %1 is its full name.
    const char* helpUnreadable;
};

const Messages& messages(Language language);
// Those of a language code; any other code gives the English ones.
const Messages& messages(const QString& languageCode);

}  // namespace lang
