// The serial link: the port lists, Open, Close, Count Clear, the status bar
// and a device that goes away, over a pseudo-terminal pair.
#include "dataview.h"
#include "dtusession.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "serialport.h"
#include "terminal.h"
#include "testsupport.h"
#include "xmlnodemodel.h"

#include <QDir>
#include <QLabel>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// The tests compare the Log and the log's last line against this text character for character, so
// it has to match the window's wording exactly, including the leading >>> and the final full stop.
const QString kGone = QStringLiteral(">>>Serial port lost, the device is gone! Press Close.");

// Reads the item texts in index order. An empty list gives an empty QStringList, so QCOMPARE can
// print the whole list when it differs from the expected one.
QStringList itemsOf(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

// The order is port name, baud rate, data bits, parity, stop bits and flow control, as the item
// checks in startsClosed show. Callers loop over the six lists without caring which is which.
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
    // pushButton is Open and pushButton_2 is Close. Both the language list (comboBox_9) and
    // comboBox_8 must also be enabled while the port is closed.
    bool closed = window->ui->pushButton->isEnabled() && !window->ui->pushButton_2->isEnabled() &&
                  window->ui->comboBox_8->isEnabled() && window->ui->comboBox_9->isEnabled();
    // comboBox_6 is exempt here only because the form starts it disabled. It still has to be
    // disabled in the open state.
    for (QComboBox *list : portSettingLists(window))
        closed = closed && (list->isEnabled() || list == window->ui->comboBox_6);
    return closed;
}

// This is not the plain negation of controlsShowClosed: every flag must flip, and all six lists
// must be disabled. A half-updated window therefore fails both checks, instead of passing one by
// accident.
bool controlsShowOpen(MainWindow *window)
{
    bool open = !window->ui->pushButton->isEnabled() && window->ui->pushButton_2->isEnabled() &&
                !window->ui->comboBox_8->isEnabled() && !window->ui->comboBox_9->isEnabled();
    for (QComboBox *list : portSettingLists(window))
        open = open && !list->isEnabled();
    return open;
}

// What the Data view shows once the frames that wait are drawn.
QString dataViewText(MainWindow *window)
{
    // Without the draw, text() can lag behind bytes the tick has already counted, and a check made
    // right after receivedByteCount settles would see stale text.
    drawPending(window);
    return window->dataView->text();
}

// Another program that opens the same tty and reads it for a while, as a
// modem-probing service does right after an adapter is plugged in. It is
// always first: when the window's port is told that bytes have come, this
// reader has taken them, and the port's read finds nothing. Such a read returns
// 0 here (the port asks for no minimum count), and QtSerialPort takes its
// error from errno, from whatever call failed last on the thread; leftError
// is left there, as the window's event loop leaves its own failed reads.
class OtherReader : public QObject
{
public:
    // The tty is opened non-blocking, so a drain never stalls the test thread, and with O_NOCTTY,
    // so it does not become the test's controlling terminal. If the open fails, fd stays negative
    // and no notifier or filter is set up; callers check isOpen.
    OtherReader(const QString &path, int leftError)
        : fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)),
          leftError(leftError)
    {
        if (fd < 0)
            return;
        // The reader's own notifier drains bytes that arrive while no port notifier fires, such as
        // the probes it waits for with taken.
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { readAvailable(fd, taken); });
        // An application-wide filter sees every socket activation before it reaches its target.
        // This is what lets the reader drain the tty ahead of the window's port.
        QCoreApplication::instance()->installEventFilter(this);
    }
    // The filter is removed first, so no event reaches a reader being destroyed. The notifier is
    // deleted before the descriptor is closed, so it never watches a closed fd.
    ~OtherReader() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        delete notifier;
        if (fd >= 0)
            ::close(fd);
    }
    // The reader owns a descriptor and a notifier. A copy would close the same fd twice and leave
    // a notifier pointing into the other object.
    OtherReader(const OtherReader &) = delete;
    OtherReader &operator=(const OtherReader &) = delete;

    bool isOpen() const { return fd >= 0; }

    // Every byte this reader drained, in arrival order. Tests wait on its tail to know a probe
    // went to the reader and not to the port.
    QByteArray taken;

