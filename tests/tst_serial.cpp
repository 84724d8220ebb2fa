// The serial link: the port lists, Open, Close, Count Clear, the status bar
// and a device that goes away, over a pseudo-terminal pair.
#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "serialport.h"
#include "terminal.h"
#include "testsupport.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

QStringList itemsOf(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

QList<QComboBox *> portSettingLists(MainWindow *window)
{
    MainWindowForm *ui = window->ui;
    return {ui->comboBox,   ui->comboBox_2, ui->comboBox_3,
            ui->comboBox_4, ui->comboBox_5, ui->comboBox_6};
}

// Open enabled, Close disabled and the lists enabled: the closed state. (The
// hidden flow-control list starts disabled by the form.)
bool controlsShowClosed(MainWindow *window)
{
    bool closed = window->ui->pushButton->isEnabled() && !window->ui->pushButton_2->isEnabled() &&
                  window->ui->comboBox_8->isEnabled() && window->ui->comboBox_9->isEnabled();
    for (QComboBox *list : portSettingLists(window))
        closed = closed && (list->isEnabled() || list == window->ui->comboBox_6);
    return closed;
}

bool controlsShowOpen(MainWindow *window)
{
    bool open = !window->ui->pushButton->isEnabled() && window->ui->pushButton_2->isEnabled() &&
                !window->ui->comboBox_8->isEnabled() && !window->ui->comboBox_9->isEnabled();
    for (QComboBox *list : portSettingLists(window))
        open = open && !list->isEnabled();
    return open;
}

} // namespace

class TestSerial : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsClosed();
    void portListFromEnumerator();
    void openAndClose();
    void openSettings_data();
    void openSettings();
    void openFailures_data();
    void openFailures();
    void portLockedByAnotherProgram();
    void closeWithoutPort();
    void countsAndCountClear();
    void deviceGoesAway_data();
    void deviceGoesAway();
    void openInConfigurationMode();

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PtyPair> pty;
};

void TestSerial::init()
{
    folder = std::make_unique<TestFolder>();
    folder->addBundled(QStringLiteral("Model/module.xml"));
    answerer = std::make_unique<BoxAnswerer>();
    window = makeWindow();
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isOpen());
}

void TestSerial::cleanup()
{
    if (window && window->serialPort)
        window->ui->pushButton_2->click();
    window.reset();
    pty.reset();
    answerer.reset();
    folder.reset();
}

void TestSerial::startsClosed()
{
    MainWindowForm *ui = window->ui;
    QVERIFY(controlsShowClosed(window.get()));
    for (QComboBox *list : portSettingLists(window.get()))
        QVERIFY(list->isEditable());
    QVERIFY(ui->comboBox_9->isEditable());

    QCOMPARE(itemsOf(ui->comboBox_2), QStringList({"2400", "4800", "9600", "14400", "19200",
                                                   "38400", "56000", "57600", "115200"}));
    QCOMPARE(ui->comboBox_2->currentText(), QStringLiteral("115200"));
    QCOMPARE(itemsOf(ui->comboBox_3), QStringList({"7", "8"}));
    QCOMPARE(ui->comboBox_3->currentText(), QStringLiteral("8"));
    QCOMPARE(itemsOf(ui->comboBox_4), QStringList({"None", "Odd", "Even"}));
    QCOMPARE(ui->comboBox_4->currentText(), QStringLiteral("None"));
    QCOMPARE(itemsOf(ui->comboBox_5), QStringList({"1", "2"}));
    QCOMPARE(ui->comboBox_5->currentText(), QStringLiteral("1"));
    QCOMPARE(itemsOf(ui->comboBox_6), QStringList({"None"}));
    QCOMPARE(ui->comboBox_6->currentText(), QStringLiteral("None"));

    // The language list ends with its two items and none selected.
    QCOMPARE(ui->comboBox_9->count(), 2);
    QCOMPARE(ui->comboBox_9->currentIndex(), -1);

    QVERIFY(!window->serialPort);
    QVERIFY(!window->pollTimer);
    QCOMPARE(window->portOpened, 0);
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:0 bytes"));
    QCOMPARE(window->receiveCountLabel->text(), QStringLiteral("Receive:0 bytes"));
}

void TestSerial::portListFromEnumerator()
{
    // The list offers what the enumerator reports, or the COM fallback
    // (whose contents the pure tests check).
    const QStringList enumerated = SerialPort::availablePortNames();
    QCOMPARE(itemsOf(window->ui->comboBox), portListItems(enumerated));
    QCOMPARE(window->ui->comboBox->currentIndex(), 0);
    QCOMPARE(window->fillPortList(), int(enumerated.size()));
    QCOMPARE(itemsOf(window->ui->comboBox), portListItems(enumerated));
}

