/*
 * Runs the generated retranslation, then rebuilds the Type list with its single translated item.
 */
#include "mainwindowform.h"

void MainWindowForm::retranslateUi(QMainWindow *window)
{
    Ui_MainWindow::retranslateUi(window);
    comboBox_7->clear();
    comboBox_7->addItem(QCoreApplication::translate("MainWindow", "DTU"));
}
