/*
 * Text goes in through a cursor made on the pane's document, so the pane's own cursor and
 * selection are not what places it.
 */
#include "outputpane.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

void OutputPane::appendText(QPlainTextEdit *pane, const QString &text, bool startsLine)
{
    QScrollBar *scrollBar = pane->verticalScrollBar();
    // Read before the insertion, which can raise the maximum and leave the old value short of it.
    const bool atBottom = scrollBar->value() == scrollBar->maximum();
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    if (startsLine && !cursor.atBlockStart())
        cursor.insertBlock();
    cursor.insertText(text);
    if (atBottom)
        scrollBar->setValue(scrollBar->maximum());
}

void OutputPane::appendLine(QPlainTextEdit *pane, const QString &line)
{
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.atBlockStart())
        cursor.insertBlock();
    cursor.insertText(line + QLatin1Char('\n'));
}