void TestSerial::openAndClose()
{
    // In Communication mode Open starts nothing beyond the link itself.
    window->ui->radioButton_2->click();
    const QString path = pty->slavePath();
    QVERIFY(openPortThroughForm(window.get(), path));

    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port success!\n"));
    QCOMPARE(window->portStateLabel->text(),
             QStringLiteral("Serial Port Opened. ") + path + QStringLiteral(":115200.8.None.1"));
    QVERIFY(controlsShowOpen(window.get()));
    QCOMPARE(window->portOpened, 1);
    QCOMPARE(window->busy, 0);
    QCOMPARE(window->operationStep, int(StepIdle));
    QVERIFY(window->pollTimer);
    QVERIFY(window->pollTimer->isActive());
    QCOMPARE(window->pollTimer->interval(), 1);
    QCOMPARE(window->pollTimer->timerType(), Qt::PreciseTimer);
    QCOMPARE(window->serialPort->timeout(), 1L);
    QCOMPARE(window->serialPort->deviceName(), path);
    // The tick runs: a byte from the device is counted.
    QVERIFY(pty->write("x"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 1, 10000);

    window->ui->pushButton_2->click();
    QCOMPARE(window->ui->textEdit->toPlainText(),
             QStringLiteral(">>>Open serial port success!\n>>>Close serial port success!\n"));
    QVERIFY(!window->serialPort);
    QVERIFY(!window->pollTimer);
    QCOMPARE(window->portOpened, 0);
    QCOMPARE(window->busy, 1);
    QCOMPARE(window->transferMode, int(TransferNone));
    QVERIFY(controlsShowClosed(window.get()));
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
    // Counts stay until Count Clear.
    QCOMPARE(window->receivedByteCount, 1);

    // A second opening gets fresh buffers and works as the first.
    window->txBuffer = "stale";
    QVERIFY(openPortThroughForm(window.get(), path));
    QVERIFY(window->txBuffer.isEmpty());
    window->workMode = Communication;
    window->txBuffer = "again";
    QVERIFY(pty->waitFor([](const QByteArray &bytes) { return bytes.endsWith("again"); }));
}

void TestSerial::openSettings_data()
{
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<long>("timeout");

    QTest::newRow("9600") << "9600"
                          << "8"
                          << "None"
                          << "1" << true << 2L;
    QTest::newRow("2400") << "2400"
                          << "8"
                          << "None"
                          << "1" << true << 6L;
    QTest::newRow("50") << "50"
                        << "8"
                        << "None"
                        << "1" << true << 241L;
    QTest::newRow("parity typed in lower case") << "115200"
                                                << "8"
                                                << "odd"
                                                << "1" << true << 1L;
    QTest::newRow("parity typed in upper case") << "115200"
                                                << "8"
                                                << "EVEN"
                                                << "1" << true << 1L;
    QTest::newRow("stop bits 1.5") << "115200"
                                   << "8"
                                   << "None"
                                   << "1.5" << true << 1L;
    QTest::newRow("five data bits") << "115200"
                                    << "5"
                                    << "None"
                                    << "1" << true << 1L;
    QTest::newRow("230400") << "230400"
                            << "8"
                            << "None"
                            << "1" << false << 0L;
    QTest::newRow("leading blank") << " 9600"
                                   << "8"
                                   << "None"
                                   << "1" << false << 0L;
    QTest::newRow("unknown parity") << "9600"
                                    << "8"
                                    << "Parity"
                                    << "1" << false << 0L;
    QTest::newRow("empty data bits") << "9600"
                                     << ""
                                     << "None"
                                     << "1" << false << 0L;
}

void TestSerial::openSettings()
{
    QFETCH(QString, baudRate);
    QFETCH(QString, dataBits);
    QFETCH(QString, parity);
    QFETCH(QString, stopBits);
    QFETCH(bool, opens);

    MainWindowForm *ui = window->ui;
    ui->comboBox_2->setEditText(baudRate);
    ui->comboBox_3->setEditText(dataBits);
    ui->comboBox_4->setEditText(parity);
    ui->comboBox_5->setEditText(stopBits);
    QCOMPARE(openPortThroughForm(window.get(), pty->slavePath()), opens);

    if (!opens) {
        QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port failed!\n"));
        QVERIFY(!window->pollTimer);
        QCOMPARE(window->portOpened, 0);
        QCOMPARE(window->busy, 1);
        QVERIFY(controlsShowClosed(window.get()));
        QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
        return;
    }
    QTEST(window->serialPort->timeout(), "timeout");
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Opened. ") +
                                                 pty->slavePath() + QLatin1Char(':') + baudRate +
                                                 QLatin1Char('.') + dataBits + QLatin1Char('.') +
                                                 parity + QLatin1Char('.') + stopBits);
    // Whatever framing the device kept, bytes pass.
    window->workMode = Communication;
    window->txBuffer = "ping";
    QVERIFY(pty->waitFor([](const QByteArray &bytes) { return bytes.endsWith("ping"); }));
}

void TestSerial::openFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("no such device") << QStringLiteral("/dev/tunevane-no-such-port");
    QTest::newRow("fallback name without a device") << QStringLiteral("COM20");
    QTest::newRow("a file, not a serial device") << QStringLiteral("./notaport");
    QTest::newRow("a device that is no tty") << QStringLiteral("/dev/null");
    QTest::newRow("empty name") << QString();
}

