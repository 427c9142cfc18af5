/*
 * Reads a captured run as raw bytes and fits it to the current test. The constructor loads the
 * streams and exit code, drops a leading command line and puts the caller's paths in place of the
 * markers; output() then splits the result into lines. installedAfter() goes back to the disk for
 * the .cmd note, using the base path kept from construction.
 */
#include "capturefiles.h"

#include <QFile>

namespace {

// Clears ok on failure but does not set it on success, so one flag can gather several reads. The
// caller has to start it as true.
QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    return file.readAll();
}

QStringList linesOf(const QByteArray &bytes)
{
    QStringList lines;
    // Splitting empty bytes would give one empty line, where a silent stream should give none.
    if (bytes.isEmpty())
        return lines;
    QByteArray text = bytes;
    if (text.endsWith('\n'))
        text.chop(1);
    for (QByteArray line : text.split('\n')) {
        // A carriage return before the newline is dropped, so "a\r\nb\n" gives "a" and "b".
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    return lines;
}

} // namespace

QString CaptureFiles::directory()
{
    return QStringLiteral(CRATEMAN_CAPTURES_DIR);
}

CaptureFiles::CaptureFiles(const QString &folder, const QString &name, const QString &root,
                           const QString &feeds)
    : m_base(directory() + QLatin1Char('/') + folder + QLatin1Char('/') + name), m_root(root)
{
    bool ok = true;
    out = readAll(m_base + QStringLiteral(".out"), &ok);
    err = readAll(m_base + QStringLiteral(".err"), &ok);
    exitCode = readAll(m_base + QStringLiteral(".rc"), &ok).trimmed().toInt();
    if (!ok) {
        // The configuration-file captures of the classic tool keep their exit code in the text.
        ok = true;
        // The flag starts afresh and .rc is left out, so the capture is valid if both streams can
        // be read.
        out = readAll(m_base + QStringLiteral(".out"), &ok);
        err = readAll(m_base + QStringLiteral(".err"), &ok);
        exitCode = 0;
    }
    m_valid = ok;
    for (QByteArray *stream : {&out, &err}) {
        // The classic tool's configuration-file captures begin with the command they ran.
        if (stream->startsWith("COMMAND: ")) {
            // If the command line has no newline after it, it is all there is and the stream
            // becomes empty.
            const qsizetype lf = stream->indexOf('\n');
            stream->remove(0, lf < 0 ? stream->size() : lf + 1);
        }
        stream->replace("$ROOT", root.toLocal8Bit());
        stream->replace("@ROOT@", root.toLocal8Bit());
        // "@ROOT2@" does not contain "@ROOT@", so it needs its own replacement, and both lead to
        // the same root.
        stream->replace("@ROOT2@", root.toLocal8Bit());
        stream->replace("@TMP@", "/tmp");
        stream->replace("$W", feeds.toLocal8Bit());
    }
}

ToolOutput CaptureFiles::output() const
{
    return {linesOf(out), linesOf(err), exitCode};
}

QStringList CaptureFiles::installedAfter() const
{
    bool ok = true;
    const QByteArray cmd = readAll(m_base + QStringLiteral(".cmd"), &ok);
    const QByteArray mark = "# installed after: ";
    // The first marked line decides. A missing .cmd file reads as empty bytes and ends in the
    // empty list, and the piece after a closing ';' is skipped.
    for (const QByteArray &line : cmd.split('\n')) {
        if (!line.startsWith(mark))
            continue;
        QStringList packages;
        for (const QByteArray &package : line.mid(mark.size()).split(';')) {
            if (!package.trimmed().isEmpty())
                packages << QString::fromUtf8(package.trimmed());
        }
        return packages;
    }
    return {};
}
