// bench_crateman: Crateman's list load, memory, keystroke, event-loop latency and quit
// figures, each beside a minimal Qt program's in the same run. Run it through scripts/bench.
//
// usage: bench_crateman [--quick] [--extras] [--flood-seconds N] [--data DIR]
//        bench_crateman --case NAME key=value...   (one case; started by the former)

#include "benchcases.h"
#include "benchrunner.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--case") {
        QApplication app(argc, argv);
        BenchCases::Arguments arguments;
        const QStringList words = QCoreApplication::arguments().mid(3);
        for (const QString &word : words) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            if (equals > 0)
                arguments.insert(word.left(equals), word.mid(equals + 1));
        }
        return BenchCases::run(QString::fromLocal8Bit(argv[2]), arguments);
    }

    QCoreApplication app(argc, argv);
    BenchRunner::Options options;
    options.dataDir = QDir::current().filePath(QStringLiteral("bench-data"));
    const QStringList words = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--quick")) {
            options.quick = true;
            options.floodSeconds = 5;
        } else if (word == QLatin1String("--extras")) {
            options.extrasOnly = true;
        } else if (word == QLatin1String("--flood-seconds") && i + 1 < words.size() &&
                   words.at(i + 1).toInt() > 0) {
            options.floodSeconds = words.at(++i).toInt();
        } else if (word == QLatin1String("--data") && i + 1 < words.size()) {
            options.dataDir = QDir::current().absoluteFilePath(words.at(++i));
        } else {
            QTextStream(stderr)
                << "usage: bench_crateman [--quick] [--extras] [--flood-seconds N] [--data DIR]\n";
            return 2;
        }
    }
    return BenchRunner(options).run();
}
