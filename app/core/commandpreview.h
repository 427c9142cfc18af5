#pragma once

#include "boxwords.h"
#include "packageupgrade.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an install, remove or upgrade would do, read from a dry run of it (the classic tool's
// `-noaction`, opkg's `--noaction`), which prints the lines of the real run and changes
// nothing; and the question that asks whether to go on. The lines of every tool are read:
// "Installing NAME (VERSION) to root..." or "... on root.", "Removing package NAME from
// root..." or "Removing NAME (VERSION) from root...", "Upgrading NAME on root from A to B..."
// or "Upgrading NAME from A to B on root.".
class CommandPreview
{
public:
    enum class Command { Install, Remove, Upgrade };
    enum class Outcome {
        Changes,     // the run says what it would change
        NothingToDo, // the run says it would change nothing
        Failed,      // the run failed, or did not say what it would do
    };

    // NAME is the package the command names, empty for an upgrade of everything. KNOWN are
    // the upgrades the window knows of (`list-upgradable`, or the marks), used for an
    // upgrade when the dry run names none, as the classic tool's may not.
    CommandPreview(Command command, const QString &name, const QStringList &outputLines,
                   const QStringList &errorLines, int exitCode,
                   const QList<PackageUpgrade> &known = {});

    Outcome outcome() const { return m_outcome; }
    // Every package the command would install or remove, the named one included, in the
    // tool's order.
    QStringList toInstall() const { return m_toInstall; }
    QStringList toRemove() const { return m_toRemove; }
    QList<PackageUpgrade> upgrades() const { return m_upgrades; }
    // The tool's line that says why nothing would be done or what failed; empty when there
    // is none.
    QString reason() const { return m_reason; }

    // The question box's words. acceptText() is empty when there is nothing to go on with.
    QString title() const;
    QString text() const;
    QString informativeText() const;
    QString acceptText() const;
    QString cancelText() const;

    // The question with those words: the accept button (when there is one) and Cancel,
    // Cancel the default and the answer to Escape. Going on is the Accept role's button.
    BoxWords question() const;

    // At most this many names are listed; more are cut with "…" and counted.
    static constexpr int namesShown = 5;
    // "libdemo (1 package)", "a, b, c, d, e, … (6 packages)".
    static QString namesText(const QStringList &names);

private:
    void read(const QStringList &outputLines);
    void judge(const QStringList &outputLines, const QStringList &errorLines, int exitCode,
               const QList<PackageUpgrade> &known);
    QStringList others(const QStringList &names) const;
    QString upgradesText(const QList<PackageUpgrade> &upgrades) const;

    Command m_command;
    QString m_name;
    Outcome m_outcome = Outcome::Failed;
    QStringList m_toInstall;
    QStringList m_toRemove;
    QList<PackageUpgrade> m_upgrades;
    QString m_reason;
};
