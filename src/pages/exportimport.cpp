#include "mainwindow.h"

void MainWindow::on_exportBtn_clicked() {}

void MainWindow::on_actionExport_triggered() {}

void MainWindow::on_importBtn_clicked() {}

void MainWindow::on_actionImport_triggered() {}

bool MainWindow::saveModelXml(const QString &, QDomDocument *, const QString &)
{
    return false;
}
