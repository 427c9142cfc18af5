#pragma once

class QAbstractScrollArea;
class QScroller;

// Drag and fling for a pen: a scroll area whose contents follow a pen drawn across them and
// glide on after a flick, through Qt's QScroller on the area's viewport with the left-button
// gesture. A tap still reaches the contents as a press and a release; a drag reaches them not
// at all (a press already given them, after the pen rested, ends as a release far off). The
// contents stay within their scroll range: no overshoot past either end.
class KineticScroller
{
public:
    // The area's scroller, made for it on the first call.
    static QScroller *attach(QAbstractScrollArea *area);
};
