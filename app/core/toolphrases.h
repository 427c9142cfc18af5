#pragma once

#include <QString>
#include <QStringList>

// The tools' own lines that say a command was refused or changed nothing, which every dialect
// and the reading of a trial run look for. The lines are matched trimmed and returned so.
class ToolPhrases
{
public:
    // A name that no package list holds or that is not installed, or a download that does not
    // match its list: the classic tool's refusals.
    static QStringList refusalLines(const QStringList &lines);
    // "No packages removed.", "... is up to date.", "Nothing to be done".
    static QStringList nothingChangedLines(const QStringList &lines);
    // Whether any of a failure's lines says that a package could not be downloaded:
    // "Failed to download ...", opkg's " * opkg_download_file: ...: No such file.".
    static bool saysDownloadFailed(const QStringList &lines);
};
