#include "pencheckboxstyle.h"

#include "widescrollbarstyle.h"

#include <QWidget>

#include <algorithm>

int PenCheckBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                  const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
        return std::max(value, WideScrollBarStyle::minimumExtent);
    return value;
}

void PenCheckBoxStyle::enlarge(QWidget *widget)
{
    auto *style = new PenCheckBoxStyle;
    // A widget does not own its style; this one does, and outlives its children's use of it.
    style->setParent(widget);
    widget->setStyle(style);
}
