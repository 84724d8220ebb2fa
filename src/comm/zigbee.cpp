#include "mainwindow.h"

void MainWindow::sendHexWithChecksum(QByteArray &) {}

void MainWindow::zigbeeWriteParameter() {}

void MainWindow::zigbeeDecodeReply() {}

void MainWindow::zigbeeScanBaudRate() {}

void MainWindow::makeOkReply() {}
