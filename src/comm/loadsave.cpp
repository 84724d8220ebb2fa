#include "mainwindow.h"

void MainWindow::on_pushButton_7_clicked() {}

void MainWindow::on_pushButton_6_clicked() {}

void MainWindow::saveParameters() {}

void MainWindow::loadChannels() {}

bool MainWindow::buildChannelCommand(int, QDomDocument *, const QString &)
{
    return false;
}
