// The command engine stepped tick by tick: dispatch, reply matching, time-out,
// retry, give-up and completion, and what bad input does to it.

#include "atprotocol.h"
#include "enginerig.h"
#include "fixedcommand.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "serialport.h"
#include "xmlnodemodel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

EngineRow row(const QString &name, const QString &command)
{
    EngineRow spec;
    spec.name = name;
    spec.command = command;
    return spec;
}

QString value(const XmlNodeModel *model, int row)
{
    return model->childValue(row, QStringLiteral("value"));
}

// One poll tick of a rig with a port, the far end reading what has come.
void pollTick(EngineRig &rig)
{
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(rig.window.get(), "serialTimerOut");
    rig.pty->received();
}

// A device that answers ERROR to every line, for as long as a line that is
// retried takes to be given up; returns what went out, without the LF bytes
// (the LF behind a line goes out unless a completion empties the queue first).
QByteArray refuseEveryLine(EngineRig &rig)
{
    for (int reply = 0; reply < 8; ++reply) {
        rig.tick();
        rig.deviceSends("ERROR\r\n");
    }
    rig.tick();
    QByteArray sent = rig.takeSent();
    sent.replace('\n', QByteArray());
    return sent;
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void loadSendsOneLineAtATime();
    void lastLineLfNeverSentAfterAPause();
    void ackokIgnoresCaseOnly();
    void silentDeviceGetsEachLineFourTimes();
    void errorLinesAreRetried();
    void failedSetEndsTheSave();
    void timeoutZeroNeverRunsOut();
    void valueLineForAnotherCommand();
    void backspaceEditsTheLines();
    void backspaceLeavesACutLine();
    void unawaitedLineForgetsTheCommand();
    void dispatchedLineNames_data();
    void dispatchedLineNames();
    void longSetLineIsRetried_data();
    void longSetLineIsRetried();
    void lineSentInTwoParts_data();
    void lineSentInTwoParts();
    void strayLineDuringAnErrorPause();
    void repliesWaitDuringAPause();
    void channelReplyFillsThePassPage();
    void badInputLeavesTheEngineWorking_data();
    void badInputLeavesTheEngineWorking();
    void checksStayInBatchMode();
    void countsThatCannotCountDown_data();
    void countsThatCannotCountDown();
    void silentChannelLoadEnds();
    void checkDropsALoadWithoutCompletion();
    void failedLineHoldsTheOperation_data();
    void failedLineHoldsTheOperation();
    void closeAndModeSwitchEndTheOperation_data();
    void closeAndModeSwitchEndTheOperation();
    void lineWithoutEndIsKeptWithinBounds_data();
    void lineWithoutEndIsKeptWithinBounds();
};

void TestEngine::loadSendsOneLineAtATime()
{
    EngineRig rig;
    XmlNodeModel *table = rig.addTable({row("Alpha", "A"), row("Beta", "B")});
    rig.invoke("on_pushButton_7_clicked");
    QVERIFY(rig.logHas(QStringLiteral(">>>Load Parameter,Please Wait...")));
    QCOMPARE(rig.window->busy, 1);
    QVERIFY(table->isRowChecked(0) && table->isRowChecked(1));

    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    // The LF stays in the queue and goes out ahead of the next line.
    QCOMPARE(rig.window->commandQueue, QByteArray("\nAT+B?\r\n"));
    QCOMPARE(rig.window->awaitingReply, 1);
    QCOMPARE(rig.window->currentCommand.kind, int(QueryCommand));
    QCOMPARE(rig.window->currentCommand.name, QStringLiteral("Alpha"));

    rig.deviceSends("AT+A?\r\n+A:1\r\nOK\r\n");
    rig.tick();
    QCOMPARE(value(table, 0), QStringLiteral("1"));
    QVERIFY(!table->isRowChecked(0));
    QCOMPARE(rig.takeSent(), QByteArray("\nAT+B?\r"));

    rig.deviceSends("+B: 2\r\nOK\r\n");
    rig.tick();
    QCOMPARE(value(table, 1), QStringLiteral(" 2"));
    QCOMPARE(rig.takeSent(), QByteArray("\n"));
    QVERIFY(!rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    rig.tick();
    QVERIFY(rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
    QCOMPARE(rig.window->transferMode, int(TransferNone));
}

void TestEngine::lastLineLfNeverSentAfterAPause()
{
    EngineRig rig;
    EngineRow spec = row("Alpha", "A");
    spec.timewait = 5;
    rig.addTable({spec});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    rig.deviceSends("OK\r");
    rig.tick();
    QCOMPARE(rig.window->timeWaitCountdown, 5);
    const int ticks = rig.tickUntil(
        [&] { return rig.logHas(QStringLiteral("Load Parameter: Completed!")); }, 100);
    // Five ticks of pause, then the completion on the first tick after it.
    QCOMPARE(ticks, 6);
    QCOMPARE(rig.takeSent(), QByteArray());
    QVERIFY(rig.window->commandQueue.isEmpty());
}

void TestEngine::ackokIgnoresCaseOnly()
{
    EngineRig rig;
    rig.addTable({row("Alpha", "A")});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.deviceSends("OK \r");
    rig.tick();
    QCOMPARE(rig.window->awaitingReply, 1);
    rig.deviceSends("ok\r");
    rig.tick();
    QCOMPARE(rig.window->awaitingReply, 0);
    QCOMPARE(rig.window->replyError, int(NoReplyError));
}

void TestEngine::silentDeviceGetsEachLineFourTimes()
{
    EngineRig rig;
    EngineRow silent = row("Beta", "B");
    silent.timeout = 10;
    XmlNodeModel *table = rig.addTable({row("Alpha", "A"), silent, row("Gamma", "C")});
    QCOMPARE(rig.window->maxRetry, 3);
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.deviceSends("OK\r");
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r\nAT+B?\r"));

    // Each send waits timeout ticks; the line goes out 1 + maxRetry times.
    const int ticks =
        rig.tickUntil([&] { return rig.logHas(QStringLiteral("Beta ERROR!")); }, 1000);
    QCOMPARE(ticks, 40);
    QCOMPARE(rig.takeSent(), QByteArray("AT+B?\rAT+B?\rAT+B?\r\nAT+C?\r"));
    QCOMPARE(rig.window->retryCount, 0);
    QCOMPARE(rig.window->currentCommand.name, QStringLiteral("Gamma"));
    QVERIFY(table->isRowChecked(1));

    rig.deviceSends("OK\r");
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Load Parameter: Completed!")); },
                          10) > 0);
    QCOMPARE(rig.window->busy, 0);
}

