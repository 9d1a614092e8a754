/*
 * Supplies the interface's texts in four languages and picks the right table for a Language or a
 * three-letter code. Each group of texts has one constant table for each language; most lookups go
 * through inLanguage, while the notices sit in one array indexed by the language's number. Lookups
 * by code pass through languageFromCode and fall back to English when it knows no such code. The
 * functions return references to constants, which stay valid for the whole run.
 */
#include "lang/Catalog.h"

namespace lang {
namespace {

// An "&" marks the next letter as the access key, so it has to be a letter that no neighbour in
// the same menu or window uses: "Status &Bar" takes B because "Clear &Statistics" has S. Texts
// such as rvs, uchoz and saveItNow end in a blank because more text follows them. The toolTips go
// by position, so their order must be the same in each language. A field left out of a table would
// still compile, without a text.
constexpr Column kEnglish{
    .code = "ENG",
    .Option1 = "&Rock",
    .Option2 = "&Paper",
    .Option3 = "&Scissors",
    .Command1 = "&Clear",
    .Command2 = "&Go...",
    .Label7 = "Wins",
    .Label8 = "Losses",
    .Label9 = "Ties",
    .Label13 = "Games",
    .rvs = "Rock breaks scissors, ",
    .pvr = "Paper covers rock, ",
    .svp = "Scissors cut paper, ",
    .uwin = "You win!",
    .iwinOnePlayer = "I win!",
    .iwinOnePlayerModeSwitch = "I win!",
    .iwinTwoPlayers = "You lose!",
    .uwin2 = "YOU",
    .cpuOr2pOnePlayer = "CPU",
    .cpuOr2pTwoPlayers = "2P",
    .uchoz = "You chose ",
    .ichozOnePlayer = "I choose ",
    .ichozTwoPlayers = "Opponent chose ",
    .sameT = "It's a tie!",
    .frmCap = "Zorvane",
    .fileNoGood = "This file can not be used",
    .saveItNow = "Do you want to save your changes to ",
    .already1 = "You are already playing as one player.",
    .already2 = "You are already playing a 2-player game.",
    .toolTips = {"New", "Open", "Save", "Options", "Clear", "Help", "1 player", "2 players"},
    .statusPanel1 = "ENG",
    .Picture7ToolTip = "Clear Statistics",
    .Picture11ToolTip = "more statistics",
    .Picture12ToolTip = "less statistics",
    .mnuFile = "&File",
    .mnuFileNew = "&New",
    .mnuFileOpen = "&Open",
    .mnuFileSave = "&Save",
    .mnuFileExit = "&Exit",
    .mnuView = "&View",
    .mnuViewToolbar = "&Toolbar",
    .mnuViewStatusBar = "Status &Bar",
    .mnuViewRefresh = "&Clear",
    .mnuViewStats = "Clear &Statistics",
    .mnuViewOptions = "&Options",
    .mnuView1p = "&1 player",
    .mnuView2p = "&2 players",
    .mnuHelp = "&Help",
    .mnuHelpContents = "&Contents",
    .mnuHelpCheat = "C&heat",
    .mnuPopClear = "&Clear",
    .mnuPopOptions = "&Options",
    .mnuPopHelp = "&Help",
    .clrTitle = "Clear Statistics",
    .clrOption1 = "Clear the current game",
    .clrOption2 = "Close the current game",
    .clrLabel1 = "Do not show this message in the future",
    .clrCommand1 = "&Ok",
    .clrCommand2 = "&Cancel",
};

// The help entry has two access keys: "A&yuda" in the menu bar, where "&Archivo" already takes the
// A, and "&Ayuda" in the pop-up menu, where the A is free. The code has to stay equal to the one
// languageFromCode compares with, and statusPanel1 repeats it for display. Questions and
// exclamations need their opening marks in the text itself, as in "¡Gano!".
constexpr Column kSpanish{
    .code = "ESP",
    .Option1 = "&Roca",
    .Option2 = "&Papel",
    .Option3 = "&Tijeras",
    .Command1 = "&Borrar",
    .Command2 = "&Ir",
    .Label7 = "Triunfos",
    .Label8 = "Perdidos",
    .Label9 = "Empatares",
    .Label13 = "Juegos",
    .rvs = "La roca rompe la tijeras, ",
    // This fragment has no blank after its comma.
    .pvr = "El papel cubre la roca,",
    .svp = "Papel del corte de la tijeras, ",
    .uwin = "¡Usted gana!",
    .iwinOnePlayer = "¡Gano!",
    .iwinOnePlayerModeSwitch = "¡Gano!",
    .iwinTwoPlayers = "¡Usted pierde!",
    .uwin2 = "Ud.",
    .cpuOr2pOnePlayer = "CPU",
    .cpuOr2pTwoPlayers = "2P",
    .uchoz = "Usted eligió ",
    .ichozOnePlayer = "Elijo ",
    .ichozTwoPlayers = "Opositor eligió ",
    .sameT = "Elegimos la misma cosa.",
    .frmCap = "Zorvane",
    .fileNoGood = "El formato del archivo no es el adecuado para utilizarlo",
    .saveItNow = "¿Desea guardar los cambios ",
    .already1 = "Usted está jugando ya como uno jugador.",
    .already2 = "Usted está jugando ya un juego 2-player",
    .toolTips = {"Nuevo", "Abrir", "Guardar", "Opciones", "Borrar", "Ayuda", "1 jugador", "2 jugadores"},
    .statusPanel1 = "ESP",
    .Picture7ToolTip = "Borra las Estadísticas",
    .Picture11ToolTip = "más estadísticas",
    .Picture12ToolTip = "menos estadísticas",
    .mnuFile = "&Archivo",
    .mnuFileNew = "&Nuevo",
    .mnuFileOpen = "&Abrir",
    .mnuFileSave = "&Guardar",
    .mnuFileExit = "&Salir",
    .mnuView = "&Ver",
    .mnuViewToolbar = "Barra de &Herramientas",
    .mnuViewStatusBar = "Barra de &Estado",
    .mnuViewRefresh = "&Borrar",
    .mnuViewStats = "Borrar &Estadísticas",
    .mnuViewOptions = "&Opciones",
    .mnuView1p = "&1 jugador",
    .mnuView2p = "&2 jugadores",
    .mnuHelp = "A&yuda",
    .mnuHelpContents = "&Contenido",
    .mnuHelpCheat = "&Engaña",
    .mnuPopClear = "&Borrar",
    .mnuPopOptions = "&Opciones",
    .mnuPopHelp = "&Ayuda",
    .clrTitle = "Borra las Estadísticas",
    .clrOption1 = "Borra el juego actual",
    .clrOption2 = "Cierre el juego actual",
    .clrLabel1 = "No mostrar este mensaje en el futuro",
    .clrCommand1 = "&Aceptar",
    .clrCommand2 = "&Cancelar",
};

constexpr Column kFrench{
    .code = "FRA",
    .Option1 = "&Roche",
    .Option2 = "&Papier",
    .Option3 = "&Ciseaux",
    .Command1 = "&Effacer",
    .Command2 = "E&xécute",
    .Label7 = "Victoires",
    .Label8 = "Pertes",
    .Label9 = "Ties",
    .Label13 = "Juex",
    .rvs = "La roche casse des ciseaux, ",
    .pvr = "Le papier couvre la roche, ",
    .svp = "Papier de coupe de ciseaux, ",
    .uwin = "Vous gagnes!",
    // The settings give a capital G, a change of play mode a small one.
    .iwinOnePlayer = "Je Gagne!",
    .iwinOnePlayerModeSwitch = "Je gagne!",
    .iwinTwoPlayers = "Vous détruisez!",
    .uwin2 = "VOUS",
    .cpuOr2pOnePlayer = "CPU",
    .cpuOr2pTwoPlayers = "2P",
    .uchoz = "Vous avez choisi le ",
    .ichozOnePlayer = "Je choisis le ",
    .ichozTwoPlayers = "Adversaire a choisi ",
    .sameT = "Nous avons choisi la même chose.",
    .frmCap = "Zorvane",
    .fileNoGood = "Le fichier n'a pas un format",
    .saveItNow = "Enregistrer les modifications ",
    .already1 = "Vous jouez déjà en tant qu'un joueur.",
    .already2 = "Vous jouez déjà un jeu 2-player.",
    .toolTips = {"Nouveau", "Ouvrir", "Enregistrer", "Options", "Effacer", "Aide", "1 joueur", "2 joueurs"},
    .statusPanel1 = "FRA",
    .Picture7ToolTip = "Efface l'Statistiques",
    .Picture11ToolTip = "plus d' statistiques",
    .Picture12ToolTip = "moins statistiques",
    .mnuFile = "&Fichier",
    .mnuFileNew = "&Nouveau",
    .mnuFileOpen = "&Ouvrir",
    .mnuFileSave = "&Enregistrer",
    .mnuFileExit = "&Quitter",
    .mnuView = "&Affichage",
    .mnuViewToolbar = "Barre d'&Outils",
    .mnuViewStatusBar = "Barre d'é&tat",
    .mnuViewRefresh = "&Effacer",
    .mnuViewStats = "Efface l'&Statistiques",
    .mnuViewOptions = "&Options",
    .mnuView1p = "&1 joueur",
    .mnuView2p = "&2 joueurs",
    .mnuHelp = "A&ide",
    .mnuHelpContents = "&Contenu",
    .mnuHelpCheat = "&Tricher",
    .mnuPopClear = "&Effacer",
    .mnuPopOptions = "&Options",
    .mnuPopHelp = "&Aide",
    .clrTitle = "Efface l'Statistiques",
    .clrOption1 = "Effacez le jeu actuel",
    .clrOption2 = "Fermez le jeu actuel",
    .clrLabel1 = "Ne pas afficher ce message ultérieurement",
    .clrCommand1 = "&Continuar",
    .clrCommand2 = "&Annuler",
};

// In the view menu "S&ymbolleiste" and "S&tatusleiste" give up their first letter, since "Löschen
// &Statistik" uses the S; the seven entries there then have seven different keys. "&Hilfe" keeps
// the same key in the menu bar and in the pop-up menu, because neither has another entry with H.
constexpr Column kGerman{
    .code = "DEU",
    .Option1 = "&Falsen",
    .Option2 = "&Papier",
    .Option3 = "&Schere",
    .Command1 = "&Löschen",
    .Command2 = "&Gehe zu",
    .Label7 = "Gewinne",
    .Label8 = "Verluste",
    .Label9 = "Ties",
    .Label13 = "Spiele",
    .rvs = "Felsen bricht Schere, ",
    .pvr = "Papier bedeckt felsen, ",
    .svp = "Schere schnitt papier, ",
    .uwin = "Sie gewinnen!",
    .iwinOnePlayer = "Ich gewinne!",
    .iwinOnePlayerModeSwitch = "Ich gewinne!",
    .iwinTwoPlayers = "Sie verlieren!",
    .uwin2 = "SIE",
    .cpuOr2pOnePlayer = "CPU",
    .cpuOr2pTwoPlayers = "2P",
    .uchoz = "Sie wählten ",
    .ichozOnePlayer = "Ich wähle ",
    .ichozTwoPlayers = "Konkurrent wählte ",
    .sameT = "Wir wählten die gleiche Sache.",
    .frmCap = "Zorvane",
    .fileNoGood = "Die Datei konnte nicht geöffnet werden",
    .saveItNow = "Sollen die Änderungen gespeichert werden ",
    .already1 = "Sie spielen bereits als ein Spieler.",
    .already2 = "Sie spielen bereits ein Spiel 2-player.",
    .toolTips = {"Neu", "Öffnen", "Speichern", "Optionen", "Löschen", "Hilfe", "1 Spieler", "2 Spieler"},
    .statusPanel1 = "DEU",
    .Picture7ToolTip = "Löschen Statistik",
    .Picture11ToolTip = "mehr statistik",
    .Picture12ToolTip = "weniger statistik",
    .mnuFile = "&Datei",
    .mnuFileNew = "&Neu",
    .mnuFileOpen = "&Öffnen",
    .mnuFileSave = "&Speichern",
    .mnuFileExit = "&Beenden",
    .mnuView = "&Ansicht",
    .mnuViewToolbar = "S&ymbolleiste",
    .mnuViewStatusBar = "S&tatusleiste",
    .mnuViewRefresh = "&Löschen",
    .mnuViewStats = "Löschen &Statistik",
    .mnuViewOptions = "&Optionen",
    .mnuView1p = "&1 Spieler",
    .mnuView2p = "&2 Spieler",
    .mnuHelp = "&Hilfe",
    .mnuHelpContents = "&Inhalts",
    .mnuHelpCheat = "&Plaudern",
    .mnuPopClear = "&Löschen",
    .mnuPopOptions = "&Optionen",
    .mnuPopHelp = "&Hilfe",
    .clrTitle = "Löschen Statistik",
    .clrOption1 = "Löschen Sie das aktuelle Spiel",
    .clrOption2 = "Schließen Sie das aktuelle Spiel",
    .clrLabel1 = "Diese Meldung künftig nicht mehr anzeigen",
    .clrCommand1 = "&Ok",
    .clrCommand2 = "&Abbrechen",
};

// These are whole sentences without placeholders or access keys, so they can be shown as they
// stand. tooLong is about a message that came in and notSent about one going out. broken and
// timedOut cancel only the round, while outOfStep says that the connection is closed. timedOut
// names its minute in words, so a change to the waiting time means a change to this sentence in
// all four languages.
constexpr MatchTexts kMatchEnglish{
    .protocolPlain = "Protocol 1: the other copy speaks as older copies do.",
    .protocolFramed = "Protocol 2: whole messages, chat in any script, fair rounds.",
    .broken = "The other player's move did not match what it promised; the round does not count.",
    .timedOut = "The other player did not answer within a minute; the round does not count.",
    .tooLong = "The other player sent a message too long to show; it was refused.",
    .notSent = "Your text is too long to send; it was not sent.",
    .notYourTurn = "Wait for the host's move.",
    .outOfStep = "The other player's program sent something that cannot be read; the connection was closed.",
};
// The two protocol sentences must keep their numbers, 1 for plain and 2 for framed, as these are
// what players with different languages can compare.
constexpr MatchTexts kMatchSpanish{
    .protocolPlain = "Protocolo 1: la otra copia habla como las copias antiguas.",
    .protocolFramed = "Protocolo 2: mensajes completos, chat en cualquier escritura, rondas justas.",
    .broken = "La jugada del otro jugador no coincide con lo que prometió; la ronda no cuenta.",
    .timedOut = "El otro jugador no respondió en un minuto; la ronda no cuenta.",
    .tooLong = "El otro jugador envió un mensaje demasiado largo para mostrarlo; se rechazó.",
    .notSent = "Su texto es demasiado largo para enviarlo; no se envió.",
    .notYourTurn = "Espere la jugada del anfitrión.",
    .outOfStep = "El programa del otro jugador envió algo que no se puede leer; se cerró la conexión.",
};
// French sets a blank before a colon or a semicolon, so the blanks in "Protocole 1 :" and "promis
// ;" belong to the text.
constexpr MatchTexts kMatchFrench{
    .protocolPlain = "Protocole 1 : l'autre copie parle comme les anciennes copies.",
    .protocolFramed = "Protocole 2 : messages entiers, discussion dans toute écriture, manches loyales.",
    .broken = "Le coup de l'autre joueur ne correspond pas à ce qu'il avait promis ; la manche ne compte pas.",
    .timedOut = "L'autre joueur n'a pas répondu en une minute ; la manche ne compte pas.",
    .tooLong = "L'autre joueur a envoyé un message trop long pour être affiché ; il a été refusé.",
    .notSent = "Votre texte est trop long pour être envoyé ; il n'a pas été envoyé.",
    .notYourTurn = "Attendez le coup de l'hôte.",
    .outOfStep = "Le programme de l'autre joueur a envoyé quelque chose d'illisible ; la connexion a été fermée.",
};
// After the colon a whole sentence starts with a capital, as in "Die andere Kopie", while a mere
// list goes on in small letters, as in "ganze Nachrichten".
constexpr MatchTexts kMatchGerman{
    .protocolPlain = "Protokoll 1: Die andere Kopie spricht wie ältere Kopien.",
    .protocolFramed = "Protokoll 2: ganze Nachrichten, Chat in jeder Schrift, faire Runden.",
    .broken = "Der Zug des anderen Spielers passt nicht zu dem, was er versprochen hat; die Runde zählt nicht.",
    .timedOut = "Der andere Spieler hat nicht innerhalb einer Minute geantwortet; die Runde zählt nicht.",
    .tooLong = "Der andere Spieler hat eine zu lange Nachricht geschickt; sie wurde abgelehnt.",
    .notSent = "Ihr Text ist zu lang zum Senden; er wurde nicht gesendet.",
    .notYourTurn = "Warten Sie auf den Zug des Hosts.",
    .outOfStep = "Das Programm des anderen Spielers hat etwas Unlesbares gesendet; die Verbindung wurde geschlossen.",
};

// An entry's position is its language's number: English 0, Spanish 1, French 2, German 3. Nothing
// in an entry names its language, so the order here has to follow the enumeration, and a new
// language needs its entry at the matching place and a larger array. In helpUnreadable, %1 is
// where the help class puts the file's name; a translation without it would not say which file is
// meant.
constexpr std::array<Notices, 4> kNotices{{
    {
        .otherPlayerLeft = "The other player has left the game.",
        .cheatOn = "Cheat is on",
        .cheatOff = "Cheat is off",
        .helpUnreadable = "The help file %1 cannot be read.",
    },
    {
        .otherPlayerLeft = "El otro jugador ha abandonado la partida.",
        .cheatOn = "Trampa activada",
        .cheatOff = "Trampa desactivada",
        .helpUnreadable = "No se puede leer el archivo de ayuda %1.",
    },
    {
        .otherPlayerLeft = "L'autre joueur a quitté la partie.",
        .cheatOn = "Triche activée",
        .cheatOff = "Triche désactivée",
        .helpUnreadable = "Le fichier d'aide %1 ne peut pas être lu.",
    },
    {
        .otherPlayerLeft = "Der andere Spieler hat das Spiel verlassen.",
        .cheatOn = "Schummeln ist an",
        .cheatOff = "Schummeln ist aus",
        .helpUnreadable = "Die Hilfedatei %1 kann nicht gelesen werden.",
    },
}};

}  // namespace

// Gives a reference to a constant table, so nothing is copied and the caller has nothing to
// release.
const MatchTexts& matchTexts(Language language)
{
    // The order of the arguments decides which language gets which table; all four have the same
    // type, so the compiler would not notice a swap.
    return inLanguage(language, kMatchEnglish, kMatchSpanish, kMatchFrench, kMatchGerman);
}

// The comparison is exact: "DEU" gives German, while "deu" or a code with a blank around it gives
// no language.
std::optional<Language> languageFromCode(const QString& code)
{
    if (code == QLatin1String("ENG"))
        return Language::ENG;
    if (code == QLatin1String("ESP"))
        return Language::ESP;
    if (code == QLatin1String("FRA"))
        return Language::FRA;
    if (code == QLatin1String("DEU"))
        return Language::DEU;
    // An empty or unknown code is told apart from a real "ENG", so each caller can choose its own
    // fallback.
    return std::nullopt;
}

const Column& column(Language language)
{
    return inLanguage(language, kEnglish, kSpanish, kFrench, kGerman);
}

namespace {

// connectsTo has room for one address and connectsToEither for two, so the caller must fill as
// many marks as the text holds. The three router texts keep different causes apart: no answer, a
// refusal, and a forwarding that is of no use because the outside address is shared. The compiler
// joins the two pieces of addressShared, and the blank at the end of the first keeps "be" and
// "reached" apart.
constexpr InviteColumn kInviteEnglish{
    .connectsTo = "Your friend connects to %1",
    .connectsToEither = "Your friend connects to %1 or %2",
    .routerSilent = "Your router does not answer requests to forward a port",
    .routerRefused = "Your router refused to forward the port",
    .addressShared = "Your router's own outside address is not public (your provider shares it): the game can be "
                     "reached only on your local network",
    .copy = "Cop&y",
};

// The access key of the copy button differs between the languages, here R and in English Y, so
// code that needs the key has to take it from the text.
constexpr InviteColumn kInviteSpanish{
    .connectsTo = "Su amigo se conecta a %1",
    .connectsToEither = "Su amigo se conecta a %1 o %2",
    .routerSilent = "Su router no responde a las solicitudes de reenvío de puertos",
    .routerRefused = "Su router se negó a reenviar el puerto",
    .addressShared = "La dirección exterior de su router no es pública (su proveedor la comparte): solo se llega a "
                     "la partida desde su red local",
    .copy = "Copia&r",
};

// The join in addressShared falls after "la", whose closing blank must stay when the line is
// wrapped anew.
constexpr InviteColumn kInviteFrench{
    .connectsTo = "Votre ami se connecte à %1",
    .connectsToEither = "Votre ami se connecte à %1 ou %2",
    .routerSilent = "Votre routeur ne répond pas aux demandes de redirection de port",
    .routerRefused = "Votre routeur a refusé de rediriger le port",
    .addressShared = "L'adresse extérieure de votre routeur n'est pas publique (votre fournisseur la partage) : la "
                     "partie n'est joignable que sur votre réseau local",
    .copy = "Copi&er",
};

// The marks are numbered, so a translation may move %1 and %2 to where its grammar wants them;
// here they keep the English order.
constexpr InviteColumn kInviteGerman{
    .connectsTo = "Ihr Freund verbindet sich mit %1",
    .connectsToEither = "Ihr Freund verbindet sich mit %1 oder %2",
    .routerSilent = "Ihr Router beantwortet keine Anfragen zur Portweiterleitung",
    .routerRefused = "Ihr Router hat die Portweiterleitung abgelehnt",
    .addressShared = "Die äußere Adresse Ihres Routers ist nicht öffentlich (Ihr Anbieter teilt sie): Das Spiel ist "
                     "nur in Ihrem lokalen Netzwerk erreichbar",
    .copy = "&Kopieren",
};

}  // namespace

// The invitation tables stand in a second unnamed namespace, which is the same one as above
// reopened; they only have to be defined before this function.
const InviteColumn& inviteColumn(Language language)
{
    return inLanguage(language, kInviteEnglish, kInviteSpanish, kInviteFrench, kInviteGerman);
}

// The index is not checked, so language must be one of the four named values; a number cast to
// Language from outside would read past the array.
const Notices& notices(Language language) { return kNotices[size_t(language)]; }

// For "FRA" this finds Language::FRA and so the third entry of kNotices; for an unknown code
// value_or gives English. The call inside passes a Language and therefore reaches the other
// overload, not this one again.
const Notices& notices(const QString& languageCode)
{
    return notices(languageFromCode(languageCode).value_or(Language::ENG));
}

// Has the same fallback as the notices, so with an unknown code both kinds of message appear in
// English rather than in a mix of languages.
const MatchTexts& matchTexts(const QString& languageCode)
{
    return matchTexts(languageFromCode(languageCode).value_or(Language::ENG));
}

}  // namespace lang
