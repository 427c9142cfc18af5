/*
 * Serves rows to a list view from one of two kinds of content, package lines or source entries
 * with a tick, and m_showsSources tells which is live. Package lines stay in a shared store that
 * the model cannot change; m_rows holds the line number behind each row. Each setter swaps the
 * content inside a model reset and empties the other kind, so views drop their old indexes and
 * rowCount() and data() answer for the same kind.
 */
#include "packagelistmodel.h"

#include "packagelistdelegate.h"

// lines may be null only while rows is empty, since each row's text is read through it.
void PackageListModel::setPackageRows(std::shared_ptr<const PackageLines> lines, QList<int> rows)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_rows = std::move(rows);
    m_sources.clear();
    m_showsSources = false;
    endResetModel();
}

void PackageListModel::setSourceEntries(QList<SourceEntry> entries)
{
    beginResetModel();
    m_lines.reset();
    m_rows.clear();
    m_sources = std::move(entries);
    m_showsSources = true;
    endResetModel();
}

// Gives the whole line, where data() hands out a package line cut; a row out of range gives an
// empty string.
QString PackageListModel::entryText(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return m_showsSources ? m_sources.at(row).text : m_lines->line(m_rows.at(row));
}

QModelIndex PackageListModel::index(int row, int column, const QModelIndex &parent) const
{
    const qsizetype rows = m_showsSources ? m_sources.size() : m_rows.size();
    if (row < 0 || row >= rows || column != 0 || parent.isValid())
        return QModelIndex();
    return createIndex(row, 0);
}

int PackageListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_showsSources ? m_sources.size() : m_rows.size());
}

QVariant PackageListModel::data(const QModelIndex &index, int role) const
{
    // Keeps out-of-range rows and another model's indexes away from the at() calls below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A row is drawn cut after so many characters; no more of a long line is decoded
        // for it, and one more shows the delegate that it is cut.
        if (!m_showsSources)
            return m_lines->line(m_rows.at(index.row()), PackageListDelegate::shownRowLength + 1);
        return entryText(index.row());
    case Qt::CheckStateRole:
        if (m_showsSources)
            return m_sources.at(index.row()).ticked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool PackageListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The user's tick changes the entry alone; nothing else reacts to it.
    if (!m_showsSources || role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Only Qt::Checked sets the tick; a partial check (1) clears it.
    m_sources[index.row()].ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags PackageListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_showsSources)
        return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    // Checkable, yet no box is drawn, because data() returns no check state for package rows.
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
           Qt::ItemIsDragEnabled;
}
