#include "mainwindow.h"

#include "framepacer.h"
#include "mainwindowform.h"
#include "serialport.h"
#include "terminal.h"
#include "terminalkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace {

// Ticks between two steps of the ZigBee baud-rate scan, minus one.
static constexpr int kBaudScanStepTicks = 200;

// Hands bytes to the port and counts what the line took; a line that cannot
// take them at once keeps them queued, and the tick counts them as it drains.
void writeCounted(MainWindow &window, const QByteArray &bytes)
{
    window.serialPort->write(bytes);
    window.sentByteCount += window.serialPort->takeWritten();
    window.updateStatusBar();
}

// A LoopSend round waits while the one before has not all gone out: a far end
// that reads slower than the rounds come, or a reply the engine awaits, would
// otherwise grow the queue without end.
bool loopSendRoundWaits(const MainWindow &window)
{
    return !window.txBuffer.isEmpty() || window.serialPort->bytesToWrite() > 0 ||
           (window.workMode == Configuration && !window.commandQueue.isEmpty());
}

// The ZigBee read: the queued line "AT+" + command + "?" + CR carries the
// command's hex text, which goes out as its bytes and their checksum.
void transmitZigbeeRead(MainWindow &window)
{
    QByteArray &line = window.txBuffer;
    // An LF left ahead of the line by the previous one is no part of the frame;
    // the LF behind the last line of a Load comes alone and carries no command.
    if (line.startsWith('\n'))
        line.remove(0, 1);
    if (line.isEmpty())
        return;
    line.remove(0, 3);
    line.chop(2);
    window.zigbeeCommand = line;
    window.sendZigbeeFrame(line, MainWindow::tr("ERROR: read xml config!"));
}

// The device went away. Nothing can answer what runs, so it ends at once and
// the Log says that the device is gone (once for the loss, and again for an
// operation started on the lost port); Close is the way out. Bytes for the
// device go nowhere.
void endOnLostDevice(MainWindow &window)
{
    window.txBuffer.clear();
    window.rxBuffer.clear();
    window.commandQueue.clear();
    const bool newLoss = window.serialPort->takeLossReport();
    const bool running = window.busy != 0 || window.operationStep != StepIdle ||
                         window.pendingOperation != NoOperation;
    if (!newLoss && !running)
        return;
    window.resetCommandEngine();
    window.pendingOperation = NoOperation;
    window.transferMode = TransferNone;
    window.operationStep = StepIdle;
    window.baudScanActive = 0;
    window.setBusy(0);
    window.appendLog(MainWindow::tr(">>>Serial port lost, the device is gone! Press Close."));
    window.updateStatusBar();
}

// A row that received bytes changed is shown once, whichever way the tick ends.
class DueTableRefresh
{
public:
    explicit DueTableRefresh(MainWindow &window) : window(window) {}
    ~DueTableRefresh()
    {
        if (!window.tableRefreshDue)
            return;
        window.tableRefreshDue = false;
        window.refreshParameterTables();
    }
    DueTableRefresh(const DueTableRefresh &) = delete;
    DueTableRefresh &operator=(const DueTableRefresh &) = delete;

private:
    MainWindow &window;
};

class TypedKeyForwarder : public QObject
{
public:
    TypedKeyForwarder(QWidget *window, QObject *parent) : QObject(parent), window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll))
            return false;
        QCoreApplication::sendEvent(window, key);
        return true;
    }

private:
    QWidget *window;
};

} // namespace

void forwardTypedKeys(QPlainTextEdit *dataView, QWidget *window)
{
    dataView->installEventFilter(new TypedKeyForwarder(window, dataView));
}

