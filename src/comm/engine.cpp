#include "mainwindow.h"

void MainWindow::runCommandEngine() {}

void MainWindow::resetCommandEngine()
{
    commandQueue.clear();
    replyLine.clear();
    currentCommandLine.clear();
    clearCommandRecord(currentCommand);
    replyTimeoutCountdown = 0;
    timeWaitCountdown = 0;
    awaitingReply = 0;
    retryCount = 0;
    replyError = NoReplyError;
}
