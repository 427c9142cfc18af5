#pragma once

class QPlainTextEdit;
class QString;

// Writing into the read-only pane that shows the tool's output and the program's own lines.
class OutputPane
{
public:
    // A piece of the tool's output, exactly where the text before it ended, so that a line
    // split across two pieces stays one line; STARTSLINE puts a run's first piece on a line of
    // its own. The pane follows the end while it is scrolled to it.
    static void appendText(QPlainTextEdit *pane, const QString &text, bool startsLine);
    // A whole line of the program's own, on a line of its own.
    static void appendLine(QPlainTextEdit *pane, const QString &line);
};
