/*
 * Serves a list view from one of two stores, and a single flag says which one is live. Each setter
 * fills its own store and empties the other inside a model reset, so the reading methods need only
 * test the flag. Package text is fetched from the shared lines when asked for, and the marks are
 * looked up at the same moment, so a change of marks needs only a repaint signal. A tick leaves
 * the model as a signal and alters nothing here.
 */
#include "packagelistmodel.h"

// `lines` may be null only when `rows` is empty: the row numbers are later looked up in it with no
// further check.
void PackageListModel::setPackageRows(std::shared_ptr<const PackageLines> lines, QList<int> rows)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_rows = std::move(rows);
    m_sources.clear();
    m_showsSources = false;
    endResetModel();
}

void PackageListModel::setSourceEntries(QList<SourceFiles::Source> sources)
{
    beginResetModel();
    // Gives up this model's share of the lines, so a long list is not kept alive while sources are
    // shown.
    m_lines.reset();
    m_rows.clear();
    m_sources = std::move(sources);
    m_showsSources = true;
    endResetModel();
}

void PackageListModel::setMarks(const PackageMarks *marks)
{
    m_marks = marks;
    marksChanged();
}

void PackageListModel::marksChanged()
{
    // An empty list has no last row to name: the range would end at row -1. Source entries carry
    // no marks.
    if (!m_showsSources && !m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                         {PackageMarksRole, Qt::AccessibleDescriptionRole});
}

PackageMarks::State PackageListModel::marksOf(int row) const
{
    // Until marks are set every package counts as not installed. The row is not checked here;
    // data() has done so before calling.
    if (!m_marks)
        return PackageMarks::State::NotInstalled;
    return m_marks->stateOfLine(m_lines->line(m_rows.at(row), shownRowLength + 1));
}

void PackageListModel::setSourcesCheckable(bool on)
{
    if (on == m_sourcesCheckable)
        return;
    m_sourcesCheckable = on;
    // No roles are named, which tells views that anything may have changed; flags have no role of
    // their own to announce.
    if (m_showsSources && !m_sources.isEmpty())
        emit dataChanged(index(0), index(int(m_sources.size()) - 1));
}

QString PackageListModel::entryText(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return m_showsSources ? m_sources.at(row).entryText() : m_lines->line(m_rows.at(row));
}

SourceFiles::Source PackageListModel::source(int row) const
{
    if (!m_showsSources || row < 0 || row >= m_sources.size())
        return {};
    return m_sources.at(row);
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
    // Refuses an index of another model or one past the end, so the cases below can use at()
    // without a range check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A row is drawn cut after so many characters; no more of a long line is decoded
        // for it, and one more shows the delegate that it is cut.
        if (!m_showsSources)
            return m_lines->line(m_rows.at(index.row()), shownRowLength + 1);
        return entryText(index.row());
    case Qt::CheckStateRole:
        if (m_showsSources)
            return m_sources.at(index.row()).enabled ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case PackageMarksRole:
        if (m_showsSources)
            return QVariant();
        return int(marksOf(index.row()));
    case Qt::AccessibleDescriptionRole:
        if (m_showsSources)
            return QVariant();
        return PackageMarks::accessibleDescription(marksOf(index.row()));
    default:
        return QVariant();
    }
}

bool PackageListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_showsSources || !m_sourcesCheckable || role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // The entry changes once its file has been switched and read again.
    const bool enabled = value.toInt() == Qt::Checked;
    // Setting the state that the entry already shows asks for no switch, yet still counts as
    // handled.
    if (enabled != m_sources.at(index.row()).enabled)
        emit sourceTicked(index.row(), enabled);
    return true;
}

Qt::ItemFlags PackageListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A source entry can be selected, for the keys to tick it, while it takes ticks.
    if (m_showsSources)
        return m_sourcesCheckable
                   ? Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                   : Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
           Qt::ItemIsDragEnabled;
}
