#pragma once

#include "packageoperation.h"

#include <QString>
#include <QStringList>

// Why the tool would refuse a command, read from the lines of its trial run on both streams,
// so that the user is told before anything runs and is not offered to go on: a package that
// installed packages depend on, a package no list holds, one that is not installed, a
// dependency nothing satisfies, a file that another package provides. Each dialect's forms
// are read: the classic tool's "Package libfoo is depended upon by packages:" with the names
// on the indented lines after it, opkg's the same behind " * function: " (OpenWrt's with the
// names, 0.4's without), and the stand-in's "Package libc6 is needed by the installed packages
// busybox, nano; it was not removed.". What the trial ran on (a package of a list or a file)
// does not matter: only its lines are read.
class TrialRefusal
{
public:
    enum class Reason {
        None,
        Dependents, // installed packages depend on the package
        UnknownPackage,
        NotInstalled,  // an upgrade or removal of a package that is not installed
        Unsatisfiable, // a dependency that no list holds
        FileConflict,  // a file of the package belongs to another installed package
    };

    // NAMED is the package the user chose, which the sentence names where the tool's lines do
    // not.
    static TrialRefusal read(PackageOperation operation, const QString &named,
                             const QStringList &outputLines, const QStringList &errorLines);

    bool isRefused() const { return m_reason != Reason::None; }
    Reason reason() const { return m_reason; }
    // The package refused, and the packages the reason is about (the dependents, the
    // dependency, the package that owns the file); these may be unknown.
    QString package() const { return m_package; }
    QStringList names() const { return m_names; }

    // The dependents, where the tool's lines did not name them (opkg 0.4's do not).
    void setNames(const QStringList &names) { m_names = names; }

    // "libc6 cannot be removed: busybox, nano and 12 more installed packages depend on it."
    QString text() const;
    // The heading of the list of names(): "Installed packages that depend on libc6"; empty
    // when there is no list to show.
    QString listHeading() const;

    // At most this many names are in text(); the rest are counted.
    static constexpr int namesInText = 2;

private:
    PackageOperation m_operation = PackageOperation::Install;
    Reason m_reason = Reason::None;
    QString m_named;
    QString m_package;
    QStringList m_names;
    QString m_file; // FileConflict: the file
    QString m_by;   // Unsatisfiable, FileConflict: the package whose dependency or file it is
};