protected:
    // For a Read notifier whose parent is a QSerialPort, the tty is drained before the port hears
    // of the bytes, so the port's read gets 0. The base-class result, false, lets the event still
    // go on to the port.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events for the reader's own notifier are skipped; they arrive through its activated
        // signal instead.
        if (event->type() == QEvent::SockAct && watched != notifier) {
            // The parent check limits this to the QtSerialPort read notifier. Write notifiers and
            // any other socket pass through untouched, so a queued send still drains.
            const auto *portNotifier = qobject_cast<QSocketNotifier *>(watched);
            if (portNotifier && portNotifier->type() == QSocketNotifier::Read &&
                qobject_cast<QSerialPort *>(portNotifier->parent())) {
                readAvailable(fd, taken);
                // errno is set after the drain, because the drain's own system calls may change
                // errno. The port then takes leftError as the reason its read failed.
                errno = leftError;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // -1 when the open failed. isOpen and the destructor both test it.
    int fd = -1;
    // 0 leaves errno cleared, which the data rows pair with QSerialPort::ReadError instead of
    // ResourceError.
    int leftError = 0;
    QSocketNotifier *notifier = nullptr;
};

} // namespace

// QtTest runs init before and cleanup after each slot, so every test starts with a fresh folder,
// box answerer, window and pseudo-terminal pair.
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
    void quitWithOpenPort_data();
    void quitWithOpenPort();
    void countsAndCountClear();
    void deviceGoesAway_data();
    void deviceGoesAway();
    void deviceGoesAwayDuringAnOperation_data();
    void deviceGoesAwayDuringAnOperation();
    void queuedBytesLostWithTheDevice();
    void closeWithBytesQueued_data();
    void closeWithBytesQueued();
    void anotherReaderForAMoment_data();
    void anotherReaderForAMoment();
    void openInConfigurationMode();

private:
    // cleanup resets these in an explicit order instead of relying on member destruction order.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PtyPair> pty;
};

void TestSerial::init()
{
    // The folder and its bundled model file exist before the window is made.
    folder = std::make_unique<TestFolder>();
    folder->addBundled(QStringLiteral("Model/module.xml"));
    answerer = std::make_unique<BoxAnswerer>();
    window = makeWindow();
    pty = std::make_unique<PtyPair>();
    // Without a pseudo-terminal pair no test here can run, so init fails at once.
    QVERIFY(pty->isOpen());
}

void TestSerial::cleanup()
{
    // Closing through the Close button while a port exists takes the window's normal close path
    // before the window is destroyed. The window goes before the pair, so the port's descriptor is
    // closed before the pair's.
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
    // All six setting lists and the language list are editable, so what the user types, not only a
    // listed item, is what Open uses; openSettings relies on this through setEditText.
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
    // Index -1 means no language is selected, even though the list holds two items.
    QCOMPARE(ui->comboBox_9->currentIndex(), -1);

    // Before any Open there is no port object and no poll timer, and both counters read zero on
    // the status bar.
    QVERIFY(!window->serialPort);
    QVERIFY(!window->pollTimer);
    QCOMPARE(window->portOpened, 0);
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:0 bytes"));
    QCOMPARE(window->receiveCountLabel->text(), QStringLiteral("Receive:0 bytes"));
}

void TestSerial::portListFromEnumerator()
{
    // The list offers the names the system reports, in its order, or the
    // twenty COM names when it reports none.
    QStringList expected;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        expected.append(info.portName());
    // reported counts only the ports the system gave. It stays 0 when the COM fallback fills the
    // list, and fillPortList must return the same number.
    const int reported = int(expected.size());
    // For example, a machine with no serial ports gives reported = 0, the twenty COM names in the
    // list, and fillPortList() == 0.
    if (expected.isEmpty())
        expected = QStringList({"COM1",  "COM2",  "COM3",  "COM4",  "COM5",  "COM6",  "COM7",
                                "COM8",  "COM9",  "COM10", "COM11", "COM12", "COM13", "COM14",
                                "COM15", "COM16", "COM17", "COM18", "COM19", "COM20"});
    QCOMPARE(itemsOf(window->ui->comboBox), expected);
    QCOMPARE(window->ui->comboBox->currentIndex(), 0);
    // Filling again must not append a second copy; the items still equal expected afterwards.
    QCOMPARE(window->fillPortList(), reported);
    QCOMPARE(itemsOf(window->ui->comboBox), expected);
}

