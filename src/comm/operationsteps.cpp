#include "mainwindow.h"

#include "atprotocol.h"
#include "catalogue.h"
#include "dataview.h"
#include "fixedcommand.h"
#include "mainwindowform.h"
#include "modulecheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QThread>

#include <utility>

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';

// Ticks between the CR that calms the device and "AT+RESET".
constexpr int kResetDelay = 2000;
// Wake-up cycle: ten "ssssssssss" attempts, then five "+++", and over.
constexpr int kLastTenSAttempt = 9;
constexpr int kWakeAttempts = 15;

const char kWakeTenS[] = "ssssssssss\r";
const char kWakeTriplePlus[] = "+++\r";

// The pause before the framed write-all goes out.
constexpr unsigned long kSaveAllDelayMs = 10;
// The frame parser of this model number reads braced read-all replies.
constexpr int kBracedReadAllModel = 4;

// The module check's item at the window's group and item index, or null.
const CommandRecord *currentCheckItem(const MainWindow &window)
{
    const int group = window.checkGroupIndex;
    if (group < 0 || group >= window.checkGroups.size())
        return nullptr;
    const QList<CommandRecord *> &items = window.checkGroups.at(group)->items;
    const int item = window.checkItemIndex;
    if (item < 0 || item >= items.size())
        return nullptr;
    return items.at(item);
}

// The item goes out as the step's command; its time limit is the step's own
// countdown, so the engine must not time it out as well.
void sendCheckItem(MainWindow &window, const CommandRecord &item)
{
    window.currentCommand = item;
    window.stepCountdown = item.timeout;
    window.currentCommand.timeout = 0;
    window.commandQueue += item.command.toLocal8Bit();
}

// Moves the group index to the first group from there on that has an item
// and sends that item; false when no group is left. A group without items
// has nothing to check.
bool sendFirstItemFrom(MainWindow &window, int group)
{
    while (group < window.checkGroups.size() && window.checkGroups.at(group)->items.isEmpty())
        ++group;
    window.checkGroupIndex = group;
    window.checkItemIndex = 0;
    if (group >= window.checkGroups.size())
        return false;
    sendCheckItem(window, *window.checkGroups.at(group)->items.first());
    return true;
}

QString checkAnnouncement(CheckItemKind kind)
{
    switch (kind) {
    case CheckItemKind::ModuleType:
        return MainWindow::tr(">>>Check Module Type...");
    case CheckItemKind::Card:
        return MainWindow::tr(">>>Check Card...");
    case CheckItemKind::Signal:
        return MainWindow::tr(">>>Check Signal...");
    case CheckItemKind::Other:
        break;
    }
    return QString();
}

QString checkOutcome(CheckItemKind kind, bool passed)
{
    switch (kind) {
    case CheckItemKind::ModuleType:
        return passed ? MainWindow::tr("Check Module Type: Success!")
                      : MainWindow::tr("Check Module Type: Failed!");
    case CheckItemKind::Card:
        return passed ? MainWindow::tr("Check Card: Success!")
                      : MainWindow::tr("Check Card: Failed!");
    case CheckItemKind::Signal:
        return passed ? MainWindow::tr("Check Signal: Success!")
                      : MainWindow::tr("Check Signal: Failed!");
    case CheckItemKind::Other:
        break;
    }
    return QString();
}

// Ends the module check.
void endModuleCheck(MainWindow &window)
{
    window.resetCommandEngine();
    window.operationStep = StepIdle;
    window.setBusy(0);
}

// The start, at the end of the AT test before the check.
void startModuleCheck(MainWindow &window)
{
    if (window.checkGroups.isEmpty()) {
        window.operationStep = StepIdle;
        window.setBusy(0);
        return;
    }
    window.operationStep = StepModuleCheck;
    window.setBusy(1);
    window.checkItemPassed = 0;
    window.moduleTypeMatched = 0;
    if (!sendFirstItemFrom(window, 0)) {
        endModuleCheck(window);
        return;
    }
    window.appendLog(MainWindow::tr(">>>Check Module Type..."));
}