void MainWindow::serialTimerOut()
{
    if (!serialPort)
        return;
    const DueTableRefresh dueRefresh(*this);
    // What the tick changes (the counts, the text) is drawn in one step.
    const FramePacer::Hold drawTogether(*drawingPacer);
    ++ticksSinceSend;
    // What the line took of the queue since the last tick.
    if (const qint64 written = serialPort->takeWritten()) {
        sentByteCount += written;
        updateStatusBarSoon();
    }
    if (serialPort->isLost()) {
        endOnLostDevice(*this);
        return;
    }

    if (serialPort->bytesAvailable() > 0) {
        // Taken at once, handled byte by byte: the ZigBee decoder looks at
        // each byte as it comes, and may end the port (the baud-rate scan).
        const QByteArray arrived = serialPort->readAvailable();
        qsizetype taken = 0;
        for (const char byte : arrived) {
            if (!serialPort)
                break;
            rxBuffer.append(byte);
            ++receivedByteCount;
            ++taken;
            zigbeeDecodeReply();
        }
        const QByteArray received = arrived.left(taken);
        updateStatusBarSoon();
        // What is shown depends only on the bytes and the view options, so the
        // tick's bytes are decoded together and inserted once.
        const ReceivedText shown = decodeReceived(
            displayPending, received, ui->checkBox->isChecked(), workMode == Configuration);
        displayPending = shown.pending;
        QString text = shown.text;
        if (ui->checkBox_4->isChecked() && displayPending.isEmpty())
            text += QLatin1Char('\n');
        if (!text.isEmpty())
            appendData(text);
    }
    zigbeeReplyTick();

    // An answer that has begun to come in a step is judged in that step.
    if (baudScanActive == 1 && ++baudScanTicks > kBaudScanStepTicks &&
        !zigbeeReply.burstUnderWay()) {
        baudScanTicks = 0;
        zigbeeScanBaudRate();
        // The scan reopens the port; when that failed there is none left.
        if (!serialPort)
            return;
    }

    if (workMode == Configuration)
        runCommandEngine();
    else
        rxBuffer.clear();
    if (!serialPort)
        return;

    if (ui->checkBox_2->isChecked()) {
        if (loopSendCountdown <= 0) {
            // A round held back goes out on the first tick after the one before.
            if (!loopSendRoundWaits(*this)) {
                loopSendInterval = loopSendIntervalTicks(ui->lineEdit_2->text());
                loopSendCountdown = loopSendInterval;
                on_pushButton_5_clicked();
            }
        } else {
            --loopSendCountdown;
        }
    } else {
        loopSendInterval = 0;
        loopSendCountdown = 0;
    }

    if (workMode == Communication) {
        if (serialPort->isWritable()) {
            ticksSinceSend = 0;
            if (!txBuffer.isEmpty())
                writeCounted(*this, std::exchange(txBuffer, QByteArray()));
        }
        return;
    }

    // A frame sent while a reply comes in would have its own reply join that
    // burst, where neither can be told apart: it waits for the burst's end.
    if (ticksSinceSend < writeByteInt || !serialPort->isWritable() ||
        serialPort->bytesToWrite() != 0 || zigbeeReply.burstUnderWay())
        return;
    ticksSinceSend = 0;
    if (txBuffer.isEmpty())
        return;
    const bool zigbee = ui->comboBox_7->currentIndex() == ZigBeeDevice;
    if (zigbee && transferMode == TransferRead) {
        transmitZigbeeRead(*this);
    } else if (zigbee && transferMode == TransferWrite) {
        zigbeeWriteParameter();
    } else {
        writeCounted(*this, configurationWriteBytes(std::exchange(txBuffer, QByteArray())));
    }
}

void MainWindow::on_pushButton_5_clicked()
{
    if (!serialPort || (busy && portOpened != 1))
        return;
    // A send during an operation (LoopSend keeps firing) must not end that
    // operation's busy state, which its completion test waits for.
    const int busyBefore = busy;
    setBusy(1);

    const QString text = ui->textEdit_3->toPlainText();
    QByteArray bytes;
    bool valid = true;
    if (ui->checkBox_3->isChecked())
        valid = hexTextToBytes(text, &bytes);
    else
        bytes = text.toLocal8Bit();

    if (!valid) {
        appendLog(tr("Send Failed: Invalid Hex Data!"));
    } else {
        if (ui->checkBox_5->isChecked())
            bytes.append('\r');
        if (ui->checkBox_6->isChecked())
            bytes.append('\n');
        if (workMode == Configuration)
            commandQueue.append(bytes);
        else
            txBuffer.append(bytes);
    }
    setBusy(busyBefore);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (!ui->textEdit_2->hasFocus()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Shift)
        return;
    if (!serialPort || busy != 0)
        return;
    const QByteArray typed = event->text().toLocal8Bit();
    if (workMode == Configuration) {
        if (batchMode != 1)
            commandQueue.append(typed);
    } else {
        txBuffer.append(typed);
    }
}

void MainWindow::on_checkBox_3_stateChanged(int state)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
    const QString text = ui->textEdit_3->toPlainText();
    if (text.isEmpty())
        return;
    if (state != 0) {
        const QByteArray bytes = text.toLocal8Bit();
        ui->textEdit_3->clear();
        ui->textEdit_3->insertPlainText(bytesToHexText(bytes));
        return;
    }
    QByteArray bytes;
    const bool valid = hexTextToBytes(text, &bytes);
    ui->textEdit_3->clear();
    if (valid)
        ui->textEdit_3->insertPlainText(cStringText(bytes));
}
