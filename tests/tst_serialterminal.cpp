// The terminal over a pseudo-terminal pair: Send and its options, LoopSend,
// the configuration transmit rules, the receive view, typing into the Data
// view, the "Send as HEX" conversion and bursts of random bytes.
#include "dataview.h"
#include "framepacer.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "serialport.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

class TestSerialTerminal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void send_data();
    void send();
    void sendInConfigurationMode();
    void sendDuringOperationKeepsBusy();
    void loopSendTicks_data();
    void loopSendTicks();
    void slowFarEnd_data();
    void slowFarEnd();
    void loopSendWhileFarEndReadsNothing_data();
    void loopSendWhileFarEndReadsNothing();
    void loopSendWhileTheEngineWaits();
    void loopSendFieldTakesPlainDigits_data();
    void loopSendFieldTakesPlainDigits();
    void loopSendIntervalFromSettings_data();
    void loopSendIntervalFromSettings();
    void configurationTransmitGap();
    void wakeUpStringWithoutItsCr();
    void zigbeeReadFrame();
    void zigbeeFrameBehindAFullLine();
    void receiveView_data();
    void receiveView();
    void characterSplitAcrossTicks();
    void loneChangeDrawnAtOnce_data();
    void loneChangeDrawnAtOnce();
    void typingIntoDataView();
    void sendAsHexConversion_data();
    void sendAsHexConversion();
    void sendAsHexUnchecked_data();
    void sendAsHexUnchecked();
    void randomBurst_data();
    void randomBurst();

private:
    // The ticks, of count, on which LoopSend sent (the poll timer stopped).
    QList<int> loopSendingTicks(int count);
    // Opens the pty in Communication mode (no wake-up), then sets the mode.
    bool openAs(int mode);
    // Runs the tick by hand (the poll timer stopped), letting the port move
    // bytes in between.
    void tick(int count = 1);
    QString dataView() const
    {
        drawPending(window.get());
        return window->dataView->text();
    }
    QString logView() const { return window->ui->textEdit->toPlainText(); }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PtyPair> pty;
};

void TestSerialTerminal::init()
{
    folder = std::make_unique<TestFolder>();
    folder->addBundled(QStringLiteral("Model/module.xml"));
    answerer = std::make_unique<BoxAnswerer>();
    window = makeWindow();
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isOpen());
}

void TestSerialTerminal::cleanup()
{
    if (window && window->serialPort)
        QMetaObject::invokeMethod(window.get(), "on_pushButton_2_clicked");
    window.reset();
    pty.reset();
    answerer.reset();
    folder.reset();
}

bool TestSerialTerminal::openAs(int mode)
{
    window->workMode = Communication;
    if (!openPortThroughForm(window.get(), pty->slavePath()))
        return false;
    window->workMode = mode;
    window->setBusy(0);
    window->ui->textEdit->clear();
    window->ui->textEdit_2->clear();
    return true;
}

void TestSerialTerminal::tick(int count)
{
    if (window->pollTimer)
        window->pollTimer->stop();
    for (int i = 0; i < count; ++i) {
        QCoreApplication::processEvents();
        QMetaObject::invokeMethod(window.get(), "serialTimerOut");
    }
}

void TestSerialTerminal::send_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<bool>("addCr");
    QTest::addColumn<bool>("addLf");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("text") << "AT" << false << false << false << QByteArray("AT");
    QTest::newRow("text with CR") << "AT" << false << true << false << QByteArray("AT\r");
    QTest::newRow("text with LF") << "AT" << false << false << true << QByteArray("AT\n");
    QTest::newRow("text with CR LF")
        << "AT+VER" << false << true << true << QByteArray("AT+VER\r\n");
    QTest::newRow("non-ASCII text")
        << "中文" << false << false << false << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
    QTest::newRow("hex, odd digit ignored")
        << "41 42 4" << true << false << false << QByteArray("AB");
    QTest::newRow("hex with CR LF") << "4f4B" << true << true << true << QByteArray("OK\r\n");
    QTest::newRow("hex NUL byte") << "00 ff" << true << false << false << QByteArray("\0\xFF", 2);
    QTest::newRow("empty with CR") << "" << false << true << false << QByteArray("\r");
    QTest::newRow("empty") << "" << false << false << false << QByteArray();
}

