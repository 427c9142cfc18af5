#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One command of the history: when it ran, with which tool, what it was asked and what it
// did, the words of its outcome box and the output pane's text. It is written as plain text,
// one record a paragraph of "Field: value" lines, each further line of a value indented by a
// space; and it is read back as data alone, whatever a file holds: a line of the tool's
// output can never end a record or start a field, and every text shows as it reads.
class HistoryRecord
{
public:
    // The pane's lines that a record keeps: its first and its last ones, each cut.
    static constexpr int paneHead = 200;
    static constexpr int paneTail = 200;
    static constexpr int lineCut = 500;

    QDateTime time;       // local time, with its offset from UTC
    QString tool;         // "the classic ipkg"
    QString versionLine;  // the tool's own, "ipkg version 0.99.163"
    QString command;      // "install", "remove", "upgrade", "update", "bootstrap"
    QStringList names;    // what the command named: packages, or a package file's path
    QStringList packages; // the packages it changed, or would have, as the trial said
    QString outcome;      // completedWord, nothingChangedWord or failedWord
    QString title;        // the outcome box's
    QString text;
    QStringList output; // paneExcerpt() of the pane

    static const QString completedWord;
    static const QString nothingChangedWord;
    static const QString failedWord;

    // The pane's lines as a record keeps them: all of a short pane; of a long one the first
    // and the last, with a line between them that counts what was left out. Each line is cut
    // at lineCut characters.
    static QStringList paneExcerpt(const QStringList &paneLines);

    QByteArray toText() const;
    // The records of a history file's text, in the order they were written. A record cut
    // short (by a full disk, say) is read as far as it goes; text that is no record is
    // passed over.
    static QList<HistoryRecord> parse(QByteArrayView text);

    // The sheet's line of the record, seen at NOW: "12 Dec 14:02 · Installed aria2 and 8
    // more · Completed" (the year too when it is not NOW's).
    QString summary(const QDateTime &now) const;
    // What the command did, in words: "Installed aria2 and 8 more".
    QString action() const;
    // The record's texts for a sheet that shows it whole: the outcome box's title and text,
    // the names, and the pane's lines, each character that is not printable shown as "\uFFFD".
    QString shownTitle() const { return printable(title); }
    QString shownText() const { return printable(text); }
    QString shownOutput() const { return printable(output.join(QLatin1Char('\n'))); }
    QString shownCommand() const;

private:
    static QString shown(const QString &text);
    static QString printable(const QString &text);
};
