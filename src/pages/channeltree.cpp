#include "mainwindow.h"

bool MainWindow::readTreeIndexFile(const QString &)
{
    return false;
}

void MainWindow::parseTreeIndex(const QDomElement &) {}

void MainWindow::addTreeEntry(const QDomElement &, QTreeWidgetItem *) {}

void MainWindow::showSelectedImage(QTreeWidgetItem *, int) {}

bool MainWindow::loadPassPage(const QString &, QDomDocument *, const QString &, int, QWidget *,
                              QGridLayout *)
{
    return false;
}

void MainWindow::buildChannelTabs(const QDomElement &, QWidget *, QGridLayout *, int) {}
