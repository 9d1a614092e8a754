#pragma once

#include <QString>

class QWidget;

namespace ui {

// Has a screen reader speak a sentence while the keyboard focus stays where it is.
//
// Qt 6.4 has no announcement event and no live region, and its AT-SPI bridge drops alerts.
// A description change of the focused widget, which Orca speaks for other toolkits, carries
// the object instead of the text on Qt 6.4's bridge, and Orca 43 then presents nothing (and
// stalls on it). What Orca does speak, wherever the focus is, is a notification that starts
// showing: so the sentence is the name of a notification of the window's own, one that stays
// for the window's life, hidden, and for every sentence tells the screen reader it starts
// showing. Two equal sentences in a row are two such events and both heard, and it does not
// matter where the focus has gone (in two-player mode the move buttons are disabled under it)
// or whether it is in this window at all.
void announce(QWidget* window, const QString& sentence);

// The notification of a window, once a sentence has been announced there.
QWidget* announcementOf(QWidget* window);

}  // namespace ui
