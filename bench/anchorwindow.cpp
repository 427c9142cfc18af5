/*
 * Runs the tool and turns its output into list rows. start() launches it, readOutput gathers bytes
 * as they come, and toolFinished cuts them into lines and calls filter, which also runs at every
 * change of the search text. When rows are to be hidden, toolFinished fills the list and filter
 * only shows or hides; otherwise filter does the filling. The load counter rises last, so whoever
 * sees it rise finds the list filled.
 */
#include "anchorwindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AnchorWindow::AnchorWindow(const QString &tool, bool hidesRows)
    : toolPath(tool), hidesRows(hidesRows)
{
    auto *layout = new QVBoxLayout(this);
    auto *searchRow = new QHBoxLayout;
    searchEdit = new QLineEdit(this);
    clear = new QPushButton(QStringLiteral("Clear"), this);
    searchRow->addWidget(searchEdit);
    searchRow->addWidget(clear);
    layout->addLayout(searchRow);
    listWidget = new QListWidget(this);
    listWidget->setUniformItemSizes(true);
    layout->addWidget(listWidget);
    resize(768, 988);

    connect(searchEdit, &QLineEdit::textChanged, this, &AnchorWindow::filter);
    connect(clear, &QPushButton::clicked, searchEdit, &QLineEdit::clear);
    connect(&process, &QProcess::readyReadStandardOutput, this, &AnchorWindow::readOutput);
    connect(&process, &QProcess::finished, this, &AnchorWindow::toolFinished);
}

AnchorWindow::~AnchorWindow()
{
    // The process object ends a running tool as it goes, after the buffers it would report
    // into are gone.
    disconnect(&process, nullptr, this, nullptr);
}

void AnchorWindow::start()
{
    output.clear();
    process.start(toolPath, {QStringLiteral("list")});
    // With its input closed, a tool that asks a question reads end of file instead of waiting.
    process.closeWriteChannel();
}

void AnchorWindow::readOutput()
{
    const QByteArray bytes = process.readAllStandardOutput();
    if (output.size() < bufferCap)
        output.append(bytes.left(bufferCap - output.size()));
}

void AnchorWindow::toolFinished()
{
    // Picks up bytes still unread when the process ends.
    readOutput();
    lines.clear();
    // The last completion line, looked for from the end; without one there is no list.
    const QByteArrayView bytes(output);
    qsizetype lineEnd = bytes.size();
    qsizetype completion = -1;
    // Walks the lines backwards. With a line "a" and then the completion line, 27 bytes with their
    // newlines, the first pass sees the empty piece at 27, the second starts at 2 and matches, so
    // completion is 2. At lineEnd 0 the search is skipped, as a position of -1 would mean the last
    // byte.
    while (lineEnd >= 0) {
        const qsizetype lineStart = lineEnd > 0 ? bytes.lastIndexOf('\n', lineEnd - 1) + 1 : 0;
        if (bytes.sliced(lineStart, lineEnd - lineStart).trimmed() == "Successfully terminated.") {
            completion = lineStart;
            break;
        }
        lineEnd = lineStart - 1;
    }
    // Each line before completion ends in a newline, so indexOf finds one every time; with
    // completion at -1 or 0 the loop does not run.
    for (qsizetype start = 0; start < completion;) {
        const qsizetype end = bytes.indexOf('\n', start);
        lines << QString::fromLatin1(bytes.sliced(start, end - start));
        start = end + 1;
    }
    output.clear();
    if (hidesRows) {
        listWidget->clear();
        listWidget->addItems(lines);
    }
    filter(searchEdit->text());
    ++loads;
}

void AnchorWindow::filter(const QString &text)
{
    if (hidesRows) {
        for (int row = 0; row < lines.size(); ++row) {
            const bool hide = !text.isEmpty() && !lines.at(row).contains(text, Qt::CaseInsensitive);
            if (listWidget->isRowHidden(row) != hide)
                listWidget->setRowHidden(row, hide);
        }
        return;
    }
    QStringList shown;
    if (text.isEmpty()) {
        shown = lines;
    } else {
        for (const QString &line : std::as_const(lines)) {
            if (line.contains(text, Qt::CaseInsensitive))
                shown << line;
        }
    }
    listWidget->clear();
    listWidget->addItems(shown);
}

void AnchorWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        close();
    else
        QWidget::keyPressEvent(event);
}
