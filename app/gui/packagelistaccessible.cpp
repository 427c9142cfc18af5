/*
 * Presents a list view to assistive tools as a table of one column whose children are just the
 * rows now in the viewport. Child indexes count from the first shown row, while the table calls
 * use the model's row numbers; childIndexOfRow() and child() convert between them. Row interfaces
 * are made on demand in cellAt() and kept by row number in m_rows, until rows come or go or the
 * list's interface is destroyed.
 */
#include "packagelistaccessible.h"

#include "packagerowaccessible.h"

#include <QItemSelectionModel>
#include <QListView>

PackageListAccessible::PackageListAccessible(QListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

PackageListAccessible::~PackageListAccessible()
{
    // The rows are registered with QAccessible, which holds them, so clearing the map alone would
    // leave them behind.
    dropRows();
}

QAccessibleInterface *PackageListAccessible::factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("PackageListView") && object && object->isWidgetType())
        return new PackageListAccessible(static_cast<QListView *>(object));
    // A null answer lets Qt go on to its other factories for this object.
    return nullptr;
}

QListView *PackageListAccessible::view() const
{
    return static_cast<QListView *>(widget());
}

void *PackageListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int PackageListAccessible::firstShownRow() const
{
    // A point just inside the viewport's corner; when no row lies there, the answer falls back to
    // 0.
    const QModelIndex first = view()->indexAt(QPoint(1, 1));
    return first.isValid() ? first.row() : 0;
}

int PackageListAccessible::shownRowCount() const
{
    const int rows = rowCount();
    if (rows == 0 || !view()->indexAt(QPoint(1, 1)).isValid())
        return 0;
    const QModelIndex last = view()->indexAt(QPoint(1, view()->viewport()->height() - 1));
    // No row at the bottom edge means the list ends above it, so the last row counts as shown.
    // With rows 10 to 17 in view the result is 17 - 10 + 1 = 8.
    const int lastRow = last.isValid() ? last.row() : rows - 1;
    return lastRow - firstShownRow() + 1;
}

int PackageListAccessible::childIndexOfRow(int row) const
{
    // With row 10 shown first, row 12 is child 2; a row scrolled out of view gives -1.
    const int index = row - firstShownRow();
    return index >= 0 && index < shownRowCount() ? index : -1;
}

int PackageListAccessible::childCount() const
{
    return shownRowCount();
}

QAccessibleInterface *PackageListAccessible::child(int index) const
{
    if (index < 0 || index >= shownRowCount())
        return nullptr;
    return cellAt(firstShownRow() + index, 0);
}

int PackageListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const PackageRowAccessible *>(child);
    // A row that belongs to another list is not a child here, even if its number would fit.
    if (!row || row->parent() != this)
        return -1;
    return childIndexOfRow(row->row());
}

QAccessibleInterface *PackageListAccessible::childAt(int x, int y) const
{
    // Accessibility coordinates are global, while indexAt() expects those of the viewport.
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? cellAt(at.row(), 0) : nullptr;
}

QAccessibleInterface *PackageListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // The current row may be scrolled out of view; it still gets an interface, though
    // childIndexOfRow() then answers -1 for it.
    return current.isValid() ? cellAt(current.row(), 0) : nullptr;
}

QAccessibleInterface *PackageListAccessible::cellAt(int row, int column) const
{
    if (column != 0 || row < 0 || row >= rowCount())
        return nullptr;
    if (const auto made = m_rows.constFind(row); made != m_rows.cend()) {
        // The id can outlast its interface. In that case the lookup gives null, and a new
        // interface is made whose id replaces the old one under the same row.
        if (QAccessibleInterface *interface = QAccessible::accessibleInterface(made.value()))
            return interface;
    }
    auto *interface = new PackageRowAccessible(view(), row);
    m_rows.insert(row, QAccessible::registerAccessibleInterface(interface));
    return interface;
}

int PackageListAccessible::selectedCellCount() const
{
    return selectedRowCount();
}

QList<QAccessibleInterface *> PackageListAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (int row : selectedRows()) {
        if (QAccessibleInterface *cell = cellAt(row, 0))
            cells << cell;
    }
    return cells;
}

int PackageListAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

int PackageListAccessible::columnCount() const
{
    // An empty list reports no columns as well as no rows.
    return view()->model() && view()->model()->rowCount() > 0 ? 1 : 0;
}

int PackageListAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

QList<int> PackageListAccessible::selectedRows() const
{
    QList<int> rows;
    if (!view()->selectionModel())
        return rows;
    // A single selection: a row or none.
    for (const QModelIndex &index : view()->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

bool PackageListAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->model() &&
           view()->selectionModel()->isRowSelected(row, QModelIndex());
}

bool PackageListAccessible::selectRow(int row)
{
    if (!view()->model() || row < 0 || row >= rowCount())
        return false;
    view()->setCurrentIndex(view()->model()->index(row, 0));
    return true;
}

bool PackageListAccessible::unselectRow(int row)
{
    if (!isRowSelected(row))
        return false;
    // Clears the whole selection, which amounts to this row alone in a single selection; the
    // current index stays where it is.
    view()->selectionModel()->clearSelection();
    return true;
}

void PackageListAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // A row's text is read when asked for; only rows that come or go make the rows made stale.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropRows();
}

void PackageListAccessible::dropRows()
{
    // Deletes the interfaces themselves, so a pointer obtained from cellAt() must not be used
    // after this.
    for (QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    m_rows.clear();
}
