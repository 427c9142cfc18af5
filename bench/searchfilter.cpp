// Cost of the search filter over large package lists, beside the bare case-insensitive scan
// of the same lines and one bulk fill of a list widget. The lines are the package tool
// stand-in's listing of a synthetic index, read from a file, so that the figures need no
// child process (and can be taken under the ARM emulator too). Prints one table; run it
// through scripts/bench, which also runs bench_crateman for the costs that include the
// window.
//
// usage: bench_searchfilter [--listings DIR]
//   DIR holds the listings as filter-list-N.txt; missing ones are made there (which runs the
//   stand-in, a child process); by default DIR is ./bench-data.

#include "fontadvances.h"
#include "packagefilter.h"
#include "packagelines.h"
#include "packagelistview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

const int repeats = 9;
const QString typedWord = QStringLiteral("sensor");
// The pieces that a list run's output arrives in, about.
const qsizetype pieceBytes = 64 * 1024;

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The median time of `work`, each time after an untimed `prepare`.
double medianMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        work();
        QCoreApplication::processEvents();
        times << elapsedMs(timer);
    }
    std::sort(times.begin(), times.end());
    return times.at(repeats / 2);
}

double bareScanMs(const QStringList &lines, const QString &text)
{
    return medianMs([] {},
                    [&] {
                        int found = 0;
                        for (const QString &line : lines)
                            found += line.indexOf(text, 0, Qt::CaseInsensitive) != -1;
                        if (found < 0)
                            qFatal("unreachable");
                    });
}

QTextStream out(stdout);

void row(int count, const QString &what, double ms, const QString &note = QString())
{
    out << QStringLiteral("%1  %2 %3 ms  %4\n")
               .arg(count, 6)
               .arg(what, -46)
               .arg(ms, 8, 'f', 2)
               .arg(note);
    out.flush();
}

// The stand-in's listing of a synthetic index of `count` packages, made once into `path`.
bool makeListing(const QString &path, int count)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("opt/bin"));
    QDir().mkpath(root.filePath("opt/etc/ipkg"));
    QDir().mkpath(root.filePath("opt/lib/ipkg/lists"));
    QFile config(root.filePath("opt/etc/ipkg/bench.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write("src/gz bench file:///nowhere\n") < 0)
        return false;
    config.close();
    if (!QFile::copy(QStringLiteral(SOURCE_DIR "/platform/ipkg"), root.filePath("opt/bin/ipkg")) ||
        QProcess::execute("sh",
                          {SOURCE_DIR "/scripts/make-index", "--count", QString::number(count),
                           root.filePath("opt/lib/ipkg/lists/bench")}) != 0)
        return false;
    QProcess list;
    list.setStandardOutputFile(path + QStringLiteral(".tmp"));
    list.start(root.filePath("opt/bin/ipkg"), {QStringLiteral("list")});
    if (!list.waitForFinished(-1) || list.exitCode() != 0)
        return false;
    return QFile::rename(path + QStringLiteral(".tmp"), path);
}

std::shared_ptr<PackageLines> linesOf(const QByteArray &output, const CharAdvances &advances)
{
    auto lines = std::make_shared<PackageLines>(advances);
    for (qsizetype at = pieceBytes; at < output.size(); at += pieceBytes)
        lines->appendOutput(QByteArrayView(output).first(at));
    lines->finishOutput(output);
    if (!lines->cutAtCompletionLine())
        qFatal("the listing has no completion line");
    return lines;
}

void measure(int count, const QString &dir)
{
    const QString path = QStringLiteral("%1/filter-list-%2.txt").arg(dir).arg(count);
    if (!QFile::exists(path) && !makeListing(path, count))
        qFatal("cannot make the listing");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the listing");
    const QByteArray output = file.readAll();

    // The list as the window shows it: its font, its own view, the device's size.
    PackageListView view;
    QFont font = view.font();
    font.setPointSize(18);
    font.setKerning(false);
    view.setFont(font);
    view.resize(746, 500);
    view.show();
    PackageFilter filter;
    filter.setAdvances(FontAdvances::of(font));

    std::shared_ptr<PackageLines> lines;
    const double makeMs = medianMs([] {}, [&] { lines = linesOf(output, filter.advances()); });
    if (lines->count() != count)
        qFatal("the listing has %d lines, not %d", lines->count(), count);
    row(count, "lines made from the output, in 64 KB pieces", makeMs,
        QStringLiteral("%1 MB").arg(output.size() / 1e6, 0, 'f', 1));
    filter.setLines(lines);

    QStringList texts;
    for (int i = 0; i < lines->count(); ++i)
        texts << lines->line(i);
    QListWidget bulk;
    bulk.setUniformItemSizes(true);
    bulk.show();
    const double bulkMs = medianMs([&] { bulk.clear(); }, [&] { bulk.addItems(texts); });
    row(count, "bulk fill of a shown list widget", bulkMs);

    // A search step: the filter and the list set to its matches, then laid out and painted.
    const auto show = [&](const QString &text) {
        QList<int> rows = filter.matchingRows(text);
        view.setPackageRows(filter.lines(), std::move(rows), filter.widestMatch(),
                            filter.widestMatchWidth());
    };
    const double emptyMs = medianMs([&] { show(QStringLiteral("s")); }, [&] { show(QString()); });
    row(count, "filter and list, empty text (all shown)", emptyMs,
        QStringLiteral("%1 x bulk fill").arg(emptyMs / bulkMs, 0, 'f', 2));

    for (int length = 1; length <= typedWord.size(); ++length) {
        const QString before = typedWord.left(length - 1);
        const QString typed = typedWord.left(length);
        const double filterMs = medianMs([&] { show(before); }, [&] { show(typed); });
        const double scanMs = bareScanMs(texts, typed);
        row(count,
            QStringLiteral("filter and list, typing \"%1\" (%2 shown)")
                .arg(typed)
                .arg(view.count()),
            filterMs,
            QStringLiteral("bare scan %1 ms, %2 x")
                .arg(scanMs, 0, 'f', 2)
                .arg(filterMs / scanMs, 0, 'f', 2));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString dir = QDir::current().filePath(QStringLiteral("bench-data"));
    const QStringList words = QCoreApplication::arguments().mid(1);
    if (words.size() == 2 && words.first() == QLatin1String("--listings")) {
        dir = QDir::current().absoluteFilePath(words.at(1));
    } else if (!words.isEmpty()) {
        QTextStream(stderr) << "usage: bench_searchfilter [--listings DIR]\n";
        return 2;
    }
    QDir().mkpath(dir);
    out << " lines  what                                           median\n";
    for (int count : {2500, 65000})
        measure(count, dir);
    return 0;
}
