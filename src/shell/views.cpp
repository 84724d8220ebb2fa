/*
 * Wires up the two text views and keeps their controls in step. The log view gets text straight
 * away and is kept within kViewBound. Text for the data view is queued in DataView, and a
 * FramePacer draws it once per frame, which also refreshes the count labels when statusBarDue is
 * set. setUpViews must run before appendData or flushDrawing, since both use the objects it
 * creates. setBusy enables the button groups from the work mode, the busy value, the batch mode
 * and the port state.
 */
#include "mainwindow.h"

#include "dataview.h"
#include "framepacer.h"
#include "mainwindowform.h"

#include <QTextCursor>
#include <QTextDocument>

void MainWindow::setUpViews()
{
    dataView = new DataView(ui->textEdit_2);
    // Undo would keep every text the bound drops; the view is read-only.
    ui->textEdit->document()->setUndoRedoEnabled(false);
    drawingPacer = new FramePacer(
        [this] {
            // Under a stream faster than a frame draws, the rest waits for
            // the next frames, so that the tick keeps its pace.
            dataView->drawFrame();
            if (dataView->hasPending())
                drawingPacer->request();
            // Clearing the flag first means the labels are refreshed at most once per frame,
            // however many updates asked for it.
            if (statusBarDue) {
                statusBarDue = false;
                updateCountLabels();
            }
        },
        this);
}

void MainWindow::flushDrawing()
{
    dataView->draw();
    drawingPacer->flush();
}

void MainWindow::appendLog(const QString &text)
{
    ui->textEdit->moveCursor(QTextCursor::End);
    ui->textEdit->insertPlainText(text);
    ui->textEdit->insertPlainText(QStringLiteral("\n"));
    if (dropOldestText(ui->textEdit->document(), kViewBound))
        ui->textEdit->moveCursor(QTextCursor::End);
}

void MainWindow::appendData(const QString &text)
{
    dataView->append(text);
    drawingPacer->request();
}

void MainWindow::on_textEdit_textChanged()
{
    ui->textEdit->moveCursor(QTextCursor::End);
}

void MainWindow::on_textEdit_2_textChanged()
{
    ui->textEdit_2->moveCursor(QTextCursor::End);
}

void MainWindow::on_pushButton_3_clicked()
{
    ui->textEdit->clear();
    dataView->clear();
}

void MainWindow::on_checkBox_2_stateChanged(int) {}

void MainWindow::on_tabWidget_3_currentChanged(int) {}

void MainWindow::setBusy(int value)
{
    busy = value;

    const QList<QWidget *> commandGroup = {ui->pushButton_6,  ui->pushButton_7,  ui->pushButton_8,
                                           ui->pushButton_9,  ui->pushButton_10, ui->pushButton_11,
                                           ui->pushButton_18, ui->pushButton_13, ui->pushButton_15,
                                           ui->pushButton_16};
    const QList<QWidget *> fileGroup = {ui->importBtn, ui->exportBtn};
    const QList<QWidget *> terminalGroup = {ui->checkBox_2, ui->pushButton_5};
    auto enable = [](const QList<QWidget *> &group, bool on) {
        for (QWidget *widget : group)
            widget->setEnabled(on);
    };

    // In Configuration the groups follow busy, 0 enabling them, unless batchMode is 1: then busy 1
    // with portOpened 1 still enables them. In other modes only the terminal group is on.
    if (workMode == Configuration) {
        bool on = value == 0;
        // In batch mode the port state decides, whatever the operation.
        if (batchMode == 1)
            on = portOpened != 0;
        enable(commandGroup, on);
        enable(fileGroup, on);
        enable(terminalGroup, on);
    } else {
        enable(commandGroup, false);
        enable(fileGroup, false);
        enable(terminalGroup, true);
    }

    // This comes after the group settings, so a ZigBee device keeps these three buttons off
    // whatever was enabled above.
    if (ui->comboBox_7->currentIndex() == ZigBeeDevice) {
        ui->pushButton_11->setEnabled(false);
        ui->pushButton_15->setEnabled(false);
        ui->pushButton_16->setEnabled(false);
    }
}