void TestEngine::errorLinesAreRetried()
{
    EngineRig rig;
    rig.window->maxRetry = 2;
    EngineRow spec = row("Alpha", "A");
    spec.timewait = 3;
    rig.addTable({spec});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    for (int send = 0; send < 3; ++send) {
        rig.deviceSends("AT+A?ERROR\r\n");
        rig.tick();
        QCOMPARE(rig.window->replyError, int(ErrorReply));
        // The error waits for the pause to end.
        rig.tick(3);
        QCOMPARE(rig.takeSent(), QByteArray());
        rig.tick();
        if (send < 2)
            QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    }
    QVERIFY(rig.logHas(QStringLiteral("Alpha ERROR!")));
    rig.tick();
    QVERIFY(rig.logHas(QStringLiteral("Load Parameter: Completed!")));
}

void TestEngine::failedSetEndsTheSave()
{
    EngineRig rig;
    EngineRow first = row("Alpha", "A");
    first.value = QStringLiteral("x");
    first.check = 2;
    EngineRow second = row("Beta", "B");
    second.value = QStringLiteral("y");
    second.check = 2;
    XmlNodeModel *table = rig.addTable({first, second});
    rig.invoke("on_pushButton_6_clicked");
    QCOMPARE(rig.window->transferMode, int(TransferWrite));
    QVERIFY(rig.logHas(QStringLiteral(">>>Save Parameter,Please Wait...")));
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A=x\r"));
    QCOMPARE(rig.window->currentCommand.kind, int(SetCommand));
    for (int send = 0; send < 4; ++send) {
        rig.deviceSends("ERROR\r");
        rig.tick();
    }
    QVERIFY(rig.logHas(QStringLiteral("Alpha ERROR!")));
    QVERIFY(!table->isRowChecked(0) && !table->isRowChecked(1));
    QCOMPARE(value(table, 0), QString());
    QCOMPARE(value(table, 1), QStringLiteral("y"));
    // The remaining lines still go out, with the controls held until the last
    // is done; no completion follows them.
    QCOMPARE(rig.window->busy, 1);
    QCOMPARE(rig.takeSent(), QByteArray("AT+A=x\rAT+A=x\rAT+A=x\r\nAT+B=y\r"));
    rig.deviceSends("OK\r");
    rig.tick(5);
    QVERIFY(!rig.logHas(QStringLiteral("Save Parameter: Completed!")));
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
}

void TestEngine::timeoutZeroNeverRunsOut()
{
    EngineRig rig;
    EngineRow spec = row("Alpha", "A");
    spec.timeout = 0;
    rig.addTable({spec});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick(20000);
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    QCOMPARE(rig.window->awaitingReply, 1);
    QCOMPARE(rig.window->replyError, int(NoReplyError));
    rig.deviceSends("OK\r");
    rig.tick(2);
    QVERIFY(rig.logHas(QStringLiteral("Load Parameter: Completed!")));
}

void TestEngine::valueLineForAnotherCommand()
{
    EngineRig rig;
    EngineRow awaited = row("Alpha", "A");
    awaited.ackok.clear();
    XmlNodeModel *table = rig.addTable({awaited, row("Beta", "B"), row("Beta again", "b")});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.deviceSends("+X:9\r");
    rig.tick();
    QCOMPARE(rig.window->awaitingReply, 1);
    // Written into every row of that command, and it settles the awaited one,
    // whose ackok is empty.
    rig.deviceSends("+B:7\r");
    rig.tick();
    QCOMPARE(value(table, 1), QStringLiteral("7"));
    QCOMPARE(value(table, 2), QStringLiteral("7"));
    QCOMPARE(value(table, 0), QString());
    // The next line is out; of two rows with its command the last one fills the record.
    QCOMPARE(rig.window->currentCommand.command, QStringLiteral("b"));
    QVERIFY(!table->isRowChecked(0));

    // With an ackok the foreign value line settles nothing.
    rig.deviceSends("+A:3\r");
    rig.tick();
    QCOMPARE(value(table, 0), QStringLiteral("3"));
    QCOMPARE(rig.window->awaitingReply, 1);
}

