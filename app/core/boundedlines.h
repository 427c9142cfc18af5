#pragma once

#include <QByteArray>
#include <QStringList>

// The lines of a stream that is only looked at, never kept whole: its first and its last lines
// up to a count each, every line cut at a length, so that a flood on the stream costs a fixed
// amount of memory. Lines are split on LF only; a CR right before an LF is dropped, any other
// CR reads as a space; the text is UTF-8, as the standard output's lines are.
class BoundedLines
{
public:
    static constexpr int keptAtEachEnd = 500;
    static constexpr int lineCut = 2000;

    void clear();
    // Bytes as they arrive, zero bytes already dropped.
    void add(const QByteArray &bytes);
    // Ends a last line that had no line break.
    void finish();

    // The first and the last lines, in order; lines dropped between them are left out.
    QStringList lines() const;

private:
    void endLine();

    QStringList m_head;
    QStringList m_tail;
    QByteArray m_open;
    bool m_openCut = false;
};
