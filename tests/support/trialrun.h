/*
 * Carries the output, error lines and exit code of one trial run from a capture, or from a test
 * that fills the fields itself, to the CommandPreview built from them. The free functions forward
 * to the members, so that tests can write the calls shorter.
 */
#pragma once

#include "capture.h"
#include "commandpreview.h"
#include "packageupgrade.h"

#include <QMetaType>
#include <QStringList>

// What a trial run printed, from a capture of a real tool or written by a test, and its
// reading.
struct TrialRun
{
    QStringList out;
    QStringList err;
    int exitCode = 0;

    static TrialRun captured(const QString &dialect, const QString &name)
    {
        const Capture capture(dialect, name);
        // A missing capture ends the test program here, instead of passing on as a run that
        // printed nothing.
        if (!capture.exists())
            qFatal("no capture %s/%s", qPrintable(dialect), qPrintable(name));
        return {capture.outputLines(), capture.errorLines(), capture.exitCode()};
    }

    CommandPreview previewOf(CommandPreview::Command command, const QString &name,
                             const QStringList &upgradableLines = {}) const
    {
        return CommandPreview(command, name, out, err, exitCode,
                              PackageUpgrade::fromUpgradableLines(upgradableLines));
    }
};
// Lets a TrialRun be a column of a test's data table.
Q_DECLARE_METATYPE(TrialRun)

inline TrialRun captured(const QString &dialect, const QString &name)
{
    return TrialRun::captured(dialect, name);
}

inline CommandPreview previewOf(CommandPreview::Command command, const QString &name,
                                const TrialRun &run, const QStringList &upgradableLines = {})
{
    return run.previewOf(command, name, upgradableLines);
}
