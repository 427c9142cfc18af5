#include "packagelistview.h"

#include "longpressbutton.h"
#include "packagelistaccessible.h"
#include "packagelistdelegate.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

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
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every entry is one line in one font, so all rows are the same size; saying so keeps
    // showing a list of a quarter of a million lines cheap.
    setUniformItemSizes(true);
    connect(m_model, &PackageListModel::sourceTicked, this, &PackageListView::sourceTicked);
    m_longPress.setSingleShot(true);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressed.isValid())
            emit longPressed(m_pressed.row());
        m_pressed = QPersistentModelIndex();
    });
    // A list that changes under the pen ends the press.
    connect(m_model, &QAbstractItemModel::modelReset, &m_longPress, &QTimer::stop);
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
    if (event->button() == Qt::LeftButton && at.isValid() && !m_model->showsSources())
        m_longPress.start(LongPressButton::longPressTime());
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
    QListView::mouseReleaseEvent(event);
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

void PackageListView::setSourceEntries(const QList<SourceFiles::Source> &entries)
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
    // just ticked stays under the pen.
    const bool again = m_model->showsSources();
    const QPoint at(horizontalScrollBar()->value(), verticalScrollBar()->value());
    m_delegate->setSample(widest);
    m_model->setSourceEntries(entries);
    if (!again) {
        scrollToTop();
        return;
    }
    // The scroll ranges follow the new rows only once they are laid out.
    doItemsLayout();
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