// One tick of the module check: the replies against the current item, then
// the item's outcome when it is settled or its time ran out.
void runModuleCheck(MainWindow &window, const QByteArray &replyText, bool finished)
{
    const CommandRecord *item = currentCheckItem(window);
    const CheckItemKind kind = item ? checkItemKind(item->name) : CheckItemKind::Other;
    if (item) {
        for (const QByteArray &raw : replyText.split('\r')) {
            const QString line = lineText(raw);
            if (line.isEmpty())
                continue;
            if (kind == CheckItemKind::Signal)
                window.appendLog(line);
            if (checkLinePasses(kind, line, item->value)) {
                window.checkItemPassed = 1;
                if (kind == CheckItemKind::ModuleType)
                    window.moduleTypeMatched = 1;
            }
        }
    }

    if (finished && !window.replyError && !window.checkGroups.isEmpty()) {
        window.resetCommandEngine();
        const bool passed = window.checkItemPassed && window.moduleTypeMatched;
        if (kind != CheckItemKind::Other && !passed) {
            window.replyError = ErrorReply;
        } else {
            if (kind != CheckItemKind::Other)
                window.appendLog(checkOutcome(kind, true));
            window.checkItemPassed = 0;
            ++window.checkItemIndex;
            const CommandRecord *next = currentCheckItem(window);
            if (!item || !next) {
                endModuleCheck(window);
                return;
            }
            // An item the check cannot judge is passed over unsent, and so is
            // every item of a group whose module type did not match.
            const CheckItemKind nextKind = checkItemKind(next->name);
            if (nextKind != CheckItemKind::Other && window.moduleTypeMatched) {
                window.appendLog(checkAnnouncement(nextKind));
                sendCheckItem(window, *next);
            }
            return;
        }
    } else if (window.stepCountdown != 0 && !window.replyError) {
        --window.stepCountdown;
    }

    if (window.stepCountdown != 0 && !window.replyError)
        return;
    // Time ran out, an error line came or the item failed: the next group.
    window.resetCommandEngine();
    if (kind != CheckItemKind::Other && window.moduleTypeMatched)
        window.appendLog(checkOutcome(kind, false));
    window.checkItemPassed = 0;
    ++window.checkGroupIndex;
    window.checkItemIndex = 0;
    if (window.moduleTypeMatched || !sendFirstItemFrom(window, window.checkGroupIndex)) {
        window.operationStep = StepIdle;
        window.setBusy(0);
    }
}

} // namespace

// One step per tick while an operation step is active: the reply lines by the
// step's rules, then the step's own action.
void MainWindow::runOperationStep()
{
    if (!busy)
        setBusy(1);
    const QByteArray replyText = stepReplyLines();
    switch (operationStep) {
    case StepEnterConfiguration:
        stepEnterConfiguration();
        break;
    case StepIdentifyModel:
        stepIdentifyModel();
        break;
    case StepGetVersion:
        stepGetVersion();
        break;
    case StepGetCommandList:
        stepGetCommandList();
        break;
    case StepRestoreFactory:
        stepRestoreFactory();
        break;
    case StepSetTime:
        stepSetTime();
        break;
    case StepGetTime:
        stepGetTime(replyText);
        break;
    case StepGetImsi:
        stepGetImsi(replyText);
        break;
    case StepGetImei:
        stepGetImei(replyText);
        break;
    case StepResetIntoCommunication:
        stepResetIntoCommunication();
        break;
    case StepAtTest:
        stepAtTest();
        break;
    case StepCloseEcho:
        stepCloseEcho();
        break;
    case StepGetOperateMode:
        stepGetOperateMode();
        break;
    case StepVersionThenLoad:
        stepVersionThenLoad();
        break;
    case StepAtTestBeforeCheck:
        stepAtTestBeforeCheck();
        break;
    case StepModuleCheck:
        runModuleCheck(*this, replyText, stepCommandFinished());
        break;
    case StepBinaryLoad:
        stepBinaryLoad(replyText);
        break;
    case StepBinarySave:
        stepBinarySave();
        break;
    case StepDelayedSaveAll:
        stepDelayedSaveAll();
        break;
    default:
        break;
    }
}