void TestSerial::openAndClose()
{
    // In Communication mode Open starts nothing beyond the link itself.
    window->ui->radioButton_2->click();
    const QString path = pty->slavePath();
    QVERIFY(openPortThroughForm(window.get(), path));

    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port success!\n"));
    // The status text is "Serial Port Opened. " followed by the path and ":baud.data.parity.stop",
    // here the defaults 115200.8.None.1.
    QCOMPARE(window->portStateLabel->text(),
             QStringLiteral("Serial Port Opened. ") + path + QStringLiteral(":115200.8.None.1"));
    QVERIFY(controlsShowOpen(window.get()));
    QCOMPARE(window->portOpened, 1);
    QCOMPARE(window->busy, 0);
    QCOMPARE(window->operationStep, int(StepIdle));
    QVERIFY(window->pollTimer);
    QVERIFY(window->pollTimer->isActive());
    // The tick polls every millisecond with a precise timer. At 115200 baud the port's timeout is
    // 1; openSettings shows how it grows at lower rates.
    QCOMPARE(window->pollTimer->interval(), 1);
    QCOMPARE(window->pollTimer->timerType(), Qt::PreciseTimer);
    QCOMPARE(window->serialPort->timeout(), 1L);
    QCOMPARE(window->serialPort->deviceName(), path);
    // The tick runs: a byte from the device is counted.
    QVERIFY(pty->write("x"));
    // QTRY_COMPARE_WITH_TIMEOUT spins the event loop for up to 10 s, which gives the timer a
    // chance to tick.
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 1, 10000);

    window->ui->pushButton_2->click();
    QCOMPARE(window->ui->textEdit->toPlainText(),
             QStringLiteral(">>>Open serial port success!\n>>>Close serial port success!\n"));
    QVERIFY(!window->serialPort);
    QVERIFY(!window->pollTimer);
    QCOMPARE(window->portOpened, 0);
    // busy reads 1 once the port is closed, and also after a failed Open, but 0 while the port is
    // open and idle.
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
    // Setting the mode directly, after Open, makes the tick send txBuffer as raw bytes without
    // starting any configuration step.
    window->workMode = Communication;
    window->txBuffer = "again";
    QVERIFY(pty->waitFor([](const QByteArray &bytes) { return bytes.endsWith("again"); }));
}

void TestSerial::openSettings_data()
{
    // timeout is checked only for rows where opens is true; rows that fail carry 0, which is never
    // read.
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<long>("timeout");

    // The port's timeout grows as the rate falls: 115200 gives 1, 9600 gives 2, 2400 gives 6 and
    // 50 gives 241.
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
    // Parity is matched without regard to case, and the status bar echoes the text as typed.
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
    // 230400 is typed in but refused, even though it is a common rate; the window accepts only
    // what the Open path allows.
    QTest::newRow("230400") << "230400"
                            << "8"
                            << "None"
                            << "1" << false << 0L;
    // A leading blank is not trimmed, so " 9600" is refused rather than read as 9600.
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
    // setEditText puts text in the edit field as if typed, which the editable lists pass on to
    // Open.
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
    // QTEST compares against the current row's "timeout" column.
    QTEST(window->serialPort->timeout(), "timeout");
    // The label joins the typed strings as they are, so "odd" stays lower case and "1.5" keeps its
    // dot.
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
    // Each row names a port that cannot be opened as a serial device, including an empty name.
    QTest::newRow("no such device") << QStringLiteral("/dev/tunevane-no-such-port");
    QTest::newRow("fallback name without a device") << QStringLiteral("COM20");
    QTest::newRow("a file, not a serial device") << QStringLiteral("./notaport");
    QTest::newRow("a device that is no tty") << QStringLiteral("/dev/null");
    QTest::newRow("empty name") << QString();
}

void TestSerial::openFailures()
{
    QFETCH(QString, port);
    // The plain file is written for the row that names "./notaport"; the other rows do not read
    // it.
    folder->writeFile(QStringLiteral("notaport"), "plain file\n");
    QVERIFY(!openPortThroughForm(window.get(), port));
    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port failed!\n"));
    QVERIFY(!window->pollTimer);
    QCOMPARE(window->portOpened, 0);
    QCOMPARE(window->busy, 1);
    QVERIFY(controlsShowClosed(window.get()));
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
    // A failed Open writes no settings file, so no Config folder ever gets one.
    QVERIFY(!folder->exists(QStringLiteral("Config/config.xml")));

    // The failure leaves nothing in the way of a port that works.
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
}

