#pragma once

#include <QMargins>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace ui {
class Prompter;
}

// The one entry point of a compiled-help viewer: an owner window, a target (the help file,
// with ">" and a window type, or "::/" and a file inside it), a command and one data word.
// The help class speaks only this; the platform's viewer or our own window answers it.
namespace help {

// The published numbers of the viewer's command set.
enum class Command : quint32 {
    DisplayTopic = 0,
    DisplayToc = 1,
    DisplayIndex = 2,
    DisplaySearch = 3,
    KeywordLookup = 13,
    DisplayTextPopup = 14,
    HelpContext = 15,
    CloseAll = 18,
    AlinkLookup = 19,
};

// The size fields hold the sizes the records had in the 32-bit viewer; a bridge to a real
// viewer passes the size of its own record instead, which differs on 64-bit builds.
struct SearchQuery {
    qint32 size = 32;
    bool unicodeStrings = false;
    QString query;
    // 0: the words may stand anywhere on a page.
    qint32 proximity = 0;
    bool stemmedSearch = false;
    bool titleOnly = false;
    bool execute = false;
    std::optional<QString> window;
};

// Keyword and associative-link lookups share one record. Absent texts are passed as no
// text at all, which the viewer reads differently from an empty one.
struct LinkQuery {
    qint32 size = 28;
    bool reserved = false;
    QString keywords;
    std::optional<QString> url;
    std::optional<QString> msgText;
    std::optional<QString> msgTitle;
    std::optional<QString> window;
    bool indexOnFail = false;
};

struct TextPopup {
    qint32 size = 50;
    // The text is the string resource stringId of the program itself.
    bool programResource = false;
    quint32 stringId = 0;
    std::optional<QString> text;
    // Screen position of the pop-up, in the toolkit's logical pixels.
    QPoint position;
    // Colours as blue-green-red numbers: 0x00BBGGRR.
    qint32 textColor = 0;
    qint32 backColor = 0;
    // -1 on a side keeps the viewer's own margin.
    QMargins margins{-1, -1, -1, -1};
    // "face, points, charset, styles", for example "Arial, 10, ascii, Bold Italic ".
    QString font;
};

// The data word: nothing (0), a number, a text, or one of the records.
using CallData = std::variant<std::monostate, qint32, QString, SearchQuery, LinkQuery, TextPopup>;

struct HelpCall {
    qint32 owner = 0;
    QString target;
    Command command = Command::DisplayToc;
    CallData data;
};

class Viewer {
public:
    virtual ~Viewer() = default;
    // Returns at once; whatever the viewer opens lives on by itself. A viewer that cannot do
    // what it is asked does nothing. Messages of its own go through prompter. False when the
    // help file the call names is there but cannot be read, which the caller tells the user.
    virtual bool htmlHelp(const HelpCall& call, ui::Prompter& prompter) = 0;
};

// A target taken apart: the help file, the window type after '>', and the file inside the
// help file after "::" (without its leading '/').
struct TargetParts {
    QString file;
    QString window;
    QString inner;
};
TargetParts splitTarget(const QString& target);

// The font text of a pop-up record: face, point size, character set, then the styles as
// words, each part optional.
struct PopupFont {
    QString family = QStringLiteral("Arial");
    qreal points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
PopupFont parsePopupFont(const QString& font);

// The viewer every help object uses: the platform's compiled-help viewer on Windows, our
// own viewer window elsewhere. setViewer returns the previous one; nullptr puts the
// platform's back. Nothing here owns a viewer that is set.
Viewer& viewer();
Viewer* setViewer(Viewer* replacement);

}  // namespace help
