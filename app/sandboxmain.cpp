// crateman-sandbox ROOT [Qt options]: the package manager on a sandbox tree instead of the
// device's own paths, for trying it out and for tests. An interrupt or termination signal
// closes the window as Quit does, so the program ends the way it does on the device.

#include "devicepaths.h"
#include "mainwindow.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2];

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        QTextStream(stderr) << "usage: crateman-sandbox ROOT [Qt options]\n";
        return 2;
    }
    DevicePaths::setSandboxRoot(QString::fromLocal8Bit(argv[1]));

    QApplication app(argc, argv);
    MainWindow window;

    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        [[maybe_unused]] ssize_t got = ::read(signalPipe[0], &byte, 1);
        window.close();
        // The window may stay open: it does while a package operation runs. Once it is closed,
        // every event loop ends, those of open message boxes too.
        if (!window.isVisible())
            QCoreApplication::exit(0);
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    window.show();
    window.resize(768, 988);
    window.OnLoad();
    // A window closed during a message box of the start-up (by a signal, or by Quit from a
    // key behind the box) ends the program here: no event loop has run to hear that it was
    // the last one.
    return window.isVisible() ? app.exec() : 0;
}
