// The device command buttons, "Check", the work-mode radio buttons and
// "Reset Into Communication" over a pseudo-terminal, against the scripted DTU.

#include "dtusession.h"
#include "mainwindow.h"
#include "mainwindowform.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The Log line that marks a finished Load; reachConfiguration waits for it and workModeRadios
// counts it.
const QString kLoaded = QStringLiteral("Load Parameter: Completed!");

// Opens the port and waits until the first Load is done. For KM5939 the
// device wakes on the string the test chose; the others are already awake.
bool reachConfiguration(DtuSession &session, const QString &model, const QString &banner)
{
    // The banner is set before the port opens, so it is in place for the first exchange.
    session.dtu.setBanner({banner});
    // For KM5939 the model is chosen in the form and the DTU must be woken; any other model is
    // left unselected and the DTU starts awake.
    if (model == QLatin1String("KM5939")) {
        session.selectModel(model);
    } else {
        session.selectModel(QString());
        session.dtu.setAwake(true);
    }
    // All three must hold: the port opens, the completion line appears, and the window's current
    // model equals the expected one.
    return session.open() && session.waitForLog(kLoaded) && session.currentModel() == model;
}

// Clicks a button and waits for a Log line; true when it came.
bool press(DtuSession &session, QPushButton *button, const QString &until)
{
    // Occurrences already in the Log are counted first, so an earlier identical line cannot end
    // the wait; only a new one can.
    const int before = int(session.log->lines().count(until));
    button->click();
    return session.pumpUntil([&] { return session.log->lines().count(until) > before; });
}

} // namespace

// Each test function builds its own DtuSession for its model, so no state carries over between
// them.
class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void setBModel();
    void km5939WokenByTenS();
    void refusals_data();
    void refusals();
    void failedCommand();
    void checkResetsTheEngine();
    void resetIntoCommunication();
    void workModeRadios();
};

// With a KM5539S banner, each button here sends exactly its one AT line and logs its announcement
// and success.
void TestButtons::setBModel()
{
    DtuSession session(QStringLiteral("KM5539S"));
    QVERIFY(reachConfiguration(session, QStringLiteral("KM5539S"),
                               QStringLiteral("KM5539S telvar_v1.3")));
    MainWindowForm *ui = session.window->ui;
    // History is cleared after the first Load so later checks see only lines sent by the button
    // presses.
    session.dtu.clearHistory();

    QVERIFY(press(session, ui->pushButton_9, QStringLiteral("Get Version: Success!")));
    QVERIFY(session.log->has(QStringLiteral(">>>Get Version...")));
    QCOMPARE(session.dtu.lines(), QList<QByteArray>{"AT+VER"});
    QCOMPARE(session.window->busy, 0);
    QCOMPARE(session.window->operationStep, int(StepIdle));

    // Without an ackok the first answer settles the command list.
    session.dtu.clearHistory();
    QVERIFY(press(session, ui->pushButton_10, QStringLiteral("Get Command: Success!")));
    QVERIFY(session.log->has(QStringLiteral(">>>Get Command,Please Wait...")));
    QCOMPARE(session.dtu.lines(), QList<QByteArray>{"AT+LIST"});

    // The clock: read (nothing but the success line is logged) and set.
    const int before = int(session.log->lines().size());
    QVERIFY(press(session, ui->pushButton_18, QStringLiteral("Get TIME: Success!")));
    QCOMPARE(session.log->lines().mid(before),
             (QStringList{QStringLiteral(">>>Get TIME..."), QStringLiteral("Get TIME: Success!")}));
    session.dtu.clearHistory();
    QVERIFY(press(session, ui->pushButton_13, QStringLiteral("Set TIME: Success!")));
    QVERIFY(session.log->has(QStringLiteral(">>>Set TIME...")));
    QCOMPARE(session.dtu.lines().size(), 1);
    // The set-time line must have this shape exactly: AT+SETTIME= then a four-digit year,
    // two-digit month and day, a slash, and two-digit hours, minutes and seconds.
    const QRegularExpression setTime(
        QStringLiteral("^AT\\+SETTIME=\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d$"));
    QVERIFY(setTime.match(QString::fromLatin1(session.dtu.lines().first())).hasMatch());
    // mid(11) drops the 11 characters of "AT+SETTIME=", so the DTU's clock text must equal exactly
    // what was sent.
    QCOMPARE(session.dtu.clockText(), session.dtu.lines().first().mid(11));

    // Factory settings, then a Load that reads them back.
    session.dtu.setParameter(QStringLiteral("APN"), QStringLiteral("changed"));
    // The wait is for the completion of the Load that follows the restore, not for the restore's
    // own success line.
    QVERIFY(press(session, ui->pushButton_8, kLoaded));
    QVERIFY(session.log->hasInOrder({QStringLiteral(">>>Restore Factory,Please Wait..."),
                                     QStringLiteral("Restore Factory: Success!"),
                                     QStringLiteral(">>>Load Parameter,Please Wait..."), kLoaded}));
    QVERIFY(session.dtu.parameter(QStringLiteral("APN")) != QLatin1String("changed"));
    QCOMPARE(session.rowsDifferingFromDevice(), QStringList());
}