void TestSerial::portLockedByAnotherProgram()
{
    // Holds the device the way another terminal program does (lock file).
    SerialPort other(deviceNameForPort(pty->slavePath()), SerialPort::Polling);
    QVERIFY(other.open(QIODevice::ReadWrite));

    // The window's Open must fail while the other holder keeps the device, and the controls stay
    // in the closed state.
    QVERIFY(!openPortThroughForm(window.get(), pty->slavePath()));
    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral(">>>Open serial port failed!\n"));
    QVERIFY(controlsShowClosed(window.get()));

    // Once the other holder lets go, the same path opens again without any reset.
    other.close();
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
}

void TestSerial::closeWithoutPort()
{
    // Only portOpened is forced; Close stays disabled, since the controls are still in the closed
    // state.
    window->portOpened = 1;
    window->ui->pushButton_2->click(); // disabled: nothing happens
    QCOMPARE(window->portOpened, 1);

    // With no port object Close logs, saves and resets nothing: whatever the
    // engine and the settings held stays.
    QDir(folder->path()).mkdir(QStringLiteral("Config"));
    window->ui->comboBox_2->setCurrentText(QStringLiteral("9600"));
    // Each of these values is set away from what a real Close would leave, so the checks below
    // show that none of them is touched.
    window->setBusy(0);
    window->commandQueue = "AT+VER\r\n";
    window->currentCommandLine = "AT+GSN\r";
    window->awaitingReply = 1;
    window->operationStep = StepGetVersion;
    window->transferMode = TransferRead;
    window->sentByteCount = 7;
    const QString status = window->portStateLabel->text();

    // The slot is called by name through the meta-object, which bypasses the disabled button and
    // reaches Close with no port object.
    QMetaObject::invokeMethod(window.get(), "on_pushButton_2_clicked");
    // Only portOpened and the controls change: no Log line, no settings file, and engine state,
    // counters and status text stay as set.
    QCOMPARE(window->portOpened, 0);
    QVERIFY(controlsShowClosed(window.get()));
    QCOMPARE(window->ui->textEdit->toPlainText(), QString());
    QVERIFY(!folder->exists(QStringLiteral("Config/config.xml")));
    QCOMPARE(window->busy, 0);
    QCOMPARE(window->commandQueue, QByteArray("AT+VER\r\n"));
    QCOMPARE(window->currentCommandLine, QByteArray("AT+GSN\r"));
    QCOMPARE(window->awaitingReply, 1);
    QCOMPARE(window->operationStep, int(StepGetVersion));
    QCOMPARE(window->transferMode, int(TransferRead));
    QCOMPARE(window->sentByteCount, 7);
    QCOMPARE(window->portStateLabel->text(), status);
}

