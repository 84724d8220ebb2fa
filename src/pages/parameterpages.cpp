#include "mainwindow.h"

bool MainWindow::loadModelXml(const QString &, QDomDocument *, const QString &)
{
    return false;
}

void MainWindow::ReLoadTabWidget(QDomElement &, QTabWidget &) {}

void MainWindow::on_comboBox_8_currentIndexChanged(const QString &) {}

void MainWindow::checkAll(int) {}

void MainWindow::on_checkBox_7_toggled(bool) {}

void MainWindow::refreshParameterTables() {}

void MainWindow::refreshChannelTables() {}
