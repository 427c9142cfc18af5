#pragma once

#include "historyrecord.h"

#include <QList>
#include <QString>

// The history on the device: a plain-text file of records (HistoryRecord) in a folder of its
// own, each record added at the end and forced to the disk before the command is reported
// done. The file is kept below maxSize: a record that would take it past that starts a new
// one, and the file before it is kept as the one older file. Nothing in it is ever run or
// obeyed; it is read back as data for the History sheet.
class HistoryLog
{
public:
    static constexpr qint64 maxSize = 1024 * 1024;
    static const QString fileName;      // "history.log"
    static const QString olderFileName; // "history.log.1"

    explicit HistoryLog(const QString &folder);

    QString filePath() const;
    QString olderFilePath() const;

    // Adds the record; false with the reason when it could not be written whole (a folder or
    // file that cannot be written, a full disk), in which case nothing of it stays.
    bool append(const HistoryRecord &record, QString *reason = nullptr);
    // Every record of both files, the newest first.
    QList<HistoryRecord> read() const;

private:
    bool rotate(QString *reason) const;

    QString m_folder;
};
