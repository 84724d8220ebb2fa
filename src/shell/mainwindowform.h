#ifndef MAINWINDOWFORM_H
#define MAINWINDOWFORM_H

#include "ui_mainwindow.h"

// The generated form, with the retranslation the window relies on: the Type
// list is emptied and refilled with its one item, so that every language
// switch re-applies the catalogue and reloads the Model list through the Type
// list's slot. (uic of Qt 6 only renames combo-box items.)
class MainWindowForm : public Ui_MainWindow
{
public:
    void retranslateUi(QMainWindow *window);
};

#endif // MAINWINDOWFORM_H
