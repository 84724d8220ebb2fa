/*
 * Opens the parameter factory dialog modally when its menu action fires.
 */
#include "mainwindow.h"

#include "pf_dialog.h"

void MainWindow::on_actionParameter_Factory_triggered()
{
    PF_Dialog dialog(nullptr);
    dialog.exec();
}