void TestSerialTerminal::send()
{
    QFETCH(QString, text);
    QFETCH(bool, asHex);
    QFETCH(bool, addCr);
    QFETCH(bool, addLf);
    QFETCH(QByteArray, sent);

    QVERIFY(openAs(Communication));
    MainWindowForm *ui = window->ui;
    ui->checkBox_3->setChecked(asHex); // before the text: checking converts it
    ui->checkBox_5->setChecked(addCr);
    ui->checkBox_6->setChecked(addLf);
    ui->textEdit_3->setPlainText(text);
    ui->pushButton_5->click();

    QCOMPARE(window->txBuffer, sent); // queued for the next tick
    QCOMPARE(window->busy, 0);
    QVERIFY(ui->pushButton_5->isEnabled());
    if (!sent.isEmpty()) {
        QVERIFY(pty->waitForBytes(sent.size()));
        QCOMPARE(pty->received(), sent);
        QTRY_COMPARE(window->sentByteCount, int(sent.size()));
    }
    QCOMPARE(logView(), QString());
    QCOMPARE(ui->textEdit_3->toPlainText(), text);
}

void TestSerialTerminal::sendInConfigurationMode()
{
    QVERIFY(openAs(Configuration));
    MainWindowForm *ui = window->ui;
    ui->checkBox_5->setChecked(true);
    ui->checkBox_6->setChecked(true);
    ui->textEdit_3->setPlainText(QStringLiteral("AT+VER"));
    ui->pushButton_5->click();
    // The line goes to the command engine, which keeps the gap and the order.
    QCOMPARE(window->commandQueue, QByteArray("AT+VER\r\n"));
    QVERIFY(window->txBuffer.isEmpty());

    // Invalid hex: the error line, nothing queued, the text kept.
    window->commandQueue.clear();
    ui->checkBox_3->setChecked(true);
    ui->textEdit_3->setPlainText(QStringLiteral("41 4G"));
    ui->pushButton_5->click();
    QCOMPARE(logView(), QStringLiteral("Send Failed: Invalid Hex Data!\n"));
    QVERIFY(window->commandQueue.isEmpty());
    QCOMPARE(ui->textEdit_3->toPlainText(), QStringLiteral("41 4G"));
    QCOMPARE(window->busy, 0);
}

void TestSerialTerminal::sendDuringOperationKeepsBusy()
{
    QVERIFY(openAs(Configuration));
    window->ui->textEdit_3->setPlainText(QStringLiteral("X"));

    // An operation runs (busy) on a port opened with Open: the send goes
    // through and leaves the operation's busy state alone.
    window->setBusy(1);
    QMetaObject::invokeMethod(window.get(), "on_pushButton_5_clicked");
    QCOMPARE(window->commandQueue, QByteArray("X"));
    QCOMPARE(window->busy, 1);

    // Busy without a port opened by Open (the baud-rate scan): nothing.
    window->portOpened = 0;
    QMetaObject::invokeMethod(window.get(), "on_pushButton_5_clicked");
    QCOMPARE(window->commandQueue, QByteArray("X"));
}

void TestSerialTerminal::loopSendTicks_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<int>>("sendingTicks");
    QTest::newRow("10") << "10" << 34 << QList<int>({1, 12, 23, 34});
    QTest::newRow("12") << "12" << 27 << QList<int>({1, 14, 27});
    // What the field holds below its range (being typed, or put there by
    // hand) runs at the field's bottom, never every tick.
    QTest::newRow("below the range") << "1" << 23 << QList<int>({1, 12, 23});
    QTest::newRow("empty field") << "" << 23 << QList<int>({1, 12, 23});
    QTest::newRow("not a number") << "x" << 12 << QList<int>({1, 12});
    QTest::newRow("group separator") << "1,000" << 12 << QList<int>({1, 12});
}

