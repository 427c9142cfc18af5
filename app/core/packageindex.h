#pragma once

#include <QString>
#include <QStringList>

// The package lists that an update fetched, as the tool keeps them: index files of control
// stanzas ("Package: NAME", "Version: ...", "Installed-Size: ..."), one stanza per package and
// version, stanzas apart by a blank line. They can be a quarter of a million lines: a file is
// searched as it lies on disk, mapped, never copied whole.
class PackageIndex
{
public:
    // The lines of every stanza that the files hold for the package NAME, file by file, each
    // stanza followed by a blank line. A file that cannot be read adds nothing.
    static QStringList stanzaLines(const QStringList &files, const QString &name);
};
