// The ZigBee command set of the window: frames out through the port, replies
// rewritten into the reply lines the command engine parses, and the baud-rate
// scan. The conversions themselves are the pure functions of zigbee.h.

#include "zigbee.h"

#include "mainwindow.h"
#include "mainwindowform.h"
#include "rowtags.h"
#include "serialport.h"
#include "terminal.h"
#include "xmlnodemodel.h"

#include <chrono>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isCr(char byte)
{
    return byte == '\r';
}

ZigbeeReplyState replyState(const MainWindow &window)
{
    ZigbeeReplyState state;
    state.communicationMode = window.workMode == Communication;
    state.zigbeeType = window.ui->comboBox_7->currentIndex() == ZigBeeDevice;
    state.transferMode = window.transferMode;
    state.command = window.zigbeeCommand;
    state.value = window.zigbeeValue;
    state.value.removeIf(isCr);
    state.scanActive = window.baudScanActive == 1;
    return state;
}

} // namespace

void MainWindow::sendHexWithChecksum(QByteArray &hexText)
{
    sendZigbeeFrame(hexText, tr("ERROR: save config Parameters!"));
}

// The module takes its command one byte per write call.
void MainWindow::sendZigbeeFrame(QByteArray &hexText, const QString &badPairLine)
{
    int badPairs = 0;
    const QByteArray frame = takeHexFrame(hexText, &badPairs);
    for (int i = 0; i < badPairs; ++i)
        appendLog(badPairLine);
    if (!serialPort)
        return;
    awaitZigbeeReply();
    for (const char byte : frame) {
        serialPort->write(QByteArray(1, byte));
        sentByteCount += serialPort->takeWritten();
        updateStatusBar();
    }
}

void MainWindow::awaitZigbeeReply()
{
    const ZigbeeReplyState state = replyState(*this);
    if (zigbeeExchangeOwnsBytes(state))
        zigbeeReply.open(state, nowNs(), currentCommand.timeout);
    else
        zigbeeReply.close();
}

void MainWindow::zigbeeWriteParameter()
{
    zigbeeCommand.clear();
    ZigbeeWrite write = zigbeeWriteCommand(txBuffer);
    zigbeeValue = write.rawValue;
    zigbeeCommand = write.command;
    if (!write.hexText.isEmpty())
        sendHexWithChecksum(write.hexText);
    txBuffer.clear();
}

void MainWindow::zigbeeDecodeReply()
{
    const bool communication = workMode == Communication;
    if (!communication && ui->comboBox_7->currentIndex() == ZigBeeDevice &&
        transferMode == TransferWrite)
        zigbeeValue.removeIf(isCr);
    if (rxBuffer.isEmpty() ||
        !(zigbeeExchangeOwnsBytes(replyState(*this)) || zigbeeReply.awaitsLateReply()))
        return;
    // A late reply is followed in Communication mode too, so that what the
    // module still owes is known when Configuration mode comes back; the
    // bytes stay the terminal's.
    const char byte = rxBuffer.back();
    if (!communication)
        rxBuffer.chop(1);
    const qint64 now = nowNs();
    // The module cannot answer a frame that is still on its way out.
    if (zigbeeReply.isOpen() && serialPort && serialPort->bytesToWrite() > 0)
        zigbeeReply.framePending(now);
    zigbeeReply.take(byte, now);
}

void MainWindow::zigbeeReplyTick()
{
    // Nothing awaited, nothing late: a DTU's tick goes on at once.
    if (!zigbeeReply.isOpen() && !zigbeeReply.awaitsLateReply())
        return;
    if (!zigbeeExchangeOwnsBytes(replyState(*this)))
        zigbeeReply.close();
    if (zigbeeReply.isOpen() && serialPort && serialPort->bytesToWrite() > 0)
        zigbeeReply.framePending(nowNs());
    const ZigbeeDecision decision = zigbeeReply.tick();
    switch (decision.reply) {
    case ZigbeeReply::ReadValue:
    case ZigbeeReply::WriteAcknowledged:
        if (decision.reply == ZigbeeReply::ReadValue)
            rxBuffer = decision.line;
        else
            makeOkReply();
        // The reply line starts a line of its own.
        replyLine.clear();
        // A late reply that came before the resend went out: no resend.
        txBuffer.clear();
        break;
    case ZigbeeReply::ProbeAnswered: {
        // Before the first scan step no probe has gone out, so the bytes
        // answer nothing and the scan goes on.
        const QString rate = zigbeeProbedRate(baudScanIndex);
        if (rate.isEmpty())
            break;
        baudScanActive = 0;
        for (XmlNodeModel *model : std::as_const(parameterModels)) {
            const int rows = model->rowCount(QModelIndex());
            for (int row = 0; row < rows; ++row) {
                if (model->childValue(row, commandTag()) == QLatin1String(ZigbeeBaudRateCommand))
                    model->setChildValue(row, valueTag(), rate);
            }
        }
        tableRefreshDue = true;
        break;
    }
    case ZigbeeReply::Unchanged:
        break;
    }
}

void MainWindow::zigbeeScanBaudRate()
{
    const QStringList rates = zigbeeBaudRates();
    if (baudScanIndex >= rates.size()) {
        appendLog(tr("can not get the zigbee baud rate"));
        baudScanActive = 0;
        baudScanIndex = 0;
    }
    if (!serialPort)
        return;

    const QString port = ui->comboBox->currentText();
    const QString rate = rates.at(qMax(baudScanIndex, 0));
    on_pushButton_2_clicked();
    if (openSerialPort(port, rate, QStringLiteral("8"), QStringLiteral("None"), QStringLiteral("1"),
                       QStringLiteral("None"), 0)) {
        ui->pushButton_2->setEnabled(true);
        ui->pushButton->setEnabled(false);
        QByteArray probe(ZigbeeProbeCommand);
        sendHexWithChecksum(probe);
    } else {
        // Without a port no tick runs the next step, and a scan left running
        // would take over the next opening of the port.
        appendLog(tr("ERROR: can not reopen the serial port at %1, the zigbee baud rate scan "
                     "has ended!")
                      .arg(rate));
        baudScanActive = 0;
    }
    ++baudScanIndex;
}

void MainWindow::makeOkReply()
{
    rxBuffer = QByteArrayLiteral("ok\r");
}
