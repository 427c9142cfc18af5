/*
 * Answers for one row of a list view, reading the view and its model afresh at each call. Only the
 * view pointer and the row number are kept, so the object describes whatever entry now stands at
 * that number. index() comes first in most answers: without a valid index they are empty or marked
 * invalid. Actions run the other way, from state() through actionNames() to doAction(), which
 * changes the model or the view.
 */
#include "packagerowaccessible.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>

PackageRowAccessible::PackageRowAccessible(QListView *view, int row) : m_view(view), m_row(row) {}

void *PackageRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each interface base lies at its own address within the object, so the cast to the exact base
    // must come before the pointer becomes void.
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QModelIndex PackageRowAccessible::index() const
{
    // The QPointer turns null when the view is destroyed. A valid index therefore also tells
    // callers that the view and its model exist, and they use m_view without a further test.
    if (!m_view || !m_view->model())
        return QModelIndex();
    return m_view->model()->index(m_row, 0);
}

bool PackageRowAccessible::isValid() const
{
    return index().isValid();
}

QWindow *PackageRowAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PackageRowAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString PackageRowAccessible::text(QAccessible::Text t) const
{
    const QModelIndex at = index();
    if (!at.isValid())
        return QString();
    switch (t) {
    case QAccessible::Name: {
        const QString own = at.data(Qt::AccessibleTextRole).toString();
        // A row without an accessible text of its own is read out by its displayed text.
        return own.isEmpty() ? at.data(Qt::DisplayRole).toString() : own;
    }
    case QAccessible::Description:
        return at.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return QString();
    }
}

QRect PackageRowAccessible::rect() const
{
    const QModelIndex at = index();
    if (!at.isValid())
        return QRect();
    // visualRect() is in viewport coordinates, while accessibility wants screen coordinates.
    const QRect row = m_view->visualRect(at);
    return row.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State PackageRowAccessible::state() const
{
    QAccessible::State state;
    const QModelIndex at = index();
    if (!at.isValid()) {
        state.invalid = true;
        return state;
    }
    // Both rectangles are in screen coordinates; a row only partly in view still counts as
    // visible.
    const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
    if (!shown.intersects(rect()))
        state.invisible = true;
    const Qt::ItemFlags flags = at.flags();
    const QVariant check = at.data(Qt::CheckStateRole);
    // Both are needed: the flag alone, without a check value, does not make a row checkable.
    if ((flags & Qt::ItemIsUserCheckable) && check.isValid()) {
        state.checkable = true;
        state.checked = check.toInt() == Qt::Checked;
    }
    if (flags & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
    }
    if (m_view->currentIndex() == at)
        state.focused = true;
    if (!(flags & Qt::ItemIsEnabled))
        state.disabled = true;
    return state;
}

bool PackageRowAccessible::isSelected() const
{
    const QModelIndex at = index();
    return at.isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(at);
}

QStringList PackageRowAccessible::actionNames() const
{
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString select = QAccessibleActionInterface::pressAction();
    QStringList names;
    const QAccessible::State now = state();
    if (now.checkable && !now.disabled)
        names << toggle;
    if (now.selectable && !now.disabled)
        names << select;
    return names;
}

void PackageRowAccessible::doAction(const QString &actionName)
{
    const QModelIndex at = index();
    // The row may have changed since the reader fetched the names, so the action must still be on
    // offer now.
    if (!at.isValid() || !actionNames().contains(actionName))
        return;
    if (actionName == QAccessibleActionInterface::toggleAction()) {
        const bool checked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_view->model()->setData(at, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    } else if (actionName == QAccessibleActionInterface::pressAction()) {
        // In a single-selection view this selects the row as well as making it current.
        m_view->setCurrentIndex(at);
    }
}
