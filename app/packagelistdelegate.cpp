#include "packagelistdelegate.h"

#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>

QSize PackageListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    if (sampleRow < 0 || !model || sampleRow >= model->rowCount(index.parent()))
        return QStyledItemDelegate::sizeHint(option, index);

    const QModelIndex sample = model->index(sampleRow, index.column(), index.parent());
    QSize size = QStyledItemDelegate::sizeHint(option, sample);
    // A row drawn cut is as wide as the style makes its shown text.
    const bool drawnCut = sample.data(Qt::DisplayRole).toString().size() > shownRowLength;
    if (sampleTextWidth >= 0 && !drawnCut) {
        // The style's width is the text's plus what it puts around it (margins, a check box);
        // keep what it puts around and take the given text width where it is wider.
        QStyleOptionViewItem sampleOption = option;
        initStyleOption(&sampleOption, sample);
        const int styleTextWidth =
            qCeil(QFontMetricsF(sampleOption.font).horizontalAdvance(sampleOption.text));
        size.setWidth(std::max(size.width(), size.width() - styleTextWidth + sampleTextWidth));
    }
    return size;
}

void PackageListDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > shownRowLength)
        option->text = option->text.left(shownRowLength) + QStringLiteral(" [line cut]");
}
