#include "widescrollbarstyle.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

int WideScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                    const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_ScrollBarExtent)
        return std::max(value, minimumExtent);
    return value;
}

void WideScrollBarStyle::widen(QAbstractScrollArea *area)
{
    auto *style = new WideScrollBarStyle;
    // A widget does not own its style; the area does, and outlives its scroll bars' use of it.
    style->setParent(area);
    area->verticalScrollBar()->setStyle(style);
    area->horizontalScrollBar()->setStyle(style);
}