void TestSerialTerminal::loopSendTicks()
{
    QFETCH(QString, interval);
    QFETCH(int, ticks);

    QVERIFY(openAs(Communication));
    tick(); // stops the poll timer
    window->ui->textEdit_3->setPlainText(QStringLiteral("x"));
    window->ui->lineEdit_2->setText(interval);
    window->ui->checkBox_2->setChecked(true);

    const QList<int> sendingTicks = loopSendingTicks(ticks);
    QTEST(sendingTicks, "sendingTicks");
    QVERIFY(pty->waitForBytes(sendingTicks.size()));
    QCOMPARE(pty->received(), QByteArray(sendingTicks.size(), 'x'));

    // Unchecked, the countdown is dropped: checking again sends at once.
    window->ui->checkBox_2->setChecked(false);
    tick();
    QCOMPARE(window->loopSendCountdown, 0);
    QCOMPARE(window->loopSendInterval, 0);
    window->ui->checkBox_2->setChecked(true);
    const int before = window->sentByteCount;
    tick();
    QCOMPARE(window->sentByteCount, before + 1);
}

void TestSerialTerminal::slowFarEnd_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("communication") << int(Communication);
    QTest::newRow("configuration") << int(Configuration);
}

void TestSerialTerminal::slowFarEnd()
{
    // Two sends, each far more than the line holds, to a far end that takes
    // 1 KB at a time: the line fills, the rest waits and goes out as it drains.
    QFETCH(int, mode);
    QVERIFY(openAs(mode));
    constexpr int kSendSize = 51200;
    window->ui->textEdit_3->setPlainText(QString(kSendSize, QLatin1Char('x')));
    const auto readSlowly = [this](int total) {
        return PtyPair::pumpUntil([&] {
            pty->readSome(1024);
            return pty->received().size() >= total;
        });
    };

    window->ui->pushButton_5->click();
    QVERIFY(PtyPair::pumpUntil([&] {
        return window->txBuffer.isEmpty() && window->serialPort->bytesToWrite() > 0;
    })); // the line is full
    // The Send count says what the line took, not what waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(window->sentByteCount + window->serialPort->bytesToWrite(), kSendSize,
                              10000);
    QVERIFY(window->sentByteCount > 0);
    window->ui->pushButton_5->click();
    QVERIFY(readSlowly(2 * kSendSize));
    QCOMPARE(pty->takeReceived(), QByteArray(2 * kSendSize, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(window->sentByteCount, 2 * kSendSize, 10000);
    drawPending(window.get());
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:%1 bytes").arg(2 * kSendSize));

    // Still open, nothing logged, and a later send goes out.
    QVERIFY(!window->serialPort->isLost());
    QVERIFY(window->portStateLabel->text().startsWith(QStringLiteral("Serial Port Opened. ")));
    QCOMPARE(logView(), QString());
    window->ui->textEdit_3->setPlainText(QStringLiteral("later"));
    window->ui->pushButton_5->click();
    QVERIFY(pty->waitFor([](const QByteArray &bytes) { return bytes == "later"; }));
}

void TestSerialTerminal::loopSendWhileFarEndReadsNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("communication") << int(Communication);
    QTest::newRow("configuration") << int(Configuration);
}

void TestSerialTerminal::loopSendWhileFarEndReadsNothing()
{
    QFETCH(int, mode);
    constexpr int kRound = 4096;
    QVERIFY(openAs(mode));
    tick(); // stops the poll timer
    window->ui->textEdit_3->setPlainText(QString(kRound, QLatin1Char('x')));
    window->ui->lineEdit_2->setText(QStringLiteral("10"));
    window->ui->checkBox_2->setChecked(true);
    // What waits for the line: the port's queue, and in Configuration mode
    // what the engine has not handed over yet.
    const auto waiting = [this] {
        return window->serialPort->bytesToWrite() + window->txBuffer.size() +
               window->commandQueue.size();
    };
    const auto rounds = [&] { return (window->sentByteCount + waiting()) / kRound; };

    // The far end reads nothing until the line is full, and for a while after.
    int guard = 0;
    while (window->serialPort->bytesToWrite() == 0 && ++guard < 5000)
        tick();
    QVERIFY(window->serialPort->bytesToWrite() > 0);
    for (int i = 0; i < 220; ++i) { // the time of 20 rounds
        tick();
        // No round is queued behind the one that waits, and what waits is
        // not counted as sent.
        QVERIFY(waiting() <= kRound);
        QCOMPARE((window->sentByteCount + waiting()) % kRound, 0);
    }
    QVERIFY(!window->serialPort->isLost());

    // It reads again: the rounds go on as the line drains, each one whole.
    const qint64 roundsBefore = rounds();
    guard = 0;
    while (rounds() < roundsBefore + 10 && ++guard < 100000) {
        pty->received();
        tick();
        QVERIFY(waiting() <= kRound);
    }
    QCOMPARE(rounds(), roundsBefore + 10);
    window->ui->checkBox_2->setChecked(false);
    guard = 0;
    while (pty->received().size() < rounds() * kRound && ++guard < 100000)
        tick();
    QCOMPARE(pty->received(), QByteArray(rounds() * kRound, 'x'));
    tick();
    QCOMPARE(window->sentByteCount, pty->received().size());
    QCOMPARE(logView(), QString());
}