void TestButtons::km5939WokenByTenS()
{
    DtuSession session(QStringLiteral("KM5939"));
    // Only the second wake string is answered and every line is echoed, so the window must wake
    // with WakeTenS and keep the echoes out of the Log.
    session.dtu.setWake(false, true);
    session.dtu.setEcho(true);
    QVERIFY(reachConfiguration(session, QStringLiteral("KM5939"), QStringLiteral("KM5939 V1.1")));
    QCOMPARE(session.window->wakeVariant, int(WakeTenS));
    MainWindowForm *ui = session.window->ui;

    // The reply line is logged, not the echo nor the acknowledgement.
    int before = int(session.log->lines().size());
    QVERIFY(press(session, ui->pushButton_15, QStringLiteral("Get IMEI: Success!")));
    QStringList added = session.log->lines().mid(before);
    QCOMPARE(added.first(), QStringLiteral(">>>Get IMEI..."));
    QCOMPARE(added.last(), QStringLiteral("Get IMEI: Success!"));
    // The IMEI appears in exactly one added line and the command text AT+GSN in none, so neither
    // the echo nor the command itself was logged.
    QCOMPARE(added.filter(QStringLiteral("867530012345678")).size(), 1);
    QCOMPARE(added.filter(QStringLiteral("AT+GSN")).size(), 0);

    before = int(session.log->lines().size());
    QVERIFY(press(session, ui->pushButton_16, QStringLiteral("Get IMSI: Success!")));
    added = session.log->lines().mid(before);
    QCOMPARE(added.filter(QStringLiteral("460001234567890")).size(), 1);

    // KM5939 ends its command list with "OK", and the button waits for it.
    session.dtu.clearHistory();
    QVERIFY(press(session, ui->pushButton_10, QStringLiteral("Get Command: Success!")));
    // Once the success line is logged the current command is empty, so nothing is left pending
    // after the closing OK.
    QCOMPARE(session.window->currentCommand.command, QString());
    QCOMPARE(session.dtu.lines(), QList<QByteArray>{"AT+LIST"});
}

