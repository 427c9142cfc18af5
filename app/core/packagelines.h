#pragma once

#include "charadvances.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of one package list, kept once: the text of all lines in one buffer of UTF-8
// with the place where each line begins, and each line's width in pixels in the list's font.
// Nothing else the size of the text is kept: the search reads the text itself (PackageFilter),
// and only the few lines that are not plain ASCII are listed apart, for it to decode.
//
// A list is either set from whole lines or made from the tool's output while it arrives: the
// output's bytes are added as they come and become the lines' text (addOutput()), made into
// lines a slice at a time (makeLines()), and the last line is closed when the output has ended
// (finishOutput()). The output is split and decoded as ToolRun::outputLines() does.
class PackageLines
{
public:
    // What makes a line other than plain: its bytes are then not its characters one for one.
    enum LineFlag : quint8 {
        BeyondAscii = 1, // a byte beyond ASCII: UTF-8, or bytes that are none
        Control = 2,     // a CR, a zero or (in a line set whole) a line feed
    };
    struct SpecialLine
    {
        int row;
        quint8 flags;
    };

    // No lines; widths measured with `advances`.
    explicit PackageLines(const CharAdvances &advances = CharAdvances());

    void setLines(const QStringList &lines);

    // Takes the bytes over as the next part of the output: the first part is moved in as it
    // is, later ones are appended. No line is made yet.
    void addOutput(QByteArray bytes);
    // Makes lines of at most `most` more of the bytes added; returns how many were made.
    qsizetype makeLines(qsizetype most);
    // Whether every byte added has been made into lines.
    bool allMade() const { return m_outputMade >= m_text.size(); }
    // The output has ended: what is left is made into lines, and a last line without an LF
    // ends with it.
    void finishOutput();

    // The same from the output as a whole: `output` is the run's standard output so far, of
    // which what came since the last call is added and made into lines; it must begin with
    // every byte given before.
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

    // The bytes of every line, each followed by its LF (the last line of an output may have
    // none), and where each line begins in them; textStart(count()) is one past the end of
    // the last line's LF.
    QByteArrayView text() const;
    qsizetype textStart(int row) const { return m_textStarts.at(row); }
    // The line whose bytes hold the byte at `offset` of text(), looked for from `from` on.
    int rowAt(qsizetype offset, int from = 0) const;
    // The lines that are not plain, in order: of a feed in English, hardly any.
    const QList<SpecialLine> &specialLines() const { return m_special; }
    // Every byte held for the lines' text, made into lines or not.
    qsizetype textBytes() const { return m_text.size(); }

private:
    // A line's bytes in the text, with its line end when it has one.
    QByteArrayView lineBytes(int row) const;
    void closeOutputLine(qsizetype end, bool lineFeed);
    void addLine(QStringView text);
    void findWidest();

    CharAdvances m_advances;
    QByteArray m_text;
    // Offsets of 32 bits: a run's output is capped far below 4 GB, while a list of a quarter
    // of a million lines keeps an offset a line.
    QList<quint32> m_textStarts{0};
    QList<int> m_widths;
    QList<SpecialLine> m_special;
    int m_count = 0;
    int m_widestLine = -1;
    // The text came from the tool's output: a CR before an LF ends no line's text, and any
    // other CR shows as a space.
    bool m_fromOutput = false;

    // The output's open line, while it is made.
    qsizetype m_outputMade = 0;
    quint64 m_openUnits = 0;
    quint8 m_openFlags = 0;
};
