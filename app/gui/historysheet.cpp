/*
 * Shows a list of records on one page of a stack and a single record on the other. The constructor
 * builds both pages and ends in showRows(); a tap or an activation leads to showRecord(), which
 * fills the second page from m_records, and Back returns through showRows(). Those two methods
 * keep the page, the Back button, the focus and m_shown in step, so a change of page belongs in
 * them.
 */
#include "historysheet.h"
#include "sheetgeometry.h"

#include "choosersheet.h"
#include "messageboxstyler.h"
#include "widescrollbarstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // A QLabel guesses by default whether its text is rich; with PlainText, tags in a record show
    // as they are written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton *sheetButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(button->minimumSize().expandedTo(MessageBoxStyler::minimumButtonSize));
    // Otherwise Enter on a row could also press this button once the dialog gets the key.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The records and the time are kept, so that showRecord() can later build the heading from the
// same summary as the row.
HistorySheet::HistorySheet(const QList<HistoryRecord> &records, const QDateTime &now,
                           const QFont &font, QWidget *parent)
    : QDialog(parent), m_records(records), m_now(now)
{
    setObjectName(QStringLiteral("HistorySheet"));
    setWindowTitle(tr("History"));
    setFont(font);
    SheetGeometry::fitTo(this, parent);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    // The rows.
    auto *rowsPage = new QWidget(m_pages);
    auto *rowsLayout = new QVBoxLayout(rowsPage);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *title = plainLabel(QStringLiteral("label_heading"), rowsPage);
    title->setText(tr("What was done, the newest first. Tap a command to see its output."));
    rowsLayout->addWidget(title);
    m_list = new QListWidget(rowsPage);
    m_list->setObjectName(QStringLiteral("listWidget_history"));
    m_list->setAccessibleName(tr("History"));
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WideScrollBarStyle::widen(m_list);
    // A row's number is its index in m_records, which showRecord() relies on: sorting or filtering
    // the list alone would open the wrong record. The order is the caller's.
    for (const HistoryRecord &record : std::as_const(m_records)) {
        auto *item = new QListWidgetItem(record.summary(m_now), m_list);
        item->setSizeHint(QSize(0, ChooserSheet::rowHeight));
    }
    rowsLayout->addWidget(m_list, 1);
    m_empty = plainLabel(QStringLiteral("label_empty"), rowsPage);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setText(tr("Nothing has been recorded yet: each install, remove, upgrade and "
                        "update is recorded here when it ends."));
    rowsLayout->addWidget(m_empty, 1);
    m_list->setVisible(!m_records.isEmpty());
    m_empty->setVisible(m_records.isEmpty());
    m_pages->addWidget(rowsPage);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showRecord(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { showRecord(m_list->row(item)); });

    // One record.
    auto *recordPage = new QWidget(m_pages);
    auto *recordLayout = new QVBoxLayout(recordPage);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    m_heading = plainLabel(QStringLiteral("label_record"), recordPage);
    QFont headingFont = font;
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    recordLayout->addWidget(m_heading);
    m_words = plainLabel(QStringLiteral("label_words"), recordPage);
    recordLayout->addWidget(m_words);
    m_output = new QPlainTextEdit(recordPage);
    m_output->setObjectName(QStringLiteral("plainTextEdit_record"));
    m_output->setAccessibleName(tr("Output of the command"));
    m_output->setReadOnly(true);
    m_output->setUndoRedoEnabled(false);
    m_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    WideScrollBarStyle::widen(m_output);
    recordLayout->addWidget(m_output, 1);
    // Added second, so its index is 1; showRecord() and showRows() switch pages by these numbers.
    m_pages->addWidget(recordPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_back = sheetButton(tr("Back"), QStringLiteral("pushButton_back"), this);
    m_close = sheetButton(tr("Close"), QStringLiteral("pushButton_close"), this);
    buttons->addWidget(m_back);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &HistorySheet::showRows);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, since it uses the stack, the list and the Back button made above.
    showRows();
}

void HistorySheet::showRecord(int row)
{
    // Callers outside the class can pass a row too: with 5 records, 0 to 4 pass, and -1 or 5
    // leaves the page as it is.
    if (row < 0 || row >= m_records.size())
        return;
    const HistoryRecord &record = m_records.at(row);
    m_shown = row;
    m_heading->setText(record.summary(m_now));
    // Blocks are parted by an empty line: command C with shown title T and text W reads C, an
    // empty line, T, W. With title and text both empty, the command stands alone.
    QStringList words{record.shownCommand()};
    if (!record.title.isEmpty() || !record.text.isEmpty())
        words << record.shownTitle() + QLatin1Char('\n') + record.shownText();
    m_words->setText(words.join(QStringLiteral("\n\n")));
    m_output->setPlainText(record.output.isEmpty() ? tr("The command wrote nothing.")
                                                   : record.shownOutput());
    m_pages->setCurrentIndex(1);
    m_back->show();
    m_output->setFocus(Qt::OtherFocusReason);
}

void HistorySheet::showRows()
{
    m_shown = -1;
    m_pages->setCurrentIndex(0);
    // Hidden before the focus is set: hiding a button that has the focus passes it to another
    // widget, and the list is to have it.
    m_back->hide();
    m_list->setFocus(Qt::OtherFocusReason);
}
