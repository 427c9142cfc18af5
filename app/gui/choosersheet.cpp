/*
 * Builds a dialog that offers rows of text and remembers which one ended it. The constructor lays
 * out heading, list, empty text and Close; setRows() then fills the list and decides whether the
 * list or the empty text shows. A tap or an activation goes through choose(), which stores the row
 * and accepts, while Close rejects and leaves the stored row alone.
 */
#include "choosersheet.h"
#include "sheetgeometry.h"

#include "messageboxstyler.h"
#include "widescrollbarstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ChooserSheet::ChooserSheet(const QString &title, const QString &heading, const QFont &font,
                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChooserSheet"));
    setWindowTitle(title);
    setFont(font);
    SheetGeometry::fitTo(this, parent);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(heading, this);
    label->setObjectName(QStringLiteral("label_heading"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont headingFont = font;
    headingFont.setBold(true);
    label->setFont(headingFont);
    layout->addWidget(label);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget_rows"));
    m_list->setAccessibleName(title);
    m_list->setUniformItemSizes(true);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WideScrollBarStyle::widen(m_list);
    layout->addWidget(m_list, 1);
    // A tap chooses; a pen that presses and lets go on the same row is a tap.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Where the style activates items on a single click, one tap emits both signals and choose()
    // runs twice with the same row.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("label_empty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    layout->addWidget(m_empty, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("pushButton_close"));
    m_close->setMinimumSize(m_close->minimumSize().expandedTo(MessageBoxStyler::minimumButtonSize));
    // Enter pressed in the list also reaches the dialog, which would press an auto-default button:
    // Close would then follow the choice.
    m_close->setAutoDefault(false);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void ChooserSheet::setRows(const QStringList &rows, int current)
{
    m_list->clear();
    for (const QString &row : rows) {
        auto *item = new QListWidgetItem(row, m_list);
        // Width 0 keeps a long row from asking for more room than the list has; it is elided, and
        // the tooltip holds the whole text.
        item->setSizeHint(QSize(0, rowHeight));
        item->setToolTip(row);
    }
    const bool empty = rows.isEmpty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    // Of three rows, 0 to 2 are taken; -1 or 3 selects nothing.
    if (current >= 0 && current < rows.size()) {
        m_list->setCurrentRow(current);
        m_list->scrollToItem(m_list->item(current), QAbstractItemView::PositionAtCenter);
    }
    m_list->setFocus(Qt::OtherFocusReason);
}

void ChooserSheet::setEmptyText(const QString &text)
{
    m_empty->setText(text);
}

void ChooserSheet::choose(int row)
{
    if (row < 0)
        return;
    // Stored before accept(), since that ends exec() and the caller may read chosenRow() at once.
    m_chosen = row;
    accept();
}
