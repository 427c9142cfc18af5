#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary device tree that the application's code is pointed at. The package tool in it
// is a small shell script that a test writes to play a given output, exit code or crash.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const;

    // Writes an executable "/bin/sh" script at the given place in the tree.
    void writeScript(const QString &relative, const QByteArray &body);
    // How the tool written by writeTool() answers the program's question which tool it is
    // ("--version"): as the classic ipkg does, or by running the body like any other run.
    enum class VersionAnswer { Classic, FromBody };

    // How it answers a trial run ("-noaction" or "--noaction" among the arguments): as the
    // classic tool would for a command that changes what it names (each named package
    // installed, removed or upgraded; an upgrade of everything upgrades "busybox"), or by
    // running the body like any other run.
    enum class DryRunAnswer { Changes, FromBody };

    // Writes the package tool. The script finds $ROOT set to the sandbox root, and $ARGS
    // naming a file that gets one line per run with the arguments of that run.
    void writeTool(const QByteArray &body, VersionAnswer answer = VersionAnswer::Classic,
                   DryRunAnswer dryRun = DryRunAnswer::Changes);
    void writeFile(const QString &relative, const QByteArray &content);

    // A tool body that prints the given pieces of output one after another, each after the
    // one before it has been released with release("1"), release("2") and so on; then it
    // runs the given shell commands. Each character of a piece is one byte (Latin-1), so a
    // piece can hold any bytes, UTF-8 or not.
    static QByteArray chunkedOutput(const QStringList &pieces, const QByteArray &then = {});
    static QByteArray shellQuote(const QByteArray &text);

    // One entry per run of the tool: its arguments, tab-separated.
    QStringList toolRuns() const;

    // A tool script that waits with `release NAME` until the test calls release(NAME).
    void release(const QString &name);

private:
    QTemporaryDir m_dir;
};
