#include "mainwindow.h"

#include "atprotocol.h"
#include "mainwindowform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>

#include <utility>

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';

constexpr int kVersionTimeout = 3000;
constexpr int kFixedTimeWait = 222;
// Ticks between the CR that calms the device and "AT+RESET".
constexpr int kResetDelay = 2000;
// Wake-up cycle: ten "ssssssssss" attempts, then five "+++", and over.
constexpr int kLastTenSAttempt = 9;
constexpr int kWakeAttempts = 15;

const char kWakeTenS[] = "ssssssssss\r";
const char kWakeTriplePlus[] = "+++\r";

// Prepares a one-shot command of a step or a button.
void prepareFixedCommand(CommandRecord &record, const QString &name, const QString &command,
                         int timeout, int timewait, const QString &ackok)
{
    record.check = 0;
    record.name = name;
    record.value.clear();
    record.description.clear();
    record.command = command;
    record.timeout = timeout;
    record.timewait = timewait;
    record.ackok = ackok;
    record.ackerror = QStringLiteral("ERROR");
    record.kind = FixedCommand;
}

} // namespace

void MainWindow::runOperationStep()
{
    if (!busy)
        setBusy(1);

    // What the device sent besides its echo and its acknowledgement.
    QByteArray replyText;

    // Settles the step's command: a pause of timewait ticks, then the action.
    auto commandDone = [this]() {
        retryCount = 0;
        awaitingReply = 0;
        replyError = NoReplyError;
        replyTimeoutCountdown = 0;
        commandQueue.clear();
        txBuffer.clear();
        timeWaitCountdown = currentCommand.timewait;
        if (timeWaitCountdown == 0)
            resetCommandEngine();
    };

    auto handleLine = [&](const QString &line) {
        const int step = operationStep;
        if (step == StepBinarySave) {
            // The acknowledgement of the framed write-all has a rule of its own (dormant step).
            return;
        }
        if (step == StepIdentifyModel) {
            if (currentCommand.ackok.isEmpty())
                return;
            bool stopsWaiting = false;
            const int index = identifyModelFromVersion(line, &stopsWaiting);
            if (index >= 0) {
                if (stopsWaiting)
                    awaitingReply = 0;
                // Loads the model's file and rebuilds the pages at once.
                ui->comboBox_8->setCurrentIndex(index);
            }
            if (line.contains(currentCommand.ackok) ||
                line.contains(QLatin1String("BOOTLOADER VERSION")))
                commandDone();
            return;
        }
        if (step == StepEnterConfiguration) {
            if (!currentCommand.ackok.isEmpty() &&
                (line.contains(QLatin1String("OKOK")) || line.contains(QLatin1String("AT+LIST")))) {
                commandDone();
                return;
            }
            const QString &error = currentCommand.ackerror;
            const QString sent = lineText(currentCommand.command.toLocal8Bit());
            if (!error.isEmpty() && !ui->checkBox->isChecked() &&
                (line.compare(error, Qt::CaseInsensitive) == 0 ||
                 line.compare(sent, Qt::CaseInsensitive) == 0 ||
                 line.compare(sent + error, Qt::CaseInsensitive) == 0)) {
                // Take the device's echo of the wake string off the Data view.
                const qsizetype nul = replyLine.indexOf('\0');
                int count =
                    int(QString::fromLocal8Bit(nul < 0 ? replyLine : replyLine.left(nul)).size());
                if (ui->checkBox_4->isChecked())
                    ++count;
                QTextEdit *view = ui->textEdit_2;
                for (int i = 0; i < count; ++i) {
                    view->moveCursor(QTextCursor::End);
                    view->moveCursor(QTextCursor::Left);
                    view->textCursor().deletePreviousChar();
                }
            }
            return;
        }
        if (!awaitingReply)
            return;
        if (step == StepAtTest && awaitingReply == 1) {
            // The AT test reads past the echo with a rule of its own (dormant step).
            return;
        }

        const QString sent = lineText(currentCommand.command.toLocal8Bit());
        const bool anyLineSettles = step == StepGetTime || step == StepGetCommandList;
        switch (classifyStepReply(line, currentCommand.ackok, currentCommand.ackerror, sent,
                                  anyLineSettles)) {
        case StepReply::Success:
            retryCount = 0;
            awaitingReply = 0;
            replyError = NoReplyError;
            replyTimeoutCountdown = 0;
            if (currentCommand.timewait == 0)
                resetCommandEngine();
            else
                timeWaitCountdown = currentCommand.timewait;
            break;
        case StepReply::ErrorLine:
            awaitingReply = 0;
            replyError = ErrorReply;
            replyTimeoutCountdown = 0;
            // Without a pause the engine's retry takes over at once.
            if (currentCommand.timewait != 0)
                timeWaitCountdown = currentCommand.timewait;
            break;
        case StepReply::Text:
            replyText += replyLine;
            break;
        case StepReply::Ignored:
            break;
        }
    };

    const QByteArray input = std::exchange(rxBuffer, QByteArray());
    for (const char byte : input) {
        if (byte == kLf)
            continue;
        if (byte != kCr) {
            appendReplyByte(replyLine, byte);
            continue;
        }
        replyLine.append(byte);
        handleLine(lineText(replyLine));
        replyLine.clear();
    }

    // The step's action. "Finished" means the record's command has been cleared:
    // by the reset after a settling reply, the end of the pause, or a give-up.
    const bool finished = currentCommand.command.isEmpty();
    switch (operationStep) {
    case StepEnterConfiguration:
        if (!finished) {
            // Wake-up cycle: the wake strings carry no time-out; a new one is
            // queued every pressTimeInt + 1 ticks until the device answers.
            if (!awaitingReply)
                break;
            if (stepCountdown != 0) {
                --stepCountdown;
                break;
            }
            awaitingReply = 0;
            stepCountdown = pressTimeInt;
            currentCommandLine.clear();
            if (wakeAttempt >= 0 && wakeAttempt <= kLastTenSAttempt) {
                currentCommand.command = QLatin1String(kWakeTenS);
                currentCommand.ackok = QStringLiteral("AT+LIST");
                wakeVariant = WakeTenS;
                commandQueue += currentCommand.command.toLocal8Bit();
            } else if (wakeAttempt > kLastTenSAttempt && wakeAttempt < kWakeAttempts) {
                currentCommand.command = QLatin1String(kWakeTriplePlus);
                currentCommand.ackok = QStringLiteral("OKOK");
                wakeVariant = WakeTriplePlus;
                commandQueue += currentCommand.command.toLocal8Bit();
            }
            ++wakeAttempt;
            if (wakeAttempt == kWakeAttempts)
                wakeAttempt = 0;
            break;
        }
        appendLog(tr(">>>Into Configuration: Success!"));
        resetCommandEngine();
        operationStep = StepIdentifyModel;
        prepareFixedCommand(currentCommand, tr("Get Version"), QStringLiteral("AT+VER\r\n"),
                            kVersionTimeout, kFixedTimeWait, QStringLiteral("OK"));
        commandQueue += currentCommand.command.toLocal8Bit();
        setBusy(1);
        appendLog(tr(">>>Get Version..."));
        break;
    case StepIdentifyModel: {
        if (!finished)
            break;
        appendLog(tr("Get Version: Success!"));
        resetCommandEngine();
        // The operate mode follows from the model the version reply selected.
        const QString model = ui->comboBox_8->currentText();
        if (isSetBModel(model) ||
            (model == QLatin1String("KM5939") && wakeVariant == WakeTriplePlus)) {
            multipleOperate = 0;
            replyError = NoReplyError;
            resetCommandEngine();
            operationStep = StepIdle;
            setBusy(0);
            if (batchMode == 1) {
                announceReady = false;
                appendLog(tr("Operate Mode: Multiple!"));
                multipleOperate = 1;
                on_pushButton_7_clicked();
            } else {
                multipleOperate = 0;
                appendLog(tr("Operate Mode: Single!"));
                setBusy(0);
                announceReady = true;
                on_pushButton_7_clicked();
            }
            appendLog(QStringLiteral("this"));
        } else {
            multipleOperate = 0;
            replyError = NoReplyError;
            resetCommandEngine();
            appendLog(tr("Operate Mode: Single!"));
            operationStep = StepIdle;
            setBusy(0);
            on_pushButton_7_clicked();
        }
        break;
    }
    case StepGetVersion:
        if (!finished)
            break;
        appendLog(tr("Get Version: Success!"));
        resetCommandEngine();
        operationStep = StepIdle;
        setBusy(0);
        break;
    case StepGetCommandList:
        if (!finished)
            break;
        appendLog(tr("Get Command: Success!"));
        resetCommandEngine();
        operationStep = StepIdle;
        setBusy(0);
        break;
    case StepRestoreFactory:
        if (!finished)
            break;
        appendLog(tr("Restore Factory: Success!"));
        resetCommandEngine();
        operationStep = StepIdle;
        setBusy(0);
        on_pushButton_7_clicked();
        break;
    case StepSetTime:
        if (!finished)
            break;
        appendLog(tr("Set TIME: Success!"));
        resetCommandEngine();
        operationStep = StepIdle;
        setBusy(0);
        break;
    case StepGetTime:
    case StepGetImsi:
    case StepGetImei: {
        if (!replyText.isEmpty() && !replyError)
            appendLog(QString::fromLocal8Bit(replyText));
        if (!finished)
            break;
        const int step = operationStep;
        if (step == StepGetTime)
            appendLog(tr("Get TIME: Success!"));
        else if (step == StepGetImsi)
            appendLog(tr("Get IMSI: Success!"));
        else
            appendLog(tr("Get IMEI: Success!"));
        resetCommandEngine();
        operationStep = StepIdle;
        setBusy(0);
        break;
    }
    case StepResetIntoCommunication:
        if (stepCountdown != 0) {
            --stepCountdown;
            break;
        }
        appendLog(tr(">>>Resetting...Please wait till the device is online!"));
        resetCommandEngine();
        operationStep = StepIdle;
        if (ui->comboBox_7->currentIndex() == ZigBeeDevice) {
            QByteArray reset("fc0091876a35");
            sendHexWithChecksum(reset);
        } else {
            // Straight to the port: Communication mode writes it on this tick.
            txBuffer += "AT+RESET\r\n";
        }
        setBusy(0);
        ui->radioButton_2->click();
        break;
    case StepAtTest:
        // AT test (dormant step).
        break;
    case StepCloseEcho:
        // Close echo, then the operate-mode query (dormant step).
        break;
    case StepVersionThenLoad:
        // Version query followed by a Load (dormant step).
        break;
    case StepGetOperateMode:
        // Operate-mode query (dormant step).
        break;
    case StepAtTestBeforeCheck:
        // AT test before the module check (dormant step).
        break;
    case StepModuleCheck:
        // Module check over the catalogue's check groups (dormant step).
        break;
    case StepBinaryLoad:
        // Framed read-all (dormant step).
        break;
    case StepBinarySave:
        // Acknowledgement of the framed write-all (dormant step).
        break;
    case StepDelayedSaveAll:
        // Delayed framed write-all (dormant step).
        break;
    default:
        break;
    }
}

