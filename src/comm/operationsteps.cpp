#include "mainwindow.h"

void MainWindow::runOperationStep() {}

void MainWindow::on_pushButton_12_clicked() {}

void MainWindow::on_radioButton_clicked() {}

void MainWindow::on_radioButton_2_clicked() {}

void MainWindow::on_pushButton_11_clicked() {}

void MainWindow::on_pushButton_14_clicked() {}