void TestSerialTerminal::loopSendWhileTheEngineWaits()
{
    // Configuration mode: a line awaits its reply (without a time-out), so
    // the engine sends nothing and the rounds must not pile up behind it.
    QVERIFY(openAs(Configuration));
    tick(); // stops the poll timer
    window->awaitingReply = 1;
    window->ui->checkBox_5->setChecked(true);
    window->ui->checkBox_6->setChecked(true);
    window->ui->textEdit_3->setPlainText(QStringLiteral("ping"));
    window->ui->lineEdit_2->setText(QStringLiteral("10"));
    window->ui->checkBox_2->setChecked(true);
    tick(220);
    QCOMPARE(window->commandQueue, QByteArray("ping\r\n"));

    // The reply has come: the rounds go on.
    window->awaitingReply = 0;
    int guard = 0;
    while (!pty->received().startsWith("ping\r\nping\r\nping\r") && ++guard < 1000)
        tick();
    QVERIFY(pty->received().startsWith("ping\r\nping\r\nping\r"));
    QCOMPARE(logView(), QString());
}

void TestSerialTerminal::zigbeeFrameBehindAFullLine()
{
    // The frame's bytes wait behind a send the far end has not read yet;
    // they count once the line has taken them.
    QVERIFY(openAs(Communication));
    window->txBuffer = QByteArray(200000, 'x');
    QVERIFY(PtyPair::pumpUntil([&] { return window->serialPort->bytesToWrite() > 0; }));
    tick(); // stops the poll timer
    QByteArray probe("fc00910797a7");
    window->sendHexWithChecksum(probe);
    QVERIFY(window->serialPort->bytesToWrite() >= 7);
    QCOMPARE(window->sentByteCount + window->serialPort->bytesToWrite(), 200000 + 7);

    const QByteArray frame = QByteArray::fromHex("fc00910797a7d2");
    int guard = 0;
    while (!pty->received().endsWith(frame) && ++guard < 100000)
        tick();
    QCOMPARE(pty->takeReceived(), QByteArray(200000, 'x') + frame);
    tick();
    QCOMPARE(window->sentByteCount, 200000 + frame.size());
}

QList<int> TestSerialTerminal::loopSendingTicks(int count)
{
    QList<int> sendingTicks;
    for (int i = 1; i <= count; ++i) {
        const int before = window->sentByteCount;
        tick();
        if (window->sentByteCount != before)
            sendingTicks.append(i);
    }
    return sendingTicks;
}

void TestSerialTerminal::loopSendFieldTakesPlainDigits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::newRow("comma") << "C"
                           << "1,000"
                           << "1000";
    QTest::newRow("German group separator") << "de_DE"
                                            << "1.000"
                                            << "1000";
    QTest::newRow("English group separator") << "en_US"
                                             << "2,000"
                                             << "2000";
    QTest::newRow("minus sign") << "C"
                                << "-50"
                                << "50";
    QTest::newRow("above the range") << "C"
                                     << "123456789"
                                     << "1234567";
}

void TestSerialTerminal::loopSendFieldTakesPlainDigits()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    // The system locale of the user, when the window is built.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    window = makeWindow();
    QLocale::setDefault(before);

    QVERIFY(openAs(Communication));
    tick(); // stops the poll timer
    window->ui->textEdit_3->setPlainText(QStringLiteral("x"));
    QTest::keyClicks(window->ui->lineEdit_2, typed);
    QTEST(window->ui->lineEdit_2->text(), "held");
    window->ui->checkBox_2->setChecked(true);

    // The tick takes the interval the field holds.
    QCOMPARE(loopSendingTicks(40), QList<int>({1}));
    QCOMPARE(window->loopSendInterval, held.toInt());
}