void TestButtons::refusals_data()
{
    // Each row pairs a model and banner with a button that model refuses, plus the two Log lines
    // the click must produce.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("wokenByPlus");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("announcement");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("IMEI, set A") << "KM5539"
                                 << "KM5539 V2.2" << false << "pushButton_15"
                                 << ">>>Get IMEI..."
                                 << "Get IMEI:Current Model Not Support!";
    QTest::newRow("IMSI, set B") << "RW6539"
                                 << "RW6539 telvar_v2.0" << false << "pushButton_16"
                                 << ">>>Get IMSI..."
                                 << "Get IMSI:Current Model Not Support!";
    QTest::newRow("IMEI, KM5939 after +++") << "KM5939"
                                            << "KM5939 V1.1" << true << "pushButton_15"
                                            << ">>>Get IMEI..."
                                            << "Get IMEI:Current Model Not Support!";
    QTest::newRow("Reput, KM5939") << "KM5939"
                                   << "KM5939 V1.1" << false << "pushButton_18"
                                   << ">>>Get TIME..."
                                   << "Get TIME:Current Model Not Support!";
    QTest::newRow("Manual, set A") << "KM5639"
                                   << "KM5639 V2.3" << false << "pushButton_13"
                                   << ">>>Set TIME..."
                                   << "Set TIME:Current Model Not Support!";
}

void TestButtons::refusals()
{
    QFETCH(QString, model);
    QFETCH(QString, banner);
    QFETCH(bool, wokenByPlus);
    QFETCH(QString, button);
    QFETCH(QString, announcement);
    QFETCH(QString, refusal);

    DtuSession session(model);
    if (wokenByPlus) {
        // The wake-up goes on where it stopped: at the first "+++".
        session.window->wakeAttempt = 10;
        session.dtu.setWake(true, false);
    }
    QVERIFY(reachConfiguration(session, model, banner));
    // The recorded wake variant must match how the DTU was woken for the row.
    QCOMPARE(session.window->wakeVariant, wokenByPlus ? int(WakeTriplePlus) : int(WakeTenS));
    session.dtu.clearHistory();

    const int before = int(session.log->lines().size());
    session.window->findChild<QPushButton *>(button)->click();
    // The lines are compared straight after the click with no pumping, so the refusal is logged
    // during the click itself.
    QCOMPARE(session.log->lines().mid(before), (QStringList{announcement, refusal}));
    QCOMPARE(session.window->busy, 0);
    QCOMPARE(session.window->operationStep, int(StepIdle));
    // 100 ms of waiting gives any line that had gone out time to reach the DTU before its history
    // is checked empty.
    QTest::qWait(100);
    QVERIFY(session.dtu.lines().isEmpty());
}

void TestButtons::failedCommand()
{
    DtuSession session(QStringLiteral("KM5939"));
    session.dtu.setWake(false, true);
    session.dtu.setFault(QStringLiteral("GSN"), ScriptedDtu::AnswerError);
    QVERIFY(reachConfiguration(session, QStringLiteral("KM5939"), QStringLiteral("KM5939 V1.1")));
    session.dtu.clearHistory();

    QVERIFY(press(session, session.window->ui->pushButton_15, QStringLiteral("Get IMEI: Failed!")));
    // With every GSN answered ERROR, the command goes out once plus once per retry: a maxRetry of
    // 2 would give three AT+GSN lines.
    QCOMPARE(session.dtu.countLines("AT+GSN"), 1 + session.window->maxRetry);
    QVERIFY(!session.log->has(QStringLiteral("Get IMEI: Success!")));
    QCOMPARE(session.window->busy, 0);
    QCOMPARE(session.window->operationStep, int(StepIdle));
}

void TestButtons::checkResetsTheEngine()
{
    DtuSession session(QStringLiteral("KM5539"));
    QVERIFY(reachConfiguration(session, QStringLiteral("KM5539"), QStringLiteral("KM5539 V2.2")));
    session.dtu.clearHistory();
    // A slow device, so that the Load is still on its first line.
    session.dtu.setReplyDelay(300);

    // A Load under way is dropped: the queue is emptied and no more lines go out.
    session.window->ui->pushButton_7->click();
    // Pumping until the DTU has a line ensures the Load has actually sent before Check is clicked.
    QVERIFY(session.pumpUntil([&] { return session.dtu.lines().size() >= 1; }));
    // Enabled while busy as in batch mode, where the port state decides.
    session.window->ui->pushButton_11->setEnabled(true);
    session.window->ui->pushButton_11->click();
    // Check empties the queue during the click itself, so no pumping is needed before this check.
    QVERIFY(session.window->commandQueue.isEmpty());
    QTest::qWait(800);
    // After 800 ms at most two lines, and fewer than the model's command rows, show that the Load
    // did not carry on.
    QVERIFY(session.dtu.lines().size() <= 2);
    QVERIFY(session.dtu.lines().size() < session.commandRows());
}

