/*
 * Reads a captured tool run from files that share one base path and differ in their suffix. The
 * constructor loads both streams and the exit code and fills in the placeholders, whereas chunks()
 * and installedAfter() open their own files at each call. replayBody() joins these into shell
 * commands that print the same bytes on the same streams, with scaled pauses, and leave with the
 * same exit code.
 */
#include "capturefiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The flag is only ever cleared, so one flag can collect the result of several reads; the caller
// has to set it to true first.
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
    if (bytes.isEmpty())
        return lines;
    QByteArray text = bytes;
    // Just one final line break is dropped: "a\n\n" gives "a" and an empty line, and a lone "\n"
    // gives one empty line.
    if (text.endsWith('\n'))
        text.chop(1);
    for (QByteArray line : text.split('\n')) {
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
    : m_base(directory() + QLatin1Char('/') + folder + QLatin1Char('/') + name), m_root(root),
      m_feeds(feeds)
{
    bool ok = true;
    out = readAll(m_base + QStringLiteral(".out"), &ok);
    err = readAll(m_base + QStringLiteral(".err"), &ok);
    exitCode = readAll(m_base + QStringLiteral(".rc"), &ok).trimmed().toInt();
    // One missing file is enough to get here. The second attempt asks for the two streams alone,
    // so a capture without .rc is valid with exit code 0, and one without a stream stays invalid.
    if (!ok) {
        // The configuration-file captures of the classic tool keep their exit code in the text.
        ok = true;
        out = readAll(m_base + QStringLiteral(".out"), &ok);
        err = readAll(m_base + QStringLiteral(".err"), &ok);
        exitCode = 0;
    }
    m_valid = ok;
    for (QByteArray *stream : {&out, &err}) {
        // The classic tool's configuration-file captures begin with the command they ran.
        if (stream->startsWith("COMMAND: ")) {
            // When the command line has no line break, it is the whole stream and nothing remains.
            const qsizetype lf = stream->indexOf('\n');
            stream->remove(0, lf < 0 ? stream->size() : lf + 1);
        }
        stream->replace("$ROOT", root.toLocal8Bit());
        stream->replace("@ROOT@", root.toLocal8Bit());
        stream->replace("@ROOT2@", root.toLocal8Bit());
        stream->replace("@TMP@", "/tmp");
        stream->replace("$W", feeds.toLocal8Bit());
    }
}

ToolOutput CaptureFiles::output() const
{
    return {linesOf(out), linesOf(err), exitCode};
}

namespace {

// The bytes of a Python bytes literal as the chunk files write them: b'...' or b"...", with
// the escapes \n, \r, \t, \xNN, and a backslash before any other character for itself.
QByteArray bytesOfLiteral(const QByteArray &literal)
{
    QByteArray bytes;
    if (literal.size() < 3)
        return bytes;
    // The three bytes left out are the b and the two quotes: b'ab' has five bytes, and two of them
    // are the body.
    const QByteArray body = literal.mid(2, literal.size() - 3);
    for (qsizetype at = 0; at < body.size(); ++at) {
        const char c = body.at(at);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || at + 1 >= body.size()) {
            bytes += c;
            continue;
        }
        const char escaped = body.at(++at);
        switch (escaped) {
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'x':
            bytes += char(body.mid(at + 1, 2).toInt(nullptr, 16));
            // This stops on the second digit, and the loop's own step moves past it. For \x41 the
            // byte added is "A".
            at += 2;
            break;
        default:
            bytes += escaped;
            break;
        }
    }
    return bytes;
}

} // namespace

QList<CaptureFiles::Chunk> CaptureFiles::chunks() const
{
    QFile file(m_base + QStringLiteral(".chunks"));
    QList<Chunk> chunks;
    if (!file.open(QIODevice::ReadOnly))
        return chunks;
    // A line such as "0.25s out 5 b'hello'" matches; lines of another form are skipped. The byte
    // count is required but not used.
    static const QRegularExpression read(
        QStringLiteral("^\\s*([0-9.]+)s\\s+(out|err)\\s+\\d+\\s+(b['\"].*['\"])\\s*$"));
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Latin-1 maps each byte to one character, so toLatin1() below gets the same bytes back.
        const QRegularExpressionMatch match = read.match(QString::fromLatin1(line));
        if (!match.hasMatch())
            continue;
        Chunk chunk;
        chunk.atMs = qRound(match.captured(1).toDouble() * 1000);
        chunk.errorStream = match.captured(2) == QLatin1String("err");
        chunk.bytes = bytesOfLiteral(match.captured(3).toLatin1());
        chunk.bytes.replace("$ROOT", m_root.toLocal8Bit());
        chunk.bytes.replace("@ROOT@", m_root.toLocal8Bit());
        chunk.bytes.replace("@ROOT2@", m_root.toLocal8Bit());
        chunk.bytes.replace("@TMP@", "/tmp");
        chunk.bytes.replace("$W", m_feeds.toLocal8Bit());
        chunks << chunk;
    }
    return chunks;
}

QByteArray CaptureFiles::replayBody(const QString &directory, int scale) const
{
    QDir().mkpath(directory);
    // The bytes go into files of their own and the script just names them, so output of any
    // content needs no shell quoting.
    const auto written = [&](const QString &name, const QByteArray &bytes) {
        QFile file(directory + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QFile::encodeName(file.fileName());
    };
    QByteArray body;
    const QList<Chunk> reads = chunks();
    // Without recorded reads the order between the streams is unknown, so all of standard output
    // comes before all of standard error.
    if (reads.isEmpty()) {
        body += "cat '" + written(QStringLiteral("out"), out) + "'\n";
        body += "cat '" + written(QStringLiteral("err"), err) + "' >&2\n";
    }
    int at = 0;
    for (int i = 0; i < reads.size(); ++i) {
        // Times count from the start of the run, so the pause is the difference to the previous
        // read. Reads at 100 and 350 ms with a scale of 2 give "sleep 0.200" and "sleep 0.500"; a
        // scale of 0 gives no pauses.
        const int wait = (reads[i].atMs - at) * scale;
        at = reads[i].atMs;
        if (wait > 0)
            body += "sleep " + QByteArray::number(wait / 1000.0, 'f', 3) + "\n";
        body += "cat '" + written(QString::number(i), reads[i].bytes) + "'" +
                (reads[i].errorStream ? " >&2" : "") + "\n";
    }
    body += "exit " + QByteArray::number(exitCode) + "\n";
    return body;
}

QStringList CaptureFiles::installedAfter() const
{
    bool ok = true;
    const QByteArray cmd = readAll(m_base + QStringLiteral(".cmd"), &ok);
    const QByteArray mark = "# installed after: ";
    // The first marked line decides: "# installed after: a; b;" gives "a" and "b", as blank parts
    // are dropped. A missing .cmd file, a file without the mark and a mark with nothing after it
    // all give an empty list.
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
