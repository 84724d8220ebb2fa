#include "mainwindow.h"

void MainWindow::on_actionParameter_Factory_triggered()
{
}