void TestButtons::resetIntoCommunication()
{
    DtuSession session(QStringLiteral("KM5539"));
    QVERIFY(reachConfiguration(session, QStringLiteral("KM5539"), QStringLiteral("KM5539 V2.2")));
    session.dtu.clearHistory();

    session.window->ui->pushButton_14->click();
    // The step changes during the click itself, before any exchange with the DTU.
    QCOMPARE(session.window->operationStep, int(StepResetIntoCommunication));
    QVERIFY(session.waitForLog(
        QStringLiteral(">>>Resetting...Please wait till the device is online!")));
    QVERIFY(session.pumpUntil([&] { return session.dtu.countLines("AT+RESET") == 1; }));

    // A bare CR first, "AT+RESET" 2000 ticks later, in Communication mode.
    const QList<ScriptedDtu::Exchange> &seen = session.dtu.exchanges();
    // Exactly two lines reach the DTU: the empty one from the bare CR, then AT+RESET.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).line, QByteArray());
    QCOMPARE(seen.at(1).line, QByteArray("AT+RESET"));
    // receivedNs is in nanoseconds, so the gap must exceed 1500 × 1000000 ns, that is 1.5 s.
    QVERIFY(seen.at(1).receivedNs - seen.at(0).receivedNs > 1500 * 1000000LL);
    QCOMPARE(session.window->workMode, int(Communication));
    QVERIFY(session.window->ui->radioButton_2->isChecked());
    QCOMPARE(session.window->operationStep, int(StepIdle));
    // After the reset the DTU is no longer awake, so the window is left talking to it as in
    // Communication mode.
    QVERIFY(!session.dtu.isAwake());
    // The device's answer shows in the Data view as a terminal would show it.
    QVERIFY(session.pumpUntil([&] {
        return session.window->ui->textEdit_2->toPlainText().contains(QLatin1String("OK"));
    }));

    // A second press in Communication mode does nothing.
    session.window->ui->pushButton_14->click();
    // The step stays StepIdle, so the second click started no reset.
    QCOMPARE(session.window->operationStep, int(StepIdle));
}

void TestButtons::workModeRadios()
{
    DtuSession session(QStringLiteral("KM5539"));
    QVERIFY(reachConfiguration(session, QStringLiteral("KM5539"), QStringLiteral("KM5539 V2.2")));
    MainWindowForm *ui = session.window->ui;

    // The mode switch takes effect during the click: the mode, an idle window and a disabled Get
    // Version button are checked without pumping.
    ui->radioButton_2->click();
    QCOMPARE(session.window->workMode, int(Communication));
    QCOMPARE(session.window->busy, 0);
    QVERIFY(!ui->pushButton_9->isEnabled());

    // Back to Configuration: the wake-up starts again, with the model's "+++".
    session.dtu.clearHistory();
    // Switching back makes the window wake the DTU and Load again; the Log then holds two
    // completion lines, the first from reachConfiguration.
    ui->radioButton->click();
    QCOMPARE(session.window->workMode, int(Configuration));
    QVERIFY(session.pumpUntil([&] { return session.log->lines().count(kLoaded) == 2; }));
    // The first line after clearing is "+++", and the version is asked exactly once.
    QCOMPARE(session.dtu.lines().first(), QByteArray("+++"));
    QCOMPARE(session.dtu.countLines("AT+VER"), 1);
}

// QTEST_MAIN creates the application and runs every private slot; refusals runs once per row of
// refusals_data.
QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
