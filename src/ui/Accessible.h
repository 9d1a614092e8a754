#pragma once

#include <QString>

class QAbstractItemView;
class QTabWidget;
class QTextEdit;
class QWidget;

// The accessible side of our controls, as an assistive tool (a screen reader) meets them.
// The widgets stay plain: a window marks what a control means with these hooks, and one
// interface factory turns the marks into roles, names, relations, actions and states.
namespace ui::accessible {

// Installs the interface factory; later calls do nothing. Every window that has marked
// controls calls it before its first interface is asked for.
void install();

// A picture that acts: a button to an assistive tool, whose press action emits the given
// signal of the widget ("Click" or "DblClick"). A picture without it is an image.
void setPressSignal(QWidget* picture, const char* signal);

// A read-only text view that holds a page: a document to an assistive tool, named by the
// page's title, whose text it walks by paragraph, line, word and character as the keyboard's
// caret moves (Qt's own makes a text browser one static label, read as a single block).
void setDocument(QTextEdit* view);

// A list or a tree (of one column) whose current item claims the focus only while the keyboard
// is on the view, and is told of as the focus comes into it (Qt's own read the current item as
// focused wherever the focus is, and tell of the view alone as it comes in).
void followCurrentItem(QAbstractItemView* view);

// The same for a tab widget's row of tabs: its current tab holds the focus the row has, and
// neither the row nor the widget (which hands its focus to the row) claims it besides.
void followCurrentTab(QTabWidget* tabs);

// A number read with its meaning: its name is the prefix, then a blank, then the number as
// shown ("Wins 3"), and it is labelled by its heading, which names it back as label-for.
// An empty prefix takes the heading's own text as shown.
void setHeading(QWidget* number, QWidget* heading, const QString& prefix = QString());

// A notification, and the sentence an assistive tool speaks when told it starts showing.
void setAnnouncement(QWidget* notice, const QString& sentence);

// A window the program opens for a while, a message box: Qt tells an assistive tool of no new
// window, and a tool that keeps the program's tree (as Orca does) would not find it among the
// program's windows. joinTree tells of it once it has its native window, before it shows;
// leaveTree tells it is gone, while it can still be asked what it was.
void joinTree(QWidget* window);
void leaveTree(QWidget* window);

// A set of option buttons gathered in a widget of their own: a group to an assistive tool,
// named by its heading as shown (and labelled by it), which a screen reader says as the focus
// enters it. The arrow keys go through the options in their order, round from the last to the
// first, whatever their places (Qt's go by place, and stop at the end of a column).
void groupOptions(QWidget* group, QWidget* heading);

// The whole of a widget's name, or empty when none was marked.
QString numberName(const QWidget* number);

// Whether a widget lies entirely outside its window's client area, where the window clips
// it: such a control is not "showing", even though it is not hidden.
bool clippedByWindow(const QWidget* widget);

// Tells an assistive tool, whenever the window's size changes, of each control that the
// window no longer clips (it starts showing) or now clips (it stops): a tool that keeps the
// states it was told would otherwise go on treating a widened column as hidden.
void followClipping(QWidget* window);

}  // namespace ui::accessible
