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
    zigbeeReplyBytes.clear();
    zigbeeReplyAwaited = true;
}

void MainWindow::endZigbeeReply()
{
    zigbeeReplyBytes.clear();
    zigbeeReplyAwaited = false;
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
    // Runs for every received byte; nothing is painted before the tick
    // returns, so the tick refreshes the tables once at its end.
    zigbeeRefreshDue = true;

    if (workMode == Communication)
        return;
    const bool zigbeeType = ui->comboBox_7->currentIndex() == ZigBeeDevice;
    if (zigbeeType && transferMode == TransferWrite)
        zigbeeValue.removeIf([](char byte) { return byte == '\r'; });
    if (!zigbeeReplyAwaited || rxBuffer.isEmpty())
        return;
    zigbeeCollectReplyByte(zigbeeReplyBytes, rxBuffer.back());

    ZigbeeReplyState state;
    state.zigbeeType = zigbeeType;
    state.transferMode = transferMode;
    state.command = zigbeeCommand;
    state.value = zigbeeValue;
    state.scanActive = baudScanActive == 1;
    const ZigbeeDecision decision = zigbeeDecide(zigbeeReplyBytes, state);

    switch (decision.reply) {
    case ZigbeeReply::ReadValue:
    case ZigbeeReply::WriteAcknowledged:
        if (decision.reply == ZigbeeReply::ReadValue)
            rxBuffer = decision.line;
        else
            makeOkReply();
        // The reply line stands for every byte of the reply; those of earlier
        // ticks have gone into the engine's line already.
        replyLine.clear();
        endZigbeeReply();
        break;
    case ZigbeeReply::ProbeAnswered: {
        // Before the first scan step no probe has gone out, so the bytes
        // answer nothing and the scan goes on.
        const QString rate = zigbeeProbedRate(baudScanIndex);
        if (rate.isEmpty())
            break;
        endZigbeeReply();
        baudScanActive = 0;
        for (XmlNodeModel *model : std::as_const(parameterModels)) {
            const int rows = model->rowCount(QModelIndex());
            for (int row = 0; row < rows; ++row) {
                if (model->childValue(row, commandTag()) == QLatin1String(ZigbeeBaudRateCommand))
                    model->setChildValue(row, valueTag(), rate);
            }
        }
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
