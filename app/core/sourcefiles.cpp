#include "sourcefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SourceFiles::cutMark = QStringLiteral(" [file cut at 64 KiB]");
const QString SourceFiles::readOnlyReason = QStringLiteral("The file is read-only.");

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The length of the "#" and white space before a line's first word.
qsizetype commentPrefix(const QByteArray &line)
{
    qsizetype at = 0;
    while (at < line.size() && (line.at(at) == '#' || isBlank(line.at(at))))
        ++at;
    return at;
}

bool isUrl(const QString &word)
{
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return url.match(word).hasMatch();
}

// The source that a line declares; false when it declares none.
bool parseLine(const QByteArray &bytes, SourceFiles::Source *source)
{
    QByteArray line = bytes;
    const qsizetype zero = line.indexOf('\0');
    if (zero >= 0)
        line.truncate(zero);
    const QString text = QString::fromUtf8(line).trimmed();
    qsizetype at = 0;
    while (at < text.size() && (text.at(at) == QLatin1Char('#') || text.at(at).isSpace()))
        ++at;
    const QString declaration = text.mid(at);
    const QStringList words =
        declaration.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 3 ||
        (words.first() != QLatin1String("src") && words.first() != QLatin1String("src/gz")) ||
        !isUrl(words.at(2)))
        return false;
    source->text = declaration.mid(3);
    source->enabled = !text.startsWith(QLatin1Char('#'));
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the file (the one a link names) grants no write at all: no write bit for its owner,
// its group or anyone else. Root could write it anyway, and so could an owner who replaces it
// through its directory, as the switch does; the modes say that it is not to be changed.
bool hasNoWriteBit(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Replaces the file with the given bytes through a temporary file in its directory, keeping
// its permissions and, where allowed, its owner. Returns 0 or the errno of the failed step.
int replaceFile(const QString &path, const QByteArray &bytes)
{
    // A link stays a link: its target is what gets replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        return ENOENT;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat status;
    if (::stat(targetName.constData(), &status) != 0)
        return errno;
    const QFileInfo targetInfo(target);
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QLatin1String("/.") +
                                             targetInfo.fileName() + QLatin1String(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    int error = 0;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno != EINTR)
            error = errno;
        if (written > 0) {
            data += written;
            left -= written;
        }
    }
    if (error == 0 && ::fchmod(fd, status.st_mode & 07777) != 0)
        error = errno;
    // Only root can give the file back to another owner; anyone else owns what they write.
    if (error == 0 && (status.st_uid != ::geteuid() || status.st_gid != ::getegid()))
        [[maybe_unused]]
        int ignored = ::fchown(fd, status.st_uid, status.st_gid);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), targetName.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

} // namespace

QString SourceFiles::Source::entryText() const
{
    return fileCut ? text + cutMark : text;
}

namespace {

// The words after "src": "/gz", then the name and the address, or the name and the address.
QStringList declarationWords(const QString &text)
{
    QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first() == QLatin1String("/gz"))
        words.removeFirst();
    return words;
}

} // namespace

QString SourceFiles::Source::name() const
{
    return declarationWords(text).value(0);
}

QString SourceFiles::Source::url() const
{
    return declarationWords(text).value(1);
}

bool SourceFiles::Source::holds(const QString &address) const
{
    QString base = url();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return !base.isEmpty() && address.startsWith(base + QLatin1Char('/'));
}

QList<SourceFiles::Source> SourceFiles::read() const
{
    QList<Source> sources;
    for (const QString &path : m_paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        sources += parse(path, file.read(readCap + 1));
    }
    return sources;
}

QList<SourceFiles::Source> SourceFiles::parse(const QString &file, const QByteArray &bytes)
{
    QByteArray text = bytes;
    const bool cut = text.size() > readCap;
    if (cut) {
        // The line that the cap splits is not whole; a line end just past the cap still
        // closes the last one.
        text.truncate(readCap + 1);
        text.truncate(text.lastIndexOf('\n') + 1);
    }
    QList<Source> sources;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        Source source;
        source.bytes = text.mid(start, end - start);
        if (parseLine(source.bytes, &source)) {
            source.file = file;
            source.line = lineNumber;
            source.fileCut = cut;
            sources.append(source);
        }
        ++lineNumber;
        start = end + 1;
    }
    return sources;
}

QList<SourceFiles::Source> SourceFiles::matching(const QList<Source> &sources, const QString &text)
{
    if (text.isEmpty())
        return sources;
    QList<Source> found;
    for (const Source &source : sources) {
        if (source.entryText().contains(text, Qt::CaseInsensitive))
            found.append(source);
    }
    return found;
}

bool SourceFiles::setEnabled(const Source &source, bool enabled, QString *reason)
{
    if (hasNoWriteBit(source.file)) {
        *reason = readOnlyReason;
        return false;
    }
    // Replacing the file needs only its directory; the file itself must be writable too.
    if (::faccessat(AT_FDCWD, QFile::encodeName(source.file).constData(), W_OK, AT_EACCESS) != 0) {
        *reason = systemError(errno);
        return false;
    }
    QFile file(source.file);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    QByteArray bytes = file.read(readCap + 1);
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    file.close();
    if (bytes.size() > readCap) {
        *reason = QStringLiteral("The file is larger than 64 KiB.");
        return false;
    }

    // The line must still be the one that was read.
    qsizetype start = 0;
    for (int line = 0; line < source.line && start >= 0; ++line) {
        start = bytes.indexOf('\n', start);
        if (start >= 0)
            ++start;
    }
    qsizetype end = start >= 0 ? bytes.indexOf('\n', start) : -1;
    if (start >= 0 && end < 0)
        end = bytes.size();
    if (start < 0 || start > bytes.size() || bytes.mid(start, end - start) != source.bytes) {
        *reason = QStringLiteral("The file has changed since it was read.");
        return false;
    }

    const QByteArray &line = source.bytes;
    const qsizetype prefix = commentPrefix(line);
    if (source.enabled == enabled)
        return true;
    const QByteArray replacement = enabled ? line.mid(prefix) : '#' + line;
    bytes.replace(start, end - start, replacement);

    const int error = replaceFile(source.file, bytes);
    if (error != 0) {
        *reason = systemError(error);
        return false;
    }
    return true;
}
