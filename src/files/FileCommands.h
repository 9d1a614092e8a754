#pragma once

#include "files/GameDocument.h"
#include "ui/Command.h"
#include "ui/CommonDialog.h"
#include "ui/Prompter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace files {

// The local files a drag offers, in its order; empty when it offers anything else.
QStringList droppedFiles(const QMimeData* data);

// The ways a game file enters or leaves the window: New, Open, Save, the command line and
// files dropped on the window. They share the save prompt, the file dialog and its remembered
// file name, and one way of loading a file.
class FileCommands {
public:
    FileCommands(GameDocument& document, ui::Prompter& prompter);

    // The open and save dialog; its file name survives between uses.
    ui::CommonDialog cdbox;

    // From the toolbar, errors of single steps are passed over (OnError::GoOn).
    void New(ui::OnError onError = ui::OnError::Stop);
    void Open(ui::OnError onError = ui::OnError::Stop);
    // False when the dialog was cancelled or the file could not be written.
    bool Save(ui::OnError onError = ui::OnError::Stop);
    // The file named on the command line, once, after the window is shown.
    void LoadGameFile(const QString& commandLine);
    // One dropped file. False when the save the user asked for first did not happen: the
    // file is not loaded, and the rest of the drop should not be either.
    bool OpenGameFile(const QString& fileName);

    // The save prompt before the game in the window is replaced or left, and on Yes the save
    // it asks for. True when the command that asked may go on: after No, or once the game is
    // saved. Cancel, a cancelled save dialog and a failed write keep the game as it is.
    bool offerToSave(ui::Buttons buttons, WriteConversion conversion = WriteConversion::Strict);

    // The window's title: frmCap, then " -- " and the file the caption names, once a file
    // command has named one. Rebuilt from this whenever frmCap changes with the language, so
    // the title keeps naming the file whichever way it came: a dialog, a drop or the command line.
    QString caption() const;
    // The title as frmCap alone, as New and the closing of a game leave it.
    void showCaptionWithoutFile();

private:
    // "Do you want to save your changes to <file>?"
    ui::Answer savePrompt(ui::Buttons buttons);
    // How the three ways of loading a file differ.
    struct LoadPath;
    static const LoadPath kOpen, kCommandLine, kDrop;
    // Reads fileName and applies it as the path says; previous is the name to go back to.
    void load(const QString& fileName, const QString& previous, const LoadPath& path, ui::OnError onError);

    std::vector<ui::Step> saveSteps(std::shared_ptr<bool> saved, WriteConversion conversion);
    void setUpFileDialog(const QString& title, bool offerCurrentFile);
    void setCaptionWithFile(const QString& fileName);

    GameDocument& document_;
    ui::Prompter& prompter_;
    std::optional<QString> fileInCaption_;
};

}  // namespace files
