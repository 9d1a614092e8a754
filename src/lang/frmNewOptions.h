#pragma once

#include "lang/OptionsTable.h"
#include "lang/Settings.h"
#include "ui/Controls.h"

#include <QDialog>
#include <QList>

#include <array>

class QFrame;
class QPushButton;
class QTabBar;

// Edits the seven preferences. Each control stores its preference at the click; the main
// window takes them over on Ok or Default. Cancel writes back what was stored when the dialog
// was created. Every close destroys the dialog.
class frmNewOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmNewOptions(lang::OptionsTable& table);

    // The creation steps: pages, the cache of stored values, and a full application of the settings.
    void load();
    // The creation steps of a dialog made earlier and shown only now: pages, the cache it took
    // then, and the values mirrored into it since, in order. The settings are not applied
    // again, and mirroring stores nothing: those values came from the store.
    void loadAsMadeEarlier(const lang::Preferences& cache, const QList<lang::Preferences>& mirrored);
    void getOldKeys();
    void resetDefaults();
    // Sets every control whose value is one of its listed ones; other values leave the control.
    void mirror(const lang::Preferences& values);

    QString key1P, keyCA, keyCH, keyOV, keySC, keySL, keySM;
    qint16 SelectedTab = 1;

    QTabBar* TabStrip1 = nullptr;
    std::array<QFrame*, 4> ChoiceFrame{};
    ui::Label *lblStart1 = nullptr, *lblStart2 = nullptr, *lblStats = nullptr, *lblClear = nullptr,
              *lblCheat = nullptr, *lblMulti = nullptr;
    std::array<ui::OptionButton*, 4> optStartLang{};
    std::array<ui::OptionButton*, 2> optClear{};
    std::array<ui::OptionButton*, 2> optCheat{};
    ui::CheckBox *chkLangOverride = nullptr, *chkClear = nullptr, *chkExtended = nullptr, *chk1pOnly = nullptr;
    std::array<QPushButton*, 3> Command1{};

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void showFirstPage();
    void setCache(const lang::Preferences& values);
    void switchTab(int index);
    // While "Always use my language" is ticked the start-up language cannot be chosen.
    void followLanguageOverride();
    void buttonClick(int index);
    void placeOverOwner();

    lang::OptionsTable& table_;
    QFrame* tabBody_ = nullptr;
};
