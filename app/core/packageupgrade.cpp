/*
 * Reads the lines of an upgradable list into name, old version and new version, skipping lines of
 * another shape, and formats such an upgrade for display.
 */
#include "packageupgrade.h"

namespace {

const QString separator = QStringLiteral(" - ");

// A name or version as the tools print them: one word.
bool isWord(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.isSpace())
            return false;
    }
    return true;
}

} // namespace

QString PackageUpgrade::text() const
{
    return name + QLatin1Char(' ') + from + QStringLiteral(" \u2192 ") + to;
}

std::optional<PackageUpgrade> PackageUpgrade::fromUpgradableLine(const QString &line)
{
    const QStringList parts = line.trimmed().split(separator);
    // Exactly three single words are required, so a message that happens to contain " - " is
    // refused. "nano - 7.2-r0 - 8.0-r0" passes, as hyphens without spaces around them don't split.
    if (parts.size() != 3 || !isWord(parts[0]) || !isWord(parts[1]) || !isWord(parts[2]))
        return std::nullopt;
    return PackageUpgrade{parts[0], parts[1], parts[2]};
}

QList<PackageUpgrade> PackageUpgrade::fromUpgradableLines(const QStringList &lines)
{
    QList<PackageUpgrade> upgrades;
    for (const QString &line : lines) {
        if (const auto upgrade = fromUpgradableLine(line))
            upgrades << *upgrade;
    }
    return upgrades;
}
