#pragma once

#include "packagelines.h"
#include "packageupgrade.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Which packages are installed and which of those have a newer version, from the tool's
// lists: the lines of `list` (every package the sources offer) and of `list_installed`, both
// "name - version[ - description]", and, where the tool has it, `list-upgradable`
// ("name - installed - newer"). Where the tool gives `list-upgradable`, that is the check;
// otherwise a package has an upgrade when the newest version that `list` names for it comes
// after the installed one in the tool's order of versions.
class PackageMarks
{
public:
    enum class State { NotInstalled, Installed, UpgradeAvailable };

    // Lines that are no package line (the completion line, blank lines, error lines) are
    // passed over.
    void setAvailableLines(const QStringList &lines);
    void setInstalledLines(const QStringList &lines);
    // The same from lines kept as a list keeps them: the available ones are shared, not
    // copied, and read as bytes, so that a quarter of a million of them take a scan.
    void setAvailable(std::shared_ptr<const PackageLines> lines);
    void setInstalled(const PackageLines &lines);
    // From now on the tool's own check alone says which packages have an upgrade.
    void setUpgradableLines(const QStringList &lines);
    // Back to comparing versions, for a tool without `list-upgradable`.
    void clearUpgradableLines();

    State state(const QString &name) const { return stateOf(name); }
    // The state of the package that a list line names, looked up without copying the line.
    State stateOfLine(const QString &line) const;
    // Empty when the package is not installed.
    QString installedVersion(const QString &name) const;

    // The packages that have an upgrade, ordered by name.
    const QList<PackageUpgrade> &upgrades() const { return m_upgrades; }
    int upgradeCount() const { return int(m_upgrades.size()); }
    // The lines of the list of available packages last set; -1 before one is.
    int availableCount() const { return m_available ? m_available->count() : -1; }

    // The row's accessible description: "", "installed" or "installed, upgrade available".
    static QString accessibleDescription(State state);
    // "1 upgrade available", "2 upgrades available"; empty for none.
    static QString upgradeCountText(int count);

    // The name and version of a package line; empty when the line is no package line.
    static QString lineName(const QString &line);
    static QString lineVersion(const QString &line);

private:
    State stateOf(QStringView name) const;
    void rebuild();

    std::shared_ptr<const PackageLines> m_available;
    QHash<QString, QString> m_installed; // name to installed version
    std::optional<QList<PackageUpgrade>> m_upgradable;
    QList<PackageUpgrade> m_upgrades;
    QHash<QString, int> m_upgradeIndex; // name to its place in m_upgrades
};
