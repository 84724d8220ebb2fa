#include "mainwindow.h"

void MainWindow::on_pushButton_9_clicked() {}

void MainWindow::on_pushButton_8_clicked() {}

void MainWindow::on_pushButton_10_clicked() {}

void MainWindow::on_pushButton_15_clicked() {}

void MainWindow::on_pushButton_16_clicked() {}

void MainWindow::on_pushButton_18_clicked() {}

void MainWindow::on_pushButton_13_clicked() {}
