/*
 * Builds the wording of the message boxes and pane lines about ipkg runs, the Opkg install script
 * and source files. The functions are static and keep nothing between calls: arguments go in, and
 * a BoxWords value or a QString comes out for the caller to show. Boxes start from the critical,
 * information or warning factories, except the one for changed sources, which is filled in field
 * by field. Where a box gets buttons here, the order of the addButton() calls must agree with
 * stopButton and updateButton in the header.
 */
#include "runwords.h"

namespace {

// Shared by listCrashed() and operationCrashed(), so a change here alters both boxes; only their
// texts tell a failed listing from a failed package operation.
const QString crashedTitle = QStringLiteral("Ipkg Crashed!");

} // namespace

BoxWords RunWords::listCrashed()
{
    return BoxWords::critical(crashedTitle,
                              QStringLiteral("Ipkg crashed while trying to retreive a list of "
                                             "packages.\nUnable to get package list."));
}

BoxWords RunWords::operationCrashed()
{
    return BoxWords::critical(crashedTitle,
                              QStringLiteral("Ipkg crashed while trying to install packages.\n"
                                             "Packages may not have installed correctly."));
}

// The text gives no figure for the limit, so it stays true whatever cap the caller applies.
BoxWords RunWords::tooMuchOutput()
{
    return BoxWords::critical(QStringLiteral("Too Much Output"),
                              QStringLiteral("Ipkg wrote far more output than expected and was "
                                             "stopped.\nThe command did not complete."));
}

BoxWords RunWords::stopped()
{
    return BoxWords::critical(QStringLiteral("Ipkg Stopped"),
                              QStringLiteral("The operation was stopped before it finished.\n"
                                             "Packages may not be installed correctly."));
}

// False gives no cause at all, so a stop for any reason but the output cap has to pass false to
// keep the line true.
QString RunWords::stoppedLine(bool outputCap)
{
    return outputCap ? QStringLiteral("Ipkg wrote more output than Crateman can keep and was "
                                      "stopped.")
                     : QStringLiteral("Ipkg was stopped.");
}

BoxWords RunWords::processError(QProcess::ProcessError error)
{
    BoxWords words = processErrorWords(error);
    // Set after the lookup, so the fallback words carry the flag too, and a case added to
    // processErrorWords() gets it without setting it itself.
    words.standsAlone = true;
    return words;
}

BoxWords RunWords::processErrorWords(QProcess::ProcessError error)
{
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator without a case. Each case returns, so control passes the switch only when none
    // matched.
    switch (error) {
    case QProcess::FailedToStart:
        return BoxWords::information(QStringLiteral("Failed To Start"),
                                     QStringLiteral("The ipkg process failed to start."));
    case QProcess::Crashed:
        return BoxWords::information(QStringLiteral("Crashed"),
                                     QStringLiteral("The ipkg process crashed."));
    case QProcess::Timedout:
        return BoxWords::information(QStringLiteral("Timed Out"),
                                     QStringLiteral("The ipkg process timed out."));
    case QProcess::ReadError:
        return BoxWords::information(QStringLiteral("Read Error"),
                                     QStringLiteral("The ipkg process experienced a read error."));
    case QProcess::WriteError:
        return BoxWords::information(QStringLiteral("Write Error"),
                                     QStringLiteral("The ipkg process experienced a write "
                                                    "error."));
    case QProcess::UnknownError:
        return BoxWords::information(QStringLiteral("Unknown Error"),
                                     QStringLiteral("The ipkg process experienced an unknown "
                                                    "error."));
    }
    // Reached for a value outside the enumerators above, such as one cast from an integer. Without
    // this return the function would run off its end, which is undefined behaviour.
    return BoxWords::information(QStringLiteral("Default Error"),
                                 QStringLiteral("The ipkg process experienced an error not "
                                                "handled by the switch statement."));
}

BoxWords RunWords::pleaseWait()
{
    return BoxWords::information(
        QStringLiteral("Please Wait"),
        QStringLiteral("Ipkg is still changing your packages and must not be stopped now.\n"
                       "Crateman can be closed as soon as it has finished."));
}

