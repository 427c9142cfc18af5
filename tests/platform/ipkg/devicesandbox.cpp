/*
 * Builds a throwaway device root with the make-sandbox script and lets tests run its programs and
 * handle its files. The constructor does all the setup and records a failure as text, so isValid()
 * has to be checked before anything else is used. Each program launch goes through the static
 * run(), which blocks until the program ends or times out and returns its output and exit state.
 * File methods take paths relative to the temporary root, and the dialect chosen at construction
 * decides where the database and the sources lie.
 */
#include "devicesandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Generous: a run takes well under a second, but the tests may share a busy machine.
constexpr int runTimeoutMs = 120000;
} // namespace

// "a\nb\n" splits into "a", "b" and an empty piece, which is dropped. Just one is dropped, so
// "a\n\n" still gives "a" and an empty line, and empty output gives no lines.
QStringList DeviceSandbox::Run::lines() const
{
    QStringList result = QString::fromUtf8(out).split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

DeviceSandbox::DeviceSandbox(Tool tool, Dialect dialect) : m_dialect(dialect)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary directory");
        return;
    }
    QStringList arguments;
    if (tool == Tool::Missing)
        arguments << QStringLiteral("--no-tool");
    if (dialect == Dialect::Opkg)
        arguments << QStringLiteral("--dialect") << QStringLiteral("opkg");
    arguments << QStringLiteral("--feed") << QStringLiteral(CRATEMAN_FEED_DIR) << m_dir.path();
    const Run made = run(script(QStringLiteral("make-sandbox")), arguments);
    // A script that timed out was killed and so counts as CrashExit, which makes the first check
    // catch it.
    if (made.exitStatus != QProcess::NormalExit || made.exitCode != 0)
        m_error = QStringLiteral("make-sandbox failed: ") + QString::fromUtf8(made.err);
}

QString DeviceSandbox::feedUrl(const QString &feed) const
{
    return QStringLiteral("file://") + path(QStringLiteral("feed/") + feed);
}

// There is no leading slash, because path() resolves the result against the root.
QString DeviceSandbox::database() const
{
    return m_dialect == Dialect::Opkg ? QStringLiteral("opt/lib/opkg")
                                      : QStringLiteral("opt/lib/ipkg");
}

QString DeviceSandbox::sourceDirectory() const
{
    return m_dialect == Dialect::Opkg ? QStringLiteral("opt/etc/opkg")
                                      : QStringLiteral("opt/etc/ipkg");
}

DeviceSandbox::Run DeviceSandbox::ipkg(const QStringList &arguments) const
{
    return run(path(QStringLiteral("opt/bin/ipkg")), arguments);
}

DeviceSandbox::Run DeviceSandbox::ipkg(const QStringList &arguments, const QByteArray &input,
                                       const QStringList &variables) const
{
    return run(path(QStringLiteral("opt/bin/ipkg")), arguments, input, variables);
}

DeviceSandbox::Run DeviceSandbox::getOpkg() const
{
    // As the application runs it: the shell with the script as its one argument.
    return run(QStringLiteral("/bin/sh"),
               {path(QStringLiteral("usr/local/Slatebase/bin/crateman/get_opkg"))});
}

// A missing, an unreadable and an empty file all give an empty result; exists() tells the first
// apart.
QByteArray DeviceSandbox::read(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool DeviceSandbox::write(const QString &relative, const QByteArray &data) const
{
    const QString target = path(relative);
    // Missing parent directories are made first, since opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool DeviceSandbox::exists(const QString &relative) const
{
    // A dangling symbolic link counts as well.
    return QFileInfo(path(relative)).exists() || QFileInfo(path(relative)).isSymLink();
}

bool DeviceSandbox::enableTestingSource() const
{
    const QString conf = sourceDirectory() + QStringLiteral("/testing.conf");
    QByteArray text = read(conf);
    // The leading line break ties the match to the start of a line. Once the source is enabled the
    // text no longer matches, so a second call returns false and writes nothing.
    if (!text.contains("\n#src/gz testing "))
        return false;
    return write(conf, text.replace("\n#src/gz testing ", "\nsrc/gz testing "));
}

QString DeviceSandbox::script(const QString &name)
{
    return QStringLiteral(CRATEMAN_SOURCE_DIR "/scripts/") + name;
}

DeviceSandbox::Run DeviceSandbox::run(const QString &program, const QStringList &arguments,
                                      const QByteArray &input, const QStringList &variables)
{
    Run result;
    QProcess process;
    if (!variables.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the first "=" separates name and value: "A=b=c" sets A to "b=c". The variables are
        // laid over the system environment, so PATH and the rest stay available.
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // The scripts must not wait for input; a closed channel makes any attempt show.
    if (!input.isEmpty())
        process.write(input);
    // Input already written is still delivered before the channel closes; the program then reads
    // end of file.
    process.closeWriteChannel();
    if (!process.waitForFinished(runTimeoutMs)) {
        process.kill();
        // After the kill, this second wait collects the process, so the output and exit state read
        // below are final.
        process.waitForFinished();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    return result;
}