void TestSerialTerminal::loopSendIntervalFromSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("sendingTicks");
    QTest::newRow("in the range") << "15"
                                  << "15" << QList<int>({1, 17});
    QTest::newRow("negative") << "-5"
                              << "" << QList<int>({1, 12});
    QTest::newRow("below the range") << "5"
                                     << "" << QList<int>({1, 12});
    QTest::newRow("above the range") << "10000000"
                                     << "" << QList<int>({1, 12});
    QTest::newRow("group separator") << "1,000"
                                     << "" << QList<int>({1, 12});
    QTest::newRow("not a number") << "fast"
                                  << "" << QList<int>({1, 12});
}

void TestSerialTerminal::loopSendIntervalFromSettings()
{
    QFETCH(QString, stored);
    folder->writeFile(QStringLiteral("Config/config.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><other>"
                                     "<LoopSend interval=\"%1\"/></other></root>\n")
                          .arg(stored)
                          .toUtf8());
    window = makeWindow();
    QTEST(window->ui->lineEdit_2->text(), "field");

    QVERIFY(openAs(Communication));
    tick(); // stops the poll timer
    window->ui->textEdit_3->setPlainText(QStringLiteral("x"));
    window->ui->checkBox_2->setChecked(true);
    QTEST(loopSendingTicks(17), "sendingTicks");
}

void TestSerialTerminal::configurationTransmitGap()
{
    QVERIFY(openAs(Configuration));
    QCOMPARE(window->writeByteInt, 10);
    // Find a tick on which the transmit test passed.
    int guard = 0;
    do {
        tick();
    } while (window->ticksSinceSend != 0 && ++guard < 20);
    QCOMPARE(window->ticksSinceSend, 0);

    window->txBuffer = "AT\r";
    tick(9);
    QCOMPARE(window->sentByteCount, 0);
    QCOMPARE(window->txBuffer, QByteArray("AT\r"));
    tick();
    QCOMPARE(window->sentByteCount, 3);
    QVERIFY(window->txBuffer.isEmpty());
    QCOMPARE(window->ticksSinceSend, 0);
    QVERIFY(pty->waitForBytes(3));
    QCOMPARE(pty->takeReceived(), QByteArray("AT\r"));

    // The test passes every writeByteInt ticks, sending or not.
    tick(10);
    QCOMPARE(window->ticksSinceSend, 0);
    window->writeByteInt = 3;
    window->txBuffer = "X";
    tick(2);
    QCOMPARE(window->txBuffer, QByteArray("X"));
    tick();
    QVERIFY(window->txBuffer.isEmpty());
    QVERIFY(pty->waitForBytes(1));
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:4 bytes"));
}

void TestSerialTerminal::wakeUpStringWithoutItsCr()
{
    QVERIFY(openAs(Configuration));
    window->writeByteInt = 1;
    tick();

    window->txBuffer = "+++\r";
    tick();
    QVERIFY(window->txBuffer.isEmpty());
    QCOMPARE(window->sentByteCount, 3);
    QVERIFY(pty->waitForBytes(3));
    QCOMPARE(pty->takeReceived(), QByteArray("+++"));

    window->txBuffer = "+++\r\n";
    tick();
    QCOMPARE(window->sentByteCount, 8);
    QVERIFY(pty->waitForBytes(5));
    QCOMPARE(pty->takeReceived(), QByteArray("+++\r\n"));

    // In Communication mode nothing is trimmed.
    window->workMode = Communication;
    window->txBuffer = "+++\r";
    tick();
    QVERIFY(pty->waitForBytes(4));
    QCOMPARE(pty->takeReceived(), QByteArray("+++\r"));
}

