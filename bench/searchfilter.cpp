// Cost of the search filter over large package lists, beside the bare case-insensitive scan
// of the same lines and one bulk fill of a list widget. The lines come from the package tool
// stand-in listing a synthetic index. Prints one table; run it through scripts/bench, which
// also runs bench_crateman for the costs that include the repaint.

#include "devicepaths.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

const int repeats = 9;
const QString typedWord = QStringLiteral("sensor");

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

// A device tree whose package tool lists a synthetic index of `count` packages.
bool makeTree(const QTemporaryDir &root, int count)
{
    QDir().mkpath(root.filePath("opt/bin"));
    QDir().mkpath(root.filePath("opt/etc/ipkg"));
    QDir().mkpath(root.filePath("opt/lib/ipkg/lists"));
    QFile config(root.filePath("opt/etc/ipkg/bench.conf"));
    config.open(QIODevice::WriteOnly);
    config.write("src/gz bench file:///nowhere\n");
    config.close();
    return QFile::copy(QStringLiteral(SOURCE_DIR "/platform/ipkg"),
                       root.filePath("opt/bin/ipkg")) &&
           QProcess::execute("sh",
                             {SOURCE_DIR "/scripts/make-index", "--count", QString::number(count),
                              root.filePath("opt/lib/ipkg/lists/bench")}) == 0;
}

void measure(int count)
{
    QTemporaryDir root;
    if (!makeTree(root, count))
        qFatal("cannot lay out the tree");
    DevicePaths::setSandboxRoot(root.path());

    QElapsedTimer timer;
    timer.start();
    MainWindow window;
    window.show();
    window.resize(768, 988);
    auto *list = window.findChild<QListWidget *>("listWidget_main");
    auto *search = window.findChild<QLineEdit *>("lineEdit_search");
    window.OnLoad();
    while (list->count() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    row(count, "first list run: tool start to filled list", elapsedMs(timer));

    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();

    QListWidget bulk;
    bulk.setUniformItemSizes(true);
    bulk.show();
    const double bulkMs = medianMs([&] { bulk.clear(); }, [&] { bulk.addItems(lines); });
    row(count, "bulk fill of a shown list widget", bulkMs);

    const double emptyMs =
        medianMs([&] { search->setText(QStringLiteral("s")); }, [&] { search->clear(); });
    row(count, "filter, empty text (all shown)", emptyMs,
        QStringLiteral("%1 x bulk fill").arg(emptyMs / bulkMs, 0, 'f', 2));

    for (int length = 1; length <= typedWord.size(); ++length) {
        const QString before = typedWord.left(length - 1);
        const QString typed = typedWord.left(length);
        const double filterMs =
            medianMs([&] { search->setText(before); }, [&] { search->setText(typed); });
        const double scanMs = bareScanMs(lines, typed);
        row(count, QStringLiteral("filter, typing \"%1\" (%2 shown)").arg(typed).arg(list->count()),
            filterMs,
            QStringLiteral("bare scan %1 ms, %2 x")
                .arg(scanMs, 0, 'f', 2)
                .arg(filterMs / scanMs, 0, 'f', 2));
    }
    DevicePaths::setSandboxRoot(QString());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    out << " lines  what                                           median\n";
    for (int count : {2500, 65000})
        measure(count);
    return 0;
}
