/*
 * Sizes a sheet from its parent's whole window: 768 by 988 gives 691 by 741.
 */
#include "sheetgeometry.h"

#include <QWidget>

void SheetGeometry::fitTo(QWidget *sheet, QWidget *parent)
{
    if (!parent) {
        sheet->resize(690, 740);
        return;
    }
    const QSize window = parent->window()->size();
    sheet->resize(window.width() * 9 / 10, window.height() * 3 / 4);
}
