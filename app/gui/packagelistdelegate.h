#pragma once

#include "packagelistmodel.h"

#include <QStyledItemDelegate>

// Draws the package list as the default delegate does, with room at the start of each package
// row for its marks (PackageMarkPainter), drawn from the row's PackageMarksRole. The list has
// uniform item sizes, which keeps refilling it cheap but lets Qt size every row after one
// sample row; this delegate makes that sample the widest line, so every line can be scrolled
// fully into view.
class PackageListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row that stands for all rows' size, -1 to let each row stand for itself; and, when
    // not -1, a width in pixels that no row's text is wider than, measured apart from the
    // style, which the sample's text width is raised to.
    void setSample(int row, int textWidth = -1)
    {
        sampleRow = row;
        sampleTextWidth = textWidth;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The keys tick a source entry as the default delegate lets them; the pen does not tick
    // it here, on its box alone: the list takes a tap anywhere on the row for a tick.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // A row longer than the model's shownRowLength is drawn cut, with a mark.
    static constexpr int shownRowLength = PackageListModel::shownRowLength;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The room that a row's marks take, before its text; none for a row without marks.
    static int markRoom(const QStyleOptionViewItem &option, const QModelIndex &index);

    int sampleRow = -1;
    int sampleTextWidth = -1;
};