void TestSerialTerminal::zigbeeReadFrame()
{
    QVERIFY(openAs(Configuration));
    // No item of the form selects the ZigBee type; the transmit path is there.
    window->ui->comboBox_7->addItem(QStringLiteral("ZigBee"));
    window->ui->comboBox_7->setCurrentIndex(ZigBeeDevice);
    window->transferMode = TransferRead;
    window->writeByteInt = 1;
    tick();
    window->ui->textEdit->clear();
    const int sentBefore = window->sentByteCount;

    // The LF the previous line left ahead of this one is not part of the frame.
    window->txBuffer = "\nAT+fc00910797a7?\r";
    tick();
    QCOMPARE(window->zigbeeCommand, QByteArray("fc00910797a7"));
    QVERIFY(pty->waitForBytes(7));
    QCOMPARE(pty->takeReceived(), QByteArray::fromHex("fc00910797a7d2"));
    QCOMPARE(window->sentByteCount, sentBefore + 7);
    QVERIFY(window->txBuffer.isEmpty());

    // A bad pair is logged and dropped; an odd digit stays behind.
    window->txBuffer = "AT+fczz1?\r";
    tick();
    QCOMPARE(logView(), QStringLiteral("ERROR: read xml config!\n"));
    QCOMPARE(window->txBuffer, QByteArray("1"));
    QVERIFY(pty->waitForBytes(2));
    QCOMPARE(pty->takeReceived(), QByteArray::fromHex("fcfc"));
}

void TestSerialTerminal::receiveView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<bool>("addLf");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    // The view makes one line break of CR, LF or CR LF.
    QTest::newRow("terminal shows the LF")
        << int(Communication) << false << false << QByteArray("OK\n") << "OK\n";
    QTest::newRow("configuration hides the LF")
        << int(Configuration) << false << false << QByteArray("OK\n") << "OK";
    QTest::newRow("configuration keeps the CR")
        << int(Configuration) << false << false << QByteArray("OK\r\n") << "OK\n";
    QTest::newRow("hex") << int(Communication) << true << false << QByteArray("AB\r\n")
                         << "41 42 0D 0A ";
    QTest::newRow("hex in configuration")
        << int(Configuration) << true << false << QByteArray("AB\r\n") << "41 42 0D 0A ";
    QTest::newRow("add LF once per tick")
        << int(Communication) << false << true << QByteArray("ABC") << "ABC\n";
    QTest::newRow("NUL shows nothing")
        << int(Communication) << false << false << QByteArray("A\0B", 3) << "AB";
    QTest::newRow("UTF-8 text") << int(Configuration) << false << false
                                << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << "中文";
    QTest::newRow("broken byte shown at once")
        << int(Communication) << false << false << QByteArray("\xFF!")
        << QString(QChar::ReplacementCharacter) + QLatin1Char('!');
}

void TestSerialTerminal::receiveView()
{
    QFETCH(int, mode);
    QFETCH(bool, asHex);
    QFETCH(bool, addLf);
    QFETCH(QByteArray, bytes);

    QVERIFY(openAs(mode));
    window->ui->checkBox->setChecked(asHex);
    window->ui->checkBox_4->setChecked(addLf);
    QVERIFY(pty->write(bytes));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, int(bytes.size()), 10000);
    QTEST(dataView(), "shown");
    // dataView() drew what waited for the frame, the counts included.
    QCOMPARE(window->receiveCountLabel->text(),
             QStringLiteral("Receive:%1 bytes").arg(bytes.size()));
    if (mode == Communication)
        QVERIFY(window->rxBuffer.isEmpty()); // shown, then dropped
}

void TestSerialTerminal::characterSplitAcrossTicks()
{
    QVERIFY(openAs(Communication));
    window->ui->checkBox_4->setChecked(true);

    QVERIFY(pty->write("\xE4\xB8"));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, 2, 10000);
    // Waiting for its last byte: nothing shown, not even the added LF.
    QCOMPARE(window->displayPending, QByteArray("\xE4\xB8"));
    QTest::qWait(20);
    QCOMPARE(dataView(), QString());

    QVERIFY(pty->write("\xAD"));
    QTRY_COMPARE_WITH_TIMEOUT(dataView(), QStringLiteral("中\n"), 10000);
    QVERIFY(window->displayPending.isEmpty());

    // Closing drops a waiting byte.
    QVERIFY(pty->write("\xE4"));
    QTRY_COMPARE_WITH_TIMEOUT(window->displayPending, QByteArray("\xE4"), 10000);
    window->ui->pushButton_2->click();
    QVERIFY(window->displayPending.isEmpty());
}

