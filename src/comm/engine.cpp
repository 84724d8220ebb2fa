#include "mainwindow.h"

#include "atprotocol.h"
#include "dataview.h"
#include "fixedcommand.h"
#include "mainwindowform.h"
#include "rowtags.h"
#include "xmlnodemodel.h"

#include <QComboBox>

#include <utility>

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kBs = '\b';

// Calls fn(model, row) for every row of the tables whose command cell names
// the command, ignoring case. The tables are small; the engine keeps no index.
template <typename Fn>
void forRowsWithCommand(const QList<XmlNodeModel *> &models, const QString &command, Fn fn)
{
    for (XmlNodeModel *model : models) {
        const int rows = model->rowCount(QModelIndex());
        for (int row = 0; row < rows; ++row)
            if (model->childValue(row, commandTag()).compare(command, Qt::CaseInsensitive) == 0)
                fn(model, row);
    }
}

// Fills the record from a parameter or channel row, as the dispatcher does.
void fillFromRow(CommandRecord &record, const XmlNodeModel *model, int row)
{
    record.check = model->childValue(row, checkTag()).toInt();
    record.name = model->childValue(row, nameTag());
    record.value = model->childValue(row, valueTag());
    record.description = model->childValue(row, descriptionTag());
    record.command = model->childValue(row, commandTag());
    // A pause or time-out that could never count down to 0 would hold the
    // engine for good; 0 is the model file's own "no time-out".
    record.timeout = tickCount(model->childValue(row, timeoutTag()), kFixedCommandTimeout);
    record.timewait = tickCount(model->childValue(row, timewaitTag()));
    record.ackok = model->childValue(row, ackokTag());
    record.ackerror = model->childValue(row, ackerrorTag());
}

// Writes a channel reply into the channel tables of the shown pass page. The
// second row of a table holds the serial port, which the device counts from 1.
void applyChannelValues(const QList<XmlNodeModel *> &channelModels, const QString &value,
                        int passIndex)
{
    const QStringList fields = channelFields(value, passIndex);
    if (fields.isEmpty())
        return;
    qsizetype next = 0;
    for (XmlNodeModel *model : channelModels) {
        const int rows = model->rowCount(QModelIndex());
        for (int row = 0; row < rows; ++row) {
            QString field = fields.at(qMin(next, fields.size() - 1));
            ++next;
            if (row == 1 && model->childValue(row, nameTag()).contains(QLatin1String("SerialPort")))
                field = QString::number(field.toInt() - 1);
            model->setChildValue(row, valueTag(), field);
        }
    }
}

// Ends the exchange in progress: the line, the record and every count; the
// queue is left as it is.
void clearExchange(MainWindow &window)
{
    // A ZigBee reply that still comes settles nothing.
    window.zigbeeReply.close();
    window.replyLine.clear();
    window.currentCommandLine.clear();
    window.clearCommandRecord(window.currentCommand);
    window.replyTimeoutCountdown = 0;
    window.timeWaitCountdown = 0;
    window.awaitingReply = 0;
    window.retryCount = 0;
    window.replyError = NoReplyError;
}

} // namespace

// One engine step per tick. A running time-wait blocks everything else; while
// an operation step is active it reads the reply lines, and the engine keeps
// the time-out, retry, give-up and dispatch.
void MainWindow::runCommandEngine()
{
    if (engineTimeWait())
        return;
    if (!engineStepHandOver()) {
        engineCompletion();
        engineReplyLines();
    }
    engineTimeout();
    engineDispatch();
}

// True while the pause after a settling reply runs; received bytes wait meanwhile.
bool MainWindow::engineTimeWait()
{
    if (timeWaitCountdown == 0)
        return false;
    --timeWaitCountdown;
    if (timeWaitCountdown == 0) {
        replyTimeoutCountdown = 0;
        replyLine.clear();
        zigbeeCommand.clear();
        if (!awaitingReply && !replyError)
            clearCommandRecord(currentCommand);
        if (operationStep == StepEnterConfiguration)
            resetCommandEngine();
        refreshParameterTables();
    }
    return true;
}

// True when an operation step took the tick's reply lines.
bool MainWindow::engineStepHandOver()
{
    if (operationStep == StepIdle)
        return false;
    runOperationStep();
    return true;
}

// True while a line is still to go out, or a reply or the pause after one
// still to come. The LF behind the last line may still be queued. A reply
// still awaited counts too: back-spaces from the device can empty the sent
// line before its reply has come.
bool MainWindow::engineHasWork() const
{
    return commandQueue.size() > 1 || !currentCommandLine.isEmpty() || !txBuffer.isEmpty() ||
           awaitingReply || timeWaitCountdown != 0;
}

