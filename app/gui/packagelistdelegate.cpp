/*
 * Measures and draws the rows of the list. sizeHint() measures the row asked for or, once
 * setSample() has named one, that sample row, then adds the room from markRoom(). paint() sets the
 * same room aside and draws the marks in it, so both must keep using markRoom(). The text of both
 * passes through initStyleOption(), so a long row is measured as cut as it is drawn.
 */
#include "packagelistdelegate.h"

#include "packagelistmodel.h"
#include "packagemarkpainter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

int PackageListDelegate::markRoom(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The role's presence decides, not the state in it: a package that draws no mark still gets
    // the room, which keeps the texts aligned. A font height of 20 gives 40 pixels.
    if (!index.data(PackageListModel::PackageMarksRole).isValid())
        return 0;
    return PackageMarkPainter::sizeFor(option.fontMetrics.height()).width();
}

QSize PackageListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    // The view sets the sample before it changes the rows, so the sample may lie past the model's
    // end for a while; the row then stands for itself.
    if (sampleRow < 0 || !model || sampleRow >= model->rowCount(index.parent())) {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + markRoom(option, index), size.height()};
    }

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
        // A style width of 210 for a text of 200 leaves 10 around it: a given width of 230 makes
        // 240, while 190 would make 200, so 210 stays.
        size.setWidth(std::max(size.width(), size.width() - styleTextWidth + sampleTextWidth));
    }
    size.setWidth(size.width() + markRoom(option, sample));
    return size;
}

void PackageListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const int room = markRoom(option, index);
    if (room == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The text begins after the marks; a selected row's highlight covers them too.
    const QRect marks(option.rect.left(), option.rect.top(), room, option.rect.height());
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(marks, option.palette.brush(QPalette::Highlight));
    QStyleOptionViewItem text = option;
    // QRect::right() is left + width - 1, hence the 1: with left 0 and room 40 the text starts at
    // 40.
    text.rect.setLeft(marks.right() + 1);
    QStyledItemDelegate::paint(painter, text, index);
    const auto state = PackageMarks::State(index.data(PackageListModel::PackageMarksRole).toInt());
    PackageMarkPainter::paint(
        painter, marks, state,
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
}

bool PackageListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The view's mouseReleaseEvent() toggles the entry itself, after the base class has handled
    // the release; a toggle here as well would undo that one.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return false;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

void PackageListDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > shownRowLength)
        option->text = option->text.left(shownRowLength) + QStringLiteral(" [line cut]");
}