void TestSerial::quitWithOpenPort_data()
{
    // The answer given to the quit question.
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestSerial::quitWithOpenPort()
{
    QFETCH(bool, yes);
    // The window is shown so that its visibility at the moment the port goes can be checked.
    window->show();
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    window->ui->textEdit->clear();
    bool visibleWhenPortWent = false;
    bool portWent = false;
    // The connection dies with the flags: in the "no" row the port goes in
    // cleanup, after this function has returned.
    QObject portWatch;
    // The lambda records whether the window was still visible when the port object was destroyed,
    // which tells whether the port went before the window hid.
    connect(window->serialPort, &QObject::destroyed, &portWatch, [&] {
        portWent = true;
        visibleWhenPortWent = window->isVisible();
    });

    // Counting boxes before and after proves exactly one question was asked.
    const qsizetype boxes = answerer->boxes.size();
    // The answer is queued before the click, because the box is answered while closeBtn's click is
    // still running.
    answerer->queueButton(yes ? QMessageBox::Yes : QMessageBox::No);
    window->ui->closeBtn->click();
    QCOMPARE(answerer->boxes.size(), boxes + 1);
    QCOMPARE(answerer->boxes.last().text, QStringLiteral("Are you sure you want to quit?"));
    if (yes) {
        // Closed through Close, before the window went.
        QVERIFY(portWent);
        // A true value means Close ran while the window was still on screen, which is why the Log
        // holds the close line.
        QVERIFY(visibleWhenPortWent);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->serialPort);
        QVERIFY(!window->pollTimer);
        QCOMPARE(window->ui->textEdit->toPlainText(),
                 QStringLiteral(">>>Close serial port success!\n"));
        return;
    }
    // With No, nothing is closed, logged or destroyed, and the port keeps running.
    QVERIFY(!portWent);
    QVERIFY(window->isVisible());
    QVERIFY(window->serialPort && window->serialPort->isOpen());
    QCOMPARE(window->portOpened, 1);
    QCOMPARE(window->ui->textEdit->toPlainText(), QString());
    // The tick still runs on the open port.
    QVERIFY(pty->write("k"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 1, 10000);
}

void TestSerial::countsAndCountClear()
{
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));

    QVERIFY(pty->write("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 5, 10000);
    // The label is updated on drawing, so pending frames are drawn before it is read.
    drawPending(window.get());
    QCOMPARE(window->receiveCountLabel->text(), QStringLiteral("Receive:5 bytes"));

    window->ui->textEdit_3->setPlainText(QStringLiteral("abc"));
    // pushButton_5 sends the text of textEdit_3 once; pushButton_4 is Count Clear.
    window->ui->pushButton_5->click();
    // waitForBytes waits until the pair's far end has read three bytes in total.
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

    // Past 2 GiB (minutes of a stream at full speed) the counts go on.
    window->receivedByteCount = std::numeric_limits<int>::max();
    window->sentByteCount = std::numeric_limits<int>::max();
    QVERIFY(pty->write("ab"));
    window->ui->pushButton_5->click();
    // Six in total at the far end: "abc" from before and "abc" again now.
    QVERIFY(pty->waitForBytes(6));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 2147483649LL, 10000);
    drawPending(window.get());
    QCOMPARE(window->receiveCountLabel->text(), QStringLiteral("Receive:2147483649 bytes"));
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:2147483650 bytes"));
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
    // The port is opened in Communication mode so Open starts no configuration step; the row's
    // mode is set only afterwards.
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    window->workMode = mode;
    // textEdit_3 gives the loop text, lineEdit_2 the period and checkBox_2 turns LoopSend on, so
    // sends keep being due while the device is gone.
    window->ui->textEdit_3->setPlainText(QStringLiteral("tick"));
    window->ui->lineEdit_2->setText(QStringLiteral("10"));
    window->ui->checkBox_2->setChecked(true);
    QVERIFY(pty->write("before"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 6, 10000);
    const QString log = window->ui->textEdit->toPlainText();

    // closeDevice makes the device go away under the open port.
    pty->closeDevice();
    QTRY_VERIFY_WITH_TIMEOUT(window->serialPort && window->serialPort->isLost(), 10000);
    // One Log line says so, and the status bar; the window still answers.
    QTRY_COMPARE_WITH_TIMEOUT(window->ui->textEdit->toPlainText(), log + kGone + QLatin1Char('\n'),
                              10000);
    // The status keeps the path and settings but says Lost instead of Opened.
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Lost. ") +
                                                 pty->slavePath() +
                                                 QStringLiteral(":115200.8.None.1"));
    // Many ticks later (LoopSend still checked): nothing more.
    const int sentAtLoss = window->sentByteCount;
    // ticksSinceSend is used as a tick counter: a rise of more than 100 proves the tick kept
    // running without logging or sending again.
    const int ticks = window->ticksSinceSend;
    QTRY_VERIFY_WITH_TIMEOUT(window->ticksSinceSend > ticks + 100, 10000);
    QCOMPARE(window->ui->textEdit->toPlainText(), log + kGone + QLatin1Char('\n'));
    QCOMPARE(window->receivedByteCount, 6);
    QCOMPARE(window->sentByteCount, sentAtLoss);
    QCOMPARE(window->busy, 0);
    // The transmit buffer and the command queue were emptied when the port was found lost.
    QVERIFY(window->txBuffer.isEmpty());
    QVERIFY(window->commandQueue.isEmpty());
    // The controls still show open, because Close is the only way out of the lost state.
    QVERIFY(controlsShowOpen(window.get())); // Close is the way out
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
    // Counts survive Close, so the new five bytes bring the receive count from 6 to 11.
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 11, 10000);
    window->txBuffer = "back";
    QVERIFY(again.waitFor([](const QByteArray &bytes) { return bytes.endsWith("back"); }));
    window->ui->pushButton_2->click();
}

void TestSerial::deviceGoesAwayDuringAnOperation_data()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("Load") << "Load";
    QTest::newRow("Save") << "Save";
    QTest::newRow("wake-up cycle") << "wake-up";
}

