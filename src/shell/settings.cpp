#include "mainwindow.h"

bool MainWindow::loadConfigXml(const QString &, QDomDocument *, const QString &)
{
    return true;
}

bool MainWindow::saveConfigXml(const QString &, QDomDocument *, const QString &)
{
    return false;
}

void MainWindow::on_batchModeBtn_clicked(bool) {}

void MainWindow::on_actionBatch_Mode_triggered(bool) {}

void MainWindow::on_textEdit_3_textChanged() {}

void MainWindow::on_lineEdit_2_textChanged(const QString &) {}

void MainWindow::on_checkBox_6_stateChanged(int) {}

void MainWindow::on_checkBox_5_stateChanged(int) {}

void MainWindow::on_checkBox_4_stateChanged(int) {}

void MainWindow::on_checkBox_stateChanged(int) {}

void MainWindow::on_tabWidget_currentChanged(int) {}