void TestEngine::backspaceEditsTheLines()
{
    EngineRig rig;
    EngineRow spec = row("Alpha", "A");
    spec.ackok.clear();
    XmlNodeModel *table = rig.addTable({spec});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.window->appendData(QStringLiteral("+A:12\b"));
    rig.deviceSends("+A:12\b");
    rig.tick();
    QCOMPARE(rig.window->replyLine, QByteArray("+A:1"));
    // The sent line loses its last two bytes too.
    QCOMPARE(rig.window->currentCommandLine, QByteArray("AT+A"));
    // On the Data view two characters go, the BS itself stays.
    QCOMPARE(rig.window->findChild<QPlainTextEdit *>(QStringLiteral("textEdit_2"))->toPlainText(),
             QStringLiteral("+A:\b"));

    rig.deviceSends("3\r");
    rig.tick();
    QCOMPARE(value(table, 0), QStringLiteral("13"));

    // Back-spacing over an empty line takes nothing that is not there.
    rig.deviceSends("\b\b\b");
    rig.tick();
    QCOMPARE(rig.window->replyLine, QByteArray());
}

void TestEngine::backspaceLeavesACutLine()
{
    EngineRig rig;
    rig.window->commandQueue = QByteArray(kMaxCommandLineBytes + 10, 'x');
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray(kMaxCommandLineBytes + 10, 'x'));
    rig.deviceSends(QByteArray(kMaxReplyLineBytes + 10, 'y') + "\b\bz");
    rig.tick();
    // Back-spaced, either head would be joined to bytes whose start is gone.
    QCOMPARE(rig.window->replyLine, QByteArray(kMaxReplyLineBytes, 'y'));
    QCOMPARE(rig.window->currentCommandLine, QByteArray(kMaxCommandLineBytes, 'x'));

    // The line's CR ends both; the next line is an exchange again.
    XmlNodeModel *table = rig.addTable({row("Alpha", "A")});
    rig.window->commandQueue = "\rAT+A?\r\n";
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("\r"));
    QVERIFY(rig.window->currentCommandLine.isEmpty());
    rig.deviceSends("\r");
    rig.tick();
    QVERIFY(rig.window->replyLine.isEmpty());
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    rig.deviceSends("+A:7\r\nOK\r\n");
    rig.tick();
    QCOMPARE(value(table, 0), QStringLiteral("7"));
    QCOMPARE(rig.window->awaitingReply, 0);
}

void TestEngine::unawaitedLineForgetsTheCommand()
{
    EngineRig rig;
    rig.window->currentCommandLine = "AT+Q?\r";
    rig.window->currentCommand.command = QStringLiteral("Q");
    rig.deviceSends("RING\r");
    rig.tick();
    QVERIFY(rig.window->currentCommandLine.isEmpty());
    QVERIFY(rig.window->currentCommand.command.isEmpty());
}

void TestEngine::dispatchedLineNames_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("awaited");
    QTest::addColumn<int>("kind");

    QTest::newRow("query") << QByteArray("AT+X?\r\n") << true << int(QueryCommand);
    QTest::newRow("equals first") << QByteArray("AT+X=?\r\n") << true << int(SetCommand);
    // "X?" and CR: 1 + 4 is not less than 3, so no row is looked up.
    QTest::newRow("typed without prefix") << QByteArray("X?\r") << false << int(NoCommand);
    QTest::newRow("no row") << QByteArray("AT+Y?\r\n") << false << int(NoCommand);
    QTest::newRow("neither = nor ?") << QByteArray("AT+X\r\n") << false << int(NoCommand);
    // The CR makes it one byte short of the bound.
    QTest::newRow("line one byte short of the bound")
        << "AT+X=" + QByteArray(kMaxCommandLineBytes - 7, 'v') + "\r\n"
        << true << int(SetCommand);
    QTest::newRow("line that fills the bound")
        << "AT+X=" + QByteArray(kMaxCommandLineBytes - 6, 'v') + "\r\n"
        << true << int(SetCommand);
    // The line is at hand in the queue with its CR: it is kept whole.
    QTest::newRow("line past the bound")
        << "AT+X=" + QByteArray(kMaxCommandLineBytes - 5, 'v') + "\r\n"
        << true << int(SetCommand);
}

void TestEngine::dispatchedLineNames()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, awaited);
    QFETCH(int, kind);

    EngineRig rig;
    rig.addTable({row("Ex", "x")});
    rig.window->commandQueue = line;
    rig.tick();
    QCOMPARE(rig.takeSent(), line.left(line.indexOf('\r') + 1));
    QCOMPARE(rig.window->awaitingReply, awaited ? 1 : 0);
    QCOMPARE(rig.window->currentCommand.kind, kind);
    QCOMPARE(rig.window->currentCommandLine.isEmpty(), !awaited);
}

