#include "mainwindow.h"

uint MainWindow::GetCRC(QByteArray &, int, int)
{
    return 0;
}

void MainWindow::RecvCharacterEscape(QByteArray &) {}

void MainWindow::SendCharacterEscape(QByteArray &) {}

void MainWindow::VRxx52_RecvCharacterEscape(QByteArray &) {}

void MainWindow::VRxx52_SendCharacterEscape(QByteArray &) {}

bool MainWindow::VRxx52_LoadAll_Pro(QByteArray &)
{
    return false;
}

void MainWindow::VRxx52_on_saveAll_clicked_fun() {}

bool MainWindow::VRxx52_SaveAll_Pro(QByteArray &)
{
    return false;
}

bool MainWindow::zigbee_LoadAll_Pro(QByteArray &)
{
    return false;
}

bool MainWindow::LoadAll_Pro(QByteArray &)
{
    return false;
}

bool MainWindow::SaveAll_Pro(QByteArray &)
{
    return false;
}
