#include "packagemarks.h"

#include "packageversion.h"

#include <QByteArrayMatcher>

#include <algorithm>

namespace {

const QString separator = QStringLiteral(" - ");

// The name of a package line, sharing the line's characters: only for looking up.
QStringView nameView(const QString &line)
{
    const qsizetype end = line.indexOf(separator);
    if (end <= 0)
        return {};
    return QStringView(line).left(end);
}

// A hash key that borrows the characters of a view; it must not outlive them.
QString borrowed(QStringView view)
{
    return QString::fromRawData(view.data(), view.size());
}

bool hasSpace(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QString PackageMarks::lineName(const QString &line)
{
    const QStringView name = nameView(line);
    if (name.isEmpty() || hasSpace(name))
        return QString();
    return name.toString();
}

QString PackageMarks::lineVersion(const QString &line)
{
    if (lineName(line).isEmpty())
        return QString();
    // A version is one word; what follows it (" - description", or the classic tool's bare
    // " - " after an installed package) is no part of it.
    const QStringView rest = QStringView(line).mid(line.indexOf(separator) + separator.size());
    qsizetype end = 0;
    while (end < rest.size() && !rest[end].isSpace())
        ++end;
    return rest.left(end).toString();
}

void PackageMarks::setAvailableLines(const QStringList &lines)
{
    auto available = std::make_shared<PackageLines>();
    available->setLines(lines);
    setAvailable(std::move(available));
}

void PackageMarks::setAvailable(std::shared_ptr<const PackageLines> lines)
{
    m_available = std::move(lines);
    rebuild();
}

void PackageMarks::setInstalledLines(const QStringList &lines)
{
    PackageLines installed;
    installed.setLines(lines);
    setInstalled(installed);
}

void PackageMarks::setInstalled(const PackageLines &lines)
{
    m_installed.clear();
    for (int row = 0; row < lines.count(); ++row) {
        const QString line = lines.line(row);
        const QString name = lineName(line);
        const QString version = lineVersion(line);
        if (!name.isEmpty() && !version.isEmpty())
            m_installed.insert(name, version);
    }
    rebuild();
}

void PackageMarks::setUpgradableLines(const QStringList &lines)
{
    m_upgradable = PackageUpgrade::fromUpgradableLines(lines);
    rebuild();
}

void PackageMarks::clearUpgradableLines()
{
    m_upgradable.reset();
    rebuild();
}

PackageMarks::State PackageMarks::stateOfLine(const QString &line) const
{
    return stateOf(nameView(line));
}

PackageMarks::State PackageMarks::stateOf(QStringView name) const
{
    if (name.isEmpty())
        return State::NotInstalled;
    const QString key = borrowed(name);
    if (m_upgradeIndex.contains(key))
        return State::UpgradeAvailable;
    return m_installed.contains(key) ? State::Installed : State::NotInstalled;
}

QString PackageMarks::installedVersion(const QString &name) const
{
    // The tool's check names the installed version too, before the installed list is read.
    if (const auto upgrade = m_upgradeIndex.constFind(name); upgrade != m_upgradeIndex.cend())
        return m_upgrades[upgrade.value()].from;
    return m_installed.value(name);
}

void PackageMarks::rebuild()
{
    m_upgrades.clear();
    m_upgradeIndex.clear();
    if (m_upgradable) {
        m_upgrades = *m_upgradable;
    } else if (!m_installed.isEmpty() && m_available) {
        // The newest version that the sources offer of each installed package; the list
        // may name a package more than once (the classic tool lists the installed version
        // beside a newer one). The lines are read as bytes, and only an installed package's
        // line is decoded.
        QHash<QByteArray, QString> installedNames;
        for (auto it = m_installed.cbegin(); it != m_installed.cend(); ++it)
            installedNames.insert(it.key().toUtf8(), it.key());
        static const QByteArrayMatcher separatorBytes(separator.toUtf8());
        QHash<QString, QString> newest;
        for (int row = 0; row < m_available->count(); ++row) {
            const QByteArrayView bytes = m_available->bytes(row);
            const qsizetype end = separatorBytes.indexIn(bytes.data(), bytes.size());
            if (end <= 0)
                continue;
            const auto installed =
                installedNames.constFind(QByteArray::fromRawData(bytes.data(), end));
            if (installed == installedNames.constEnd())
                continue;
            const QString version = lineVersion(m_available->line(row));
            QString &best = newest[installed.value()];
            if (!version.isEmpty() &&
                (best.isEmpty() || PackageVersion::compare(version, best) > 0))
                best = version;
        }
        for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
            const QString &from = m_installed.value(it.key());
            if (PackageVersion::compare(it.value(), from) > 0)
                m_upgrades << PackageUpgrade{it.key(), from, it.value()};
        }
    }
    std::sort(m_upgrades.begin(), m_upgrades.end(),
              [](const PackageUpgrade &a, const PackageUpgrade &b) { return a.name < b.name; });
    for (int i = 0; i < m_upgrades.size(); ++i)
        m_upgradeIndex.insert(m_upgrades[i].name, i);
}

QString PackageMarks::accessibleDescription(State state)
{
    switch (state) {
    case State::NotInstalled:
        break;
    case State::Installed:
        return QStringLiteral("installed");
    case State::UpgradeAvailable:
        return QStringLiteral("installed, upgrade available");
    }
    return QString();
}

QString PackageMarks::upgradeCountText(int count)
{
    if (count <= 0)
        return QString();
    if (count == 1)
        return QStringLiteral("1 upgrade available");
    return QStringLiteral("%1 upgrades available").arg(count);
}
