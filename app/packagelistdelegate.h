#pragma once

#include <QStyledItemDelegate>

// Draws the package list as the default delegate does. The list has uniform item sizes, which
// keeps refilling it cheap but lets Qt size every row after one sample row; this delegate
// makes that sample the longest line, so long lines can still be scrolled into view.
class PackageListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row that stands for all rows' size; -1 lets each row stand for itself.
    void setSampleRow(int row) { sampleRow = row; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int sampleRow = -1;
};
