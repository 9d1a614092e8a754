#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace ui::accessible {

// A one-line text field as an assistive tool reads it. Qt's own reports every character as a
// text-attribute run of its own, empty (from the offset to the same offset), and Orca, which
// builds the line it speaks from those runs, then drops the field's last character ("Closed"
// is read "Close"). This one reports the whole field as one run, and otherwise answers as Qt's.
QAccessibleInterface* lineEditInterface(QLineEdit* edit);

}  // namespace ui::accessible
