#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A device root in a fresh temporary directory, laid out by scripts/make-sandbox from the
// demo feed that the build made: the package tool with updated lists and busybox, nano and
// htop installed, or, with Tool::Missing, only the feeds and the bootstrap script. The tool
// speaks the classic dialect or, with Dialect::Opkg, that of opkg 0.4, with its sources and
// database where that tool keeps them.
class DeviceSandbox
{
public:
    enum class Tool { Installed, Missing };
    enum class Dialect { Classic, Opkg };

    // What a script printed and how it ended.
    struct Run
    {
        QByteArray out;
        QByteArray err;
        int exitCode = -1;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;

        // Standard output split into lines, without the empty piece after the last break.
        QStringList lines() const;
    };

    explicit DeviceSandbox(Tool tool = Tool::Installed, Dialect dialect = Dialect::Classic);
    explicit DeviceSandbox(Dialect dialect) : DeviceSandbox(Tool::Installed, dialect) {}

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // "file://ROOT/feed/NAME", the address of one of the sandbox's feeds.
    QString feedUrl(const QString &feed) const;
    Dialect dialect() const { return m_dialect; }
    // "opt/lib/ipkg" or "opt/lib/opkg": where the tool keeps its lists and status.
    QString database() const;
    // "opt/etc/ipkg" or "opt/etc/opkg": the directory of its *.conf source files.
    QString sourceDirectory() const;

    Run ipkg(const QStringList &arguments) const;
    // With INPUT on standard input (then closed) and VARIABLES ("NAME=VALUE") added to the
    // environment.
    Run ipkg(const QStringList &arguments, const QByteArray &input,
             const QStringList &variables = {}) const;
    Run getOpkg() const;

    QByteArray read(const QString &relative) const;
    bool write(const QString &relative, const QByteArray &data) const;
    bool exists(const QString &relative) const;
    // Turns the commented-out line of the testing source into a configured source.
    bool enableTestingSource() const;

    // The project's own script scripts/NAME.
    static QString script(const QString &name);
    static Run run(const QString &program, const QStringList &arguments,
                   const QByteArray &input = {}, const QStringList &variables = {});

private:
    QTemporaryDir m_dir;
    QString m_error;
    Dialect m_dialect = Dialect::Classic;
};