void TestSerial::deviceGoesAwayDuringAnOperation()
{
    QFETCH(QString, during);
    const QString model = QStringLiteral("KM5539");
    const QString banner = QStringLiteral("KM5539 V2.2");
    DtuSession session(model);
    MainWindow *w = session.window.get();
    // queries counts lines ending in '?', and sets counts lines containing '='; the pumps below
    // use them to stop mid-Load or mid-Save.
    const auto queries = [&session] {
        int count = 0;
        for (const QByteArray &line : session.dtu.lines())
            count += line.endsWith('?') ? 1 : 0;
        return count;
    };
    const auto sets = [&session] {
        int count = 0;
        for (const QByteArray &line : session.dtu.lines())
            count += line.contains('=') ? 1 : 0;
        return count;
    };

    if (during == QLatin1String("wake-up")) {
        // A device still off: the wake-up strings go out, one each period.
        session.selectModel(model);
        session.dtu.setWakeAfter(1000);
        QVERIFY(session.open());
        QVERIFY(session.pumpUntil([&] { return session.dtu.lines().size() >= 2; }));
        QCOMPARE(w->operationStep, int(StepEnterConfiguration));
    } else {
        // Already awake: the version query picks the model and a Load runs.
        session.selectModel(QString());
        session.dtu.setAwake(true);
        session.dtu.setBanner({banner});
        QVERIFY(session.open());
        if (during == QLatin1String("Load")) {
            // Three queries have been answered, so the Load is under way but unfinished.
            QVERIFY(session.pumpUntil([&] { return queries() >= 3; }));
            QCOMPARE(w->pendingOperation, int(LoadOperation));
        } else {
            QVERIFY(session.waitForLog(QStringLiteral("Load Parameter: Completed!")));
            // Every row that has a command is checked (state 2 is Qt::Checked), so Save has lines
            // to send.
            for (XmlNodeModel *table : std::as_const(w->parameterModels))
                for (int row = 0; row < table->rowCount(); ++row)
                    if (!table->childValue(row, QStringLiteral("command")).isEmpty())
                        table->setRowChecked(row, 2);
            // pushButton_6 starts Save.
            w->ui->pushButton_6->click();
            QVERIFY(session.pumpUntil([&] { return sets() >= 3; }));
            QCOMPARE(w->pendingOperation, int(SaveOperation));
        }
    }
    // busy is 1 while an operation runs; the loss must bring it back to 0.
    QCOMPARE(w->busy, 1);
    const int logLines = int(session.log->lines().size());

    // The scripted device is detached first so it writes nothing more, then its device is closed.
    session.dtu.detach();
    session.pty.closeDevice();
    QVERIFY(session.waitForLog(kGone, 20000));
    // Whatever ran has ended: nothing left waiting, the buttons free, and
    // the gone line the last word, once.
    QCOMPARE(w->busy, 0);
    QCOMPARE(w->pendingOperation, int(NoOperation));
    QCOMPARE(w->operationStep, int(StepIdle));
    QCOMPARE(w->transferMode, int(TransferNone));
    QCOMPARE(w->awaitingReply, 0);
    QVERIFY(w->commandQueue.isEmpty());
    QVERIFY(w->ui->pushButton_7->isEnabled());
    QVERIFY(w->portStateLabel->text().startsWith(QStringLiteral("Serial Port Lost. ")));
    const int ticks = w->ticksSinceSend;
    QVERIFY(session.pumpUntil([&] { return w->ticksSinceSend > ticks + 100; }));
    // Since the count taken before the loss, the gone line is the only new log line, even after
    // 100 more ticks.
    QCOMPARE(session.log->lines().mid(logLines), QStringList({kGone}));

    // A Load started on the lost port ends at once, with the line again.
    w->ui->pushButton_7->click();
    QVERIFY(session.pumpUntil([&] { return w->busy == 0; }));
    QCOMPARE(session.log->lines().last(), kGone);
    QCOMPARE(w->pendingOperation, int(NoOperation));

    // Close, and a later Open on the device back again, work as ever.
    w->ui->pushButton_2->click();
    QVERIFY(!w->serialPort);
    QCOMPARE(session.log->lines().last(), QStringLiteral(">>>Close serial port success!"));
    QVERIFY(controlsShowClosed(w));
    PtyPair again;
    ScriptedDtu back;
    // A fresh scripted device on a new pair plays the device after it is plugged back in.
    QVERIFY(back.loadModelFile(QStringLiteral(TUNEVANE_SOURCE_DIR "/data/Model/KM5539.xml")));
    back.setBanner({banner});
    back.attach(again.masterFd());
    const int before = int(session.log->lines().size());
    // After Open, the model is picked from the banner and a Load runs to completion, as on a first
    // connection.
    QVERIFY(openPortThroughForm(w, again.slavePath()));
    QVERIFY(session.pumpUntil([&] {
        return session.log->lines().mid(before).contains(
            QStringLiteral("Load Parameter: Completed!"));
    }));
    QCOMPARE(w->busy, 0);
    w->ui->pushButton_2->click();
}

