#include "mainwindow.h"

void MainWindow::serialTimerOut() {}

void MainWindow::on_pushButton_5_clicked() {}

void MainWindow::keyPressEvent(QKeyEvent *) {}

void MainWindow::on_checkBox_3_stateChanged(int) {}
