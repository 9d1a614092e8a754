/*
 * Holds the words for assistive tools in constant tables, one column and one pair of sentences for
 * each of four languages. The two functions at the end pick a table through inLanguage and return
 * a reference, which stays valid for the program's whole run.
 */
#include "lang/AccessibleTexts.h"

namespace lang {
namespace {

// The forms agree with the catalog's own: Spanish and French count the rounds ("jugadas",
// "parties jouées") so that one form fits every move; German addresses the user as "Sie".
constexpr AccessibleColumn kEnglish{
    .played = "played",
    .won = "won",
    .lost = "lost",
    .yourHand = {"Your rock", "Your paper", "Your scissors"},
    .opponentsHand = {"Opponent's rock", "Opponent's paper", "Opponent's scissors"},
};

constexpr AccessibleColumn kSpanish{
    .played = "jugadas",
    .won = "ganadas",
    .lost = "perdidas",
    .yourHand = {"Su roca", "Su papel", "Sus tijeras"},
    .opponentsHand = {"Roca del opositor", "Papel del opositor", "Tijeras del opositor"},
};

constexpr AccessibleColumn kFrench{
    .played = "jouées",
    .won = "gagnées",
    .lost = "perdues",
    .yourHand = {"Votre roche", "Votre papier", "Vos ciseaux"},
    .opponentsHand = {"Roche de l'adversaire", "Papier de l'adversaire", "Ciseaux de l'adversaire"},
};

constexpr AccessibleColumn kGerman{
    .played = "gespielt",
    .won = "gewonnen",
    .lost = "verloren",
    .yourHand = {"Ihr Felsen", "Ihr Papier", "Ihre Schere"},
    .opponentsHand = {"Felsen des Konkurrenten", "Papier des Konkurrenten", "Schere des Konkurrenten"},
};

// The caller puts its text or number in place of %1, so each translation has to keep that mark.
constexpr AccessibleSentences kEnglishSentences{
    .peerSays = "Player says: %1",
    .moreLines = "%1 more lines",
};

constexpr AccessibleSentences kSpanishSentences{
    .peerSays = "Jugador dice: %1",
    .moreLines = "%1 líneas más",
};

// French sets a blank before the colon, which the other languages do not.
constexpr AccessibleSentences kFrenchSentences{
    .peerSays = "Joueur dit : %1",
    .moreLines = "%1 lignes de plus",
};

constexpr AccessibleSentences kGermanSentences{
    .peerSays = "Spieler sagt: %1",
    .moreLines = "%1 weitere Zeilen",
};

}  // namespace

const AccessibleColumn& accessibleColumn(Language language)
{
    // The tables share one type, so two in the wrong order would still compile and give the wrong
    // language.
    return inLanguage(language, kEnglish, kSpanish, kFrench, kGerman);
}

const AccessibleSentences& accessibleSentences(Language language)
{
    return inLanguage(language, kEnglishSentences, kSpanishSentences, kFrenchSentences, kGermanSentences);
}

}  // namespace lang