void TestSerial::queuedBytesLostWithTheDevice()
{
    // The far end reads nothing: bytes wait in the port's queue. When the
    // device goes away they never reach it, and the Send count drops them.
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    // 200000 bytes are more than the far end takes while it reads nothing, so part of the send
    // stays in the port's queue.
    window->txBuffer = QByteArray(200000, 'x');
    QVERIFY(PtyPair::pumpUntil([&] { return window->serialPort->bytesToWrite() > 0; }));
    // What waits in the queue has not been sent.
    QTRY_COMPARE_WITH_TIMEOUT(window->sentByteCount, 200000 - window->serialPort->bytesToWrite(),
                              10000);

    pty->closeDevice();
    QTRY_VERIFY_WITH_TIMEOUT(window->serialPort && window->serialPort->isLost(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->ui->textEdit->toPlainText().count(kGone), 1, 10000);
    // unwrittenAtLoss is the queue size at the moment of loss. For example, if 150000 bytes were
    // waiting, Send shows 50000.
    const qint64 unwritten = window->serialPort->unwrittenAtLoss();
    QVERIFY(unwritten > 0);
    QCOMPARE(window->sentByteCount, 200000 - int(unwritten));
    QCOMPARE(window->sendCountLabel->text(),
             QStringLiteral("Send:%1 bytes").arg(200000 - unwritten));
}

void TestSerial::closeWithBytesQueued_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("communication") << int(Communication);
    QTest::newRow("configuration") << int(Configuration);
}

void TestSerial::closeWithBytesQueued()
{
    // The far end reads nothing: most of a large send waits in the port's
    // queue. Close drops it, and the Send count says what went out.
    QFETCH(int, mode);
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    window->workMode = mode;
    window->txBuffer = QByteArray(200000, 'x');
    QVERIFY(PtyPair::pumpUntil([&] { return window->serialPort->bytesToWrite() > 0; }));
    // The window has moved the whole buffer into the port's queue, so nothing is left in txBuffer
    // for Close to find.
    QVERIFY(window->txBuffer.isEmpty());

    window->ui->pushButton_2->click();
    QVERIFY(!window->serialPort);
    // What the far end read is exactly what left the port before Close dropped the rest.
    const QByteArray reached = pty->takeReceived();
    QVERIFY(reached.size() > 0 && reached.size() < 200000);
    QCOMPARE(window->sentByteCount, reached.size());
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:%1 bytes").arg(reached.size()));
    // A later opening counts on from there.
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    window->txBuffer = "more";
    QVERIFY(pty->waitForBytes(4));
    // The count carries on from the earlier total: reached plus the four new bytes.
    QTRY_COMPARE_WITH_TIMEOUT(window->sentByteCount, reached.size() + 4, 10000);
}

void TestSerial::anotherReaderForAMoment_data()
{
    QTest::addColumn<int>("mode");
    // episodes is how many times another program reads for a while. lineFull starts a large send
    // first. leftError is the errno left after the failed read, and reported is the error
    // QtSerialPort is expected to give for it.
    QTest::addColumn<int>("episodes");
    QTest::addColumn<bool>("lineFull");
    QTest::addColumn<int>("leftError");
    QTest::addColumn<QSerialPort::SerialPortError>("reported");
    // A read that would block is what QtSerialPort stops reading after.
    QTest::newRow("communication")
        << int(Communication) << 1 << false << EAGAIN << QSerialPort::ResourceError;
    QTest::newRow("configuration")
        << int(Configuration) << 1 << false << EAGAIN << QSerialPort::ResourceError;
    QTest::newRow("a second time")
        << int(Communication) << 2 << false << EAGAIN << QSerialPort::ResourceError;
    QTest::newRow("while a send waits on a full line")
        << int(Communication) << 1 << true << EAGAIN << QSerialPort::ResourceError;
    // The error a hung-up line gives, on a line that is still there.
    QTest::newRow("an I/O error") << int(Communication) << 1 << false << EIO
                                  << QSerialPort::ResourceError;
    // With errno cleared, QtSerialPort gives ReadError rather than ResourceError.
    QTest::newRow("no error left")
        << int(Communication) << 1 << false << 0 << QSerialPort::ReadError;
}