// The tick's reply lines, each read by the rules of the current step; returns
// what the device sent besides its echo and its acknowledgement.
QByteArray MainWindow::stepReplyLines()
{
    QByteArray replyText;
    const QByteArray input = std::exchange(rxBuffer, QByteArray());
    for (const char byte : input) {
        if (byte == kLf)
            continue;
        if (byte != kCr) {
            appendLineByte(replyLine, replyLineCut, byte, kMaxReplyLineBytes);
            continue;
        }
        replyLine.append(byte);
        stepReplyLine(lineText(replyLine), replyText);
        replyLine.clear();
    }
    return replyText;
}

void MainWindow::stepReplyLine(const QString &line, QByteArray &replyText)
{
    switch (operationStep) {
    case StepBinarySave:
        binarySaveLine(line);
        return;
    case StepIdentifyModel:
        identifyModelLine(line);
        return;
    case StepEnterConfiguration:
        enterConfigurationLine(line);
        return;
    default:
        break;
    }
    if (!awaitingReply)
        return;
    if (operationStep == StepAtTest && awaitingReply == 1) {
        // The sent command keeps its CR, which no line holds: the first
        // line is passed over as the echo, the generic rule reads the rest.
        QString sent = currentCommand.command;
        sent.remove(QLatin1Char(kLf));
        if (!line.contains(sent, Qt::CaseInsensitive)) {
            awaitingReply = 2;
            return;
        }
    }
    genericStepLine(line, replyText);
}

// The acknowledgement of the framed write-all; any other line is ignored.
void MainWindow::binarySaveLine(const QString &line)
{
    if (!currentCommand.ackok.isEmpty() && line.contains(currentCommand.ackok)) {
        stepCommandDone();
    } else if (!currentCommand.ackerror.isEmpty() && line.contains(currentCommand.ackerror)) {
        appendLog(tr("Save All Parameter Error"));
        awaitingReply = 0;
        replyError = ErrorReply;
        replyTimeoutCountdown = 0;
    }
}

void MainWindow::identifyModelLine(const QString &line)
{
    if (currentCommand.ackok.isEmpty())
        return;
    // The reply stays awaited whatever the line names, so a banner
    // without its acknowledgement still times out.
    const int index = identifyModelFromVersion(line);
    if (index >= 0) {
        // Loads the model's file and rebuilds the pages at once.
        ui->comboBox_8->setCurrentIndex(index);
    }
    if (line.contains(currentCommand.ackok) || line.contains(QLatin1String("BOOTLOADER VERSION")))
        stepCommandDone();
}

void MainWindow::enterConfigurationLine(const QString &line)
{
    if (!currentCommand.ackok.isEmpty() &&
        (line.contains(QLatin1String("OKOK")) || line.contains(QLatin1String("AT+LIST")))) {
        stepCommandDone();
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
        int count = int(QString::fromLocal8Bit(nul < 0 ? replyLine : replyLine.left(nul)).size());
        if (ui->checkBox_4->isChecked())
            ++count;
        dataView->removeBeforeLast(count);
    }
}

