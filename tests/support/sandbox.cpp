/*
 * Lays out a temporary device tree with a shell script as its package tool. A Sandbox points
 * DevicePaths at its tree when built and clears that root when destroyed; the setting is static,
 * so two of them alive together would disturb each other. Test and script meet through files in
 * the root: the script adds its arguments to tool-runs and can wait for the files that release()
 * creates.
 */
#include "sandbox.h"
#include "devicepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Sandbox::Sandbox()
{
    DevicePaths::setSandboxRoot(root());
}

Sandbox::~Sandbox()
{
    DevicePaths::setSandboxRoot(QString());
}

QString Sandbox::path(const QString &relative) const
{
    // filePath() returns an absolute path unchanged, so without dropping the slash "/opt/bin/ipkg"
    // would lead out of the tree to the real system.
    return m_dir.filePath(relative.startsWith(QLatin1Char('/')) ? relative.mid(1) : relative);
}

void Sandbox::writeFile(const QString &relative, const QByteArray &content)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file));
    out.write(content);
}

void Sandbox::writeScript(const QString &relative, const QByteArray &body)
{
    writeFile(relative, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup);
}

void Sandbox::writeTool(const QByteArray &body, VersionAnswer answer, DryRunAnswer dryRun)
{
    // "$*" joins the arguments with the first character of IFS, here a tab. The parentheses start
    // a subshell, so the changed IFS does not reach the rest of the script.
    QByteArray prologue = "ROOT='" + root().toLocal8Bit() +
                          "'\nARGS=\"$ROOT/tool-runs\"\n"
                          "(IFS=\"$(printf '\\t')\"; printf '%s\\n' \"$*\") >> \"$ARGS\"\n"
                          "release() { while [ ! -e \"$ROOT/release-$1\" ]; do sleep "
                          "0.01; done; }\n";
    // The run has already been logged at this point, so the version question shows up in
    // toolRuns() too.
    if (answer == VersionAnswer::Classic)
        prologue +=
            "if [ \"$*\" = --version ]; then echo 'ipkg version 0.99.163' >&2; exit 0; fi\n";
    // The blanks around "$*" let the option match as a whole word at either end. The first
    // argument without a dash is the command and later ones are names: "-noaction upgrade" leaves
    // named at 0 and reports busybox, while "-noaction upgrade foo" reports only foo.
    if (dryRun == DryRunAnswer::Changes)
        prologue += "case \" $* \" in *' -noaction '* | *' --noaction '*)\n"
                    "  command=; named=0\n"
                    "  for a; do\n"
                    "    case $a in -*) continue ;; esac\n"
                    "    if [ -z \"$command\" ]; then command=$a; continue; fi\n"
                    "    named=1\n"
                    "    case $command in\n"
                    "    install) printf 'Installing %s (1.0) to root...\\n' \"$a\" ;;\n"
                    "    remove) printf 'Removing package %s from root...\\n' \"$a\" ;;\n"
                    "    upgrade) printf 'Upgrading %s on root from 1.0 to 1.1...\\n' \"$a\" ;;\n"
                    "    esac\n"
                    "  done\n"
                    "  if [ \"$command\" = upgrade ] && [ $named -eq 0 ]; then\n"
                    "    echo 'Upgrading busybox on root from 1.36.1-r0 to 1.37.0-r0...'\n"
                    "  fi\n"
                    "  printf 'Nothing to be done\\nSuccessfully terminated.\\n'\n"
                    "  exit 0 ;;\n"
                    "esac\n";
    writeScript(QStringLiteral("/opt/bin/ipkg"), prologue + body);
}

QStringList Sandbox::toolRuns() const
{
    QFile runs(path(QStringLiteral("tool-runs")));
    if (!runs.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(runs.readAll()).split(QLatin1Char('\n'));
    // Each logged run ends in a newline, so the last piece is always empty. An empty file also
    // splits into one piece, so there is one to remove.
    lines.removeLast();
    return lines;
}

void Sandbox::release(const QString &name)
{
    // The file's existence is the whole signal and it stays in place, so a release made before the
    // script starts to wait still counts.
    writeFile(QStringLiteral("release-") + name, QByteArray());
}

QByteArray Sandbox::shellQuote(const QByteArray &text)
{
    QByteArray quoted = text;
    // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

QByteArray Sandbox::chunkedOutput(const QStringList &pieces, const QByteArray &then)
{
    QByteArray body;
    for (int i = 0; i < pieces.size(); ++i) {
        // The first piece goes out at once. Two pieces become a printf, "release 1" and a second
        // printf.
        if (i > 0)
            body += "release " + QByteArray::number(i) + "\n";
        // The piece is an argument to '%s' and not the format, so percent signs and backslashes
        // come out as they are.
        body += "printf '%s' " + shellQuote(pieces.at(i).toLatin1()) + "\n";
    }
    return body + then;
}