void TestSerial::anotherReaderForAMoment()
{
    QFETCH(int, mode);
    QFETCH(int, episodes);
    QFETCH(bool, lineFull);
    QFETCH(int, leftError);
    QFETCH(QSerialPort::SerialPortError, reported);
    window->workMode = Communication;
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    window->workMode = mode;
    // busy is cleared and the Log emptied, so any line logged during the episodes shows up in the
    // final empty-Log check.
    window->setBusy(0);
    window->ui->textEdit->clear();
    // The QSerialPort is a child of the window's SerialPort. Its errors are counted directly,
    // since the window logs nothing for them.
    auto *qtPort = window->serialPort->findChild<QSerialPort *>();
    QVERIFY(qtPort);
    int errors = 0;
    QObject watch; // dies before the count
    connect(qtPort, &QSerialPort::errorOccurred, &watch,
            [&errors, reported](QSerialPort::SerialPortError error) {
                // Only errors of the expected kind are counted, so a different error kind cannot
                // make the check pass.
                errors += error == reported ? 1 : 0;
            });
    // The far end reads nothing yet: the send waits in the port's queue.
    const QByteArray queued(200000, 'q');
    if (lineFull) {
        window->txBuffer = queued;
        QVERIFY(PtyPair::pumpUntil([&] { return window->serialPort->bytesToWrite() > 0; }));
    }

    // 100 bytes ("0123456789" ten times) that must all reach the window after each episode.
    const QByteArray after = QByteArray("0123456789").repeated(10);
    qint64 received = 0;
    for (int episode = 1; episode <= episodes; ++episode) {
        {
            // The reader lives for this block only. Its destructor closes its descriptor and
            // removes the filter, and the port must then receive everything again.
            OtherReader other(pty->slavePath(), leftError);
            QVERIFY(other.isOpen());
            const int errorsBefore = errors;
            for (int probe = 0; probe < 5; ++probe) {
                // Probes "AT0\r" through "AT4\r" each go to the other reader, which the pump waits
                // for.
                const QByteArray line = "AT" + QByteArray::number(probe) + "\r";
                QVERIFY(pty->write(line));
                QVERIFY(PtyPair::pumpUntil([&] { return other.taken.endsWith(line); }));
            }
            // The port was told of bytes and found none.
            QVERIFY(errors > errorsBefore);
            // received still holds the total from earlier episodes, so no stolen byte has been
            // counted.
            QCOMPARE(window->receivedByteCount, received);
        }
        // The other program has let go: every byte the device sends arrives.
        QVERIFY(pty->write(after));
        // Each episode adds 100, so two episodes end at 200.
        received += after.size();
        QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, received, 10000);
        QVERIFY(dataViewText(window.get()).endsWith(QString::fromLatin1(after)));
    }
    QVERIFY(window->portStateLabel->text().startsWith(QStringLiteral("Serial Port Opened. ")));
    // No gone line was logged: a read that finds nothing because another program took the bytes is
    // not treated as a lost device.
    QCOMPARE(window->ui->textEdit->toPlainText(), QString());

    if (lineFull) {
        // The queued send goes out whole, once.
        QVERIFY(pty->waitForBytes(queued.size()));
        QCOMPARE(pty->takeReceived(), queued);
    }
    // A device that really goes away is still found gone.
    pty->closeDevice();
    QTRY_VERIFY_WITH_TIMEOUT(window->serialPort && window->serialPort->isLost(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->ui->textEdit->toPlainText(), kGone + QLatin1Char('\n'),
                              10000);
}

void TestSerial::openInConfigurationMode()
{
    // Open in Configuration mode hands over to entering configuration; the
    // tick then runs the engine on every tick.
    QCOMPARE(window->workMode, int(Configuration));
    QVERIFY(openPortThroughForm(window.get(), pty->slavePath()));
    QVERIFY(window->ui->textEdit->toPlainText().startsWith(
        QStringLiteral(">>>Open serial port success!\n")));
    // Open does not start a baud-rate scan.
    QCOMPARE(window->baudScanActive, 0);
    QVERIFY(pty->write("OK\r\n"));
    // Four bytes, "OK\r\n", are counted, which shows the tick runs while configuration is being
    // entered.
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 4, 10000);
    window->ui->pushButton_2->click();
    QVERIFY(!window->serialPort);
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSerial)
#include "tst_serial.moc"
