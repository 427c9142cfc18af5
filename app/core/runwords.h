#pragma once

#include "boxwords.h"

#include <QProcess>
#include <QString>

// The fixed words of the boxes around the runs themselves: a tool that crashed, was stopped
// or may be stuck, a close request during a package operation, a name that cannot be passed
// to the tool, the bootstrap of a missing tool, and a source switched in its file.
class RunWords
{
public:
    static BoxWords listCrashed();
    static BoxWords operationCrashed();
    static BoxWords tooMuchOutput();
    static BoxWords stopped();
    // The pane's last line after a stop, for the output cap or any other reason.
    static QString stoppedLine(bool outputCap);
    static BoxWords processError(QProcess::ProcessError error);

    static BoxWords pleaseWait();
    // Wait (the default and the answer to Escape) or "Stop Ipkg", which is button stopButton.
    static BoxWords mayBeStuck(int silenceMs);
    static constexpr int stopButton = 1;

    static BoxWords invalidName(const QString &name);

    static BoxWords connectFirst();
    static BoxWords bootstrapCrashed();
    static BoxWords bootstrapFailed(int exitCode);
    static BoxWords restart();

    // Update (the default, button updateButton) or Later.
    static BoxWords sourcesChanged();
    static constexpr int updateButton = 0;
    static BoxWords sourceNotChanged(const QString &file, const QString &reason);

    // The pane's line when the history of commands cannot be written.
    static QString historyNotWritten(const QString &file, const QString &reason);

private:
    static BoxWords processErrorWords(QProcess::ProcessError error);
};