void TestEngine::longSetLineIsRetried_data()
{
    QTest::addColumn<int>("lineBytes"); // CR included
    QTest::addColumn<bool>("sendArea"); // typed there with CR and LF added, else a Save

    for (const bool sendArea : {false, true}) {
        const QByteArray how = sendArea ? "Send Area, " : "Save, ";
        QTest::newRow(how + "one byte short of the bound")
            << int(kMaxCommandLineBytes - 1) << sendArea;
        QTest::newRow(how + "filling the bound") << int(kMaxCommandLineBytes) << sendArea;
        QTest::newRow(how + "past the bound") << 80018 << sendArea;
    }
}

// A device that refuses a long set line: the line is sent whole 1 + maxRetry
// times, and fails.
void TestEngine::longSetLineIsRetried()
{
    QFETCH(int, lineBytes);
    QFETCH(bool, sendArea);

    EngineRig rig;
    EngineRow spec = row("Alpha", "A");
    spec.value = QString(lineBytes - 6, QLatin1Char('v'));
    spec.check = 2;
    rig.addTable({spec});
    const QByteArray line = "AT+A=" + spec.value.toLatin1() + '\r';
    if (sendArea) {
        QVERIFY(rig.openPort());
        rig.window->setBusy(0);
        MainWindowForm *ui = rig.window->ui;
        ui->textEdit_3->setPlainText(QString::fromLatin1(line.chopped(1)));
        ui->checkBox_5->setChecked(true);
        ui->checkBox_6->setChecked(true);
        ui->pushButton_5->click();
    } else {
        rig.invoke("on_pushButton_6_clicked");
    }
    QCOMPARE(refuseEveryLine(rig), line.repeated(1 + rig.window->maxRetry));
    if (!sendArea) {
        QVERIFY(rig.logHas(QStringLiteral("Alpha ERROR!")));
        QVERIFY(!rig.logHas(QStringLiteral("Save Parameter: Completed!")));
    }
    QCOMPARE(rig.window->busy, 0);
}

void TestEngine::lineSentInTwoParts_data()
{
    QTest::addColumn<bool>("step");     // the line of an operation step, else a line typed
    QTest::addColumn<int>("headBytes"); // sent a tick before the rest is queued
    QTest::addColumn<int>("lineBytes"); // CR included
    QTest::addColumn<bool>("kept");

    const int bound = int(kMaxCommandLineBytes);
    for (const bool step : {false, true}) {
        const QByteArray how = step ? "step, " : "";
        QTest::newRow(how + "head within the bound") << step << 1000 << 80018 << true;
        QTest::newRow(how + "head filling the bound") << step << bound << bound + 1 << true;
        QTest::newRow(how + "head past the bound") << step << bound + 1 << bound + 2 << false;
    }
}

// A line whose head went out before its CR was queued, as a Send without line
// end leaves it, and a device that refuses it. Kept whole, it is resent whole;
// cut, it awaits nothing, and an error line ends a step at once.
void TestEngine::lineSentInTwoParts()
{
    QFETCH(bool, step);
    QFETCH(int, headBytes);
    QFETCH(int, lineBytes);
    QFETCH(bool, kept);

    EngineRig rig;
    rig.addTable({row("Alpha", "A")});
    if (step) {
        // The framed write-all's step reads an error line even while nothing is awaited.
        rig.window->operationStep = StepBinarySave;
        prepareFixedCommand(rig.window->currentCommand, QStringLiteral("Save Parameter"),
                            QStringLiteral("AT+SAVEALL"), 100, 0, QStringLiteral("OK"));
    }
    const QByteArray line = "AT+A=" + QByteArray(lineBytes - 6, 'v') + '\r';
    rig.window->commandQueue = line.left(headBytes);
    rig.tick();
    rig.window->commandQueue += line.mid(headBytes) + '\n';
    QCOMPARE(refuseEveryLine(rig), line.repeated(kept ? 1 + rig.window->maxRetry : 1));
    QCOMPARE(rig.window->awaitingReply, 0);
    if (step) {
        QVERIFY(rig.logHas(QStringLiteral("Save Parameter: Failed!")));
        QCOMPARE(rig.window->operationStep, int(StepIdle));
    }
}

void TestEngine::strayLineDuringAnErrorPause()
{
    EngineRig rig;
    EngineRow spec = row("Alpha", "A");
    spec.timewait = 5;
    spec.timeout = 50;
    rig.addTable({spec});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    rig.deviceSends("ERROR\r\nRING\r\n");
    rig.tick(3);
    rig.deviceSends("+CSQ: 20,99\r\n");
    rig.tick(10);
    // The resend is the whole line, with its time-out.
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    QCOMPARE(rig.window->awaitingReply, 1);
    QCOMPARE(rig.window->currentCommand.name, QStringLiteral("Alpha"));
    QVERIFY(rig.window->replyTimeoutCountdown > 0);
    rig.deviceSends("OK\r");
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Load Parameter: Completed!")); },
                          20) > 0);
}

void TestEngine::repliesWaitDuringAPause()
{
    EngineRig rig;
    EngineRow first = row("Alpha", "A");
    first.timewait = 4;
    XmlNodeModel *table = rig.addTable({first, row("Beta", "B")});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.deviceSends("OK\r");
    rig.tick();
    rig.deviceSends("+B:5\r");
    rig.tick(4);
    QCOMPARE(rig.window->rxBuffer, QByteArray("+B:5\r"));
    QCOMPARE(value(table, 1), QString());
    rig.tick();
    // The bytes are read while nothing awaits B, so they change nothing.
    QVERIFY(rig.window->rxBuffer.isEmpty());
    QCOMPARE(value(table, 1), QString());
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r\nAT+B?\r"));
}

