// crateman-sandbox ROOT [Qt options]: the package manager on a sandbox tree instead of the
// device's own paths, for trying it out and for tests. A hang-up, interrupt, quit or
// termination signal closes the window as Quit does, as on the device.

#include "devicepaths.h"
#include "mainwindow.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        QTextStream(stderr) << "usage: crateman-sandbox ROOT [Qt options]\n";
        return 2;
    }
    DevicePaths::setSandboxRoot(QString::fromLocal8Bit(argv[1]));

    QApplication app(argc, argv);
    MainWindow window;
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::received, &window,
                     &MainWindow::closeOnSignal);

    window.show();
    window.resize(768, 988);
    window.OnLoad();
    // A window closed during a message box of the start-up (by a signal, or by Quit from a
    // key behind the box) ends the program here: no event loop has run to hear that it was
    // the last one.
    return window.isVisible() ? app.exec() : 0;
}
