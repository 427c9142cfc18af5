/*
 * Fills a list once with headings and indented items, then tells the box's layout how much room it
 * needs. minimumSizeHint works that out anew at each call from the current rows, font and grid,
 * with besideText giving the width that the box takes up next to the list.
 */
#include "wordslist.h"

#include "widescrollbarstyle.h"

#include <QGridLayout>

#include <algorithm>

namespace {

// Items stand in from their heading.
const QString indent = QStringLiteral("    ");

} // namespace

WordsList::WordsList(const QList<BoxWords::ListSection> &sections, QWidget *box) : QListWidget(box)
{
    setObjectName(QStringLiteral("wordsList"));
    setAccessibleName(QStringLiteral("Packages"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // One item a line, whole: a name or a version is never broken, at a hyphen or anywhere.
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    WideScrollBarStyle::widen(this);
    for (const BoxWords::ListSection &section : sections) {
        auto *heading = new QListWidgetItem(section.heading, this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Enabled keeps the text from being greyed; without the other flags a row cannot be
        // selected or edited.
        heading->setFlags(Qt::ItemIsEnabled);
        for (const QString &item : section.items)
            (new QListWidgetItem(indent + item, this))->setFlags(Qt::ItemIsEnabled);
    }
}

QSize WordsList::minimumSizeHint() const
{
    const int rows = std::min(count(), linesShown);
    // Row 0 is a bold heading and stands for every row, as item sizes are uniform.
    const int rowHeight = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
    return {std::max(0, boxWidth - besideText()), rows * rowHeight + 2 * frameWidth()};
}

int WordsList::besideText() const
{
    const auto *grid =
        parentWidget() ? qobject_cast<const QGridLayout *>(parentWidget()->layout()) : nullptr;
    const int at = grid ? grid->indexOf(this) : -1;
    if (at < 0)
        return 0;
    const QMargins margins = grid->contentsMargins();
    int width = margins.left() + margins.right();
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    // With margins of 10 and 10, one column 48 wide and spacing 6 this gives 74, so the list asks
    // for 526. The list itself is not measured, as it starts at column; measuring it would call
    // minimumSizeHint again.
    for (int left = 0; left < column; ++left) {
        int widest = grid->columnMinimumWidth(left);
        for (int index = 0; index < grid->count(); ++index) {
            int itemRow, itemColumn, itemRowSpan, itemColumnSpan;
            grid->getItemPosition(index, &itemRow, &itemColumn, &itemRowSpan, &itemColumnSpan);
            if (itemColumn == left && itemColumnSpan == 1)
                widest = std::max(widest, grid->itemAt(index)->minimumSize().width());
        }
        width += widest + std::max(0, grid->horizontalSpacing());
    }
    return width;
}