void TestEngine::channelReplyFillsThePassPage()
{
    EngineRig rig;
    rig.addTable({row("Channels", "CHANNEL")});
    EngineRow slave = row("SlaveId", "");
    EngineRow port = row("SerialPort", "");
    EngineRow rate = row("Series Rate", "");
    EngineRow bits = row("DataBits", "");
    XmlNodeModel *serial = rig.addTable({slave, port}, true);
    XmlNodeModel *line = rig.addTable({rate, bits}, true);
    rig.showPass(2);

    rig.window->setBusy(0);
    rig.window->loadChannels();
    QVERIFY(rig.logHas(QStringLiteral(">>>Load Parameter,Please Wait...")));
    QCOMPARE(rig.window->pendingOperation, int(LoadOperation));
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+CHANNEL?\r"));
    QCOMPARE(rig.window->awaitingReply, 1);

    rig.deviceSends("+CHANNEL:1,9,9,9,9;2,3,2,9600;\r\nOK\r\n");
    rig.tick(2);
    QCOMPARE(value(serial, 0), QStringLiteral("3"));
    // The device counts serial ports from 1.
    QCOMPARE(value(serial, 1), QStringLiteral("1"));
    QCOMPARE(value(line, 0), QStringLiteral("9600"));
    // Rows past the last field take it again.
    QCOMPARE(value(line, 1), QStringLiteral("9600"));
    QVERIFY(rig.logHas(QStringLiteral("Load Parameter: Completed!")));

    // A segment of another pass page changes nothing.
    rig.window->commandQueue = "AT+CHANNEL?\r\n";
    rig.tick();
    rig.deviceSends("+CHANNEL:4,1,1,1,1;\r\n");
    rig.tick();
    QCOMPARE(value(serial, 0), QStringLiteral("3"));

    // Tables built for no page shown (an import's off-screen build) take
    // nothing of the shown page's channel.
    rig.window->channelModelsPass = -1;
    rig.window->commandQueue = "AT+CHANNEL?\r\n";
    rig.tick();
    rig.deviceSends("+CHANNEL:2,7,7,7,7;\r\n");
    rig.tick();
    QCOMPARE(value(serial, 0), QStringLiteral("3"));
    QCOMPARE(value(line, 0), QStringLiteral("9600"));
}

void TestEngine::badInputLeavesTheEngineWorking_data()
{
    QTest::addColumn<QByteArray>("junk");

    QTest::newRow("garbage") << QByteArray("\x01\xff\xfe\x7f:;,=?+++\x1b[2J");
    QTest::newRow("NUL bytes") << QByteArray("\0\0+A:\0zz\r\0OK\0\r", 15);
    QTest::newRow("endless line") << QByteArray(200 * 1024, 'x');
    QTest::newRow("backspace flood") << QByteArray(20000, '\b');
    QTest::newRow("value for no row") << QByteArray("+NOSUCH:1\r\n+:\r\n:::\r\n");
    QTest::newRow("unrequested replies") << QByteArray("OK\r\nERROR\r\nCOMMAND NOT SUPPORT\r\n");
    QTest::newRow("bare CRs") << QByteArray(5000, '\r');
}

void TestEngine::badInputLeavesTheEngineWorking()
{
    QFETCH(QByteArray, junk);

    EngineRig rig;
    EngineRow spec = row("Alpha", "A");
    spec.timeout = 30;
    spec.ackok = QStringLiteral("DONE");
    spec.ackerror = QStringLiteral("FAIL");
    rig.window->maxRetry = 1;
    XmlNodeModel *table = rig.addTable({spec});

    // Junk while idle, then while a command awaits its reply.
    rig.deviceSends(junk);
    rig.tick();
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.deviceSends(junk);
    rig.tick();
    QVERIFY(rig.window->replyLine.size() <= 64 * 1024);
    QVERIFY(rig.window->rxBuffer.isEmpty());
    QCOMPARE(rig.window->awaitingReply, 1);
    QVERIFY(!rig.logHas(QStringLiteral("Load Parameter: Completed!")));

    // The next well-formed exchange still works (after one resend when the
    // junk held an error line).
    rig.deviceSends("\r\n+A:42\r\nDONE\r\n");
    const int ticks = rig.tickUntil(
        [&] { return rig.logHas(QStringLiteral("Load Parameter: Completed!")); }, 1000);
    QVERIFY(ticks > 0);
    QCOMPARE(value(table, 0), QStringLiteral("42"));
    QVERIFY(!rig.logHas(QStringLiteral("Alpha ERROR!")));
}

