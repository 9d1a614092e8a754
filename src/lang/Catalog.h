#pragma once

#include <QString>

#include <array>
#include <optional>

// Every text that follows the interface language, one column per language. The texts are
// kept exactly as shown to the user: access-key markers ("&"), accents and trailing blanks
// included, because the sentence fragments are joined with nothing between them.
namespace lang {

enum class Language { ENG, ESP, FRA, DEU };

// Codes are compared exactly, in this order: "ENG", "ESP", "FRA", "DEU".
std::optional<Language> languageFromCode(const QString& code);

struct Column {
    const char* code;

    // Main window captions.
    const char* Option1;
    const char* Option2;
    const char* Option3;
    const char* Command1;
    const char* Command2;
    const char* Label7;
    const char* Label8;
    const char* Label9;
    const char* Label13;

    // Text slots of the game state.
    const char* rvs;
    const char* pvr;
    const char* svp;
    const char* uwin;
    const char* iwinOnePlayer;          // as the settings are applied
    const char* iwinOnePlayerModeSwitch; // as a change of play mode sets it
    const char* iwinTwoPlayers;
    const char* uwin2;
    const char* cpuOr2pOnePlayer;
    const char* cpuOr2pTwoPlayers;
    const char* uchoz;
    const char* ichozOnePlayer;
    const char* ichozTwoPlayers;
    const char* sameT;
    const char* frmCap;
    const char* fileNoGood;
    const char* saveItNow;
    const char* already1;
    const char* already2;

    // Toolbar tool tips, in button order.
    std::array<const char*, 8> toolTips;

    // Status bar and the statistics pictures' tool tips.
    const char* statusPanel1;
    const char* Picture7ToolTip;
    const char* Picture11ToolTip;
    const char* Picture12ToolTip;

    // Menu captions.
    const char* mnuFile;
    const char* mnuFileNew;
    const char* mnuFileOpen;
    const char* mnuFileSave;
    const char* mnuFileExit;
    const char* mnuView;
    const char* mnuViewToolbar;
    const char* mnuViewStatusBar;
    const char* mnuViewRefresh;
    const char* mnuViewStats;
    const char* mnuViewOptions;
    const char* mnuView1p;
    const char* mnuView2p;
    const char* mnuHelp;
    const char* mnuHelpContents;
    const char* mnuHelpCheat;
    const char* mnuPopClear;
    const char* mnuPopOptions;
    const char* mnuPopHelp;

    // Clear Statistics dialog.
    const char* clrTitle;
    const char* clrOption1;
    const char* clrOption2;
    const char* clrLabel1;
    const char* clrCommand1;
    const char* clrCommand2;
};

// One of a text table's four languages; English for anything else.
template <typename Texts>
const Texts& inLanguage(Language language, const Texts& english, const Texts& spanish, const Texts& french,
                        const Texts& german)
{
    switch (language) {
    case Language::ESP: return spanish;
    case Language::FRA: return french;
    case Language::DEU: return german;
    case Language::ENG: break;
    }
    return english;
}

const Column& column(Language language);

// The connection panel's line that tells the host where a friend connects, or why nothing
// outside can; "%1" and "%2" stand for addresses with their port.
struct InviteColumn {
    const char* connectsTo;
    const char* connectsToEither;
    const char* routerSilent;
    const char* routerRefused;
    const char* addressShared;
    const char* copy;
};

const InviteColumn& inviteColumn(Language language);

// Sentences the program adds beyond the designed texts, to say what has happened, what is on
// that the window would not otherwise show, and what could not be done.
struct Notices {
    // The connection ended from the other side.
    const char* otherPlayerLeft;
    // The status bar while Cheat is on, and what a screen reader hears when it changes.
    const char* cheatOn;
    const char* cheatOff;
    // A help file that is there but cannot be read; %1 is its full name.
    const char* helpUnreadable;
};
const Notices& notices(Language language);
// Those of a language code; any other code gives the English ones.
const Notices& notices(const QString& languageCode);

// The two-player match's own lines: which protocol a connection speaks, and why a round did
// not count.
struct MatchTexts {
    const char* protocolPlain;
    const char* protocolFramed;
    const char* broken;
    const char* timedOut;
    const char* tooLong;
    const char* notSent;
    const char* notYourTurn;
    // The other side's frames cannot be read any further: the connection has been ended.
    const char* outOfStep;
};

const MatchTexts& matchTexts(Language language);
// Those of a language code; any other code gives the English ones.
const MatchTexts& matchTexts(const QString& languageCode);

// The catalog keeps its texts as UTF-8.
inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace lang
