#pragma once

#include "packagelistmodel.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QListView>
#include <QStringList>
#include <QTimer>

class PackageListDelegate;

// The package list: a list view over its own PackageListModel, of uniform rows as wide as the
// widest entry, single selection. An empty list says why inside the list area, in a text the
// window chooses; that text is no entry and can be neither selected nor read as one. A tap
// anywhere on a source entry ticks or unticks it, as Space does on the selected one; its
// check box is as large as the scroll bars are wide. The pen drags the list and flicks it on
// (KineticScroller); a drag selects nothing, ticks nothing and is no long press.
class PackageListView : public QListView
{
    Q_OBJECT

public:
    explicit PackageListView(QWidget *parent = nullptr);

    // Shows `rows` of `lines`; `widest` is the position among them of the widest, -1 when
    // none, and `widestWidth` its width in pixels.
    void setPackageRows(std::shared_ptr<const PackageLines> lines, QList<int> rows, int widest,
                        int widestWidth);
    // KEEPPLACE: the same sources read again, shown where they were, the same row selected.
    void setSourceEntries(const QList<SourceFiles::Source> &sources, bool keepPlace = false);
    // Source entries take ticks only while the list's controls are on.
    void setSourcesCheckable(bool on) { m_model->setSourcesCheckable(on); }
    SourceFiles::Source source(int row) const { return m_model->source(row); }
    bool showsSources() const { return m_model->showsSources(); }

    // The marks of the package rows (which must outlive the list), and the call after they
    // changed.
    void setMarks(const PackageMarks *marks) { m_model->setMarks(marks); }
    void marksChanged() { m_model->marksChanged(); }

    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    int count() const;
    QString entryText(int row) const;
    // The texts of the selected entries: at most one.
    QStringList selectedEntryTexts() const;
    void setCurrentRow(int row);
    int currentRow() const;

signals:
    // The user ticked (enabled) or unticked the source entry in the row.
    void sourceTicked(int row, bool enabled);
    // The pen was held on a package row, without moving off it, for the toolbar kit's
    // long-press time (LongPressButton::longPressTime()).
    void longPressed(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The accessibility bridge hears of the current and the selected row as a child of the
    // list's interface (PackageListAccessible), whose children are the rows on screen.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void tellAccessibility(QAccessible::Event event, const QModelIndex &index);

    PackageListModel *m_model;
    PackageListDelegate *m_delegate;
    QString m_emptyText;
    QTimer m_longPress;
    QPersistentModelIndex m_pressed;
    // Since the pen went down, as the scroller saw it.
    QElapsedTimer m_penDown;
};
