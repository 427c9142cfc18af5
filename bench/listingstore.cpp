/*
 * Prepares the text files that the benchmark tools print and keeps them in one data directory,
 * where a later call finds and returns them. The largest listing comes from running the package
 * tool script over a generated index, and each smaller one is cut from its head. A file gets its
 * final name only once it is written in full, by a rename or a QSaveFile commit, so the name's
 * existence is enough to reuse it.
 */
#include "listingstore.h"

#include "toolsandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Holds its line break because it is compared with what readLine() returns, which keeps the break.
const QByteArray completionLine = "Successfully terminated.\n";
// The length of the descriptions, in characters; also in the listings' file names.
const QString describedLength = QStringLiteral("40-120");

} // namespace

ListingStore::ListingStore(const QString &dataDir) : dir(dataDir)
{
    QDir().mkpath(dir);
}

bool ListingStore::makeLargest(const QString &path)
{
    // The stand-in lists its index the way the classic tool does; a tree of its own holds it.
    QTextStream(stderr) << "Making a listing of " << largestList << " packages (once)...\n";
    // The script given here is only a placeholder: it is removed below because QFile::copy does
    // not overwrite an existing file.
    ToolSandbox tree(QStringLiteral("exit 1"));
    if (!tree.isValid() || !QFile::remove(tree.tool()) ||
        !QFile::copy(QStringLiteral(SOURCE_DIR "/platform/ipkg"), tree.tool()))
        return false;
    const QString index = tree.root() + QStringLiteral("/opt/lib/ipkg/lists/bench");
    if (QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral(SOURCE_DIR "/scripts/make-index"),
                           QStringLiteral("--count"), QString::number(largestList),
                           QStringLiteral("--description"), describedLength, index}) != 0)
        return false;
    QProcess list;
    list.setStandardOutputFile(path + QStringLiteral(".tmp"));
    list.start(tree.tool(), {QStringLiteral("list")});
    // No time limit, since listing the whole index may take long; a crash or a non-zero exit
    // leaves only the .tmp file.
    if (!list.waitForFinished(-1) || list.exitStatus() != QProcess::NormalExit ||
        list.exitCode() != 0)
        return false;
    return QFile::rename(path + QStringLiteral(".tmp"), path);
}

QString ListingStore::listing(int lines)
{
    const QString path = QStringLiteral("%1/list-%2-%3.txt").arg(dir, describedLength).arg(lines);
    if (QFile::exists(path))
        return path;
    const QString largest =
        QStringLiteral("%1/list-%2-%3.txt").arg(dir, describedLength).arg(largestList);
    if (!QFile::exists(largest) && !makeLargest(largest))
        return QString();
    if (lines == largestList)
        return largest;

    QFile source(largest);
    // More lines than the largest listing holds cannot be cut from it.
    if (lines > largestList || !source.open(QIODevice::ReadOnly))
        return QString();
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = source.readLine();
        // A source that ends early makes no listing: the uncommitted target is dropped and nothing
        // appears under its final name.
        if (line.isEmpty() || line == completionLine)
            return QString();
        target.write(line);
    }
    target.write(completionLine);
    return target.commit() ? path : QString();
}

QString ListingStore::longLine()
{
    const QString path = QStringLiteral("%1/line-%2.txt").arg(dir).arg(longLineBytes);
    if (QFile::exists(path))
        return path;
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return QString();
    // Letters and spaces, as a runaway description would be; no line break anywhere.
    const QByteArray piece = QByteArray("lorem ipsum dolor sit amet ").repeated(40);
    // The piece is 27 * 40 = 1080 bytes, so 18,518 whole pieces are written and left() trims the
    // last one to 560 bytes.
    for (qint64 written = 0; written < longLineBytes; written += piece.size())
        target.write(piece.left(int(qMin<qint64>(piece.size(), longLineBytes - written))));
    return target.commit() ? path : QString();
}
