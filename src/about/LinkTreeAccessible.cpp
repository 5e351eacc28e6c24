/*
 * Gives a marked QTreeView an accessible form in which cells with an address are links that a
 * screen reader can press. speakCellsAsLinks marks the view and installs a factory, through which
 * Qt gets a LinkTree for it. The tree makes a LinkCell when a child is first asked for, registers
 * it with Qt and keeps its id under the child number until the model changes or the tree goes.
 * Cells hold no texts or states of their own but read them from the view each time. A press ends
 * in the view's activated signal, so the view's owner decides what opens.
 */
#include "LinkTreeAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace about {

namespace {

// The factory serves only views on which this property is true, so other trees in the process keep
// Qt's own accessibility.
const char linkCellsProperty[] = "zorvLinkCells";

// One cell of the tree, or of its header row (an invalid index and a column).
class LinkCell : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface
{
public:
    // Exactly one of the last two arguments counts: a header cell has an invalid index and a
    // column from 0 up, a data cell has a valid index and -1.
    LinkCell(QTreeView *view, const QModelIndex &index, int headerColumn)
        : m_view(view), m_index(index), m_headerColumn(headerColumn)
    {
    }

    bool isValid() const override
    {
        // Assistive software may hold a cell longer than the view or the row lives. The QPointer
        // turns null with the view and the persistent index turns invalid with its row, so the
        // other methods can test this first. For a header cell, columns() is 0 without a model,
        // which makes headerText() usable once this is true.
        return m_view && (isHeader() ? m_headerColumn < columns() : m_index.isValid());
    }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (isHeader())
            return t == QAccessible::Name ? headerText() : QString();
        if (t == QAccessible::Name) {
            // A text set for accessibility comes before the one on screen.
            const QString own = m_index.data(Qt::AccessibleTextRole).toString();
            return own.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : own;
        }
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        if (isHeader()) {
            QHeaderView *header = m_view->header();
            // Section positions are relative to the header's viewport and already follow
            // horizontal scrolling; accessibility wants screen coordinates, hence the shift.
            const QRect section(header->sectionViewportPosition(m_headerColumn), 0, header->sectionSize(m_headerColumn),
                                header->height());
            return section.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        return m_view->visualRect(m_index).translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::TreeItem; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect shown = m_view->viewport()->rect();
        // A data cell scrolled out of the viewport counts as invisible too, while a header cell
        // depends on the view alone.
        s.invisible = !m_view->isVisible() || (!isHeader() && !shown.intersects(m_view->visualRect(m_index)));
        if (isHeader())
            return s;
        s.focusable = m_view->focusPolicy() != Qt::NoFocus;
        // The comparison includes the column, so one cell has the focus and not its whole row.
        s.focused = m_view->hasFocus() && m_view->currentIndex() == QModelIndex(m_index);
        s.selectable = m_index.flags() & Qt::ItemIsSelectable;
        s.selected = isSelected();
        s.disabled = !(m_index.flags() & Qt::ItemIsEnabled);
        s.linked = isLink();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The casts are needed because each base class sits at its own address inside the object;
        // a plain this passed on as void pointer would be read as the wrong base.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The cell.
    bool isSelected() const override
    {
        return !isHeader() && isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isHeader() ? m_headerColumn : m_index.column(); }
    // The header lies outside the numbered rows, so data rows start at 0 whether it is shown or
    // not.
    int rowIndex() const override { return isHeader() ? -1 : m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Its actions.
    QStringList actionNames() const override
    {
        if (isHeader() || !isValid())
            return {};
        // Setting the focus is offered for data cells in general, pressing only for those with an
        // address, and then as the first name.
        QStringList names{setFocusAction()};
        if (isLink())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override
    {
        // Refuses a press on a cell without an address and anything on a header or dead cell.
        // After this line the view and the index are known to be there.
        if (!actionNames().contains(name))
            return;
        // Comes before the signal, so that handlers asking the view for its current cell find the
        // pressed one.
        m_view->setCurrentIndex(m_index);
        if (name == setFocusAction()) {
            m_view->setFocus(Qt::OtherFocusReason);
            return;
        }
        // What Enter on the current cell does.
        emit m_view->activated(m_index);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return name == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
    }

private:
    bool isHeader() const { return m_headerColumn >= 0; }
    // The same role that DialogAbout fills with the address to open; an empty one makes a plain
    // cell, such as a version.
    bool isLink() const { return !m_index.data(LinkRole).toString().isEmpty(); }
    int columns() const { return m_view->model() ? m_view->model()->columnCount() : 0; }
    QString headerText() const
    {
        // The model is not tested here, so isValid() must have been true first, as text() sees to.
        return m_view->model()->headerData(m_headerColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    QPointer<QTreeView> m_view;
    const QPersistentModelIndex m_index;
    const int m_headerColumn;
};

// The tree: its cells row by row after the header row, numbered as the view numbers them in the
// focus events it sends.
class LinkTree : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit LinkTree(QTreeView *view) : QAccessibleWidget(view, QAccessible::Tree) {}
    // Qt's registry holds the cells, not this object, so they would stay registered after the tree
    // if they were not removed here.
    ~LinkTree() override { forgetCells(); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // A shown header counts as one more row: two rows of three columns make (2 + 1) * 3 = 9
    // children.
    int childCount() const override { return (rowCount() + headerRows()) * columnCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int columns = columnCount();
        // The test for no columns also protects the division below, and it covers a view without a
        // model.
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        // With three columns and a header shown, child 7 is 7 / 3 - 1 = row 1 and 7 % 3 = column
        // 1. Children 0 to 2 give row -1, which stands for the header.
        const int row = index / columns - headerRows();
        const int column = index % columns;
        return row < 0 ? cell(QModelIndex(), column, index) : cell(view()->model()->index(row, column), -1, index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searching the cells made so far is enough, since a cell gets its number only when
        // child() makes it. Anything else gives -1.
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        // Qt gives screen coordinates and indexAt wants those of the viewport, hence the mapping
        // above; empty space below the rows gives null.
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    // The table.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        // The inverse of the split in child(): row 1, column 1 of three columns under a header is
        // (1 + 1) * 3 + 1 = 7.
        return child((row + headerRows()) * columnCount() + column);
    }
    int selectedCellCount() const override { return selectedIndexes().size(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const QModelIndex &index : selectedIndexes())
            cells << cellAt(index.row(), index.column());
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    // Selection is told cell by cell, through selectedCells() and the state of each cell. Whole
    // rows and columns are reported as unselected, and requests to select them are refused.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return view()->model() ? view()->model()->columnCount() : 0; }
    // Counts top-level rows only, and child() builds its indexes without a parent: the numbering
    // is meant for a flat list, as the licence table is.
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The numbering moved: the cells are made anew as they are asked for.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetCells(); }

private:
    // The cast holds because the constructor takes nothing but a QTreeView.
    QTreeView *view() const { return static_cast<QTreeView *>(widget()); }
    int headerRows() const { return view()->header()->isHidden() ? 0 : 1; }

    QModelIndexList selectedIndexes() const
    {
        return view()->selectionModel() ? view()->selectionModel()->selectedIndexes() : QModelIndexList();
    }

    QAccessibleInterface *cell(const QModelIndex &index, int headerColumn, int number) const
    {
        // value() gives 0 for a number that has no cell yet, and Qt does not use 0 as an id.
        // Reusing the cell keeps its id steady for a screen reader between calls.
        if (const QAccessible::Id id = m_cells.value(number))
            return QAccessible::accessibleInterface(id);
        auto *made = new LinkCell(view(), index, headerColumn);
        // Registering hands the cell over to Qt, which deletes it in deleteAccessibleInterface; it
        // must not be deleted directly.
        m_cells.insert(number, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Deletes the cells, so pointers handed out earlier must not be used afterwards. The map is
    // cleared as well, or cell() would look up ids that no longer lead anywhere.
    void forgetCells()
    {
        for (const QAccessible::Id id : qAsConst(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because Qt asks for children through const methods, which fill it on demand.
    mutable QHash<int, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface *> LinkCell::columnHeaderCells() const
{
    QAccessibleInterface *tree = parent();
    if (!tree || !isValid() || isHeader() || m_view->header()->isHidden())
        return {};
    // The header row takes the first child numbers, so there the column is the child number. With
    // the header hidden the same number would be a cell of the first data row, which is why that
    // case returns early.
    return {tree->child(m_index.column())};
}

QAccessibleInterface *linkTreeFactory(const QString &, QObject *object)
{
    // Asked first with the most derived class's name, before Qt's own factory is.
    if (!object || !object->property(linkCellsProperty).toBool() || !qobject_cast<QTreeView *>(object))
        return nullptr;
    // The tree belongs to Qt's accessibility cache from here on. The null above lets Qt go on to
    // its other factories.
    return new LinkTree(static_cast<QTreeView *>(object));
}

// The factory is Qt's to call only while a view of ours lives: a host of Qt's own may unload
// the library afterwards.
int viewsServed = 0;

} // namespace

void speakCellsAsLinks(QTreeView *view)
{
    // Only the first view installs the factory; later ones just raise the count.
    if (viewsServed++ == 0)
        QAccessible::installFactory(linkTreeFactory);
    // Must be set before the query below, which may call the factory at once: without the mark the
    // factory would decline and Qt would make and keep its own object.
    view->setProperty(linkCellsProperty, true);
    // Qt may have made its own already, for an event while the form was built.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(view);
    // Deleting the object that Qt made earlier empties its place in the cache, so the next query
    // goes through the factory and gets a LinkTree.
    if (made && !dynamic_cast<LinkTree *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // Each call adds one to the count and one connection that takes it off again, so the two stay
    // balanced. The handler captures nothing, because the view is already being destroyed when it
    // runs.
    QObject::connect(view, &QObject::destroyed, [] {
        if (--viewsServed == 0)
            QAccessible::removeFactory(linkTreeFactory);
    });
}

} // namespace about
