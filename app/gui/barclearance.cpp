#include "barclearance.h"

#include <QEvent>
#include <QMargins>
#include <QWidget>

BarClearance::BarClearance(QWidget *window, QWidget *bar)
    : QObject(window), window(window), bar(bar)
{
    window->installEventFilter(this);
    bar->installEventFilter(this);
    apply();
}

bool BarClearance::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == window && type == QEvent::Resize) ||
        (watched == bar && (type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)))
        apply();
    return QObject::eventFilter(watched, event);
}

void BarClearance::apply()
{
    // The window's layout (a main window's included) lays its content out in the contents
    // rectangle. Setting the same margins again changes nothing, so the resize that a change
    // of margins sends does not come back here for good.
    QMargins margins = window->contentsMargins();
    margins.setBottom(bar->isHidden() ? 0 : qMax(0, window->height() - bar->y()));
    window->setContentsMargins(margins);
}
