/*
 * Stands between Qt's item views, tab rows and tab widgets and an assistive tool, so that the
 * keyboard's focus is read on the current row or tab and not on the widget around it. The three
 * functions near the end make the interface of a widget; rows, header cells and tabs get theirs
 * when first asked for, registered with QAccessible under ids that the widget's interface keeps
 * and deletes. A child's number is worked out afresh from what the view or row holds at that
 * moment, and numbers and interfaces must convert both ways, since events name a child by number.
 * followCurrent ties a widget to this: it drops an interface of another kind, then sends events as
 * the focus comes in or a branch opens or closes.
 */
#include "ui/AccessibleItemView.h"

#include "ui/Controls.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace ui::accessible {

namespace {

// The rows of a tree under one, its open branches unfolded, in their order. Worked out from
// the model (the view lays its rows out only when it next paints).
void appendShown(const QTreeView* tree, const QModelIndex& parent, QModelIndexList& rows)
{
    // Goes depth first, so a branch's rows follow it directly: with A open over a1 and a2, and B
    // after it, the list is A, a1, a2, B. With A closed it is A, B.
    const QAbstractItemModel* model = tree->model();
    for (int i = 0; i < model->rowCount(parent); ++i) {
        // Skipping a hidden row skips its branch too, even when that branch is expanded, as the
        // recursion below is never reached.
        if (tree->isRowHidden(i, parent))
            continue;
        // Column 0 stands for the whole row; the comparisons and lookups further down rely on it.
        const QModelIndex row = model->index(i, 0, parent);
        rows.append(row);
        if (tree->isExpanded(row))
            appendShown(tree, row, rows);
    }
}

// The rows a view shows, in their order.
QModelIndexList shownRows(const QAbstractItemView* view)
{
    QModelIndexList rows;
    const QAbstractItemModel* model = view->model();
    // A view may have no model yet; the empty list lets callers count and index without a test of
    // their own.
    if (!model)
        return rows;
    if (const auto* tree = qobject_cast<const QTreeView*>(view)) {
        appendShown(tree, tree->rootIndex(), rows);
        return rows;
    }
    // Null for a view that is neither tree nor list; its rows then count as shown without a hidden
    // test.
    const auto* list = qobject_cast<const QListView*>(view);
    for (int i = 0; i < model->rowCount(view->rootIndex()); ++i) {
        if (!list || !list->isRowHidden(i))
            rows.append(model->index(i, 0, view->rootIndex()));
    }
    return rows;
}

bool isTree(const QAbstractItemView* view) { return qobject_cast<const QTreeView*>(view) != nullptr; }

QRect globalRect(const QWidget* widget, const QRect& local)
{
    // The rectangle must be in the given widget's own coordinates: a view's items are measured
    // from its viewport, not from its frame, so callers pass the viewport for them.
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// A tab's name: the one given for a reader, or else its caption without its access marker.
QString tabName(const QTabBar* bar, int index)
{
    const QString name = bar->accessibleTabName(index);
    return name.isEmpty() ? withoutAccessMarkers(bar->tabText(index)) : name;
}

// An item of a view or a tab of a row: no object of its own, no children, read-only text, and
// the view or the row as its parent.
class LeafInterface : public QAccessibleInterface {
public:
    // With no object behind it, such an interface can't be found again through a widget. It lives
    // under the id it was registered with, and events reach it as the owner plus a child number.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    virtual QWidget* owner() const = 0;
};

// The heading over a tree's column, hidden or not: Qt's events count it as the first child.
class HeaderCellInterface final : public LeafInterface {
public:
    explicit HeaderCellInterface(QTreeView* tree) : tree_(tree) {}

    // The guarded pointer turns null when the tree is destroyed, so an interface a tool still
    // holds reports itself invalid instead of reaching into a dead widget.
    bool isValid() const override { return tree_ && tree_->header(); }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !tree_ || !tree_->model())
            return QString();
        return tree_->model()->headerData(0, Qt::Horizontal).toString();
    }
    QRect rect() const override
    {
        // A hidden header keeps its place among the children, so it answers with an empty
        // rectangle here and as invisible in its state.
        if (!isValid() || tree_->header()->isHidden())
            return QRect();
        QHeaderView* header = tree_->header();
        // The section's position allows for sideways scrolling: scrolled by 30 pixels, the first
        // section starts at -30.
        const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
        return globalRect(header, section);
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid() || tree_->header()->isHidden())
            state.invisible = true;
        return state;
    }

private:
    QWidget* owner() const override { return tree_; }

    QPointer<QTreeView> tree_;
};

