#pragma once

#include "boxwords.h"

#include <QString>
#include <QStringList>

// A package file (.ipk) as its control part describes it: the package's name, version and
// architecture, read from the file itself without the tool. Both forms that the tools write
// are read: an ar archive (the classic ipkg's and opkg's) and a gzip-compressed tar archive
// (OpenWrt's), each holding "debian-binary", "control.tar.gz" and "data.tar.gz". The file
// is data from anywhere: every size in it is checked before it is used, what is unpacked is
// bounded, and what is read of the control file is kept only as short printable text.
class PackageFile
{
public:
    enum class Problem {
        None,
        Unreadable,  // the file cannot be opened or read
        NotAPackage, // it is no package file, or a damaged one
    };

    // The most that is unpacked from a package to find its control file, and the longest
    // control file read.
    static constexpr qint64 unpackLimit = 256 * 1024 * 1024;
    static constexpr qint64 controlLimit = 1024 * 1024;

    static PackageFile read(const QString &path);

    QString path() const { return m_path; }
    QString fileName() const;
    qint64 size() const { return m_size; }
    // The control part's Installed-Size in bytes, -1 where it gives none.
    qint64 installedBytes() const { return m_installedBytes; }
    Problem problem() const { return m_problem; }
    bool isPackage() const { return m_problem == Problem::None; }
    // Why the file is no package, in words for the user.
    QString problemText() const { return m_problemText; }

    QString name() const { return m_name; }
    QString version() const { return m_version; }
    QString architecture() const { return m_architecture; }
    QString description() const { return m_description; } // its first line

    // Whether a device that runs packages of ARCHITECTURES (PackageTool::architectures())
    // takes this one.
    bool fitsArchitecture(const QStringList &architectures) const;
    // Whether its path can go to the tool as one argument that the tool reads as this file:
    // an absolute path of printable characters that the file system's encoding gives back
    // unchanged.
    bool pathCanBePassed() const;

    // The chooser's line: "hello 1.0-1 · 2.1 KB · armv5te", or the file's name and why it is
    // no package.
    QString rowText() const;
    // The box that refuses a file the tool is not given, or an empty one for a file that can
    // be installed on a device of ARCHITECTURES.
    BoxWords refusal(const QStringList &architectures) const;

private:
    void readControl(const QByteArray &control);
    void fail(Problem problem, const QString &text);

    QString m_path;
    qint64 m_size = -1;
    qint64 m_installedBytes = -1;
    Problem m_problem = Problem::None;
    QString m_problemText;
    QString m_name;
    QString m_version;
    QString m_architecture;
    QString m_description;
};
