#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finds the lines that hold a search text anywhere, ignoring case, exactly as
// QString::indexOf(text, 0, Qt::CaseInsensitive) does. It runs on every keystroke over every
// package line, so the lines are case-folded once, and a text that extends the one before it
// is looked for only among the lines that matched that one.
class PackageFilter
{
public:
    void setLines(const QStringList &lines);
    QStringList matching(const QString &text);

private:
    static QString folded(const QString &text);

    QStringList m_lines;
    QStringList m_foldedLines; // made at the first search that needs them
    QString m_lastText;        // folded; the rows below are its matches
    QList<int> m_lastRows;
};