void TestSerialTerminal::loneChangeDrawnAtOnce_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<bool>("addLf");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // Bytes the line took since the last tick: the tick counts them first.
    QTest::addColumn<QByteArray>("drained");

    QTest::newRow("text") << QByteArray() << false << false << QByteArray("OK\r\n") << "OK\n"
                          << QByteArray();
    QTest::newRow("hex") << QByteArray() << true << false << QByteArray("OK") << "4F 4B "
                         << QByteArray();
    QTest::newRow("add LF") << QByteArray() << false << true << QByteArray("OK") << "OK\n"
                            << QByteArray();
    // A lead byte waits for the next one: only the count changes.
    QTest::newRow("count alone") << QByteArray() << false << false << QByteArray("\xE4") << ""
                                 << QByteArray();
    QTest::newRow("after a stream, add LF checked")
        << QByteArray("ABC") << true << true << QByteArray("D") << "ABC44 \n"
        << QByteArray();
    QTest::newRow("sent bytes drained in the same tick")
        << QByteArray() << false << false << QByteArray("OK\r\n") << "OK\n"
        << QByteArray("AT\r\n");
}

void TestSerialTerminal::loneChangeDrawnAtOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);

    QVERIFY(openAs(Communication));
    window->pollTimer->stop();
    window->ui->checkBox->setChecked(false);
    window->ui->checkBox_4->setChecked(false);
    if (!before.isEmpty()) {
        QVERIFY(pty->write(before));
        QTRY_COMPARE_WITH_TIMEOUT(window->serialPort->bytesAvailable(), before.size(), 10000);
        tick();
        drawPending(window.get());
    }
    QFETCH(bool, asHex);
    QFETCH(bool, addLf);
    window->ui->checkBox->setChecked(asHex);
    window->ui->checkBox_4->setChecked(addLf);
    QFETCH(QByteArray, drained);
    if (!drained.isEmpty()) {
        QCOMPARE(window->serialPort->write(drained), drained.size());
        QTRY_COMPARE_WITH_TIMEOUT(window->serialPort->bytesToWrite(), 0, 10000);
    }
    QVERIFY(pty->write(bytes));
    QTRY_COMPARE_WITH_TIMEOUT(window->serialPort->bytesAvailable(), bytes.size(), 10000);
    // The pause: a frame or more since the last drawing.
    QTest::qWait(FramePacer::kFrameMs + 4);

    QMetaObject::invokeMethod(window.get(), "serialTimerOut");
    // All drawn by the tick's own step, none left for a frame to come.
    QVERIFY(!window->drawingPacer->isRequested());
    QTEST(window->ui->textEdit_2->toPlainText(), "shown");
    QCOMPARE(window->receiveCountLabel->text(),
             QStringLiteral("Receive:%1 bytes").arg(before.size() + bytes.size()));
    QCOMPARE(window->sendCountLabel->text(), QStringLiteral("Send:%1 bytes").arg(drained.size()));
}