void TestEngine::checksStayInBatchMode()
{
    EngineRig rig;
    EngineRow checked = row("Alpha", "A");
    checked.check = 2;
    XmlNodeModel *table = rig.addTable({checked, row("Beta", "B")});
    rig.window->batchMode = 1;
    rig.invoke("on_pushButton_7_clicked");
    // Only the rows already checked go out.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+A?\r\n"));
    rig.tick();
    rig.deviceSends("+A:1\r\nOK\r\n");
    rig.tick();
    QVERIFY(table->isRowChecked(0));
    rig.tick();
    // The completion clears them all the same.
    QVERIFY(rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    QVERIFY(!table->isRowChecked(0));
}

void TestEngine::countsThatCannotCountDown_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("timewait");
    QTest::addColumn<int>("ticks"); // the time-out the command takes
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("save");

    QTest::newRow("pause below zero") << "100"
                                      << "-1" << 100 << false << false;
    QTest::newRow("pause far below zero") << "100"
                                          << "-2147483648" << 100 << false << false;
    QTest::newRow("pause no number") << "100"
                                     << "soon" << 100 << false << false;
    QTest::newRow("time-out below zero") << "-1"
                                         << "0" << 3000 << false << false;
    QTest::newRow("time-out no number") << "1e3"
                                        << "0" << 3000 << false << false;
    QTest::newRow("time-out empty") << ""
                                    << "0" << 3000 << false << true;
    QTest::newRow("both below zero") << "-5"
                                     << "-5" << 3000 << false << false;
    QTest::newRow("silent device, Load, time-out below zero") << "-1"
                                                              << "0" << 3000 << true << false;
    QTest::newRow("silent device, Load, both below zero") << "-5"
                                                          << "-5" << 3000 << true << false;
    QTest::newRow("silent device, Save, time-out no number") << "soon"
                                                             << "0" << 3000 << true << true;
    QTest::newRow("silent device, Save, time-out far below zero") << "-2147483648"
                                                                  << "0" << 3000 << true << true;
}

// A pause below zero, or that is no number, ends at once; such a time-out
// takes that of the one-shot commands, so that every operation against a
// silent device ends. (A time-out of 0 is the model file's "never".)
void TestEngine::countsThatCannotCountDown()
{
    QFETCH(QString, timeout);
    QFETCH(QString, timewait);
    QFETCH(int, ticks);
    QFETCH(bool, silent);
    QFETCH(bool, save);

    EngineRig rig;
    rig.window->maxRetry = 1;
    EngineRow alpha = row("Alpha", "A");
    EngineRow beta = row("Beta", "B");
    alpha.value = QStringLiteral("1");
    beta.value = QStringLiteral("2");
    alpha.check = beta.check = 2;
    XmlNodeModel *table = rig.addTable({alpha, beta});
    for (int r = 0; r < 2; ++r) {
        table->setChildValue(r, QStringLiteral("timeout"), timeout);
        table->setChildValue(r, QStringLiteral("timewait"), timewait);
    }
    rig.invoke(save ? "on_pushButton_6_clicked" : "on_pushButton_7_clicked");
    rig.tick();
    QCOMPARE(rig.window->currentCommand.timeout, ticks);
    QCOMPARE(rig.window->currentCommand.timewait, 0);
    const QByteArray first = save ? "AT+A=1\r" : "AT+A?\r";
    const QByteArray second = save ? "AT+B=2\r" : "AT+B?\r";

    if (!silent) {
        // Waiting for the reply never runs the count below zero.
        rig.tick(50);
        QCOMPARE(rig.window->awaitingReply, 1);
        QVERIFY(rig.window->replyTimeoutCountdown > 0);
        for (int line = 0; line < 2; ++line) {
            rig.deviceSends("OK\r\n");
            rig.tick();
            QCOMPARE(rig.window->timeWaitCountdown, 0);
        }
        const QString done = save ? QStringLiteral("Save Parameter: Completed!")
                                  : QStringLiteral("Load Parameter: Completed!");
        QVERIFY(rig.tickUntil([&] { return rig.logHas(done); }, 10) > 0);
        QCOMPARE(rig.takeSent(), first + "\n" + second + "\n");
        QCOMPARE(rig.window->busy, 0);
        return;
    }

    // Each line times out on its first send and on its resend, then is given up.
    QCOMPARE(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Alpha ERROR!")); }, 3 * ticks),
             2 * ticks);
    QCOMPARE(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Beta ERROR!")); }, 3 * ticks),
             2 * ticks);
    QCOMPARE(rig.takeSent(), first + first + "\n" + second + second + "\n");
    QCOMPARE(rig.window->awaitingReply, 0);
    rig.tick();
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
    // A failed query still completes its Load; a failed set never its Save.
    QCOMPARE(rig.logHas(QStringLiteral("Load Parameter: Completed!")), !save);
    QVERIFY(!rig.logHas(QStringLiteral("Save Parameter: Completed!")));
}

