#include "packagelistdelegate.h"

QSize PackageListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    if (sampleRow >= 0 && model && sampleRow < model->rowCount(index.parent()))
        return QStyledItemDelegate::sizeHint(
            option, model->index(sampleRow, index.column(), index.parent()));
    return QStyledItemDelegate::sizeHint(option, index);
}
