#pragma once

class QAbstractItemView;
class QAccessibleInterface;
class QTabBar;
class QTabWidget;
class QWidget;

// Lists, trees and tab rows whose items claim the focus only while they really have it. Qt
// 6.4's own read a view's current item, and a tab row's current tab, as focused wherever the
// keyboard is, so that a screen reader meets several objects at once that say they have it;
// and they tell of the view or the row, not of the item, as the focus comes into one. These
// answer as Qt's do otherwise: the same roles, names, child order (a tree's header first, as
// Qt's focus and selection events count it), expanded and collapsed branches, table, cell and
// action interfaces.
namespace ui::accessible {

QAccessibleInterface* itemViewInterface(QAbstractItemView* view);
QAccessibleInterface* tabBarInterface(QTabBar* bar);
// A tab widget hands its focus to its tab row: the row, not the widget, holds it.
QAccessibleInterface* tabWidgetInterface(QTabWidget* tabs);

// For a view, a tab row or a tab widget marked for the interfaces above: has its interface made
// anew, and for a view or a row tells of the current item (or tab) as the focus comes into it,
// after Qt has told of the widget itself.
void followCurrent(QWidget* viewOrBar);

}  // namespace ui::accessible
