#pragma once

#include "about/NoteWindow.h"

#include <array>

namespace about {

// Who made the game: white on blue, without a frame.
class frmAboutCredits final : public NoteWindow {
    Q_OBJECT
public:
    explicit frmAboutCredits(QWidget& about);

    ui::Label* lblHeading = nullptr;
    ui::Label* lblLead = nullptr;
    ui::Label* lblThanks = nullptr;
    std::array<ui::Label*, 6> lblCredit{};
};

}  // namespace about
