#include "mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    window.resize(768, 988);
    window.OnLoad();
    return app.exec();
}
