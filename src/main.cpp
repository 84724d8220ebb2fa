#include "mainwindow.h"

#include <QApplication>

MainWindow *mainWindow = nullptr;

int main(int argc, char **argv)
{
    auto *app = new QApplication(argc, argv);
    // Source literals are UTF-8 and 8-bit text goes through the locale's
    // conversion (toLocal8Bit/fromLocal8Bit), so no codec needs setting here.
    mainWindow = new MainWindow(nullptr);
    mainWindow->show();
    const int result = app->exec();
    delete mainWindow;
    mainWindow = nullptr;
    delete app;
    return result;
}
