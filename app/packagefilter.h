#pragma once

#include "charadvances.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Finds the lines that hold a search text anywhere, ignoring case, exactly as
// QString::indexOf(text, 0, Qt::CaseInsensitive) does, and knows the widest of them in the
// font they are shown in. It runs on every keystroke over every package line, so each line is
// case-folded and measured once when the lines are set, all folded lines are kept in one
// buffer that a search runs through in one pass, and a text that extends the one before it
// is looked for only among the lines that matched that one.
class PackageFilter
{
public:
    // The font the lines are shown in; lines set before are measured again.
    void setFont(const QFont &font);
    void setLines(const QStringList &lines);
    QStringList matching(const QString &text);

    // Of the lines that matching() last returned: the position of the widest, -1 when there
    // are none, and its width in pixels, never narrower than the line is drawn.
    int widestMatch() const { return m_widestMatch; }
    int widestMatchWidth() const { return m_widestMatchWidth; }

private:
    template <typename Buffer> void fold(Buffer &buffer);
    template <typename View> QList<int> find(View folded, View wanted, bool narrowing) const;
    bool foldedText(const QString &text, QString &wanted) const;

    CharAdvances m_advances;
    QStringList m_lines;
    // Every line folded, one after another, each followed by a separator that no folded text
    // holds, so that a match never spans two lines. Lines of Latin-1 text only are kept as
    // bytes; m_folded16 is used when some line holds a character beyond Latin-1.
    QByteArray m_folded8;
    QString m_folded16;
    bool m_wide = false;
    QList<qsizetype> m_starts; // where each line begins in the buffer, and one past the end
    QList<int> m_widths;       // pixels
    int m_widestLine = -1;

    QString m_lastText; // folded as the buffer is; the rows below are its matches
    QList<int> m_lastRows;
    int m_widestMatch = -1;
    int m_widestMatchWidth = 0;
};
