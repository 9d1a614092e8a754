#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace game {

// What the Clear Statistics dialog reads and writes of the main window.
class ClearDialogTable {
public:
    virtual ~ClearDialogTable() = default;

    // Disabled while the dialog shows; the dialog is centred over it.
    virtual QWidget* window() = 0;
    // The window's title without the name of a file: frmCap alone.
    virtual void showCaptionWithoutFile() = 0;
    // Empties the file name that the open and save dialog remembers.
    virtual void clearDialogFileName() = 0;
    virtual void setCurrentFile(const QString& name) = 0;
    virtual qint16 doneSomething() const = 0;
    virtual void setDoneSomething(qint16 count) = 0;
    // The twelve counters to 0 and every counter label rewritten.
    virtual void zeroStatistics() = 0;
};

}  // namespace game
