#pragma once

#include <QObject>
#include <QTimer>

class QAbstractItemView;
namespace QuilletToolBar {
class BottomBarWidget;
}

// Pages a list with the bar's two arrows, for a pen that cannot drag a list along: a page is
// the rows that fit in the list, less one, so that the row at the bottom of one page is at
// the top of the next. Each arrow is enabled only while the list can move its way and paging
// is on, and the bar's label says which page is in view while the list has more than one.
class ListPager : public QObject
{
    Q_OBJECT

public:
    ListPager(QAbstractItemView *view, QuilletToolBar::BottomBarWidget *bar);

    // Paging is off while a run is under way; the label still says where the list is.
    void setActive(bool on);
    bool isActive() const { return m_active; }
    // A text that the label shows beside the page ("2 upgrades available"), or alone on a
    // list of one page; none when empty.
    void setNote(const QString &note);
    // A text that comes first in the label, before the page ("The package lists are 45 days
    // old: tap Update."); none when empty.
    void setWarning(const QString &warning);

    void pageUp();
    void pageDown();

    // Pages in the list and the one in view, counted from 1; 0 of 0 when the list is empty.
    int pageCount() const;
    int currentPage() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The scroll distance of one page, in pixels; 0 when the list is empty.
    int pageStep() const;
    void stopGliding();
    void scheduleUpdate();
    void update();

    QAbstractItemView *m_view;
    QuilletToolBar::BottomBarWidget *m_bar;
    bool m_active = false;
    QString m_note;
    QString m_warning;
    QTimer m_update;
};
