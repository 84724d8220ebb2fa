#include "mainwindow.h"

#include "atprotocol.h"
#include "mainwindowform.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QTextCursor>
#include <QTextEdit>

#include <utility>

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kBs = '\b';

QString commandTag()
{
    return QStringLiteral("command");
}

QString valueTag()
{
    return QStringLiteral("value");
}

QString nameTag()
{
    return QStringLiteral("name");
}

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
    record.check = model->childValue(row, QStringLiteral("check")).toInt();
    record.name = model->childValue(row, nameTag());
    record.value = model->childValue(row, valueTag());
    record.description = model->childValue(row, QStringLiteral("description"));
    record.command = model->childValue(row, commandTag());
    record.timeout = model->childValue(row, QStringLiteral("timeout")).toInt();
    record.timewait = model->childValue(row, QStringLiteral("timewait")).toInt();
    record.ackok = model->childValue(row, QStringLiteral("ackok"));
    record.ackerror = model->childValue(row, QStringLiteral("ackerror"));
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

} // namespace

void MainWindow::runCommandEngine()
{
    // A running time-wait blocks everything else; received bytes wait meanwhile.
    if (timeWaitCountdown != 0) {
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
        return;
    }

    if (operationStep != StepIdle) {
        // The step reads the reply lines itself.
        runOperationStep();
    } else {
        // Completion. The LF behind the last line may still be queued. A reply
        // still awaited holds it back too: back-spaces from the device can empty
        // the sent line before its reply has come.
        if (busy && commandQueue.size() <= 1 && currentCommandLine.isEmpty() &&
            txBuffer.isEmpty() && !awaitingReply) {
            if (pendingOperation == LoadOperation) {
                checkAll(0);
                appendLog(tr("Load Parameter: Completed!"));
            } else if (pendingOperation == SaveOperation) {
                appendLog(tr("Save Parameter: Completed!"));
            }
            if (pendingOperation != NoOperation) {
                pendingOperation = NoOperation;
                transferMode = TransferNone;
                resetCommandEngine();
            }
            setBusy(0);
        }

        // Reply lines.
        const QByteArray input = std::exchange(rxBuffer, QByteArray());
        for (const char byte : input) {
            if (byte == kLf)
                continue;
            if (byte == kBs) {
                QTextEdit *view = ui->textEdit_2;
                view->moveCursor(QTextCursor::End);
                view->moveCursor(QTextCursor::Left);
                view->textCursor().deletePreviousChar();
                view->moveCursor(QTextCursor::Left);
                view->textCursor().deletePreviousChar();
                // The BS takes itself and the byte before it off the line.
                if (!replyLine.isEmpty())
                    replyLine.chop(1);
                currentCommandLine.chop(2);
                continue;
            }
            if (byte != kCr) {
                appendReplyByte(replyLine, byte);
                continue;
            }

            if (!awaitingReply) {
                // A resend is pending after an error line: its line and record
                // must survive stray lines, or the resend would go out empty and
                // wait for ever.
                if (!replyError) {
                    currentCommandLine.clear();
                    clearCommandRecord(currentCommand);
                }
                replyLine.clear();
                continue;
            }

            const ReplyLine reply =
                classifyReplyLine(lineText(replyLine), currentCommand.ackok,
                                  currentCommand.ackerror, lineText(currentCommandLine));
            bool success = false;
            bool error = false;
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
                    if (currentCommand.ackok.isEmpty() ||
                        (ui->comboBox_7->currentIndex() == ZigBeeDevice &&
                         transferMode == TransferRead))
                        success = true;
                });
                if (passIndex >= 0 && isChannelValueName(reply.name))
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
                    auto uncheck = [](XmlNodeModel *model, int row) {
                        model->setRowChecked(row, 0);
                    };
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
            if (success || error) {
                if (currentCommand.timewait != 0)
                    timeWaitCountdown = currentCommand.timewait;
                else if (success)
                    clearCommandRecord(currentCommand);
            }
            replyLine.clear();
        }
    }

    // Time-out, retry and give-up.
    if (replyTimeoutCountdown != 0) {
        --replyTimeoutCountdown;
        if (replyTimeoutCountdown == 0 && awaitingReply)
            replyError = ReplyTimeout;
    }
    if (replyError && timeWaitCountdown == 0) {
        awaitingReply = 0;
        if (retryCount < maxRetry) {
            replyError = NoReplyError;
            ++retryCount;
        } else {
            if (pendingOperation != NoOperation) {
                if (currentCommand.kind == QueryCommand) {
                    appendLog(currentCommand.name + tr(" ERROR!"));
                } else if (currentCommand.kind == SetCommand) {
                    appendLog(currentCommand.name + tr(" ERROR!"));
                    checkAll(0);
                    setBusy(0);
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
            replyLine.clear();
            currentCommandLine.clear();
            clearCommandRecord(currentCommand);
            replyTimeoutCountdown = 0;
            timeWaitCountdown = 0;
            awaitingReply = 0;
            retryCount = 0;
            replyError = NoReplyError;
        }
    }

    // Dispatch.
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
        const char byte = commandQueue.at(taken++);
        txBuffer.append(byte);
        if (byte == kLf)
            continue;
        currentCommandLine.append(byte);
        if (byte != kCr)
            continue;
        if (operationStep != StepIdle) {
            // A step's record was prepared beforehand; the whole queue goes out.
            loadFrameBuffer.clear();
            saveFrameBuffer.clear();
            awaitingReply = 1;
            replyTimeoutCountdown = currentCommand.timeout;
            continue;
        }
        clearCommandRecord(currentCommand);
        const DispatchedCommand dispatched = parseCommandLine(currentCommandLine);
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
            // Goes out all the same; nothing is awaited.
            clearCommandRecord(currentCommand);
            currentCommandLine.clear();
        }
        // The line's LF stays at the head of the queue and leads the next line.
        break;
    }
    commandQueue.remove(0, taken);
}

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
