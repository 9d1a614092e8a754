#include "help/Viewer.h"

#include <QByteArray>

#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The system's compiled-help viewer, reached through the one entry point of hhctrl.ocx,
// which is loaded on first use so that a system without it still runs the program.
namespace help {
namespace {

using HtmlHelpProc = HWND(WINAPI*)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

// The viewer's published records, in its own field order.
struct FtsQueryRecord {
    int cbStruct;
    BOOL fUniCodeStrings;
    LPCSTR pszSearchQuery;
    LONG iProximity;
    BOOL fStemmedSearch;
    BOOL fTitleOnly;
    BOOL fExecute;
    LPCSTR pszWindow;
};

struct AkLinkRecord {
    int cbStruct;
    BOOL fReserved;
    LPCSTR pszKeywords;
    LPCSTR pszUrl;
    LPCSTR pszMsgText;
    LPCSTR pszMsgTitle;
    LPCSTR pszWindow;
    BOOL fIndexOnFail;
};

struct PopupRecord {
    int cbStruct;
    HINSTANCE hinst;
    UINT idString;
    LPCSTR pszText;
    POINT pt;
    COLORREF clrForeground;
    COLORREF clrBackground;
    RECT rcMargins;
    LPCSTR pszFont;
};

HtmlHelpProc entryPoint()
{
    static const HtmlHelpProc proc = [] {
        HMODULE module = LoadLibraryA("hhctrl.ocx");
        return module ? reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")))
                      : nullptr;
    }();
    return proc;
}

// The texts of one call in the system's code page, alive until the call returns.
class CallTexts {
public:
    LPCSTR text(const QString& value)
    {
        // A moved text keeps its bytes where they are, so earlier pointers stay good.
        m_texts.push_back(value.toLocal8Bit());
        return m_texts.back().constData();
    }
    LPCSTR optional(const std::optional<QString>& value) { return value ? text(*value) : nullptr; }

private:
    std::vector<QByteArray> m_texts;
};

class WindowsViewer final : public Viewer {
public:
    // The system's viewer tells the user itself when it cannot read a help file.
    bool htmlHelp(const HelpCall& call, ui::Prompter&) override
    {
        const HtmlHelpProc htmlHelpA = entryPoint();
        if (!htmlHelpA)
            return true;
        // Window handles keep their meaning in 32 bits; they widen with their sign.
        const HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(call.owner));
        CallTexts texts;
        const LPCSTR target = call.target.isEmpty() ? nullptr : texts.text(call.target);
        const UINT command = UINT(call.command);

        FtsQueryRecord search{};
        AkLinkRecord link{};
        PopupRecord popup{};
        DWORD_PTR data = 0;
        if (const auto* text = std::get_if<QString>(&call.data)) {
            data = reinterpret_cast<DWORD_PTR>(texts.text(*text));
        } else if (const auto* number = std::get_if<qint32>(&call.data)) {
            data = DWORD_PTR(DWORD(*number));
        } else if (const auto* query = std::get_if<SearchQuery>(&call.data)) {
            // The record's size as this build lays it out; the viewer checks it.
            search.cbStruct = int(sizeof(search));
            search.fUniCodeStrings = query->unicodeStrings;
            search.pszSearchQuery = texts.text(query->query);
            search.iProximity = query->proximity;
            search.fStemmedSearch = query->stemmedSearch;
            search.fTitleOnly = query->titleOnly;
            search.fExecute = query->execute;
            search.pszWindow = texts.optional(query->window);
            data = reinterpret_cast<DWORD_PTR>(&search);
        } else if (const auto* query = std::get_if<LinkQuery>(&call.data)) {
            link.cbStruct = int(sizeof(link));
            link.fReserved = query->reserved;
            link.pszKeywords = texts.text(query->keywords);
            link.pszUrl = texts.optional(query->url);
            link.pszMsgText = texts.optional(query->msgText);
            link.pszMsgTitle = texts.optional(query->msgTitle);
            link.pszWindow = texts.optional(query->window);
            link.fIndexOnFail = query->indexOnFail;
            data = reinterpret_cast<DWORD_PTR>(&link);
        } else if (const auto* record = std::get_if<TextPopup>(&call.data)) {
            popup.cbStruct = int(sizeof(popup));
            popup.hinst = record->programResource ? GetModuleHandleA(nullptr) : nullptr;
            popup.idString = UINT(record->stringId);
            popup.pszText = texts.optional(record->text);
            // The toolkit's pointer position is in scaled pixels; the viewer places the
            // pop-up in the screen's own, which the system hands out for the same pointer.
            if (!GetCursorPos(&popup.pt)) {
                popup.pt.x = record->position.x();
                popup.pt.y = record->position.y();
            }
            popup.clrForeground = COLORREF(DWORD(record->textColor));
            popup.clrBackground = COLORREF(DWORD(record->backColor));
            popup.rcMargins = RECT{record->margins.left(), record->margins.top(), record->margins.right(),
                                   record->margins.bottom()};
            popup.pszFont = texts.text(record->font);
            data = reinterpret_cast<DWORD_PTR>(&popup);
        }
        htmlHelpA(owner, target, command, data);
        return true;
    }
};

}  // namespace

Viewer& platformViewer()
{
    static WindowsViewer viewer;
    return viewer;
}

}  // namespace help
