#pragma once

#include "charadvances.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of one package list, kept once: the text of all lines in one buffer of UTF-8
// with the place where each line begins, a case-folded copy for the search, and each line's
// width in pixels in the list's font.
//
// The folded copy holds every line folded character by character, as the case-insensitive
// comparison of QString folds, in UTF-8, each line followed by a separator byte that no
// folded text holds; a folded text is found in it exactly where QString::indexOf(text, 0,
// Qt::CaseInsensitive) finds the text in a line. Lines of ASCII, by far the most, are folded
// and measured by table as their bytes come.
//
// A list is either set from whole lines or made from the tool's output while it arrives:
// appendOutput() folds and measures what has come, and finishOutput() then takes the output
// itself, which the run kept anyway, as the lines' text. The output is split and decoded as
// ToolRun::outputLines() does.
class PackageLines
{
public:
    // No lines; widths measured with `advances`.
    explicit PackageLines(const CharAdvances &advances = CharAdvances());

    void setLines(const QStringList &lines);

    // `output` is the run's standard output so far, of which what came since the last call
    // is made into lines; it must begin with every byte given before.
    void appendOutput(QByteArrayView output);
    // `output` is the whole output, the same bytes as the last appendOutput() and any after.
    void finishOutput(QByteArray output);

    // Keeps the lines before the last completion line; false, with no lines kept, when there
    // is none.
    bool cutAtCompletionLine();
    // The last completion line, -1 when there is none.
    int lastCompletionLine() const;
    // The last line that reads `words` once trimmed, -1 when there is none; `words` is not
    // blank and neither begins nor ends with white space.
    int lastLineReading(const QString &words) const;
    // The last line before `before` (of all lines when -1) that is not blank (white space
    // only, as QString::trimmed() takes it), -1 when there is none.
    int lastNonBlankLine(int before = -1) const;
    // Keeps the first `count` lines.
    void truncate(int count);

    int count() const { return m_count; }
    // A line's text; with `atMost`, no more of it than that many characters.
    QString line(int row, qsizetype atMost = -1) const;
    // A line's bytes as the tool wrote them (UTF-8, or whatever it wrote), without the LF that
    // ends it; for reading parts of many lines without decoding each.
    QByteArrayView bytes(int row) const;
    int width(int row) const { return m_widths.at(row); }
    // The widest of all lines, -1 when there are none.
    int widestLine() const { return m_widestLine; }

    // The folded text of every line, and where each line begins in it; start(count()) is one
    // past the end.
    QByteArrayView folded() const { return QByteArrayView(m_folded).first(start(m_count)); }
    qsizetype start(int row) const { return m_starts.at(row); }
    // `text` folded as the lines are.
    static QByteArray foldedText(QStringView text);

private:
    // A line's bytes in the text, with its line end when it has one.
    QByteArrayView lineBytes(int row) const;
    void closeOutputLine(QByteArrayView output, qsizetype end, bool lineFeed);
    void addLine(QStringView text);
    void findWidest();

    CharAdvances m_advances;
    QByteArray m_text;
    // Offsets of 32 bits: a run's output is capped far below 4 GB, and so is its fold (at most
    // three times as long, a byte that is no UTF-8 folding to U+FFFD), while a list of a quarter
    // of a million lines keeps two offsets a line.
    QList<quint32> m_textStarts{0};
    QByteArray m_folded;
    QList<quint32> m_starts{0};
    QList<int> m_widths;
    int m_count = 0;
    int m_widestLine = -1;
    // The text came from the tool's output: a CR before an LF ends no line's text, and any
    // other CR shows as a space.
    bool m_fromOutput = false;

    // The output's open line, while it is made.
    qsizetype m_outputMade = 0;
    quint64 m_openUnits = 0;
    bool m_openBeyondAscii = false;
};