// One row, held by a persistent index, so it follows its row when others are inserted, removed or
// moved. It turns invalid once the row leaves the model or the view is destroyed, and the methods
// that read the row's data test for that first.
class ItemInterface final : public LeafInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
public:
    ItemInterface(QAbstractItemView* view, const QModelIndex& index) : view_(view), index_(index) {}

    const QPersistentModelIndex& index() const { return index_; }
    QAbstractItemView* view() const { return view_; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the exact base matters: with several bases the address differs for each, and
        // the caller gets a bare void pointer that it reads as that base.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    bool isValid() const override { return view_ && index_.isValid(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name) {
            // Text the model gives for accessibility wins over the text displayed, so a row can be
            // read differently from how it looks.
            const QString accessible = index_.data(Qt::AccessibleTextRole).toString();
            return accessible.isEmpty() ? index_.data(Qt::DisplayRole).toString() : accessible;
        }
        if (t == QAccessible::Description)
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        return QString();
    }
    QRect rect() const override
    {
        if (!isValid() || !view_->isVisible())
            return QRect();
        // The visual rectangle is relative to the viewport, hence the viewport and not the view as
        // the origin.
        return globalRect(view_->viewport(), view_->visualRect(index_));
    }
    QAccessible::Role role() const override { return isTree(view_) ? QAccessible::TreeItem : QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // Invisible means the view itself is not on show; offscreen means the row is merely
        // scrolled away. In a viewport 200 high, a row at y 240 does not intersect it and is
        // offscreen, while one at y 190 still shows in part and is not.
        if (!view_->isVisible())
            state.invisible = true;
        else if (!view_->viewport()->rect().intersects(view_->visualRect(index_)))
            state.offscreen = true;
        const Qt::ItemFlags flags = index_.flags();
        if (!(flags & Qt::ItemIsEnabled))
            state.disabled = true;
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        if (QItemSelectionModel* selection = view_->selectionModel()) {
            state.selected = selection->isSelected(index_);
            // The current item is where the keyboard is only while the view has the focus.
            state.focused = view_->hasFocus() && selection->currentIndex() == index_;
        }
        if (flags & Qt::ItemIsUserCheckable) {
            state.checkable = true;
            state.checked = index_.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        if (const auto* tree = qobject_cast<const QTreeView*>(view_)) {
            // Asks the model and not the view, so a closed branch counts as expandable too.
            state.expandable = index_.model()->hasChildren(index_);
            state.expanded = tree->isExpanded(index_);
        }
        return state;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return index_.column(); }
    // Counts from 0 among the rows shown, without the header: a tree's first row has row index 0
    // but child number 1. A row hidden or inside a closed branch gives -1. Each call walks the
    // rows again.
    int rowIndex() const override { return isValid() ? int(shownRows(view_).indexOf(QModelIndex(index_))) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override
    {
        QStringList names{setFocusAction()};
        // A view without selection offers focus alone, as toggling would have no meaning there.
        if (view_ && view_->selectionMode() != QAbstractItemView::NoSelection)
            names.append(toggleAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (!isValid())
            return;
        if (action == setFocusAction()) {
            // The row is made current before the view takes the focus, so whatever asks for the
            // focused child as the focus arrives finds this row and not the previous one.
            view_->setCurrentIndex(index_);
            view_->setFocus(Qt::OtherFocusReason);
        } else if (action == toggleAction() && view_->selectionModel()) {
            // Goes straight to the selection model, so the row's selection changes while the
            // current item and the focus stay where they are.
            view_->selectionModel()->select(index_, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QWidget* owner() const override { return view_; }

    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
};

// A list or a tree of one column. Its children are its rows as shown (a tree's after its
// header); each row keeps one interface while it lives, so that a tool's handle on it lasts.
class ItemViewInterface final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ItemViewInterface(QAbstractItemView* view)
        : QAccessibleWidget(view, isTree(view) ? QAccessible::Tree : QAccessible::List)
    {
    }
    // The children are held by QAccessible under their ids, not by this object's memory, so they
    // have to be deleted by id here or they would outlive the view's interface.
    ~ItemViewInterface() override { forget(true); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Its current item has the focus it has; with none, the view keeps it.
        if (view()->selectionModel() && view()->selectionModel()->currentIndex().isValid())
            state.focused = false;
        return state;
    }
    // A tree with five rows shown has six children, a list with five rows has five. It must agree
    // with child() and indexOfChild().
    int childCount() const override { return int(shownRows(view()).size()) + headerCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        // The header cell is made at the first request and its id kept, so later requests return
        // the same interface.
        if (index < headerCount()) {
            if (!header_)
                header_ = QAccessible::registerAccessibleInterface(new HeaderCellInterface(tree()));
            return QAccessible::accessibleInterface(header_);
        }
        const QModelIndexList rows = shownRows(view());
        // Takes the header's place off the number: child 3 is row 2 in a tree and row 3 in a list.
        // Past the last row the answer is null.
        const qsizetype row = index - headerCount();
        return row < rows.size() ? itemFor(rows.at(row)) : nullptr;
    }
    // The inverse of child(): for a row it finds the place in the present order and adds the
    // header's place again. An interface of another view, an invalid one or a row not shown gives
    // -1, which callers take as nothing to tell.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (header_ && child == QAccessible::accessibleInterface(header_))
            return 0;
        const auto* item = dynamic_cast<const ItemInterface*>(child);
        if (!item || item->view() != view() || !item->isValid())
            return -1;
        const qsizetype row = shownRows(view()).indexOf(QModelIndex(item->index()));
        return row < 0 ? -1 : int(row) + headerCount();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The tool asks in screen coordinates, while indexAt expects those of the viewport.
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(inViewport);
        // Moving to column 0 keeps a hit elsewhere in the row from creating a second interface for
        // the same row.
        return index.isValid() ? itemFor(index.siblingAtColumn(0)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The same condition under which a row's own state claims the focus, so the two answers
        // agree.
        if (!view()->hasFocus() || !view()->selectionModel())
            return nullptr;
        const QModelIndex current = view()->selectionModel()->currentIndex();
        return current.isValid() ? itemFor(current.siblingAtColumn(0)) : nullptr;
    }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QModelIndexList rows = shownRows(view());
        // Table rows leave the header out, unlike children: in a tree, cell (0, 0) is child 1.
        return column == 0 && row >= 0 && row < rows.size() ? itemFor(rows.at(row)) : nullptr;
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override
    {
        return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return view()->model() ? 1 : 0; }
    int rowCount() const override { return int(shownRows(view()).size()); }
    int selectedCellCount() const override { return int(selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : selectedIndexes())
            cells.append(itemFor(index));
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const QModelIndexList shown = shownRows(view());
        for (const QModelIndex& index : selectedIndexes()) {
            // A selected row that is hidden or folded away has no row number and is left out, so
            // this list can be shorter than that of the selected cells.
            if (const qsizetype row = shown.indexOf(index); row >= 0)
                rows.append(int(row));
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override { return select(row, QItemSelectionModel::Select); }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override { return select(row, QItemSelectionModel::Deselect); }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // A reset drops each row's interface and the header's; after other changes just the rows
        // whose persistent index has become invalid go, and a tool's handles on the rest stay
        // good.
        forget(event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset);
    }

    QAccessibleInterface* childFor(const QModelIndex& index) const { return itemFor(index); }

private:
    // Ties a row to the id of its interface. The persistent index is kept here as well, so a lost
    // row can be recognised without asking the interface.
    struct Known {
        QPersistentModelIndex index;
        QAccessible::Id id;
    };

    // The cast holds because the constructor accepts nothing but an item view.
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    QTreeView* tree() const { return qobject_cast<QTreeView*>(view()); }
    // Counts the header even when it is hidden, so child numbers do not shift as it is shown or
    // hidden.
    int headerCount() const { return tree() && tree()->header() ? 1 : 0; }

    // Finds a row's interface, or makes and registers one. The index must be valid and in column
    // 0: the search compares whole indexes, so another column would yield a second interface for
    // one row. The search runs through the known rows one by one.
    QAccessibleInterface* itemFor(const QModelIndex& index) const
    {
        for (const Known& known : std::as_const(known_)) {
            if (known.index == index)
                return QAccessible::accessibleInterface(known.id);
        }
        auto* item = new ItemInterface(view(), index);
        known_.append({item->index(), QAccessible::registerAccessibleInterface(item)});
        return item;
    }

    // Rows gone from the model take their interfaces with them; a reset takes all.
    void forget(bool all)
    {
        // Runs from the end, so that removing an entry does not shift those still to be looked at.
        for (qsizetype i = known_.size() - 1; i >= 0; --i) {
            if (all || !known_.at(i).index.isValid()) {
                QAccessible::deleteAccessibleInterface(known_.at(i).id);
                known_.removeAt(i);
            }
        }
        if (all && header_) {
            QAccessible::deleteAccessibleInterface(header_);
            // Zero means no header cell; the next child(0) of a tree then makes a new one.
            header_ = 0;
        }
    }

    QModelIndexList selectedIndexes() const
    {
        QModelIndexList indexes;
        if (QItemSelectionModel* selection = view()->selectionModel()) {
            for (const QModelIndex& index : selection->selectedIndexes()) {
                // Where whole rows are selected, a model with more columns reports an index for
                // each; keeping column 0 counts a row once.
                if (index.column() == 0)
                    indexes.append(index);
            }
        }
        return indexes;
    }

    bool select(int row, QItemSelectionModel::SelectionFlags how)
    {
        const QModelIndexList rows = shownRows(view());
        if (row < 0 || row >= rows.size() || !view()->selectionModel() ||
            view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // The selection model knows nothing of the view's mode, so in single selection the earlier
        // row has to be cleared explicitly, or two would stay selected. Deselecting passes through
        // unchanged.
        if (how == QItemSelectionModel::Select && view()->selectionMode() == QAbstractItemView::SingleSelection)
            how |= QItemSelectionModel::Clear;
        view()->selectionModel()->select(rows.at(row), how | QItemSelectionModel::Rows);
        return true;
    }

    // Mutable because const queries such as child() and focusChild() fill these in on demand.
    mutable QList<Known> known_;
    mutable QAccessible::Id header_ = 0;
};

// Speaks for a position in the row, not for a particular tab: if tabs are moved, the interface at
// position 2 describes whichever tab now stands there. It is invalid while the row has too few
// tabs.
class TabInterface final : public LeafInterface, public QAccessibleActionInterface {
public:
    TabInterface(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name)
            return tabName(bar_, index_);
        if (t == QAccessible::Description)
            return bar_->tabToolTip(index_);
        return QString();
    }
    QRect rect() const override
    {
        return isValid() && bar_->isVisible() ? globalRect(bar_, bar_->tabRect(index_)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.selectable = true;
        state.selected = bar_->currentIndex() == index_;
        // The current tab is where the keyboard is only while the row has the focus.
        state.focused = state.selected && bar_->hasFocus();
        state.disabled = !bar_->isTabEnabled(index_);
        if (!bar_->isVisible() || !bar_->isTabVisible(index_))
            state.invisible = true;
        else if (!bar_->rect().intersects(bar_->tabRect(index_)))
            state.offscreen = true;
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (!isValid())
            return;
        // Both actions switch to the tab; the focus action then also brings the keyboard to the
        // row, by which time the tab is already current.
        if (action == pressAction() || action == setFocusAction())
            bar_->setCurrentIndex(index_);
        if (action == setFocusAction())
            bar_->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QWidget* owner() const override { return bar_; }

    QPointer<QTabBar> bar_;
    int index_;
};

// A tab row: its tabs, then its scroll buttons, as Qt's own has them; named by the tab shown.
class TabBarInterface final : public QAccessibleWidget {
public:
    explicit TabBarInterface(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarInterface() override
    {
        // The tabs' interfaces are released by id, as the view's rows are; the scroll buttons have
        // interfaces of their own as widgets and are left alone.
        for (QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        // With no current tab the index is -1 and the widget's ordinary name is used.
        if (t == QAccessible::Name && bar()->currentIndex() >= 0)
            return tabName(bar(), bar()->currentIndex());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The focus belongs to the current tab, whose own state claims it; the row keeps it just
        // when no tab is current.
        if (bar()->currentIndex() >= 0)
            state.focused = false;
        return state;
    }
    int childCount() const override { return bar()->count() + int(buttons().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < bar()->count()) {
            // Fills the gap up to the number asked for, so that entry i always stands for position
            // i: a first request for child 2 makes 0, 1 and 2.
            while (tabs_.size() <= index)
                tabs_.append(QAccessible::registerAccessibleInterface(new TabInterface(bar(), int(tabs_.size()))));
            return QAccessible::accessibleInterface(tabs_.at(index));
        }
        const QList<QAbstractButton*> scroll = buttons();
        // Buttons come after the tabs: with four tabs, child 5 is the second button.
        const qsizetype at = index - bar()->count();
        return at < scroll.size() ? QAccessible::queryAccessibleInterface(scroll.at(at)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The list of ids does not shrink when tabs are removed, so the search is bounded by the
        // present count as well; a leftover entry is not matched.
        for (qsizetype i = 0; i < tabs_.size() && i < bar()->count(); ++i) {
            if (QAccessible::accessibleInterface(tabs_.at(i)) == child)
                return int(i);
        }
        // Tab interfaces have no object, so one that does may be a button. Anything else casts to
        // null, which is not among the buttons, and falls through to -1.
        if (child && child->object()) {
            const qsizetype at = buttons().indexOf(qobject_cast<QAbstractButton*>(child->object()));
            if (at >= 0)
                return bar()->count() + int(at);
        }
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    QList<QAbstractButton*> buttons() const
    {
        // Looks at direct children alone, so buttons nested deeper in the row are not counted.
        return bar()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    }

    mutable QList<QAccessible::Id> tabs_;
};

// Keeps the tab widget from claiming the focus that its row of tabs holds.
class TabWidgetInterface final : public QAccessibleWidget {
public:
    explicit TabWidgetInterface(QTabWidget* tabs) : QAccessibleWidget(tabs) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // hasFocus() follows a focus proxy and is true of the tab widget when its row is focused;
        // comparing with the application's focus widget admits just the case where the widget
        // itself has it.
        state.focused = QApplication::focusWidget() == widget() && widget()->hasFocus();
        return state;
    }
};

// Qt tells of the widget once its focus-in is over: the current item is told of after that.
class CurrentOnFocus final : public QObject {
public:
    // The watched widget is also the parent, so the filter goes with it and the plain pointer
    // needs no guard.
    explicit CurrentOnFocus(QWidget* widget) : QObject(widget), widget_(widget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A zero timer waits until control is back in the event loop, after the focus-in has been
        // handled. With this object as its context, the call is dropped if the widget is destroyed
        // meanwhile.
        if (watched == widget_ && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { tell(); });
        // False lets the event go on to the widget, which still has to handle it.
        return false;
    }

private:
    void tell()
    {
        // The focus may have moved on while the timer waited; telling of the row then would send a
        // reader back to a widget already left.
        if (!QAccessible::isActive() || !widget_->hasFocus())
            return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget_);
        QAccessibleInterface* current = iface ? iface->focusChild() : nullptr;
        const int child = current ? iface->indexOfChild(current) : -1;
        if (child < 0)
            return;
        QAccessibleEvent focus(widget_, QAccessible::Focus);
        // The event names the widget and the child's number, from which the tool's side fetches
        // the interface through child().
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }

    QWidget* widget_;
};

void tellExpansion(QTreeView* tree, const QModelIndex& index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tree);
    auto* view = iface ? dynamic_cast<ItemViewInterface*>(iface) : nullptr;
    // Works in column 0, whichever column the signal named, and asks for the interface first so
    // that it is known when its number is looked up. The branch's own row stays shown when it
    // closes, so it still has a number.
    const int child = view ? view->indexOfChild(view->childFor(index.siblingAtColumn(0))) : -1;
    if (child < 0)
        return;
    QAccessible::State changed;
    // This marks which state changed, not its new value: it is true for closing as well, and the
    // value is read from the row's own state.
    changed.expanded = true;
    QAccessibleStateChangeEvent event(tree, changed);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

QAccessibleInterface* itemViewInterface(QAbstractItemView* view) { return new ItemViewInterface(view); }

QAccessibleInterface* tabBarInterface(QTabBar* bar) { return new TabBarInterface(bar); }

QAccessibleInterface* tabWidgetInterface(QTabWidget* tabs) { return new TabWidgetInterface(tabs); }

// Meant to be called once for a widget, as each call adds another event filter and, for a tree,
// another pair of connections, and the events would be sent twice.
void followCurrent(QWidget* viewOrBar)
{
    // A view tells of its model as it is made, and with a tool listening that made Qt's
    // interface for it before it could be marked: that one goes, and ours is made when next
    // asked for.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(viewOrBar);
    // An interface of our own kinds is kept, along with the ids a tool may already hold.
    if (iface && !dynamic_cast<ItemViewInterface*>(iface) && !dynamic_cast<TabBarInterface*>(iface) &&
        !dynamic_cast<TabWidgetInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    // A tab widget gets no filter: its row takes the focus and has to be passed here itself.
    if (qobject_cast<QAbstractItemView*>(viewOrBar) || qobject_cast<QTabBar*>(viewOrBar))
        viewOrBar->installEventFilter(new CurrentOnFocus(viewOrBar));
    // A branch opened or closed from the keyboard is told of, so that a reader says so.
    if (auto* tree = qobject_cast<QTreeView*>(viewOrBar)) {
        // The two signals have the same signature, so one loop connects both; the tree as context
        // ends the connections with it.
        for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed})
            QObject::connect(tree, signal, tree, [tree](const QModelIndex& index) { tellExpansion(tree, index); });
    }
}

}  // namespace ui::accessible
