#pragma once

#include "about/NoteWindow.h"

namespace about {

// Asks players for a postcard from their home town.
class frmAboutReg final : public NoteWindow {
    Q_OBJECT
public:
    explicit frmAboutReg(QWidget& about);

    ui::Label* lblGreeting = nullptr;
    ui::Label* lblPostcard = nullptr;
    ui::Label* lblAddress = nullptr;
    ui::Label* lblEmail = nullptr;
};

}  // namespace about
