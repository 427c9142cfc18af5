// bench_outside: Crateman and the minimal Qt program measured from outside, as a user's machine
// runs them (OutsideBench). Run it through scripts/bench, on an X display.
//
// usage: bench_outside [--quick] --data DIR --program CRATEMAN_SANDBOX --anchor BENCH_ANCHOR
//                      --client BENCH_A11YCLIENT

#include "outsidebench.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    OutsideBench::Options options;
    const QStringList words = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const bool hasValue = i + 1 < words.size();
        if (word == QLatin1String("--quick"))
            options.quick = true;
        else if (word == QLatin1String("--data") && hasValue)
            options.dataDir = QDir::current().absoluteFilePath(words.at(++i));
        else if (word == QLatin1String("--program") && hasValue)
            options.program = words.at(++i);
        else if (word == QLatin1String("--anchor") && hasValue)
            options.anchor = words.at(++i);
        else if (word == QLatin1String("--client") && hasValue)
            options.client = words.at(++i);
        else {
            options.dataDir.clear();
            break;
        }
    }
    if (options.dataDir.isEmpty() || options.program.isEmpty() || options.anchor.isEmpty() ||
        options.client.isEmpty()) {
        QTextStream(stderr) << "usage: bench_outside [--quick] --data DIR --program "
                               "CRATEMAN_SANDBOX --anchor BENCH_ANCHOR --client BENCH_A11YCLIENT\n";
        return 2;
    }
    return OutsideBench(options).run();
}