void MainWindow::engineCompletion()
{
    if (!busy || engineHasWork())
        return;
    if (pendingOperation == LoadOperation) {
        checkAll(0);
        if (!pendingOperationFailed)
            appendLog(tr("Load Parameter: Completed!"));
    } else if (pendingOperation == SaveOperation && !pendingOperationFailed) {
        appendLog(tr("Save Parameter: Completed!"));
    }
    if (pendingOperation != NoOperation) {
        pendingOperation = NoOperation;
        transferMode = TransferNone;
        resetCommandEngine();
    }
    setBusy(0);
}

void MainWindow::engineReplyLines()
{
    const QByteArray input = std::exchange(rxBuffer, QByteArray());
    for (const char byte : input) {
        if (byte == kLf)
            continue;
        if (byte == kBs) {
            engineBackspace();
            continue;
        }
        if (byte != kCr) {
            appendLineByte(replyLine, replyLineCut, byte, kMaxReplyLineBytes);
            continue;
        }
        engineReplyLine();
        replyLine.clear();
    }
}

// A BS from the device takes itself and the character before it off the Data
// view and the reply line, and up to two bytes off the sent line.
void MainWindow::engineBackspace()
{
    dataView->removeBeforeLast(2);
    // The BS itself was never appended to the line.
    backspaceLine(replyLine, replyLineCut, 1);
    backspaceLine(currentCommandLine, commandLineCut, 2);
}

// The complete line in replyLine, against the command in progress.
void MainWindow::engineReplyLine()
{
    if (!awaitingReply) {
        // A resend is pending after an error line: its line and record must
        // survive stray lines, or the resend would go out empty and wait for ever.
        if (!replyError) {
            currentCommandLine.clear();
            clearCommandRecord(currentCommand);
        }
        return;
    }

    const ReplyLine reply =
        classifyReplyLine(lineText(replyLine), currentCommand.ackok, currentCommand.ackerror,
                          lineText(currentCommandLine));
    bool success = false;
    bool error = false;
    bool valueWritten = false;
    switch (reply.kind) {
    case ReplyKind::Acknowledgement:
        success = true;
        break;
    case ReplyKind::ErrorLine:
        error = true;
        break;
    case ReplyKind::ValueLine:
        forRowsWithCommand(parameterModels, reply.name, [&](XmlNodeModel *model, int row) {
            model->setChildValue(row, valueTag(), reply.value);
            valueWritten = true;
            if (currentCommand.ackok.isEmpty() ||
                (ui->comboBox_7->currentIndex() == ZigBeeDevice && transferMode == TransferRead))
                success = true;
        });
        // Only the tables of the pass page shown take its channel: the
        // off-screen tables an import leaves behind belong to none.
        if (channelTablesShown() && isChannelValueName(reply.name))
            applyChannelValues(channelModels, reply.value, passIndex);
        break;
    case ReplyKind::Ignored:
        break;
    }

    if (success) {
        awaitingReply = 0;
        replyError = NoReplyError;
        replyTimeoutCountdown = 0;
        retryCount = 0;
        currentCommandLine.clear();
        if (batchMode != 1) {
            auto uncheck = [](XmlNodeModel *model, int row) { model->setRowChecked(row, 0); };
            forRowsWithCommand(parameterModels, currentCommand.command, uncheck);
            forRowsWithCommand(channelModels, currentCommand.command, uncheck);
        }
        refreshChannelTables();
        refreshParameterTables();
    } else if (error) {
        awaitingReply = 0;
        replyError = ErrorReply;
        replyTimeoutCountdown = 0;
    }
    // A value for a row that still waits for its ackok is shown at the tick's end.
    if (valueWritten && !success)
        tableRefreshDue = true;
    if (success || error) {
        if (currentCommand.timewait != 0)
            timeWaitCountdown = currentCommand.timewait;
        else if (success)
            clearCommandRecord(currentCommand);
    }
}

// The reply time-out, then a retry or the give-up once an error is due. An
// error found during a time-wait waits for the pause to end.
void MainWindow::engineTimeout()
{
    if (replyTimeoutCountdown != 0) {
        // A ZigBee reply is read once the line has gone quiet after it, and a
        // frame waits for that to go out: while a burst comes in, a try's time
        // stands still.
        if (awaitingReply && zigbeeReply.burstUnderWay())
            return;
        --replyTimeoutCountdown;
        if (replyTimeoutCountdown == 0 && awaitingReply)
            replyError = ReplyTimeout;
    }
    if (!replyError || timeWaitCountdown != 0)
        return;
    awaitingReply = 0;
    // Only a line kept whole can go out again.
    if (retryCount < maxRetry && !isCutLine(currentCommandLine, commandLineCut)) {
        replyError = NoReplyError;
        ++retryCount;
        return;
    }
    engineGiveUp();
}

