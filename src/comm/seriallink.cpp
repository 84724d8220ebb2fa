/*
 * Opens, configures and closes the program's one serial port from the window's setting lists, and
 * keeps the status bar's port text and byte counts. The Open button passes the list texts to
 * openSerialPort in Polling mode, and a polled port gets a 1 ms precise timer that drives
 * serialTimerOut. closeSerialPort stops and drops that timer before it closes and deletes the
 * port. Both clear the send, receive and pending display buffers, so each opening starts empty.
 * The Open and Close buttons then lock or free the setting lists, so the settings cannot change
 * while a port is open.
 */
#include "mainwindow.h"

#include "framepacer.h"
#include "mainwindowform.h"
#include "serialport.h"
#include "terminal.h"
#include "terminalkeys.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// The poll tick. A 1 ms timer fires about 910 times a second here; every
// count of the tick is in ticks, not milliseconds.
static constexpr int kPollIntervalMs = 1;

// findText needs an exact match: a selected text not among the items gives -1, and the list is
// left with no current item.
void fillSettingList(QComboBox *list, const QStringList &items, const QString &selected)
{
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(list->findText(selected));
}

} // namespace

// No port exists yet, so only Open is enabled. The lists are editable, so a value not offered,
// such as a path or another baud rate, can be typed.
void MainWindow::initSerialControls()
{
    ui->pushButton->setEnabled(true);
    ui->pushButton_2->setEnabled(false);
    for (QComboBox *list : {ui->comboBox, ui->comboBox_2, ui->comboBox_3, ui->comboBox_4,
                            ui->comboBox_5, ui->comboBox_6, ui->comboBox_9})
        list->setEditable(true);

    // Connected before the list has items: adding the first one switches the
    // interface to Chinese at once.
    connect(ui->comboBox_9, &QComboBox::currentIndexChanged, this, &MainWindow::changeLanguage);

    ui->comboBox->clear();
    fillPortList();

    fillSettingList(ui->comboBox_2,
                    {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                     QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                     QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200")},
                    QStringLiteral("115200"));
    fillSettingList(ui->comboBox_3, {QStringLiteral("7"), QStringLiteral("8")},
                    QStringLiteral("8"));
    fillSettingList(ui->comboBox_4,
                    {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")},
                    QStringLiteral("None"));
    fillSettingList(ui->comboBox_5, {QStringLiteral("1"), QStringLiteral("2")},
                    QStringLiteral("1"));
    // Only "None" is offered, but portSettingsFromTexts also accepts a typed "Hardware" or
    // "XonXoff".
    fillSettingList(ui->comboBox_6, {QStringLiteral("None")}, QStringLiteral("None"));

    ui->comboBox_9->clear();
    ui->comboBox_9->addItem(tr("Chinese"));
    ui->comboBox_9->addItem(tr("English"));
    ui->comboBox_9->setCurrentIndex(ui->comboBox_9->findText(QStringLiteral("Chinese")));

    forwardTypedKeys(ui->textEdit_2, this);
}

// Returns how many names the system reported, not how many rows portListItems made of them.
int MainWindow::fillPortList()
{
    const QStringList ports = SerialPort::availablePortNames();
    ui->comboBox->clear();
    ui->comboBox->addItems(portListItems(ports));
    return ports.size();
}

// An existing port makes this return true at once, with its settings untouched. A queryMode of 0
// polls and 1 is event-driven; any other value is refused before an object is made.
bool MainWindow::openSerialPort(const QString &port, const QString &baudRate,
                                const QString &dataBits, const QString &parity,
                                const QString &stopBits, const QString &flowControl, int queryMode)
{
    if (serialPort)
        return true;

    const QString device = deviceNameForPort(port);
    SerialPort::QueryMode mode;
    if (queryMode == 0)
        mode = SerialPort::Polling;
    else if (queryMode == 1)
        mode = SerialPort::EventDriven;
    else
        return false;

    // A child of the window, so that a port left open goes with it.
    serialPort = new SerialPort(device, mode, this);

    PortSettings settings;
    // A text that no table accepts fails before open is tried. On either failure serialPort goes
    // back to null, so the tick and the next Open see no port.
    if (!portSettingsFromTexts(baudRate, dataBits, parity, stopBits, flowControl, &settings) ||
        !serialPort->open(QIODevice::ReadWrite)) {
        delete serialPort;
        serialPort = nullptr;
        return false;
    }

    // The setters' results are not looked at: a device that refuses one
    // setting (a pseudo-terminal keeps its own framing) is still usable.
    serialPort->setBaudRate(settings.baudRate);
    serialPort->setDataBits(settings.dataBits);
    serialPort->setParity(settings.parity);
    serialPort->setStopBits(settings.stopBits);
    serialPort->setFlowControl(settings.flowControl);
    // The timeout is worked out from the baud text: "115200" gives 12000/115200 = 0, plus 1, so 1
    // ms; "2400" gives 5 + 1 = 6 ms.
    serialPort->setTimeout(portTimeoutMs(baudRate));
    // The module on this line still answers what it took before a close.
    zigbeeReply.lineOpened(QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(device)
                               .arg(settings.baudRate)
                               .arg(settings.dataBits)
                               .arg(int(settings.parity))
                               .arg(int(settings.stopBits)),
                           serialPort->baudRate());

    // Only a polled port gets the timer, and only if none exists. Nothing queued or half-decoded
    // before this opening survives into it.
    if (mode == SerialPort::Polling && !pollTimer) {
        ticksSinceSend = 0;
        txBuffer.clear();
        rxBuffer.clear();
        displayPending.clear();
        pollTimer = new QTimer(this);
        pollTimer->setTimerType(Qt::PreciseTimer);
        connect(pollTimer, &QTimer::timeout, this, &MainWindow::serialTimerOut);
        pollTimer->start(kPollIntervalMs);
    }
    return true;
}

// Returns false only when the port still reports open after close. The object is then kept and
// serialPort stays set, but the poll timer is already gone.
bool MainWindow::closeSerialPort()
{
    zigbeeReply.lineClosed();
    if (pollTimer) {
        pollTimer->stop();
        // The timer lives on until deleteLater runs, so it is disconnected as well as stopped.
        disconnect(pollTimer, &QTimer::timeout, this, &MainWindow::serialTimerOut);
        // The close can come from inside the timer's own tick (the baud-rate scan).
        pollTimer->deleteLater();
        pollTimer = nullptr;
        ticksSinceSend = 0;
        txBuffer.clear();
        rxBuffer.clear();
        displayPending.clear();
    }
    if (serialPort) {
        serialPort->close();
        // What the line took up to the close; what was still queued never went out.
        sentByteCount += serialPort->takeWritten();
        if (serialPort->isOpen())
            return false;
        delete serialPort;
        serialPort = nullptr;
    }
    return true;
}

// The text comes from the lists, not from the port, so a setting the device refused still shows as
// chosen.
void MainWindow::updateStatusBar()
{
    updateCountLabels();
    if (serialPort) {
        portStateLabel->setText(
            (serialPort->isLost() ? tr("Serial Port Lost.") : tr("Serial Port Opened.")) +
            QLatin1Char(' ') + ui->comboBox->currentText() + QLatin1Char(':') +
            ui->comboBox_2->currentText() + QLatin1Char('.') + ui->comboBox_3->currentText() +
            QLatin1Char('.') + ui->comboBox_4->currentText() + QLatin1Char('.') +
            ui->comboBox_5->currentText());
    } else {
        portStateLabel->setText(tr("Serial Port Closed."));
    }
}

void MainWindow::updateCountLabels()
{
    sendCountLabel->setText(tr("Send:") + QString::number(sentByteCount) + QLatin1Char(' ') +
                            tr("bytes"));
    receiveCountLabel->setText(tr("Receive:") + QString::number(receivedByteCount) +
                               QLatin1Char(' ') + tr("bytes"));
}

// Unlike updateStatusBar, this sets no label now: it marks the bar due and asks drawingPacer to
// draw.
void MainWindow::updateStatusBarSoon()
{
    statusBarDue = true;
    drawingPacer->request();
}

namespace {

// portClosed true enables Open and the setting lists, comboBox_8 among them, and disables Close;
// false does the reverse.
void enablePortControls(MainWindowForm *ui, bool portClosed)
{
    ui->pushButton->setEnabled(portClosed);
    ui->pushButton_2->setEnabled(!portClosed);
    for (QComboBox *list : {ui->comboBox, ui->comboBox_2, ui->comboBox_3, ui->comboBox_4,
                            ui->comboBox_5, ui->comboBox_6, ui->comboBox_8, ui->comboBox_9})
        list->setEnabled(portClosed);
}

} // namespace

// When a port already exists, opening is skipped and only the controls and portOpened change. The
// final 0 asks for Polling, which is what starts the tick.
void MainWindow::on_pushButton_clicked()
{
    if (!serialPort) {
        if (!openSerialPort(ui->comboBox->currentText(), ui->comboBox_2->currentText(),
                            ui->comboBox_3->currentText(), ui->comboBox_4->currentText(),
                            ui->comboBox_5->currentText(), ui->comboBox_6->currentText(), 0)) {
            appendLog(tr(">>>Open serial port failed!"));
            return;
        }
        appendLog(tr(">>>Open serial port success!"));
        saveConfigXml(configFileName, &configDoc, sectionSerial);
        operationStep = StepIdle;
        setBusy(0);
        resetCommandEngine();
        updateStatusBar();

        // Only an opening with the ZigBee type scans; a scan that a Close
        // interrupted must not close and reopen this port.
        baudScanActive = 0;
        if (workMode == Configuration) {
            if (ui->comboBox_7->currentIndex() == ZigBeeDevice) {
                baudScanActive = 1;
                baudScanTicks = 0;
                baudScanIndex = 0;
            } else {
                on_pushButton_12_clicked();
            }
        }
    }
    enablePortControls(ui, false);
    portOpened = 1;
}

// portOpened is cleared even when the close fails, while the controls stay as for an open port.
// After a close that succeeds, busy stays 1 until the next open sets it to 0.
void MainWindow::on_pushButton_2_clicked()
{
    portOpened = 0;
    if (serialPort) {
        if (!closeSerialPort()) {
            appendLog(tr(">>>Close serial port failed!"));
            return;
        }
        appendLog(tr(">>>Close serial port success!"));
        saveConfigXml(configFileName, &configDoc, sectionSerial);
        operationStep = StepIdle;
        pendingOperation = NoOperation;
        transferMode = TransferNone;
        setBusy(1);
        resetCommandEngine();
        updateStatusBar();
    }
    enablePortControls(ui, true);
}

// Only the shown totals are reset. The port's own running totals are left alone, so takeWritten
// keeps reporting just what was taken since it was last asked.
void MainWindow::on_pushButton_4_clicked()
{
    sentByteCount = 0;
    receivedByteCount = 0;
    updateStatusBar();
}
