#pragma once

#include "files/GameFile.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace files {

// What the file commands read and write of the window that shows the game: the scoreboard's
// thirteen label texts, the caption, and the fields that say which file is open and whether
// it has unsaved changes.
class GameDocument {
public:
    virtual ~GameDocument() = default;

    // Owner of the file dialogs and message boxes.
    virtual QWidget* window() = 0;
    virtual void setCaption(const QString& caption) = 0;

    // Texts of the current language.
    virtual QString frmCap() const = 0;
    virtual QString saveItNow() const = 0;
    virtual QString fileNoGood() const = 0;

    virtual QString currentFile() const = 0;
    virtual void setCurrentFile(const QString& name) = 0;
    virtual void setGotAFile() = 0;
    virtual qint16 doneSomething() const = 0;
    virtual void setDoneSomething(qint16 count) = 0;

    // The texts the thirteen scoreboard labels show, in the file's order.
    virtual SlotTexts scoreboardTexts() const = 0;
    // Every label shows its text, then the counters take the texts' values in order. False
    // when a value does not fit a counter: that one and those after it keep their values.
    virtual bool showScoreboard(const SlotTexts& texts) = 0;
    virtual void zeroStatistics() = 0;
    virtual void ClearGameArea() = 0;
    virtual void setPicture7ToolTip(const QString& tip) = 0;
};

}  // namespace files
