#include "mainwindow.h"
#include "terminationsignals.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    // The device shell may hang the program up or terminate it: that closes the window as
    // Quit does, and never cuts a package operation short.
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::received, &window,
                     &MainWindow::closeOnSignal);
    window.show();
    window.resize(768, 988);
    window.OnLoad();
    // A window closed during a box of the start-up (Quit from a key behind it, or a signal)
    // ends the program here: no event loop has run to hear that it was the last one.
    return window.isVisible() ? app.exec() : 0;
}
