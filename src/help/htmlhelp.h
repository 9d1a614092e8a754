#pragma once

#include "help/Viewer.h"

#include <QString>
#include <QtGlobal>

namespace ui {
class Prompter;
}

namespace help {

// Stands between the program and the compiled-help viewer: holds the help file's name and
// the display options, checks the file before every display, and hands the viewer the
// command of each member. Its messages go through the prompter, one per request.
//
// Properties that may be read and set are public fields; those only set by the class are
// read through functions; those the class only takes are set through functions.
class htmlhelp {
public:
    explicit htmlhelp(ui::Prompter& prompter);

    // The display methods. CallingForm is the caller's window handle, given to the viewer
    // as its owner when HHShowOnTop is true; the program passes 0.
    void HHDisplayTopicURL(qint32 CallingForm = 0);
    void HHDisplayTopicID(qint32 CallingForm = 0);
    void HHDisplaySearch(qint32 CallingForm = 0);
    void HHDisplayKeyword(qint32 CallingForm = 0);
    void HHDisplayIndex(qint32 CallingForm = 0);
    void HHDisplayContents(qint32 CallingForm = 0);
    void HHDisplayALink(qint32 CallingForm = 0);

    // The system's list of help files. HHRegister completes a bare name with the program's
    // folder in the caller's variable too.
    void HHRegister(QString& FileToRegister);
    void HHUnRegister(const QString& FileToUnRegister);
    // Fills HHRegFileName, HHRegFilePath and HHRegFileExists; always gives false.
    bool HHCheckRegistry(const QString& FileToCheck);

    void HHClose();
    // 1: the program's folder and "Library.chm"; 2: "Library.txt"; otherwise empty.
    QString HHSetHelpFile(qint32 intSelHelpFile);
    void HHDisplayPopup(qint32 CallingForm = 0);
    // Whether key_name under HKEY_LOCAL_MACHINE opens with every right (and closes again).
    bool GetKeyInfo(const QString& key_name, qint32 indent);

    QString HHWindow;
    QString HHTopicURL;
    qint32 HHTopicID = 0;
    QString HHMsgTitle;
    QString HHMsgText;
    QString HHKeyword;
    QString HHDefaultURL;
    QString HHALink;
    // A name without a path separator is completed with the program's folder by the first
    // check of a display method, and keeps that form.
    QString CHMFile;
    bool HHShowOnTop = false;
    // Told, with the help file's full name for %1, when the file is there but cannot be read.
    // English unless the program gives the text of its language.
    QString unreadableMessage;

    QString HHRegFileName() const { return m_regFileName; }
    QString HHRegFilePath() const { return m_regFilePath; }
    bool HHRegFileExists() const { return m_regFileExists; }

    void HHPopupFile(const QString& value) { m_popupFile = value; }
    void HHPopupID(qint32 value) { m_popupId = value; }
    void HHPopupText(const QString& value) { m_popupText = value; }
    void HHPopupType(qint32 value) { m_popupType = value; }
    void HHPopupTextColor(qint32 value) { m_popupTextColor = value; }
    void HHPopupBackColor(qint32 value) { m_popupBackColor = value; }
    void HHPopupCustomTextColor(qint32 value) { m_popupCustomTextColor = value; }
    void HHPopupCustomBackColor(qint32 value) { m_popupCustomBackColor = value; }
    bool HHPopupCustomColors = false;
    void HHPopupTextFont(const QString& value) { m_popupTextFont = value; }
    void HHPopupTextSize(const QString& value) { m_popupTextSize = value; }
    void HHPopupTextBold(bool value) { m_popupTextBold = value; }
    void HHPopupTextItalic(bool value) { m_popupTextItalic = value; }
    void HHPopupTextUnderline(bool value) { m_popupTextUnderline = value; }

    // Whether the viewer's type library is registered; also kept as the last answer.
    bool HHInstalled();

private:
    bool CheckChmFile(const QString& name);
    bool CheckFileExists(QString& name);
    bool CheckPopupFile(const QString& name);
    QString GetKeyValues(const QString& root, const QString& key, const QString& wanted);
    static quintptr GetRootKey(const QString& name);

    // Steps 1 and 2 of every display: the name ends in chm and the file is there.
    bool checkHelpFile();
    QString target() const;
    qint32 owner(qint32 callingForm) const;
    // False when the help file could not be read, which has then been told.
    bool call(qint32 owner, const QString& target, Command command, CallData data);
    void warn(const QString& text);
    // The registry lookup of HHCheckRegistry, after its name check.
    void lookUpRegistered(const QString& name);
    LinkQuery linkQuery(const QString& names) const;

    ui::Prompter& m_prompter;
    QString m_regFileName;
    QString m_regFilePath;
    bool m_regFileExists = false;
    QString m_popupFile;
    qint32 m_popupId = 0;
    QString m_popupText;
    qint32 m_popupType = 0;
    qint32 m_popupTextColor = 0;
    qint32 m_popupBackColor = 0;
    qint32 m_popupCustomTextColor = 0;
    qint32 m_popupCustomBackColor = 0;
    QString m_popupTextFont;
    QString m_popupTextSize;
    bool m_popupTextBold = false;
    bool m_popupTextItalic = false;
    bool m_popupTextUnderline = false;
    bool m_installed = false;
};

// The messages of the class, for those who check them.
inline constexpr auto kMessageTitle = "HTML Help Class";

// The key of the system's list of help files below HKEY_LOCAL_MACHINE.
inline constexpr auto kHelpListKey = "Software\\Microsoft\\Windows\\HTML Help";

}  // namespace help
