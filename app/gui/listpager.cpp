#include "listpager.h"

#include "bottombarwidget.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>
#include <QScroller>
#include <QStringList>

#include <algorithm>

ListPager::ListPager(QAbstractItemView *view, QuilletToolBar::BottomBarWidget *bar)
    : QObject(view), m_view(view), m_bar(bar)
{
    // Every change of the list, its size or its position comes here at most once per pass of
    // the event loop; a keystroke changes all three.
    m_update.setSingleShot(true);
    m_update.setInterval(0);
    connect(&m_update, &QTimer::timeout, this, &ListPager::update);
    QScrollBar *scrollBar = view->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &ListPager::scheduleUpdate);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &ListPager::scheduleUpdate);
    view->viewport()->installEventFilter(this);
    update();
}

void ListPager::setActive(bool on)
{
    m_active = on;
    update();
}

void ListPager::setWarning(const QString &warning)
{
    m_warning = warning;
    update();
}

void ListPager::setNote(const QString &note)
{
    m_note = note;
    update();
}

int ListPager::pageStep() const
{
    const QAbstractItemModel *model = m_view->model();
    if (!model || model->rowCount(m_view->rootIndex()) == 0)
        return 0;
    const int rowHeight = std::max(1, m_view->sizeHintForRow(0));
    const int fit = m_view->viewport()->height() / rowHeight;
    return std::max(1, fit - 1) * rowHeight;
}

int ListPager::pageCount() const
{
    const int step = pageStep();
    if (step == 0)
        return 0;
    const int maximum = m_view->verticalScrollBar()->maximum();
    return 1 + (maximum + step - 1) / step;
}

int ListPager::currentPage() const
{
    const int step = pageStep();
    if (step == 0)
        return 0;
    const QScrollBar *scrollBar = m_view->verticalScrollBar();
    const int pages = pageCount();
    if (scrollBar->value() >= scrollBar->maximum())
        return pages;
    // A list scrolled by other means than the arrows stands on the nearest page; only its
    // very end is the last one.
    const int page = 1 + (scrollBar->value() + step / 2) / step;
    return std::clamp(page, 1, std::max(1, pages - 1));
}

void ListPager::stopGliding()
{
    // A list still gliding from a flick would glide on past the page.
    if (QScroller::hasScroller(m_view->viewport()))
        QScroller::scroller(m_view->viewport())->stop();
}

void ListPager::pageUp()
{
    const int step = pageStep();
    if (step == 0)
        return;
    stopGliding();
    QScrollBar *scrollBar = m_view->verticalScrollBar();
    // Back to the page boundary above, so that pages stay where they were counted.
    const int value = scrollBar->value();
    scrollBar->setValue(std::max(0, ((value + step - 1) / step - 1) * step));
    update();
}

void ListPager::pageDown()
{
    const int step = pageStep();
    if (step == 0)
        return;
    stopGliding();
    QScrollBar *scrollBar = m_view->verticalScrollBar();
    scrollBar->setValue(std::min(scrollBar->maximum(), (scrollBar->value() / step + 1) * step));
    update();
}

bool ListPager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        scheduleUpdate();
    return QObject::eventFilter(watched, event);
}

void ListPager::scheduleUpdate()
{
    if (!m_update.isActive())
        m_update.start();
}

void ListPager::update()
{
    m_update.stop();
    const QScrollBar *scrollBar = m_view->verticalScrollBar();
    const int pages = pageCount();
    const bool moves = pages > 1;
    m_bar->setLeftArrowBtnEnable(m_active && moves && scrollBar->value() > 0);
    m_bar->setRightArrowBtnEnable(m_active && moves && scrollBar->value() < scrollBar->maximum());
    QStringList label;
    if (!m_warning.isEmpty())
        label << m_warning;
    if (moves)
        label << tr("Page %1 of %2").arg(currentPage()).arg(pages);
    if (!m_note.isEmpty())
        label << m_note;
    m_bar->setLabelText(label.join(QStringLiteral(" \u00b7 ")));
}