void TestSerialTerminal::typingIntoDataView()
{
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(openAs(Communication));
    QPlainTextEdit *view = window->ui->textEdit_2;
    view->setFocus();
    QVERIFY(view->hasFocus());

    // Typed text goes out on the next tick, Space and Return included; Shift
    // alone and the view's copy shortcut send nothing.
    QTest::keyClick(view, Qt::Key_Shift);
    QTest::keyClicks(view, QStringLiteral("at x"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(pty->waitForBytes(5));
    QCOMPARE(pty->takeReceived(), QByteArray("at x\r"));
    QCOMPARE(dataView(), QString()); // not echoed

    // Configuration mode: into the command queue; dropped in batch mode.
    window->workMode = Configuration;
    QTest::keyClicks(view, QStringLiteral("AT"));
    QCOMPARE(window->commandQueue, QByteArray("AT"));
    window->batchMode = 1;
    QTest::keyClicks(view, QStringLiteral("Z"));
    QCOMPARE(window->commandQueue, QByteArray("AT"));
    window->batchMode = 0;

    // While busy nothing is taken.
    window->setBusy(1);
    QTest::keyClicks(view, QStringLiteral("Q"));
    QCOMPARE(window->commandQueue, QByteArray("AT"));
    window->setBusy(0);

    // Keys typed elsewhere are not sent.
    window->workMode = Communication;
    window->ui->textEdit_3->setFocus();
    QTest::keyClicks(window->ui->textEdit_3, QStringLiteral("s"));
    QVERIFY(window->txBuffer.isEmpty());
    QCOMPARE(window->ui->textEdit_3->toPlainText(), QStringLiteral("s"));
}

void TestSerialTerminal::sendAsHexConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asHex");
    QTest::addColumn<QString>("back");
    QTest::newRow("text") << "AB"
                          << "41 42 "
                          << "AB";
    QTest::newRow("line break") << "A\nB"
                                << "41 0A 42 "
                                << "A\nB";
    QTest::newRow("non-ASCII") << "中"
                               << "E4 B8 AD "
                               << "中";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestSerialTerminal::sendAsHexConversion()
{
    QFETCH(QString, text);
    QTextEdit *area = window->ui->textEdit_3;
    area->setPlainText(text);
    window->ui->checkBox_3->setChecked(true);
    QTEST(area->toPlainText(), "asHex");
    window->ui->checkBox_3->setChecked(false);
    QTEST(area->toPlainText(), "back");
}

void TestSerialTerminal::sendAsHexUnchecked_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("pairs") << "41 42 "
                           << "AB";
    QTest::newRow("ends at the NUL byte") << "41 00 42"
                                          << "A";
    QTest::newRow("odd last digit dropped") << "41 42 4"
                                            << "AB";
    QTest::newRow("invalid pair empties the area") << "41 4G 42"
                                                   << "";
    QTest::newRow("invalid first pair") << "ZZ"
                                        << "";
}

void TestSerialTerminal::sendAsHexUnchecked()
{
    // The hex text is typed while the box is checked; unchecking converts it.
    QDir(folder->path()).mkdir(QStringLiteral("Config"));
    QTextEdit *area = window->ui->textEdit_3;
    window->ui->checkBox_3->setChecked(true);
    QFETCH(QString, hex);
    area->setPlainText(hex);
    window->ui->checkBox_3->setChecked(false);
    QTEST(area->toPlainText(), "text");
    QCOMPARE(logView(), QString());
    // The stored Send Area follows the conversion.
    const QByteArray stored = folder->readFile(QStringLiteral("Config/config.xml"));
    QFETCH(QString, text);
    QVERIFY2(stored.contains("<SendData text=\"" + text.toUtf8() + "\"/>"), stored.constData());
    QVERIFY(stored.contains("<SendAsHEX check=\"0\"/>"));
}

void TestSerialTerminal::randomBurst_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<int>("size");
    QTest::newRow("communication") << int(Communication) << false << (1 << 20);
    QTest::newRow("configuration") << int(Configuration) << false << (1 << 20);
    // Hex makes one long line of the view, whose layout grows with it.
    QTest::newRow("communication, hex") << int(Communication) << true << (1 << 17);
}

void TestSerialTerminal::randomBurst()
{
    QFETCH(int, mode);
    QFETCH(bool, asHex);
    QFETCH(int, size);
    const int burstSize = size;

    QVERIFY(openAs(mode));
    window->ui->checkBox->setChecked(asHex);
    QByteArray burst(burstSize, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    generator.fillRange(reinterpret_cast<quint32 *>(burst.data()), burstSize / 4);

    // A timer of the window's event loop keeps firing while the burst runs.
    // A short burst can be taken in within one probe period on a fast
    // machine, so the probe is asked for only when the burst lasted longer.
    int answered = 0;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&answered] { ++answered; });
    QElapsedTimer burstClock;
    burstClock.start();
    probe.start(20);

    QVERIFY(pty->write(burst, 120000));
    QTRY_COMPARE_WITH_TIMEOUT(window->receivedByteCount, burstSize, 120000);
    const qint64 took = burstClock.elapsed();
    QVERIFY2(answered > 0 || took < 100,
             qPrintable(QStringLiteral("no timer fired in %1 ms").arg(took)));
    // Once the stream pauses the next frame shows the exact count by itself.
    QTRY_COMPARE_WITH_TIMEOUT(window->receiveCountLabel->text(),
                              QStringLiteral("Receive:%1 bytes").arg(burstSize), 10000);
    if (asHex)
        QCOMPARE(dataView().size(), 3 * burstSize);
    else
        QVERIFY(!dataView().isEmpty());

    // Still a working terminal.
    window->workMode = Communication;
    window->txBuffer = "done";
    QVERIFY(pty->waitFor([](const QByteArray &bytes) { return bytes.endsWith("done"); }));
}

QTEST_MAIN(TestSerialTerminal)
#include "tst_serialterminal.moc"
