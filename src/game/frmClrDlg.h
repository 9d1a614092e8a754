#pragma once

#include "game/ClearDialogTable.h"
#include "ui/Controls.h"
#include "ui/Picture.h"

#include <QDialog>

class QPushButton;

namespace lang {
struct Column;
}

// Asks how to clear the statistics: clear the current game or close it. Created once, then
// only hidden and shown; while it shows, the main window is disabled.
class frmClrDlg : public QDialog {
    Q_OBJECT
public:
    explicit frmClrDlg(game::ClearDialogTable& table);

    // 0: the last confirmed choice cleared the current game; 1: it closed it.
    qint16 newGame = 0;

    // Disables the main window and shows the dialog without waiting for it.
    void open() override;
    void clearStats();
    void applyLanguage(const lang::Column& texts);

    ui::Picture* Picture1 = nullptr;
    ui::OptionButton* Option1 = nullptr;
    ui::OptionButton* Option2 = nullptr;
    ui::CheckBox* Check1 = nullptr;
    ui::Label* Label1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void confirm();
    void cancel();
    void setLabelCaption(const QString& caption);

    game::ClearDialogTable& table_;
};
