#include "historylog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString HistoryLog::fileName = QStringLiteral("history.log");
const QString HistoryLog::olderFileName = QStringLiteral("history.log.1");

namespace {

// The folder's entry of a renamed or new file is on the disk only once the folder is.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// What is read of a file at most: a file of this program's never grows past maxSize, but
// anything may have been put in its place.
const qint64 readAtMost = 2 * HistoryLog::maxSize;

} // namespace

HistoryLog::HistoryLog(const QString &folder) : m_folder(folder) {}

QString HistoryLog::filePath() const
{
    return QDir(m_folder).filePath(fileName);
}

QString HistoryLog::olderFilePath() const
{
    return QDir(m_folder).filePath(olderFileName);
}

bool HistoryLog::rotate(QString *reason) const
{
    QFile::remove(olderFilePath());
    if (!QFile::rename(filePath(), olderFilePath())) {
        if (reason)
            *reason = QStringLiteral("%1 could not be renamed").arg(filePath());
        return false;
    }
    syncFolder(m_folder);
    return true;
}

bool HistoryLog::append(const HistoryRecord &record, QString *reason)
{
    if (!QDir().mkpath(m_folder)) {
        if (reason)
            *reason = QStringLiteral("the folder %1 could not be made").arg(m_folder);
        return false;
    }
    const QByteArray text = record.toText();
    const QFileInfo current(filePath());
    if (current.exists() && current.size() > 0 && current.size() + text.size() > maxSize &&
        !rotate(reason))
        return false;

    const bool created = !QFileInfo::exists(filePath());
    const int fd = ::open(QFile::encodeName(filePath()).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const off_t before = regular ? status.st_size : 0;
    // One write, so that two programs adding records never interleave them; a short one
    // (a disk that fills meanwhile) goes on where it stopped.
    qsizetype done = 0;
    int error = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            break;
        }
        done += written;
    }
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (error != 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(strerror(error));
        // A record cut short would only confuse the next reader.
        if (regular && ::ftruncate(fd, before) == 0 && before == 0 && created)
            QFile::remove(filePath());
        ::close(fd);
        return false;
    }
    ::close(fd);
    if (created)
        syncFolder(m_folder);
    return true;
}

QList<HistoryRecord> HistoryLog::read() const
{
    QList<HistoryRecord> records;
    for (const QString &path : {olderFilePath(), filePath()}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        records += HistoryRecord::parse(file.read(readAtMost));
    }
    std::reverse(records.begin(), records.end());
    return records;
}