BoxWords RunWords::mayBeStuck(int silenceMs)
{
    // Dividing by 1000.0 keeps the fraction: 1500 is shown as "1.5" and 30000 as "30", while
    // integer division would turn 1500 into "1".
    BoxWords words = BoxWords::warning(
        QStringLiteral("Ipkg May Be Stuck"),
        QStringLiteral("Ipkg has written nothing for %1 seconds and may be stuck.\n"
                       "Stopping it may leave packages partly changed.")
            .arg(QString::number(silenceMs / 1000.0)));
    // One button is both the default and the answer to Escape, so dismissing the box from the
    // keyboard leaves ipkg running.
    words.defaultButton = words.escapeButton =
        words.addButton(QStringLiteral("Wait"), BoxWords::Role::Reject);
    // Has to stay the second button added: stopButton is 1, and another button put before this one
    // would make that constant name the wrong button.
    words.addButton(QStringLiteral("Stop Ipkg"), BoxWords::Role::Destructive);
    return words;
}

BoxWords RunWords::invalidName(const QString &name)
{
    // The entry is quoted as it was given. arg() does not look for markers in the text it inserts,
    // so a name like "a%1b" is shown unchanged.
    return BoxWords::critical(QStringLiteral("Invalid Package Name"),
                              QStringLiteral("The selected entry \"%1\" is not a valid package "
                                             "name.\nNothing was done.")
                                  .arg(name));
}

BoxWords RunWords::connectFirst()
{
    return BoxWords::information(
        QStringLiteral("Please Ensure Your Are Connected to the Internet"),
        QStringLiteral("Crateman will now attempt to install ipkg.  Please check that you are "
                       "connected to the internet then tap Ok."));
}

BoxWords RunWords::bootstrapCrashed()
{
    // A crash leaves no exit code worth showing, so this takes no argument; a script that ended by
    // itself with an error has its code shown by bootstrapFailed().
    return BoxWords::critical(QStringLiteral("Opkg Install Script Crashed!"),
                              QStringLiteral("The Opkg install script crashed.\nCrateman will not "
                                             "functon correctly until Opkg is installed."));
}

BoxWords RunWords::bootstrapFailed(int exitCode)
{
    // The script's output, left in the pane, tells what went wrong.
    return BoxWords::critical(QStringLiteral("Opkg Install Failed!"),
                              QStringLiteral("The package tool could not be installed: the Opkg "
                                             "install script failed with exit code %1.\n"
                                             "Its output is shown in the window. Crateman will "
                                             "not function correctly until Opkg is installed.")
                                  .arg(exitCode));
}

BoxWords RunWords::restart()
{
    return BoxWords::information(
        QStringLiteral("Please Restart Your Quillet"),
        QStringLiteral("You need to restart your Quillet for the changes to take effect.  Please "
                       "power down your Quillet by holding down the power button for 5 "
                       "seconds."));
}

BoxWords RunWords::sourcesChanged()
{
    // Starts from a default BoxWords, so the icon, title, text and both buttons all have to be set
    // here. "Update" is added first because updateButton is 0.
    BoxWords words;
    words.icon = BoxWords::Icon::Question;
    words.title = QStringLiteral("Sources Changed");
    words.text = QStringLiteral("Update the package lists now?");
    // The lists are what the change is for; leaving them for later is the way out.
    words.defaultButton = words.addButton(QStringLiteral("Update"), BoxWords::Role::Accept);
    // Escape is tied to "Later", so dismissing the box does not choose the update.
    words.escapeButton = words.addButton(QStringLiteral("Later"), BoxWords::Role::Reject);
    return words;
}

BoxWords RunWords::sourceNotChanged(const QString &file, const QString &reason)
{
    // Both values go in through one arg() call, so markers inside them are left alone: a file
    // called "a%2.conf" is shown as that. With two chained calls, the second would put the reason
    // into the file name.
    return BoxWords::critical(QStringLiteral("Source Not Changed"),
                              QStringLiteral("The source could not be switched in %1:\n%2\n"
                                             "The list shows the file as it is.")
                                  .arg(file, reason));
}

QString RunWords::historyNotWritten(const QString &file, const QString &reason)
{
    // Comes back as a line for the pane and not as a box, so there is nothing to answer before
    // commands go on. File and reason share one arg() call here too, which keeps a "%2" in the
    // path as it is.
    return QStringLiteral("The history of commands cannot be written to %1 (%2); commands go on "
                          "without it.")
        .arg(file, reason);
}