// The channel rows' counts are read the same way: the channel load of a
// silent device ends.
void TestEngine::silentChannelLoadEnds()
{
    EngineRig rig;
    rig.window->maxRetry = 0;
    EngineRow channels = row("Channels", "CHANNEL");
    rig.addTable({row("Alpha", "A")});
    XmlNodeModel *table = rig.addTable({channels}, true);
    table->setChildValue(0, QStringLiteral("timeout"), QStringLiteral("-1"));
    rig.window->setBusy(0);
    rig.window->loadChannels();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+CHANNEL?\r"));
    QCOMPARE(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Channels ERROR!")); }, 4000),
             3000);
    rig.tick();
    QVERIFY(rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    QCOMPARE(rig.window->busy, 0);
}

// "Check" while a Load runs (its button is enabled in batch mode) drops the
// Load; the Load is not reported completed.
void TestEngine::checkDropsALoadWithoutCompletion()
{
    EngineRig rig;
    EngineRow alpha = row("Alpha", "A");
    EngineRow beta = row("Beta", "B");
    alpha.check = beta.check = 2;
    rig.addTable({alpha, beta});
    rig.window->batchMode = 1;
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    rig.invoke("on_pushButton_11_clicked");
    QVERIFY(rig.window->commandQueue.isEmpty());
    rig.deviceSends("OK\r\n");
    rig.tick(5);
    QVERIFY(!rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    QCOMPARE(rig.takeSent(), QByteArray());
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
}

void TestEngine::failedLineHoldsTheOperation_data()
{
    QTest::addColumn<QString>("entry");      // "Load", "Save", or the Save of an import
    QTest::addColumn<int>("failing");        // the row whose line fails
    QTest::addColumn<QByteArray>("failure"); // its reply; empty: silence
    QTest::addColumn<QString>("ending");     // the operation's last Log line

    const QString none;
    const QString loaded = QStringLiteral("Load Parameter: Completed!");
    const QByteArray error("ERROR\r\n");
    QTest::newRow("Save, first set silent") << "Save" << 0 << QByteArray() << none;
    QTest::newRow("Save, first set answers ERROR") << "Save" << 0 << error << none;
    QTest::newRow("Save, last set silent") << "Save" << 2 << QByteArray() << none;
    QTest::newRow("Save of an import, middle set answers ERROR") << "import" << 1 << error << none;
    QTest::newRow("Load, first query silent") << "Load" << 0 << QByteArray() << loaded;
    QTest::newRow("Load, last query answers ERROR") << "Load" << 2 << error << loaded;
}

// A line given up leaves the rest of its operation running: the controls stay
// held and no channel load cuts in until the last line is done. A failed set
// is never followed by the Save's completion; a failed query still completes
// its Load.
void TestEngine::failedLineHoldsTheOperation()
{
    QFETCH(QString, entry);
    QFETCH(int, failing);
    QFETCH(QByteArray, failure);
    QFETCH(QString, ending);

    EngineRig rig;
    QList<EngineRow> rows = {row("Alpha", "A"), row("Beta", "B"), row("Gamma", "C")};
    for (int r = 0; r < rows.size(); ++r) {
        rows[r].timeout = 10;
        rows[r].value = QString::number(r + 1);
        rows[r].check = 2;
    }
    rig.addTable(rows);
    const bool load = entry == QLatin1String("Load");
    rig.window->setBusy(0);
    if (load) {
        rig.invoke("on_pushButton_7_clicked");
    } else if (entry == QLatin1String("Save")) {
        rig.invoke("on_pushButton_6_clicked");
    } else {
        // As the import does once the file is in the pages.
        rig.window->importInProgress = true;
        rig.window->saveParameters();
    }
    const int operation = rig.window->pendingOperation;
    QCOMPARE(operation, load ? int(LoadOperation) : int(SaveOperation));

    // The device answers every line but the failing one.
    const QByteArray failingLine = "AT+" + rows.at(failing).command.toLatin1();
    QByteArray sent;
    auto device = [&] {
        const QByteArray out = rig.takeSent();
        sent += out;
        for (const QByteArray &line : out.split('\r')) {
            const QByteArray text = line.trimmed();
            if (text.isEmpty())
                continue;
            if (!text.startsWith(failingLine))
                rig.deviceSends("OK\r\n");
            else if (!failure.isEmpty())
                rig.deviceSends(failure);
        }
    };
    const QString given = rows.at(failing).name + QStringLiteral(" ERROR!");
    QVERIFY(rig.tickUntil(
                [&] {
                    device();
                    return rig.logHas(given);
                },
                1000) > 0);
    QCOMPARE(rig.window->busy, 1);
    QCOMPARE(rig.window->pendingOperation, operation);

    rig.window->loadChannels();
    QVERIFY(rig.logHas(
        QStringLiteral("Channel Parameter: Busy, try again when the operation has ended!")));
    QVERIFY(!rig.window->commandQueue.contains("CHANNEL"));

    QVERIFY(rig.tickUntil(
                [&] {
                    device();
                    return rig.window->busy == 0;
                },
                1000) > 0);
    rig.tick(5);
    device();
    // Every line went out, the failing one 1 + maxRetry times, and nothing else.
    for (int r = 0; r < rows.size(); ++r) {
        const QByteArray line = "AT+" + rows.at(r).command.toLatin1() +
                                (load ? QByteArray("?") : "=" + rows.at(r).value.toLatin1()) + "\r";
        QCOMPARE(int(sent.count(line)), r == failing ? 1 + rig.window->maxRetry : 1);
    }
    QVERIFY(!sent.contains("CHANNEL"));
    const QStringList lines = rig.logLines();
    QCOMPARE(lines.count(QStringLiteral("Save Parameter: Completed!")), 0);
    QCOMPARE(lines.count(QStringLiteral("Load Parameter: Completed!")), ending.isEmpty() ? 0 : 1);
    if (!ending.isEmpty())
        QCOMPARE(lines.last(), ending);
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
    QCOMPARE(rig.window->transferMode, int(TransferNone));

    // Once the operation has ended, the channel load runs, and completes.
    rig.window->loadChannels();
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+CHANNEL?\r\n"));
    rig.tick(2);
    QCOMPARE(rig.logLines().last(), QStringLiteral("Load Parameter: Completed!"));
}

void TestEngine::closeAndModeSwitchEndTheOperation_data()
{
    QTest::addColumn<QString>("slot");
    QTest::newRow("Close") << "on_pushButton_2_clicked";
    QTest::newRow("Communication") << "on_radioButton_2_clicked";
}

// Close and the switch to Communication drop a Save under way: nothing of it
// is left pending, to be reported completed later.
void TestEngine::closeAndModeSwitchEndTheOperation()
{
    QFETCH(QString, slot);

    EngineRig rig;
    QVERIFY(rig.openPort());
    EngineRow alpha = row("Alpha", "A");
    EngineRow beta = row("Beta", "B");
    alpha.check = beta.check = 2;
    rig.addTable({alpha, beta});
    rig.invoke("on_pushButton_6_clicked");
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A=\r"));
    rig.invoke(slot.toLatin1().constData());
    QVERIFY(rig.window->commandQueue.isEmpty());
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
    QCOMPARE(rig.window->transferMode, int(TransferNone));
}

void TestEngine::lineWithoutEndIsKeptWithinBounds_data()
{
    QTest::addColumn<int>("roundBytes");
    QTest::addColumn<bool>("loopSend");
    QTest::newRow("one Send") << int(3 * kMaxCommandLineBytes) << false;
    QTest::newRow("LoopSend") << 1000 << true;
}

// Text sent without a CR, which an echoing device sends back without a CR:
// every byte goes out, while what the engine keeps of either line stays
// within its bound. A line after the end of it is still an exchange.
void TestEngine::lineWithoutEndIsKeptWithinBounds()
{
    QFETCH(int, roundBytes);
    QFETCH(bool, loopSend);

    EngineRig rig;
    QVERIFY(rig.openPort());
    rig.window->setBusy(0);
    XmlNodeModel *table = rig.addTable({row("Alpha", "A")});
    MainWindowForm *ui = rig.window->ui;
    ui->textEdit_3->setPlainText(QString(roundBytes, QLatin1Char('x')));
    ui->lineEdit_2->setText(QStringLiteral("10"));
    if (loopSend)
        ui->checkBox_2->setChecked(true);
    else
        ui->pushButton_5->click();

    qsizetype echoed = 0;
    qsizetype longestKept = 0;
    const auto idle = [&] {
        return rig.window->commandQueue.isEmpty() && rig.window->txBuffer.isEmpty() &&
               rig.window->serialPort->bytesToWrite() == 0 &&
               rig.pty->received().size() == rig.window->sentByteCount;
    };
    int guard = 0;
    while (++guard < 20000) {
        if (loopSend && rig.window->sentByteCount >= 3 * kMaxCommandLineBytes)
            ui->checkBox_2->setChecked(false);
        pollTick(rig);
        const QByteArray &got = rig.pty->received();
        QVERIFY(rig.pty->write(got.mid(echoed)));
        echoed = got.size();
        QVERIFY(rig.window->currentCommandLine.size() <= kMaxCommandLineBytes);
        QVERIFY(rig.window->replyLine.size() <= kMaxReplyLineBytes);
        longestKept = qMax(longestKept, rig.window->currentCommandLine.size());
        if (!ui->checkBox_2->isChecked() && idle() && rig.window->rxBuffer.isEmpty())
            break;
    }
    QVERIFY(idle());
    QVERIFY(rig.window->sentByteCount >= 3 * kMaxCommandLineBytes);
    QCOMPARE(rig.pty->takeReceived(), QByteArray(rig.window->sentByteCount, 'x'));
    QCOMPARE(longestKept, kMaxCommandLineBytes);
    QCOMPARE(rig.window->awaitingReply, 0);

    // The line ends, then a query goes out and its reply is matched.
    ui->checkBox_5->setChecked(true);
    ui->textEdit_3->clear();
    ui->pushButton_5->click();
    QVERIFY(rig.pty->waitFor([&](const QByteArray &bytes) {
        pollTick(rig);
        return bytes == "\r";
    }));
    pollTick(rig);
    QVERIFY(rig.window->currentCommandLine.isEmpty());
    QCOMPARE(rig.window->awaitingReply, 0);
    ui->checkBox_6->setChecked(true);
    ui->textEdit_3->setPlainText(QStringLiteral("AT+A?"));
    ui->pushButton_5->click();
    QVERIFY(rig.pty->waitFor([&](const QByteArray &bytes) {
        pollTick(rig);
        return bytes == "\rAT+A?\r";
    }));
    QCOMPARE(rig.window->awaitingReply, 1);
    QCOMPARE(rig.window->currentCommand.name, QStringLiteral("Alpha"));
    QVERIFY(rig.pty->write("AT+A?\r\n+A:42\r\nOK\r\n"));
    QVERIFY(PtyPair::pumpUntil([&] {
        pollTick(rig);
        return rig.window->awaitingReply == 0;
    }));
    QCOMPARE(value(table, 0), QStringLiteral("42"));
    QVERIFY(rig.window->currentCommandLine.isEmpty());
    QVERIFY(rig.window->replyLine.isEmpty());
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