// The retries are used up: report the command by its kind and the operation
// pending, then return to idle. The queue goes on unless the command was a
// one-shot command.
void MainWindow::engineGiveUp()
{
    if (pendingOperation != NoOperation) {
        if (currentCommand.kind == QueryCommand) {
            appendLog(currentCommand.name + tr(" ERROR!"));
        } else if (currentCommand.kind == SetCommand) {
            appendLog(currentCommand.name + tr(" ERROR!"));
            checkAll(0);
            // The lines behind still go out with the controls held; the end
            // of the operation is then no completion.
            pendingOperationFailed = true;
            auto clearValue = [](XmlNodeModel *model, int row) {
                model->setChildValue(row, valueTag(), QString());
            };
            forRowsWithCommand(parameterModels, currentCommand.command, clearValue);
            forRowsWithCommand(channelModels, currentCommand.command, clearValue);
            refreshParameterTables();
            refreshChannelTables();
        }
        if (multipleOperate == 1) {
            if (pendingOperation == LoadOperation) {
                appendLog(tr("Load Parameter: Failed!"));
                resetCommandEngine();
                operationStep = StepIdentifyModel;
                batchMode = 0;
                multipleOperate = 0;
            } else if (pendingOperation == SaveOperation) {
                if (!currentCommandLine.isEmpty())
                    saveFrameBuffer.replace(currentCommandLine, QByteArray());
                if (SaveAll_Pro(saveFrameBuffer))
                    appendLog(tr("Save Parameter: Exceptional!"));
                else
                    appendLog(tr("Save Parameter: Failed!"));
            }
        }
    }
    if (currentCommand.kind == FixedCommand) {
        if (multipleOperate != 1)
            appendLog(currentCommand.name + tr(": Failed!"));
        resetCommandEngine();
        setBusy(0);
        operationStep = StepIdle;
        clearCommandRecord(currentCommand);
    }
    // The queue goes on with its next line.
    clearExchange(*this);
}

// Sends the next line, or the same line again on a retry, when nothing is
// awaited and no pause runs.
void MainWindow::engineDispatch()
{
    if (awaitingReply || timeWaitCountdown != 0)
        return;
    if (retryCount > 0) {
        // The resend carries no LF.
        loadFrameBuffer.clear();
        saveFrameBuffer.clear();
        txBuffer = currentCommandLine;
        awaitingReply = 1;
        replyTimeoutCountdown = currentCommand.timeout;
        return;
    }
    qsizetype taken = 0;
    while (taken < commandQueue.size()) {
        const qsizetype cr = commandQueue.indexOf(kCr, taken);
        const qsizetype end = cr < 0 ? commandQueue.size() : cr + 1;
        const QByteArrayView part = QByteArrayView(commandQueue).sliced(taken, end - taken);
        txBuffer.append(part);
        keepSentPart(currentCommandLine, commandLineCut, part, kMaxCommandLineBytes);
        taken = end;
        if (cr < 0)
            break;
        if (operationStep != StepIdle) {
            // A step's record was prepared beforehand; the whole queue goes out.
            loadFrameBuffer.clear();
            saveFrameBuffer.clear();
            // A line that could not be kept could not be resent.
            if (!isCutLine(currentCommandLine, commandLineCut)) {
                awaitingReply = 1;
                replyTimeoutCountdown = currentCommand.timeout;
            }
            continue;
        }
        engineFillFromRows();
        // The line's LF stays at the head of the queue and leads the next line.
        break;
    }
    commandQueue.remove(0, taken);
}

// The record of the line just dispatched, from the rows that carry its command;
// a line that names no row goes out all the same and nothing is awaited. So
// does a cut line: it went out whole, but what is kept of it could be neither
// resent nor matched as the sent line.
void MainWindow::engineFillFromRows()
{
    clearCommandRecord(currentCommand);
    const DispatchedCommand dispatched = isCutLine(currentCommandLine, commandLineCut)
                                             ? DispatchedCommand()
                                             : parseCommandLine(currentCommandLine);
    bool matched = false;
    if (!dispatched.name.isEmpty() && dispatched.name.size() + 4 < currentCommandLine.size()) {
        currentCommand.kind = dispatched.kind;
        auto fill = [&](XmlNodeModel *model, int row) {
            fillFromRow(currentCommand, model, row);
            matched = true;
        };
        forRowsWithCommand(parameterModels, dispatched.name, fill);
        forRowsWithCommand(channelModels, dispatched.name, fill);
    }
    if (matched) {
        awaitingReply = 1;
        replyTimeoutCountdown = currentCommand.timeout;
    } else {
        clearCommandRecord(currentCommand);
        currentCommandLine.clear();
    }
}

void MainWindow::resetCommandEngine()
{
    commandQueue.clear();
    pendingOperationFailed = false;
    clearExchange(*this);
}
