#include "mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    window.resize(768, 988);
    window.OnLoad();
    // A window closed during a box of the start-up (Quit from a key behind it) ends the
    // program here: no event loop has run to hear that it was the last one.
    return window.isVisible() ? app.exec() : 0;
}
