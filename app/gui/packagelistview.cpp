#include "packagelistview.h"

#include "kineticscroller.h"
#include "longpressbutton.h"
#include "packagelistaccessible.h"
#include "packagelistdelegate.h"
#include "pencheckboxstyle.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>

namespace {

// Space around the text of an empty list.
const int emptyTextMargin = 12;

} // namespace

PackageListView::PackageListView(QWidget *parent)
    : QListView(parent), m_model(new PackageListModel(this)),
      m_delegate(new PackageListDelegate(this))
{
    // A screen reader is told of the rows on screen, not of every row (PackageListAccessible).
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(PackageListAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // The source entries' check boxes, large enough for a pen.
    PenCheckBoxStyle::enlarge(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every entry is one line in one font, so all rows are the same size; saying so keeps
    // showing a list of a quarter of a million lines cheap.
    setUniformItemSizes(true);
    connect(m_model, &PackageListModel::sourceTicked, this, &PackageListView::sourceTicked);
    m_longPress.setSingleShot(true);
    // Counted from the pen's press, to the millisecond rather than a coarse timer's 5 %.
    m_longPress.setTimerType(Qt::PreciseTimer);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressed.isValid())
            emit longPressed(m_pressed.row());
        m_pressed = QPersistentModelIndex();
    });
    // A list that changes under the pen ends the press.
    connect(m_model, &QAbstractItemModel::modelReset, &m_longPress, &QTimer::stop);

    // The pen drags the list and flicks it on. The scroller holds a press back until it
    // knows that the pen does not drag; the long press counts from the pen's own press.
    QScroller *scroller = KineticScroller::attach(this);
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Pressed) {
            m_penDown.start();
        } else if (state == QScroller::Dragging) {
            // The pen rested long enough for its press to be given, then dragged: no long
            // press, no tick. (The view itself gives back the selection of before the press.)
            m_longPress.stop();
            m_pressed = QPersistentModelIndex();
        }
    });
}

// QListView would number the row among all rows; it is numbered among those on screen, after
// the base class has scrolled the current one into view.
void PackageListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (current.isValid() && hasFocus())
        tellAccessibility(QAccessible::Focus, current);
}

void PackageListView::selectionChanged(const QItemSelection &selected,
                                       const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    tellAccessibility(QAccessible::SelectionAdd, selected.indexes().value(0));
    tellAccessibility(QAccessible::SelectionRemove, deselected.indexes().value(0));
}

void PackageListView::tellAccessibility(QAccessible::Event type, const QModelIndex &index)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    auto *list = static_cast<PackageListAccessible *>(QAccessible::queryAccessibleInterface(this));
    // A row off screen is told as the list itself.
    QAccessibleEvent event(this, type);
    event.setChild(list ? list->childIndexOfRow(index.row()) : -1);
    QAccessible::updateAccessibility(&event);
}

void PackageListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    m_longPress.stop();
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressed = at;
    if (event->button() == Qt::LeftButton && at.isValid() && !m_model->showsSources()) {
        // A press that the scroller held back comes while the pen is still down; the time
        // held counts.
        const QScroller *scroller = QScroller::scroller(viewport());
        const qint64 held = scroller->state() == QScroller::Pressed && m_penDown.isValid()
                                ? m_penDown.elapsed()
                                : 0;
        m_longPress.start(int(qMax<qint64>(0, LongPressButton::longPressTime() - held)));
    }
}

void PackageListView::mouseMoveEvent(QMouseEvent *event)
{
    // A pen that slides off the row it pressed is no long press.
    if (m_longPress.isActive() && indexAt(event->position().toPoint()) != m_pressed)
        m_longPress.stop();
    QListView::mouseMoveEvent(event);
}

void PackageListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    // The pen has no precise aim: a tap anywhere on a source entry, from press to release on
    // the same entry, ticks or unticks it as a tap on its box would.
    const QPersistentModelIndex at(indexAt(event->position().toPoint()));
    const bool tap = event->button() == Qt::LeftButton && at.isValid() && at == m_pressed;
    QListView::mouseReleaseEvent(event);
    // The view's own handling of the release may change the list (through clicked()); only an
    // entry still there is ticked.
    if (tap && at.isValid() && m_model->showsSources() &&
        (m_model->flags(at) & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled)) ==
            (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled)) {
        const bool ticked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(at, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    m_pressed = QPersistentModelIndex();
}

void PackageListView::setPackageRows(std::shared_ptr<const PackageLines> lines, QList<int> rows,
                                     int widest, int widestWidth)
{
    // The widest line sets the width that the list can be scrolled across; the size sample
    // is set before the rows, which are laid out by it.
    m_delegate->setSample(widest, widestWidth);
    m_model->setPackageRows(std::move(lines), std::move(rows));
    scrollToTop();
}

void PackageListView::setSourceEntries(const QList<SourceFiles::Source> &entries, bool keepPlace)
{
    // The widest entry sizes every row, so that each address can be scrolled into view; there
    // are few, so each is measured as drawn.
    const QFontMetrics metrics(font());
    int widest = -1;
    int widestWidth = 0;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const int width = metrics.horizontalAdvance(entries.at(row).entryText());
        if (widest < 0 || width > widestWidth) {
            widest = int(row);
            widestWidth = width;
        }
    }
    // Sources read again while they are shown keep the list where it was, so that the entry
    // just ticked stays under the pen, and stays the selected one for the keys.
    const bool again = keepPlace && m_model->showsSources();
    const QPoint at(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int current = currentRow();
    m_delegate->setSample(widest);
    m_model->setSourceEntries(entries);
    if (!again) {
        scrollToTop();
        return;
    }
    // The scroll ranges follow the new rows only once they are laid out.
    doItemsLayout();
    if (current >= 0 && current < m_model->rowCount())
        selectionModel()->setCurrentIndex(m_model->index(current, 0),
                                          QItemSelectionModel::ClearAndSelect);
    horizontalScrollBar()->setValue(at.x());
    verticalScrollBar()->setValue(at.y());
}

void PackageListView::setEmptyText(const QString &text)
{
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    viewport()->update();
}

int PackageListView::count() const
{
    return m_model->rowCount();
}

QString PackageListView::entryText(int row) const
{
    return m_model->entryText(row);
}

QStringList PackageListView::selectedEntryTexts() const
{
    QStringList texts;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected)
        texts << m_model->entryText(index.row());
    return texts;
}

void PackageListView::setCurrentRow(int row)
{
    setCurrentIndex(m_model->index(row, 0));
}

int PackageListView::currentRow() const
{
    return currentIndex().row();
}

void PackageListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_model->rowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(emptyTextMargin, emptyTextMargin, -emptyTextMargin,
                                                 -emptyTextMargin),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}
