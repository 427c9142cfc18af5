// bench_anchor: the minimal Qt program beside which the benchmarks put Crateman, as a program
// of its own (AnchorWindow): it shows its window at the device's size, runs `TOOL list` at once
// into a list widget, and, as Crateman does, writes each message heard on its device channel
// to its error stream, so that a message sent from outside times its event loop.
//
// usage: bench_anchor TOOL [--hide] [Qt options]

#include "anchorwindow.h"
#include "qcopchannel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        QTextStream(stderr) << "usage: bench_anchor TOOL [--hide] [Qt options]\n";
        return 2;
    }
    QApplication app(argc, argv);
    const bool hide = app.arguments().contains(QStringLiteral("--hide"));
    AnchorWindow window(QString::fromLocal8Bit(argv[1]), hide);
    QCopChannel channel(QStringLiteral("crateman"));
    QObject::connect(&channel, &QCopChannel::received,
                     [](const QString &message, const QByteArray &) { qDebug() << message; });
    window.show();
    window.resize(768, 988);
    // Typing goes to the search field, as in Crateman's window.
    window.search()->setFocus();
    window.start();
    return app.exec();
}
