#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// How old the tool's package lists are: the time since the newest of its list files was
// written, which is when an update last fetched one. Lists older than two weeks, or none at
// all, are worth an update before anything is installed from them.
class ListsAge
{
public:
    static constexpr int oldAfterDays = 14;

    // The list files that the tool keeps (PackageTool::packageListFiles()), seen at NOW.
    // PACKAGESLISTED: the tool lists packages, so that lists it keeps somewhere else than
    // where they are looked for are there, of an age that is not known.
    static ListsAge of(const QStringList &listFiles, const QDateTime &now,
                       bool packagesListed = false);

    bool missing() const { return m_missing; }
    // Whole days since the newest list was written; 0 for lists from the future.
    int days() const { return m_days; }
    bool isOld() const { return m_missing || m_days > oldAfterDays; }

    // What the pane and the label over the bar say of lists that are old or missing: "The
    // package lists are 45 days old: tap Update."; empty for lists that are fine.
    QString warning() const;
    // What a failed download adds to its box when the lists are old; empty when they are
    // not.
    QString downloadHint() const;

private:
    bool m_missing = true;
    int m_days = 0;
};