// The rule of the one-shot commands: the acknowledgement, an error line, or
// reply text for the step to show.
void MainWindow::genericStepLine(const QString &line, QByteArray &replyText)
{
    const int step = operationStep;
    const QString sent = lineText(currentCommand.command.toLocal8Bit());
    const bool answerSettles = step == StepGetTime || step == StepGetCommandList;
    switch (classifyStepReply(line, currentCommand.ackok, currentCommand.ackerror, sent,
                              answerSettles)) {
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
}

// Settles the step's command: a pause of timewait ticks, then the action.
void MainWindow::stepCommandDone()
{
    retryCount = 0;
    awaitingReply = 0;
    replyError = NoReplyError;
    replyTimeoutCountdown = 0;
    commandQueue.clear();
    txBuffer.clear();
    timeWaitCountdown = currentCommand.timewait;
    if (timeWaitCountdown == 0)
        resetCommandEngine();
}

// The record's command has been cleared: by the reset after a settling reply,
// the end of the pause, or a give-up.
bool MainWindow::stepCommandFinished() const
{
    return currentCommand.command.isEmpty();
}

// The common end of a step: back to idle with the controls released.
void MainWindow::endStep()
{
    resetCommandEngine();
    operationStep = StepIdle;
    setBusy(0);
}

// The end of a one-shot command once it is finished: its success line. True
// when the step ended.
bool MainWindow::endOneShotStep(const QString &success)
{
    if (!stepCommandFinished())
        return false;
    appendLog(success);
    endStep();
    return true;
}

// The end of the AT test and of the operate-mode query.
void MainWindow::singleOperateThenLoad()
{
    multipleOperate = 0;
    replyError = NoReplyError;
    resetCommandEngine();
    appendLog(tr("Operate Mode: Single!"));
    operationStep = StepIdle;
    setBusy(0);
    if (batchMode != 1) {
        announceReady = true;
        on_pushButton_7_clicked();
    } else {
        announceReady = false;
        appendLog(tr("Configuration can be modified now!"));
    }
}

void MainWindow::startFixedStep(int step, const QString &name, const QString &command, int timeout,
                                const QString &ackok, const QString &announcement)
{
    resetCommandEngine();
    operationStep = step;
    prepareFixedCommand(currentCommand, name, command, timeout, kFixedCommandTimeWait, ackok);
    commandQueue += currentCommand.command.toLocal8Bit();
    setBusy(1);
    appendLog(announcement);
}

// The wake-up until the device answers, then the version query.
void MainWindow::stepEnterConfiguration()
{
    if (!stepCommandFinished()) {
        wakeUpCycle();
        return;
    }
    appendLog(tr(">>>Into Configuration: Success!"));
    startFixedStep(StepIdentifyModel, tr("Get Version"), QStringLiteral("AT+VER\r\n"),
                   kFixedCommandTimeout, QStringLiteral("OK"), tr(">>>Get Version..."));
}

// The wake strings carry no time-out; a new one is queued every
// pressTimeInt + 1 ticks until the device answers.
void MainWindow::wakeUpCycle()
{
    if (!awaitingReply)
        return;
    if (stepCountdown != 0) {
        --stepCountdown;
        return;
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
}

// The version reply has picked the model; the operate mode follows from it.
void MainWindow::stepIdentifyModel()
{
    if (!stepCommandFinished())
        return;
    appendLog(tr("Get Version: Success!"));
    resetCommandEngine();
    const QString model = ui->comboBox_8->currentText();
    if (isSetBModel(model) || (model == QLatin1String("KM5939") && wakeVariant == WakeTriplePlus)) {
        multipleOperate = 0;
        replyError = NoReplyError;
        endStep();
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
}

void MainWindow::stepGetVersion()
{
    endOneShotStep(tr("Get Version: Success!"));
}

void MainWindow::stepGetCommandList()
{
    endOneShotStep(tr("Get Command: Success!"));
}

// The factory settings are read back at once.
void MainWindow::stepRestoreFactory()
{
    if (endOneShotStep(tr("Restore Factory: Success!")))
        on_pushButton_7_clicked();
}

void MainWindow::stepSetTime()
{
    endOneShotStep(tr("Set TIME: Success!"));
}

// The clock, the IMSI and the IMEI: what the device sent is logged as it comes.
void MainWindow::logStepReply(const QByteArray &replyText)
{
    if (!replyText.isEmpty() && !replyError)
        appendLog(QString::fromLocal8Bit(replyText));
}

void MainWindow::stepGetTime(const QByteArray &replyText)
{
    logStepReply(replyText);
    endOneShotStep(tr("Get TIME: Success!"));
}

void MainWindow::stepGetImsi(const QByteArray &replyText)
{
    logStepReply(replyText);
    endOneShotStep(tr("Get IMSI: Success!"));
}

void MainWindow::stepGetImei(const QByteArray &replyText)
{
    logStepReply(replyText);
    endOneShotStep(tr("Get IMEI: Success!"));
}

// A CR calms the device; kResetDelay ticks later "AT+RESET" and Communication mode.
void MainWindow::stepResetIntoCommunication()
{
    if (stepCountdown != 0) {
        --stepCountdown;
        return;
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
}

void MainWindow::stepAtTest()
{
    if (!stepCommandFinished())
        return;
    appendLog(tr("AT Test: Success!"));
    singleOperateThenLoad();
}

void MainWindow::stepCloseEcho()
{
    if (!stepCommandFinished())
        return;
    appendLog(tr("Close Echo: Success!"));
    startFixedStep(StepGetOperateMode, tr("Get Operate Mode"), QStringLiteral("AT+SUPBATCH\r\n"),
                   kFixedCommandTimeout, QStringLiteral("OK"), tr(">>>Get Operate Mode..."));
}

// The reply is not waited for.
void MainWindow::stepGetOperateMode()
{
    singleOperateThenLoad();
}

void MainWindow::stepVersionThenLoad()
{
    if (endOneShotStep(tr("Get Version: Success!")))
        on_pushButton_7_clicked();
}

void MainWindow::stepAtTestBeforeCheck()
{
    if (!stepCommandFinished())
        return;
    appendLog(tr("AT Test: Success!"));
    resetCommandEngine();
    startModuleCheck(*this);
}

// The frame of the read-all is collected, then parsed once the reply is in.
void MainWindow::stepBinaryLoad(const QByteArray &replyText)
{
    if (!replyText.isEmpty() && !replyError)
        loadFrameBuffer += replyText;
    if (!stepCommandFinished() || replyError)
        return;
    if (!currentCommandLine.isEmpty())
        loadFrameBuffer.replace(currentCommandLine, QByteArray());
    const bool parsed = moduleModel == kBracedReadAllModel ? VRxx52_LoadAll_Pro(loadFrameBuffer)
                                                           : LoadAll_Pro(loadFrameBuffer);
    resetCommandEngine();
    appendLog(parsed ? tr("Load Parameter: Success!") : tr("Load Parameter: Exceptional!"));
    operationStep = StepIdle;
    setBusy(0);
    if (announceReady) {
        announceReady = false;
        appendLog(tr("Configuration can be modified now!"));
    }
}

void MainWindow::stepBinarySave()
{
    if (!stepCommandFinished())
        return;
    appendLog(tr("svae all paramter success"));
    resetCommandEngine();
    operationStep = StepIdle;
    // Busy stays set; the engine's completion of the save clears it.
    setBusy(1);
}

void MainWindow::stepDelayedSaveAll()
{
    if (!stepCommandFinished())
        return;
    QThread::msleep(kSaveAllDelayMs);
    VRxx52_on_saveAll_clicked_fun();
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
    // What ran is dropped and must not be reported completed later.
    pendingOperation = NoOperation;
    transferMode = TransferNone;
    resetCommandEngine();
    setBusy(serialPort ? 0 : 1);
}

void MainWindow::on_pushButton_11_clicked()
{
    if (workMode != Configuration)
        return;
    resetCommandEngine();
    // A step, a Load or a Save cut short here must not be reported a success
    // or completed; the next tick's completion releases the controls.
    operationStep = StepIdle;
    pendingOperation = NoOperation;
    transferMode = TransferNone;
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
