#include "kineticscroller.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVariant>

QScroller *KineticScroller::attach(QAbstractScrollArea *area)
{
    QWidget *viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport);
    // A list that moves past its ends would stand off its page boundaries, which the paging
    // arrows count from.
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(properties);
    return scroller;
}
