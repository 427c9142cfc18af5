#pragma once

#include "packagelines.h"
#include "packagemarks.h"
#include "sourcefiles.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>

// What the package list shows: either package entries, some of the lines of one package list
// shown by their line numbers (the lines themselves stay where they are kept), or source
// entries, each a source line of a file with a check box. Package entries have the flags of a
// new list widget item and no check state; source entries can be ticked and selected while
// they take ticks, and neither while they do not.
// A tick is a request to switch the entry's source: the entry keeps showing what its file
// said when it was read, and sourceTicked() tells which source the user wants switched.
class PackageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Roles beyond Qt's own.
    enum Role {
        // A package row's PackageMarks::State, for the delegate to draw, also said in the
        // row's accessible description; nothing for a source entry.
        PackageMarksRole = Qt::UserRole + 1,
    };
    // A row longer than this many characters is shown cut, with a mark; its entry keeps the
    // whole line. No package line comes near it, and laying out megabytes of text for one row
    // would stall the window at every paint.
    static constexpr int shownRowLength = 8192;

    using QAbstractListModel::QAbstractListModel;

    void setPackageRows(std::shared_ptr<const PackageLines> lines, QList<int> rows);
    void setSourceEntries(QList<SourceFiles::Source> sources);
    // What the package rows are marked by; the marks must outlive the model. Call
    // marksChanged() whenever they change.
    void setMarks(const PackageMarks *marks);
    void marksChanged();
    // Whether source entries take ticks; while they do not, they are drawn disabled.
    void setSourcesCheckable(bool on);

    bool showsSources() const { return m_showsSources; }
    QString entryText(int row) const;
    // The source of a source entry; an empty one for any other row.
    SourceFiles::Source source(int row) const;

    // The list view asks for the index of every row each time it lays the list out; this one
    // does without the base class's call of rowCount().
    QModelIndex index(int row, int column = 0,
                      const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The user ticked (enabled) or unticked the source entry in the row.
    void sourceTicked(int row, bool enabled);

private:
    PackageMarks::State marksOf(int row) const;

    const PackageMarks *m_marks = nullptr;
    std::shared_ptr<const PackageLines> m_lines;
    QList<int> m_rows;
    QList<SourceFiles::Source> m_sources;
    bool m_showsSources = false;
    bool m_sourcesCheckable = true;
};
