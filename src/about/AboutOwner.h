#pragma once

class QWidget;

namespace about {

// The window that opens About: it is disabled while About is open and enabled again
// however About closes.
class AboutOwner {
public:
    virtual ~AboutOwner() = default;
    virtual QWidget* ownerWindow() = 0;
};

}  // namespace about
