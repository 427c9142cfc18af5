#pragma once

#include <QString>
#include <QStringList>

// The installed packages that depend on a package, read from the tool's status file (one
// stanza an installed package, its Depends field as the feed gave it): what names them when
// the tool refuses a removal without naming them, as opkg 0.4 does.
class InstalledDependents
{
public:
    // By name, each once; a Depends entry counts whatever its version limit, and each of its
    // alternatives ("a | b") counts.
    static QStringList of(const QString &statusFile, const QString &package);
};
