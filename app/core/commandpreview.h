#pragma once

#include "boxwords.h"
#include "packageoperation.h"
#include "packageupgrade.h"
#include "roomcheck.h"
#include "trialrefusal.h"

#include <QHash>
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
        Refused,     // the run says why the command would be refused, or it does not fit
    };

    // NAME is the package the command names, empty for an upgrade of everything. KNOWN are
    // the upgrades the window knows of (`list-upgradable`, or the marks), used for an
    // upgrade when the dry run names none, as the classic tool's may not.
    CommandPreview(Command command, const QString &name, const QStringList &outputLines,
                   const QStringList &errorLines, int exitCode,
                   const QList<PackageUpgrade> &known = {});

    Outcome outcome() const { return m_outcome; }
    // The package the command names, empty for an upgrade of everything.
    QString name() const { return m_name; }
    // Every package the command would install or remove, the named one included, in the
    // tool's order.
    QStringList toInstall() const { return m_toInstall; }
    QStringList toRemove() const { return m_toRemove; }
    QList<PackageUpgrade> upgrades() const { return m_upgrades; }
    // Every package the command would change: those installed, upgraded and removed.
    QStringList changedPackages() const;
    // The tool's line that says why nothing would be done or what failed; empty when there
    // is none.
    QString reason() const { return m_reason; }
    // Refused: why, in the program's words ("libc6 cannot be removed: busybox, nano and 12
    // more installed packages depend on it.").
    QString refusalText() const { return m_refusalText; }
    // The version the trial names for a package it would install or remove; empty when it
    // names none.
    QString versionOf(const QString &name) const;

    // The room the change needs beside what is free (RoomCheck::ofPlan() of toInstall() and
    // upgrades()): said in the question, and a change that does not fit is refused.
    void setRoom(const RoomCheck &room);
    RoomCheck room() const { return m_room; }
    // The reason of a refusal, and the installed packages that depend on the package whose
    // removal is refused, where the tool's lines did not name them.
    const TrialRefusal &refusal() const { return m_refusal; }
    void setDependents(const QStringList &names);

    // The question box's words. acceptText() is empty when there is nothing to go on with.
    QString title() const;
    QString text() const;
    QString informativeText() const;
    QString acceptText() const;
    QString cancelText() const;

    // Every package the command would change, for the question's list: "To install (9)"
    // with "aria2 1.37.0-r0" and the rest, "To upgrade (1)" with "nano 7.2-r0 → 8.0-r0",
    // "To remove (1)"; for a refusal, the packages it names.
    QList<BoxWords::ListSection> listSections() const;

    // The question with those words: the accept button (when there is one) and Cancel,
    // Cancel the default and the answer to Escape. Going on is the Accept role's button. A
    // refused command is only told, with Close.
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

    PackageOperation operation() const;

    Command m_command;
    QString m_name;
    Outcome m_outcome = Outcome::Failed;
    QStringList m_toInstall;
    QStringList m_toRemove;
    QHash<QString, QString> m_versions;
    QList<PackageUpgrade> m_upgrades;
    QString m_reason;
    TrialRefusal m_refusal;
    QString m_refusalText;
    RoomCheck m_room;
};