void MainWindow::on_pushButton_12_clicked()
{
    if (workMode != Configuration)
        return;
    resetCommandEngine();
    operationStep = StepEnterConfiguration;

    // The wake string by model; a model outside the families has none and goes
    // straight to the version query.
    const QString model = ui->comboBox_8->currentText();
    QString wake;
    QString ackok;
    if (isSetAModel(model) || isSetBModel(model)) {
        wake = QLatin1String(kWakeTriplePlus);
        ackok = QStringLiteral("OKOK");
    } else if (model == QLatin1String("KM5939")) {
        wake = QLatin1String(kWakeTenS);
        ackok = QStringLiteral("AT+LIST");
        wakeVariant = WakeTenS;
    }
    prepareFixedCommand(currentCommand, QString(), wake, 0, startWait, ackok);

    stepCountdown = pressTimeInt;
    commandQueue += currentCommand.command.toLocal8Bit();
    setBusy(1);
    if (batchMode != 1)
        appendLog(tr(">>>Please power on the device!"));
}

void MainWindow::on_radioButton_clicked()
{
    if (workMode == Configuration)
        return;
    workMode = Configuration;
    resetCommandEngine();
    setBusy(1);
    if (serialPort && ui->comboBox_7->currentIndex() != ZigBeeDevice)
        on_pushButton_12_clicked();
}

void MainWindow::on_radioButton_2_clicked()
{
    if (workMode == Communication)
        return;
    workMode = Communication;
    operationStep = StepIdle;
    resetCommandEngine();
    setBusy(serialPort ? 0 : 1);
}

void MainWindow::on_pushButton_11_clicked()
{
    if (workMode == Configuration)
        resetCommandEngine();
}

void MainWindow::on_pushButton_14_clicked()
{
    if (workMode == Communication || operationStep == StepResetIntoCommunication)
        return;
    if (!serialPort) {
        ui->radioButton_2->click();
        return;
    }
    resetCommandEngine();
    operationStep = StepResetIntoCommunication;
    if (ui->comboBox_7->currentIndex() != ZigBeeDevice)
        commandQueue += '\r';
    stepCountdown = kResetDelay;
}
