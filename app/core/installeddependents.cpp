/*
 * Scans a status file once and collects the installed packages whose Depends field names the given
 * package. Lines fill name, depends and installed for the current stanza, and take() judges that
 * stanza and resets them for the next. An empty package name or a file that cannot be opened gives
 * an empty list.
 */
#include "installeddependents.h"

#include <QFile>
#include <QRegularExpression>

QStringList InstalledDependents::of(const QString &statusFile, const QString &package)
{
    QStringList dependents;
    QFile file(statusFile);
    if (package.isEmpty() || !file.open(QIODevice::ReadOnly))
        return dependents;
    static const QRegularExpression separators(QStringLiteral("[,|]"));
    static const QRegularExpression limit(QStringLiteral("\\([^)]*\\)"));
    QString name;
    QString depends;
    // A stanza without a Status line counts as installed.
    bool installed = true;
    const auto take = [&] {
        if (!name.isEmpty() && installed && !dependents.contains(name) && name != package) {
            for (QString entry : depends.split(separators, Qt::SkipEmptyParts)) {
                // The comparison is of whole names: "libc6 (>= 2.3)" matches "libc6" but not
                // "libc".
                if (entry.remove(limit).trimmed() == package) {
                    dependents << name;
                    break;
                }
            }
        }
        name.clear();
        depends.clear();
        installed = true;
    };
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (line.isEmpty()) {
            take();
            continue;
        }
        if (colon <= 0)
            continue;
        const QString key = line.left(colon).toLower();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("package")) {
            // A new Package line also ends the stanza before it, in case no blank line stands
            // between them. After a blank line the name is already empty, and this call adds
            // nothing.
            take();
            name = value;
        } else if (key == QLatin1String("depends")) {
            depends = value;
        } else if (key == QLatin1String("status")) {
            installed = !value.contains(QLatin1String("not-installed"));
        }
    }
    // The last stanza may end with the file instead of a blank line.
    take();
    dependents.sort();
    return dependents;
}