void TestSerial::openFailures()
{
    QFETCH(QString, port);
    folder->writeFile(QStringLiteral("notaport"), "plain file\n");
    QVERIFY(!openPortThroughForm(window.get(), port));
    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port failed!\n"));
    QVERIFY(!window->pollTimer);
    QCOMPARE(window->portOpened, 0);
    QCOMPARE(window->busy, 1);
    QVERIFY(controlsShowClosed(window.get()));
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
    QVERIFY(!folder->exists(QStringLiteral("Config/config.xml")));

    // The failure leaves nothing in the way of a port that works.
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
}

void TestSerial::portLockedByAnotherProgram()
{
    // Holds the device the way another terminal program does (lock file).
    SerialPort other(deviceNameForPort(pty->slavePath()), SerialPort::Polling);
    QVERIFY(other.open(QIODevice::ReadWrite));

    QVERIFY(!openPortThroughForm(window.get(), pty->slavePath()));
    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port failed!\n"));
    QVERIFY(controlsShowClosed(window.get()));

    other.close();
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
}

void TestSerial::closeWithoutPort()
{
    window->portOpened = 1;
    window->ui->pushButton_2->click(); // disabled: nothing happens
    QCOMPARE(window->portOpened, 1);

    QMetaObject::invokeMethod(window.get(), "on_pushButton_2_clicked");
    QCOMPARE(window->portOpened, 0);
    QVERIFY(controlsShowClosed(window.get()));
    QCOMPARE(window->ui->textEdit->toPlainText(), QString());
    QCOMPARE(window->busy, 1);
}

void TestSerial::countsAndCountClear()
{
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));

    QVERIFY(pty->write("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 5, 10000);
    drawPending(window.get());
    QCOMPARE(window->receiveCountLabel->text(), QStringLiteral("Receive:5 bytes"));

    window->ui->textEdit_3->setPlainText(QStringLiteral("abc"));
    window->ui->pushButton_5->click();
    QVERIFY(pty->waitForBytes(3));
    QCOMPARE(pty->received(), QByteArray("abc"));
    QCOMPARE(window->sentByteCount, 3);
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:3 bytes"));

    window->ui->pushButton_4->click();
    QCOMPARE(window->sentByteCount, 0);
    QCOMPARE(window->receivedByteCount, 0);
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:0 bytes"));
    QCOMPARE(window->receiveCountLabel->text(), QStringLiteral("Receive:0 bytes"));
    // Count Clear leaves the port open.
    QVERIFY(window->portStateLabel->text().startsWith(QStringLiteral("Serial Port Opened. ")));

    QVERIFY(pty->write("!"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 1, 10000);
}

void TestSerial::deviceGoesAway_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("communication") << int(Communication);
    QTest::newRow("configuration") << int(Configuration);
}

void TestSerial::deviceGoesAway()
{
    QFETCH(int, mode);
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    window->workMode = mode;
    window->ui->textEdit_3->setPlainText(QStringLiteral("tick"));
    window->ui->lineEdit_2->setText(QStringLiteral("10"));
    window->ui->checkBox_2->setChecked(true);
    QVERIFY(pty->write("before"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 6, 10000);
    const QString log = window->ui->textEdit->toPlainText();

    pty->closeDevice();
    QTRY_VERIFY_WITH_TIMEOUT(window->serialPort && window->serialPort->isLost(), 10000);
    // The window still answers and keeps its state: no new Log line, the
    // status bar still names the port until Close.
    QTest::qWait(100);
    QCOMPARE(window->ui->textEdit->toPlainText(), log);
    QVERIFY(window->portStateLabel->text().startsWith(QStringLiteral("Serial Port Opened. ")));
    QCOMPARE(window->receivedByteCount, 6);
    window->ui->checkBox_2->setChecked(false);

    window->ui->pushButton_2->click();
    QVERIFY(!window->serialPort);
    QVERIFY(window->ui->textEdit->toPlainText().endsWith(
        QStringLiteral(">>>Close serial port success!\n")));
    QVERIFY(controlsShowClosed(window.get()));

    // The adapter is back (a new pair here): the port opens and works.
    PtyPair again;
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), again.slavePath()));
    QVERIFY(again.write("after"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 11, 10000);
    window->txBuffer = "back";
    QVERIFY(again.waitFor([](const QByteArray &bytes) { return bytes.endsWith("back"); }));
    window->ui->pushButton_2->click();
}

void TestSerial::openInConfigurationMode()
{
    // Open in Configuration mode hands over to entering configuration; the
    // tick then runs the engine on every tick.
    QCOMPARE(window->workMode, int(Configuration));
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    QVERIFY(window->ui->textEdit->toPlainText().startsWith(
        QStringLiteral(">>>Open serial port success!\n")));
    QCOMPARE(window->baudScanActive, 0);
    QVERIFY(pty->write("OK\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 4, 10000);
    window->ui->pushButton_2->click();
    QVERIFY(!window->serialPort);
}

QTEST_MAIN(TestSerial)
#include "tst_serial.moc"
