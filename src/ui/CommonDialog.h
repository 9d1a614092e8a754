#pragma once

#include "ui/Prompter.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The open and save dialog of a window, with the settings that survive between uses:
// above all the file name, which stays as the last dialog left it.
class CommonDialog {
public:
    QString FileName;
    QString DialogTitle;
    QStringList Filters;
    int FilterIndex = 1;

    // False when the user cancelled; FileName then keeps its value.
    bool ShowOpen(Prompter& prompter, QWidget* owner) { return show(prompter, owner, FileDialogMode::Open); }
    bool ShowSave(Prompter& prompter, QWidget* owner) { return show(prompter, owner, FileDialogMode::Save); }

private:
    bool show(Prompter& prompter, QWidget* owner, FileDialogMode mode)
    {
        const auto chosen = prompter.chooseFile(owner, {mode, DialogTitle, Filters, FilterIndex, FileName});
        if (!chosen)
            return false;
        FileName = *chosen;
        return true;
    }
};

}  // namespace ui
