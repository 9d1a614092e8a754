#pragma once

#include <QtGlobal>

class QWidget;

namespace lang {

// What the Options dialog asks of the main window.
class OptionsTable {
public:
    virtual ~OptionsTable() = default;

    // Disabled while the dialog is open; the dialog is centred over it.
    virtual QWidget* window() = 0;
    // Applies the stored preferences to every window.
    virtual void makeChanges() = 0;
    // Whether the connection panel exists and shows; asking never creates it.
    virtual bool connectionPanelVisible() const = 0;
    virtual void setLoadUp(qint16 value) = 0;
    // The dialog has closed: the main window destroys it once the close is over.
    virtual void optionsClosed() = 0;
};

}  // namespace lang
