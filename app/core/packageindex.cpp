#include "packageindex.h"

#include <QByteArrayMatcher>
#include <QByteArrayView>
#include <QFile>

namespace {

// The stanzas of NAME in one file's bytes; MATCHER finds "Package: NAME".
void collect(QByteArrayView bytes, const QByteArrayMatcher &matcher, qsizetype nameLength,
             QStringList *lines)
{
    qsizetype at = 0;
    while ((at = matcher.indexIn(bytes, at)) >= 0) {
        const qsizetype end = at + nameLength;
        // The field begins a line, and the name is all of its value.
        const bool lineStart = at == 0 || bytes.at(at - 1) == '\n';
        const bool wholeName = end == bytes.size() || bytes.at(end) == '\n' ||
                               bytes.at(end) == '\r' || bytes.at(end) == ' ' ||
                               bytes.at(end) == '\t';
        if (!lineStart || !wholeName) {
            at = end;
            continue;
        }
        // The stanza ends at the first blank line.
        qsizetype lineBegin = at;
        while (lineBegin < bytes.size()) {
            qsizetype lineEnd = bytes.indexOf('\n', lineBegin);
            if (lineEnd < 0)
                lineEnd = bytes.size();
            QByteArrayView line = bytes.sliced(lineBegin, lineEnd - lineBegin);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.trimmed().isEmpty())
                break;
            *lines << QString::fromUtf8(line);
            lineBegin = lineEnd + 1;
        }
        *lines << QString();
        at = lineBegin;
    }
}

} // namespace

QStringList PackageIndex::stanzaLines(const QStringList &files, const QString &name)
{
    QStringList lines;
    if (name.isEmpty())
        return lines;
    const QByteArray field = "Package: " + name.toUtf8();
    const QByteArrayMatcher matcher(field);
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            continue;
        const qint64 size = file.size();
        if (uchar *mapped = file.map(0, size)) {
            collect(QByteArrayView(reinterpret_cast<const char *>(mapped), size), matcher,
                    field.size(), &lines);
            file.unmap(mapped);
        } else {
            // A file that cannot be mapped (a pipe, say) is read as it comes.
            const QByteArray bytes = file.readAll();
            collect(bytes, matcher, field.size(), &lines);
        }
    }
    return lines;
}
