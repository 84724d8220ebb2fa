/*
 * Runs the title bar and other chrome of a frameless main window. The buttons are pinned to the
 * right edge at every resize, a left-button drag moves the window, and a double click on the title
 * bar or the max button toggles between the screen's available area and the saved geometry.
 * Closing asks for confirmation and shuts down the serial port first.
 */
#include "mainwindow.h"

#include "mainwindowform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

#include "catalogue.h"

void MainWindow::resizeTilebarBtn()
{
    const int w = width();
    // Three 30×18 buttons sit flush right. At width 800 they are placed at x = 710, 740 and 770.
    ui->minBtn->setGeometry(w - 90, 0, 30, 18);
    ui->maxBtn->setGeometry(w - 60, 0, 30, 18);
    ui->closeBtn->setGeometry(w - 30, 0, 30, 18);
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    resizeTilebarBtn();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // The press point inside the window is kept, so the same point stays under the cursor
        // while moving.
        dragOffset = event->position().toPoint();
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging)
        move(event->globalPosition().toPoint() - dragOffset);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton &&
        event->position().toPoint().y() <= ui->titleBarWidget->height())
        showMax();
}

// Only the geometry changes, never the window state, so a drag still works
// while maximised and the next call restores the saved geometry.
void MainWindow::showMax()
{
    // The flag is function-static, so it is shared by every MainWindow instance.
    static bool maximized = false;
    if (!maximized) {
        unmaximizedGeometry = geometry();
        // Without a primary screen the geometry stays as it is, but the flag still toggles.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
    } else {
        setGeometry(unmaximizedGeometry);
    }
    maximized = !maximized;
}

void MainWindow::on_maxBtn_clicked()
{
    showMax();
}

void MainWindow::on_minBtn_clicked()
{
    showMinimized();
}

void MainWindow::on_closeBtn_clicked()
{
    close();
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const auto answer =
        QMessageBox::information(this, tr("Tunevane"), tr("Are you sure you want to quit?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Choosing No or dismissing the box leaves the window open.
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // When a serial port is open, its close handler runs before the check groups are deleted.
    if (serialPort)
        on_pushButton_2_clicked();
    deleteCheckGroups(checkGroups);
    event->accept();
}
