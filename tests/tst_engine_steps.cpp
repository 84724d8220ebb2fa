// The operation steps stepped tick by tick: the wake-up into configuration,
// the version query that picks the model and the operate mode, the give-ups of
// one-shot commands, and the device command buttons' choices by model.

#include "enginerig.h"
#include "mainwindow.h"
#include "xmlnodemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Selects a model in comboBox_8 by its exact text, or clears the selection when given an empty
// string (index -1, empty currentText). QVERIFY2 and QCOMPARE record a failure and return from
// this helper only.
void selectModel(EngineRig &rig, const QString &model)
{
    auto *models = rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    const int index = model.isEmpty() ? -1 : models->findText(model);
    QVERIFY2(model.isEmpty() || index >= 0, qPrintable(model));
    models->setCurrentIndex(index);
    QCOMPARE(models->currentText(), model);
}

// Reads the model the combo box shows; the version reply can change it.
QString currentModel(EngineRig &rig)
{
    return rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"))->currentText();
}

} // namespace

// Advances MainWindow's command engine one tick at a time through EngineRig. It starts the step a
// button or the enter-configuration slot (on_pushButton_12_clicked) sets up, feeds device bytes
// with deviceSends, and reads what was written with takeSent. Assertions count ticks to outcomes:
// wake strings, the version query that picks the model, resends after time-outs, the buttons'
// prepared records or refusals by model, and Check ending a step.
class TestEngineSteps : public QObject
{
    Q_OBJECT

private slots:
    void wakeStringByModel_data();
    void wakeStringByModel();
    void wakeCycle();
    void wakeAnswerAndVersionQuery();
    void operateMode_data();
    void operateMode();
    void versionQueryGivesUp();
    void versionReplyEndings_data();
    void versionReplyEndings();
    void loadGiveUpInMultipleOperateMode();
    void buttonRecords_data();
    void buttonRecords();
    void answerWithoutAckok_data();
    void answerWithoutAckok();
    void buttonDuringALoad();
    void resetWithoutAPort();
    void echoErase_data();
    void echoErase();
    void resetIntoCommunicationOnTick2001();
    void checkEndsAStep_data();
    void checkEndsAStep();
    void moduleCheckCounts_data();
    void moduleCheckCounts();
};

void TestEngineSteps::wakeStringByModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("wake");
    // ackok is the text whose arrival marks the wake-up as answered.
    QTest::addColumn<QString>("ackok");

    QTest::newRow("set A") << "KM5539" << QByteArray("+++\r") << "OKOK";
    // Both model sets wake with "+++\r" and wait for "OKOK".
    QTest::newRow("set B") << "RW6539" << QByteArray("+++\r") << "OKOK";
    // This model switches wakeVariant to the ssssssssss string whatever was preset, and waits for
    // "AT+LIST".
    QTest::newRow("KM5939") << "KM5939" << QByteArray("ssssssssss\r") << "AT+LIST";
    // With no model selected, nothing is queued and there is no ackok.
    QTest::newRow("no model") << "" << QByteArray() << "";
}

void TestEngineSteps::wakeStringByModel()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, wake);
    QFETCH(QString, ackok);

    EngineRig rig;
    rig.folder.addAllBundledModels();
    selectModel(rig, model);
    // Preset to the "+++" variant so that the row whose model changes it shows the switch.
    rig.window->wakeVariant = WakeTriplePlus;
    rig.window->on_pushButton_12_clicked();
    // The slot queues the wake string as a FixedCommand, enters StepEnterConfiguration and sets
    // busy. Outside batch mode it also asks for power-on.
    QCOMPARE(rig.window->operationStep, int(StepEnterConfiguration));
    QCOMPARE(rig.window->commandQueue, wake);
    QCOMPARE(rig.window->currentCommand.ackok, ackok);
    QCOMPARE(rig.window->currentCommand.kind, int(FixedCommand));
    QCOMPARE(rig.window->busy, 1);
    QCOMPARE(rig.window->wakeVariant,
             model == QLatin1String("KM5939") ? int(WakeTenS) : int(WakeTriplePlus));
    QVERIFY(rig.logHas(QStringLiteral(">>>Please power on the device!")));

    rig.tick();
    if (wake.isEmpty()) {
        // Nothing to wake: straight on to the version query.
        QVERIFY(rig.logHas(QStringLiteral(">>>Into Configuration: Success!")));
        QVERIFY(rig.logHas(QStringLiteral(">>>Get Version...")));
        QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
        QCOMPARE(rig.window->operationStep, int(StepIdentifyModel));
    } else {
        // Otherwise the first tick writes the wake string and starts waiting for a reply.
        QCOMPARE(rig.takeSent(), wake);
        QCOMPARE(rig.window->awaitingReply, 1);
    }
}

void TestEngineSteps::wakeCycle()
{
    EngineRig rig;
    // Sends come pressTimeInt + 1 = 6 ticks apart.
    rig.window->pressTimeInt = 5;
    selectModel(rig, QStringLiteral("KM5539"));
    // In batch mode there is no power-on prompt.
    rig.window->batchMode = 1;
    rig.window->on_pushButton_12_clicked();
    QVERIFY(!rig.logHas(QStringLiteral(">>>Please power on the device!")));

    // One string every pressTimeInt + 1 ticks: the model's, then ten
    // "ssssssssss", five "+++", and over; none of them times out.
    QList<QByteArray> strings;
    QList<int> ticks;
    // 17 sends, 6 ticks apart, fit in 102 ticks; the last one goes out at tick 1 + 6 × 16 = 97.
    for (int tick = 1; tick <= 17 * 6; ++tick) {
        rig.tick();
        const QByteArray sent = rig.takeSent();
        if (!sent.isEmpty()) {
            strings.append(sent);
            ticks.append(tick);
        }
    }
    QCOMPARE(strings.size(), 17);
    for (int i = 0; i < strings.size(); ++i) {
        QCOMPARE(ticks.at(i), 1 + 6 * i);
        // Index 0 is the model's "+++", indexes 1 to 10 and 16 are ssssssssss, and the rest are
        // "+++".
        const bool tenS = (i >= 1 && i <= 10) || i == 16;
        QCOMPARE(strings.at(i), tenS ? QByteArray("ssssssssss\r") : QByteArray("+++\r"));
    }
    QCOMPARE(rig.window->wakeVariant, int(WakeTenS));
    // After 17 sends the variant is ssssssssss, wakeAttempt is 1 and no reply error is set: the
    // cycle keeps going in the configuration step.
    QCOMPARE(rig.window->wakeAttempt, 1);
    QCOMPARE(rig.window->replyError, int(NoReplyError));
    QCOMPARE(rig.window->operationStep, int(StepEnterConfiguration));
}

void TestEngineSteps::wakeAnswerAndVersionQuery()
{
    EngineRig rig;
    selectModel(rig, QStringLiteral("KM5939"));
    // startWait sets the countdown that starts once the wake answer arrives.
    rig.window->startWait = 10;
    rig.window->on_pushButton_12_clicked();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("ssssssssss\r"));

    // The device's echo of the wake string is taken off the Data view.
    auto *data = rig.window->findChild<QPlainTextEdit *>(QStringLiteral("textEdit_2"));
    // Text before the echo, drawn into the view first, so the erase can be seen leaving it in
    // place.
    rig.window->appendData(QStringLiteral("ab") + QStringLiteral("ssssssssss\r"));
    drawPending(rig.window.get());
    const int shown = int(data->toPlainText().size());
    rig.deviceSends("ssssssssss\r\n");
    rig.tick();
    // The echo is 11 characters with its CR, and exactly that many leave the view.
    QCOMPARE(int(data->toPlainText().size()), shown - 11);

    // The answer contains the ackok "AT+LIST", so the countdown starts at startWait, 10.
    rig.deviceSends("Configuration mode, AT+LIST lists the commands\r\n");
    rig.tick();
    QCOMPARE(rig.window->timeWaitCountdown, 10);
    QVERIFY(!rig.logHas(QStringLiteral(">>>Into Configuration: Success!")));
    // Success is logged on the 11th tick: 10 ticks of countdown, then one more.
    QCOMPARE(rig.tickUntil(
                 [&] { return rig.logHas(QStringLiteral(">>>Into Configuration: Success!")); }),
             11);
    QVERIFY(rig.logHas(QStringLiteral(">>>Get Version...")));
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
    // The version query waits up to 3000 ticks for its reply.
    QCOMPARE(rig.window->currentCommand.timeout, 3000);

    rig.deviceSends("AT+VER\r\nKM5939 V1.1\r\nOK\r\n");
    rig.tick();
    // The banner, echo and OK select the model and start a countdown of 222. Success follows on
    // tick 223, then the single operate mode and the idle step.
    QCOMPARE(currentModel(rig), QStringLiteral("KM5939"));
    QCOMPARE(rig.window->timeWaitCountdown, 222);
    QCOMPARE(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Get Version: Success!")); }),
             223);
    QVERIFY(rig.logHas(QStringLiteral("Operate Mode: Single!")));
    QCOMPARE(rig.window->operationStep, int(StepIdle));
}

void TestEngineSteps::operateMode_data()
{
    // banner is the version line the device answers. thisLine says whether a Log line containing
    // "this" is expected.
    QTest::addColumn<QString>("banner");
    QTest::addColumn<int>("wakeVariant");
    QTest::addColumn<int>("batchMode");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("mode");
    // Each row is one banner, wake variant and batch setting, with the model and operate mode they
    // lead to.
    QTest::addColumn<bool>("thisLine");

    QTest::newRow("set A") << "KM5539 V2.2" << int(WakeTriplePlus) << 0 << "KM5539"
                           << "Operate Mode: Single!" << false;
    QTest::newRow("set A in batch mode") << "KM5639 V2.3" << int(WakeTriplePlus) << 1 << "KM5639"
                                         << "Operate Mode: Single!" << false;
    // This banner logs the "this" line but stays single because batch mode is off.
    QTest::newRow("set B") << "KM5539S telvar_v1.3" << int(WakeTriplePlus) << 0 << "KM5539S"
                           << "Operate Mode: Single!" << true;
    // The same kind of banner in batch mode switches to Multiple.
    QTest::newRow("set B in batch mode")
        << "RW6539 telvar_v2.0" << int(WakeTriplePlus) << 1 << "RW6539"
        << "Operate Mode: Multiple!" << true;
    // A banner with no model name still selects this model when the ssssssssss string did the
    // waking.
    QTest::newRow("KM5939 woken by ssssssssss")
        << "DTU VERSION 2.0" << int(WakeTenS) << 1 << "KM5939"
        << "Operate Mode: Single!" << false;
    QTest::newRow("KM5939 woken by +++") << "KM5939 V1.1" << int(WakeTriplePlus) << 1 << "KM5939"
                                         << "Operate Mode: Multiple!" << true;
}

void TestEngineSteps::operateMode()
{
    QFETCH(QString, banner);
    QFETCH(int, wakeVariant);
    QFETCH(int, batchMode);
    QFETCH(QString, model);
    QFETCH(QString, mode);
    QFETCH(bool, thisLine);

    EngineRig rig;
    rig.folder.addAllBundledModels();
    // No model: there is no wake string, so the first tick sends the version query.
    selectModel(rig, QString());
    rig.window->on_pushButton_12_clicked();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
    // Set after the query went out and before its reply is handled; the reply handling reads these
    // values.
    rig.window->wakeVariant = wakeVariant;
    rig.window->batchMode = batchMode;

    rig.deviceSends(("AT+VER\r\n" + banner + "\r\nOK\r\n").toLatin1());
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Get Version: Success!")); },
                          300) > 0);
    QCOMPARE(currentModel(rig), model);
    QVERIFY(rig.logHas(mode));
    QCOMPARE(rig.logHas(QStringLiteral("this")), thisLine);
    const bool multiple = mode == QLatin1String("Operate Mode: Multiple!");
    QCOMPARE(rig.window->multipleOperate, multiple ? 1 : 0);
    // announceReady is set only when the "this" line appears and the mode stays single.
    QCOMPARE(rig.window->announceReady, thisLine && !multiple);
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    if (multiple) {
        // The Load that follows queues nothing.
        QVERIFY(rig.window->commandQueue.isEmpty());
        QVERIFY(rig.logHas(QStringLiteral("ERROR: Please select parameter!")));
    }
}

void TestEngineSteps::versionQueryGivesUp()
{
    EngineRig rig;
    selectModel(rig, QString());
    rig.window->on_pushButton_12_clicked();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
    const int ticks =
        rig.tickUntil([&] { return rig.logHas(QStringLiteral("Get Version: Failed!")); });
    // The first send plus three resends, each timing out after 3000 ticks: 4 × 3000 = 12000.
    QCOMPARE(ticks, 4 * 3000);
    // The three resends each end in CR alone.
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\rAT+VER\rAT+VER\r"));
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    QVERIFY(!rig.logHas(QStringLiteral("Get Version: Success!")));
}

void TestEngineSteps::versionReplyEndings_data()
{
    // Each row is one reply, repeated to every send, with the model the combo box ends on and
    // whether the query succeeds.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("OK after the banner")
        << QByteArray("AT+VER\r\nKM5639 V2.3\r\nOK\r\n") << "KM5639" << true;
    // A boot-loader line settles the query without OK and selects this row's model.
    QTest::newRow("BOOTLOADER VERSION without OK")
        << QByteArray("AT+VER\r\nBOOTLOADER VERSION 1.0\r\n") << "KM5939" << true;
    // OK settles the query, and an unrecognised banner leaves the preselected model.
    QTest::newRow("OK without a known banner keeps the model")
        << QByteArray("AT+VER\r\nXY-100 V9\r\nOK\r\n") << "KM5939" << true;
    // The banner selects its model at once, yet without OK the query times out and fails.
    QTest::newRow("KM5569 banner without OK")
        << QByteArray("AT+VER\r\nKM5569 V1.0\r\n") << "KM5569" << false;
    // This banner too leaves the combo box on this row's model while the query fails.
    QTest::newRow("QZ banner without OK")
        << QByteArray("AT+VER\r\nQZ-2 build 7\r\n") << "KM5569" << false;
    QTest::newRow("no answer at all") << QByteArray() << "KM5939" << false;
}

// How the version query of the identification ends: the acknowledgement or a
// boot-loader line settle it; any banner without them times out like silence.
void TestEngineSteps::versionReplyEndings()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, model);
    QFETCH(bool, succeeds);

    EngineRig rig;
    rig.folder.addAllBundledModels();
    selectModel(rig, QStringLiteral("KM5939"));
    // Woken already: the version query goes out on the first tick.
    rig.window->on_pushButton_12_clicked();
    // Clearing the queued wake string and the record makes the first tick go straight to the
    // version query.
    rig.window->currentCommand.command.clear();
    rig.window->commandQueue.clear();
    rig.tick();
    QCOMPARE(rig.window->operationStep, int(StepIdentifyModel));
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));

    // Each send answered the same way.
    const QString success = QStringLiteral("Get Version: Success!");
    const QString failure = QStringLiteral("Get Version: Failed!");
    int sends = 1;
    rig.deviceSends(reply);
    const int ticks = rig.tickUntil(
        [&] {
            // Runs every tick: each resend, which ends in CR alone, is counted and answered with
            // the same reply.
            if (rig.takeSent() == "AT+VER\r") {
                ++sends;
                rig.deviceSends(reply);
            }
            return rig.logHas(success) || rig.logHas(failure);
        },
        5 * 3000);
    QVERIFY(ticks > 0);
    QCOMPARE(currentModel(rig), model);
    QCOMPARE(rig.logHas(success), succeeds);
    QCOMPARE(rig.logHas(failure), !succeeds);
    if (succeeds) {
        // The settling line on the first tick, the pause, then on the next
        // tick the success, the operate mode and a Load.
        QCOMPARE(ticks, 1 + 222 + 1);
        QCOMPARE(sends, 1);
        QVERIFY(rig.logHas(QStringLiteral("Operate Mode: Single!")));
    } else {
        QCOMPARE(ticks, 4 * 3000);
        // With maxRetry resends after the first send, the failing rows see 1 + maxRetry sends in
        // the 12000 ticks.
        QCOMPARE(sends, 1 + rig.window->maxRetry);
        QCOMPARE(rig.window->busy, 0);
        QCOMPARE(rig.window->operationStep, int(StepIdle));
    }
}

void TestEngineSteps::loadGiveUpInMultipleOperateMode()
{
    EngineRig rig;
    EngineRow spec;
    spec.name = QStringLiteral("Alpha");
    spec.command = QStringLiteral("A");
    // A 5-tick time-out, so the give-up comes within the 20-tick bound.
    spec.timeout = 5;
    rig.addTable({spec});
    // No resends: one time-out fails the Load.
    rig.window->maxRetry = 0;
    rig.window->multipleOperate = 1;
    rig.window->batchMode = 1;
    rig.window->pendingOperation = LoadOperation;
    // Sets up a running Load by hand: one queued line, a pending Load, and busy.
    rig.window->commandQueue = "AT+A?\r\n";
    rig.window->busy = 1;
    rig.tickUntil([&] { return rig.logHas(QStringLiteral("Load Parameter: Failed!")); }, 20);
    QVERIFY(rig.logHas(QStringLiteral("Alpha ERROR!")));
    // The failed Load in multiple mode clears batchMode and multipleOperate and moves to
    // StepIdentifyModel.
    QCOMPARE(rig.window->operationStep, int(StepIdentifyModel));
    QCOMPARE(rig.window->batchMode, 0);
    QCOMPARE(rig.window->multipleOperate, 0);

    // The record is empty: no version query, straight to a new Load.
    rig.takeSent();
    rig.tick();
    // One tick logs success and the single mode, then sends A's query up to its CR, leaving the LF
    // queued.
    QVERIFY(rig.logHas(QStringLiteral("Get Version: Success!")));
    QVERIFY(rig.logHas(QStringLiteral("Operate Mode: Single!")));
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    QCOMPARE(rig.window->commandQueue, QByteArray("\n"));
}

void TestEngineSteps::buttonRecords_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("wakeVariant");
    // step is the operationStep expected after the click.
    QTest::addColumn<int>("step"); // StepIdle: refused
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("line"); // "Manual": the line up to the time
    // timeout is the record's reply wait in ticks.
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("ackok");
    QTest::addColumn<QString>("announcement");
    QTest::addColumn<QString>("refusal");

    // The wake variants as ints for the int column.
    const int tenS = WakeTenS;
    const int plus = WakeTriplePlus;
    const QString ok = QStringLiteral("OK");
    const QString none;

    // Version is accepted for every model: a 3000-tick wait and ackok "OK".
    auto version = [&](const char *row, const char *model) {
        QTest::newRow(row) << "pushButton_9" << model << tenS << int(StepGetVersion)
                           << "Get Version" << QByteArray("AT+VER\r\n") << 3000 << ok
                           << ">>>Get Version..." << none;
    };
    version("Version, set A", "KM5539");
    version("Version, KM5999V6", "KM5999V6");

    // Factory is accepted for every model and waits up to 10000 ticks.
    auto factory = [&](const char *row, const char *model) {
        QTest::newRow(row) << "pushButton_8" << model << tenS << int(StepRestoreFactory)
                           << "Restore Factory" << QByteArray("AT+FACTORY\r\n") << 10000 << ok
                           << ">>>Restore Factory,Please Wait..." << none;
    };
    factory("Factory, set B", "RW6539");
    factory("Factory, KM5999V6", "KM5999V6");

    // Only KM5939 and KM5999V6 end their command list with "OK".
    auto command = [&](const char *row, const char *model, int wake, const QString &ackok) {
        QTest::newRow(row) << "pushButton_10" << model << wake << int(StepGetCommandList)
                           << "Get Command" << QByteArray("AT+LIST\r\n") << 10000 << ackok
                           << ">>>Get Command,Please Wait..." << none;
    };
    // The other models' command list has no ackok; answerWithoutAckok shows how such a reply
    // settles.
    command("Command, KM5939", "KM5939", plus, ok);
    command("Command, KM5999V6", "KM5999V6", tenS, ok);
    command("Command, set A", "KM5539", tenS, none);
    command("Command, set B", "RW6539", tenS, none);
    command("Command, no model", "", tenS, none);

    // IMEI and IMSI: refused for set A, set B and KM5939 woken by "+++".
    auto identity = [&](const char *row, bool imei, const char *model, int wake, bool refused) {
        const QString name = imei ? QStringLiteral("Get IMEI") : QStringLiteral("Get IMSI");
        QTest::newRow(row) << (imei ? "pushButton_15" : "pushButton_16") << model << wake
                           << (refused ? int(StepIdle)
                               : imei  ? int(StepGetImei)
                                       : int(StepGetImsi))
                           << name << QByteArray(imei ? "AT+GSN\r\n" : "AT+CIMI\r\n") << 3000 << ok
                           << ">>>" + name + "..."
                           << (refused ? name + ":Current Model Not Support!" : QString());
    };
    identity("IMEI, KM5939 after ssssssssss", true, "KM5939", tenS, false);
    identity("IMEI, KM5939 after +++", true, "KM5939", plus, true);
    identity("IMEI, set A", true, "KM5539", tenS, true);
    identity("IMEI, set B", true, "KM5569", tenS, true);
    identity("IMEI, KM5999V6", true, "KM5999V6", tenS, true);
    // With no model selected, IMEI is accepted after either wake string.
    identity("IMEI, no model", true, "", plus, false);
    identity("IMSI, KM5939 after ssssssssss", false, "KM5939", tenS, false);
    identity("IMSI, KM5939 after +++", false, "KM5939", plus, true);
    identity("IMSI, set A", false, "KM5639", tenS, true);
    identity("IMSI, set B", false, "RW6539", tenS, true);
    identity("IMSI, KM5999V6", false, "KM5999V6", tenS, true);

    // The clock: refused for set A, KM5939 (either wake string) and KM5999V6.
    auto clock = [&](const char *row, bool get, const char *model, int wake, bool refused) {
        const QString name = get ? QStringLiteral("Get TIME") : QStringLiteral("Set TIME");
        QTest::newRow(row) << (get ? "pushButton_18" : "pushButton_13") << model << wake
                           << (refused ? int(StepIdle)
                               : get   ? int(StepGetTime)
                                       : int(StepSetTime))
                           << name << QByteArray(get ? "AT+GETTIME\r\n" : "AT+SETTIME=") << 3000
                           << (get ? none : ok) << ">>>" + name + "..."
                           << (refused ? name + ":Current Model Not Support!" : QString());
    };
    // Get TIME has no ackok and Set TIME waits for "OK". Set's line is only the "AT+SETTIME="
    // prefix, because the time follows it.
    clock("Reput, set B", true, "RW6539", plus, false);
    clock("Reput, KM5539S", true, "KM5539S", tenS, false);
    clock("Reput, no model", true, "", tenS, false);
    clock("Reput, KM5939 after ssssssssss", true, "KM5939", tenS, true);
    clock("Reput, KM5939 after +++", true, "KM5939", plus, true);
    clock("Reput, set A", true, "KM5539", tenS, true);
    clock("Reput, KM5999V6", true, "KM5999V6", tenS, true);
    clock("Manual, set B", false, "KM5539S", plus, false);
    clock("Manual, KM5569", false, "KM5569", tenS, false);
    clock("Manual, KM5939", false, "KM5939", plus, true);
    clock("Manual, set A", false, "KM5639", tenS, true);
    clock("Manual, KM5999V6", false, "KM5999V6", tenS, true);
}

// Each device command button by model: the record it prepares and queues, or
// its refusal. Either way the operation that ran before is dropped.
void TestEngineSteps::buttonRecords()
{
    QFETCH(QString, button);
    QFETCH(QString, model);
    QFETCH(int, wakeVariant);
    QFETCH(int, step);
    QFETCH(QString, name);
    QFETCH(QByteArray, line);
    QFETCH(int, timeout);
    QFETCH(QString, ackok);
    QFETCH(QString, announcement);
    QFETCH(QString, refusal);

    EngineRig rig;
    auto *models = rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    // The bundled catalogue has no KM5999V6; the list takes it as any model.
    if (models->findText(model) < 0 && !model.isEmpty())
        models->addItem(model);
    selectModel(rig, model);
    rig.window->wakeVariant = wakeVariant;
    // A version query in flight: step, queue and awaited reply. setBusy(0) releases the controls
    // so the click reaches the slot.
    rig.window->operationStep = StepIdentifyModel;
    rig.window->commandQueue = "AT+VER\r\n";
    rig.window->awaitingReply = 1;
    rig.window->setBusy(0);
    const int before = int(rig.logLines().size());
    // Either outcome below clears the version query that was running.
    rig.window->findChild<QPushButton *>(button)->click();

    const CommandRecord &record = rig.window->currentCommand;
    if (!refusal.isEmpty()) {
        // A refusal logs the announcement and the "Not Support" line, empties the queue, clears
        // the reply wait, sets the record kind to NoCommand, and leaves the engine idle and not
        // busy.
        QCOMPARE(rig.logLines().mid(before), (QStringList{announcement, refusal}));
        QVERIFY(rig.window->commandQueue.isEmpty());
        QCOMPARE(rig.window->awaitingReply, 0);
        QCOMPARE(record.kind, int(NoCommand));
        QCOMPARE(rig.window->operationStep, int(StepIdle));
        QCOMPARE(rig.window->busy, 0);
        return;
    }
    QCOMPARE(rig.logLines().mid(before), QStringList{announcement});
    QCOMPARE(rig.window->operationStep, step);
    // An accepted button fills a fresh FixedCommand record: unticked, with empty value and
    // description, timewait 222, ackerror "ERROR", and the full command as the whole queue.
    QCOMPARE(record.check, 0);
    QCOMPARE(record.name, name);
    QVERIFY(record.value.isEmpty() && record.description.isEmpty());
    QVERIFY(record.command.toLatin1().startsWith(line));
    QCOMPARE(rig.window->commandQueue, record.command.toLatin1());
    QCOMPARE(record.timeout, timeout);
    QCOMPARE(record.timewait, 222);
    QCOMPARE(record.ackok, ackok);
    QCOMPARE(record.ackerror, QStringLiteral("ERROR"));
    QCOMPARE(record.kind, int(FixedCommand));
    QCOMPARE(rig.window->awaitingReply, 0);
    QCOMPARE(rig.window->busy, 1);
    if (button == QLatin1String("pushButton_13")) {
        // "AT+SETTIME=" is 11 bytes, so the time is the next 19 in yyyy-MM-dd/hh:mm:ss form, then
        // CR LF: 11 + 19 + 2 = 32.
        const QByteArray time = rig.window->commandQueue.mid(11, 19);
        QVERIFY2(
            QDateTime::fromString(QString::fromLatin1(time), QStringLiteral("yyyy-MM-dd/hh:mm:ss"))
                .isValid(),
            time.constData());
        QCOMPARE(rig.window->commandQueue.size(), 11 + 19 + 2);
        QVERIFY(rig.window->commandQueue.endsWith("\r\n"));
    }
}

void TestEngineSteps::answerWithoutAckok_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("model");
    // sends counts the first send plus any resends the reply leads to.
    QTest::addColumn<QByteArray>("reply"); // to every send
    QTest::addColumn<int>("sends");
    QTest::addColumn<QString>("outcome");

    const QString timeFailed = QStringLiteral("Get TIME: Failed!");
    const QString timeRead = QStringLiteral("Get TIME: Success!");
    auto reput = [&](const char *row, const QByteArray &reply, int sends, const QString &outcome) {
        QTest::newRow(row) << "on_pushButton_18_clicked"
                           << "RW6539" << reply << sends << outcome;
    };
    // ERROR fails Reput like any one-shot command, after the first send and three resends: 4
    // sends.
    reput("Reput, ERROR", "ERROR\r\n", 4, timeFailed);
    reput("Reput, echo, then ERROR", "AT+GETTIME\r\nERROR\r\n", 4, timeFailed);
    // A time line settles Reput on the first send.
    reput("Reput, the time", "2024-03-05/14:07:09\r\nOK\r\n", 1, timeRead);
    reput("Reput, echo, then the time", "AT+GETTIME\r\n\r\n2024-03-05/14:07:09\r\nOK\r\n", 1,
          timeRead);
    auto command = [&](const char *row, const QByteArray &reply, int sends, bool failed) {
        QTest::newRow(row) << "on_pushButton_10_clicked"
                           << "KM5539" << reply << sends
                           << (failed ? QStringLiteral("Get Command: Failed!")
                                      : QStringLiteral("Get Command: Success!"));
    };
    command("Command, echo, then ERROR", "AT+LIST\r\nERROR\r\n", 4, true);
    // List lines with no OK settle the command on the first send.
    command("Command, echo, then the list", "AT+LIST\r\nAT+APN\r\nAT+USER\r\n", 1, false);
}

// "Reput", and "Command" for most models, have no ackok: the device's answer
// settles them, while an error line fails them as it fails any one-shot
// command. The answer is not collected: the Log shows only the outcome.
void TestEngineSteps::answerWithoutAckok()
{
    QFETCH(QString, button);
    QFETCH(QString, model);
    QFETCH(QByteArray, reply);
    QFETCH(int, sends);
    QFETCH(QString, outcome);

    EngineRig rig;
    selectModel(rig, model);
    // invoke calls the slot by its name.
    rig.invoke(button.toLatin1().constData());
    QVERIFY(rig.window->currentCommand.ackok.isEmpty());
    const QStringList before = rig.logLines();
    int sent = 0;
    // Each tick, any bytes written are counted and answered with the row's reply. The loop ends
    // when the step is back to idle.
    const int ticks = rig.tickUntil([&] {
        if (!rig.takeSent().isEmpty()) {
            ++sent;
            rig.deviceSends(reply);
        }
        return rig.window->operationStep == StepIdle;
    });
    QVERIFY(ticks > 0);
    QCOMPARE(sent, sends);
    // After the click only the outcome line is added to the Log.
    QCOMPARE(rig.logLines().mid(before.size()), QStringList{outcome});
    QCOMPARE(rig.window->busy, 0);
}

void TestEngineSteps::buttonDuringALoad()
{
    EngineRig rig;
    EngineRow spec;
    spec.name = QStringLiteral("Alpha");
    spec.command = QStringLiteral("A");
    rig.addTable({spec});
    // A Load is started and its first line sent, then the controls are released so the Version
    // button can be clicked.
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.window->setBusy(0);
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_9"))->click();
    // The button replaces the queue with its query, while pendingOperation still reads Load.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+VER\r\n"));
    QCOMPARE(rig.window->pendingOperation, int(LoadOperation));
    rig.tick();
    // Both sends: A's line up to its CR, then the whole version line.
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\rAT+VER\r\n"));
    rig.deviceSends("AT+VER\r\nKM5539 V2.2\r\nOK\r\n");
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Get Version: Success!")); },
                          300) > 0);
    // Ten more ticks: the Load never completes, because the button dropped it.
    rig.tick(10);
    QVERIFY(!rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    QCOMPARE(rig.window->busy, 0);
    // Nothing of the dropped Load is left to hold back a channel load.
    rig.window->loadChannels();
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+CHANNEL?\r\n"));
    rig.window->resetCommandEngine();

    // Outside Configuration mode the buttons do nothing.
    rig.window->workMode = Communication;
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_9"))->setEnabled(true);
    // Enabled by hand so the click reaches the slot; in Communication mode it still queues
    // nothing.
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_9"))->click();
    QVERIFY(rig.window->commandQueue.isEmpty());
}

void TestEngineSteps::resetWithoutAPort()
{
    EngineRig rig;
    // Without a port the button only switches to Communication.
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_14"))->click();
    QCOMPARE(rig.window->workMode, int(Communication));
    QVERIFY(rig.window->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->isChecked());
    // Now in Communication mode and still without a port, a second click starts no step.
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_14"))->click();
    QCOMPARE(rig.window->operationStep, int(StepIdle));
}

void TestEngineSteps::echoErase_data()
{
    // addLf and asHex set the "Receive add LF" and "Receive as HEX" boxes.
    QTest::addColumn<bool>("addLf");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<QString>("shown"); // what the tick showed of the echo
    // removed is how many characters the erase takes away.
    QTest::addColumn<int>("removed");

    const QString hex = QStringLiteral("73 73 73 73 73 73 73 73 73 73 0D 0A ");
    // The echo with its CR; "Receive add LF" showed one character more.
    QTest::newRow("plain") << false << false << "ssssssssss\r" << 11;
    QTest::newRow("Receive add LF") << true << false << "ssssssssss\r\n" << 12;
    // The hex view shows no echo text to take away.
    QTest::newRow("Receive as HEX") << false << true << hex << 0;
    QTest::newRow("hex and add LF") << true << true << hex + "\n" << 0;
}

// The device's echo of a wake string is taken off the Data view: each
// deletion is made one character left of the end, so the last one stays.
void TestEngineSteps::echoErase()
{
    QFETCH(bool, addLf);
    QFETCH(bool, asHex);
    QFETCH(QString, shown);
    QFETCH(int, removed);

    EngineRig rig;
    selectModel(rig, QStringLiteral("KM5939"));
    rig.window->findChild<QCheckBox *>(QStringLiteral("checkBox_4"))->setChecked(addLf);
    // Set before the wake-up, so the view shows the echo in the chosen form.
    rig.window->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(asHex);
    rig.window->on_pushButton_12_clicked();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("ssssssssss\r"));

    auto *data = rig.window->findChild<QPlainTextEdit *>(QStringLiteral("textEdit_2"));
    // Text ahead of the echo, drawn into the view before the echo arrives.
    rig.window->appendData(QStringLiteral("earlier bytes|") + shown);
    drawPending(rig.window.get());
    const QString before = data->toPlainText();
    rig.deviceSends("ssssssssss\r\n");
    rig.tick();
    // With n characters shown, the expected text keeps the first n − 1 − removed and the last one.
    const QString expected =
        removed == 0 ? before : before.left(before.size() - 1 - removed) + before.right(1);
    QCOMPARE(data->toPlainText(), expected);
    // An echo is no answer: the wake-up goes on.
    QCOMPARE(rig.window->operationStep, int(StepEnterConfiguration));
    // The echo starts no countdown.
    QCOMPARE(rig.window->timeWaitCountdown, 0);
}

// The bare CR goes out on the first tick after the button, "AT+RESET" on the
// 2001st, whatever the device sends in between, and the work mode switches.
void TestEngineSteps::resetIntoCommunicationOnTick2001()
{
    EngineRig rig;
    // openPort must succeed: with a port the button runs StepResetIntoCommunication rather than
    // only switching mode.
    QVERIFY(rig.openPort());
    rig.window->setBusy(0);
    rig.invoke("on_pushButton_14_clicked");
    QCOMPARE(rig.window->operationStep, int(StepResetIntoCommunication));

    QList<int> ticks;
    QList<QByteArray> sent;
    for (int tick = 1; tick <= 2001; ++tick) {
        // Replies at ticks 500 and 1500 do not change when the next send goes out.
        if (tick == 500)
            rig.deviceSends("OK\r\n");
        if (tick == 1500)
            rig.deviceSends("ERROR\r\n+CSQ: 20,99\r\n");
        rig.tick();
        const QByteArray bytes = rig.takeSent();
        if (!bytes.isEmpty()) {
            ticks.append(tick);
            sent.append(bytes);
        }
        if (tick == 2000) {
            // At tick 2000 the mode is still Configuration and the reset line has not been logged.
            QCOMPARE(rig.window->workMode, int(Configuration));
            QVERIFY(!rig.logHas(
                QStringLiteral(">>>Resetting...Please wait till the device is online!")));
        }
    }
    // Only two sends: the CR on tick 1 and "AT+RESET\r\n" on tick 2001.
    QCOMPARE(ticks, (QList<int>{1, 2001}));
    QCOMPARE(sent, (QList<QByteArray>{"\r", "AT+RESET\r\n"}));
    QVERIFY(rig.logHas(QStringLiteral(">>>Resetting...Please wait till the device is online!")));
    QCOMPARE(rig.window->workMode, int(Communication));
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    QCOMPARE(rig.window->busy, 0);
}

void TestEngineSteps::checkEndsAStep_data()
{
    QTest::addColumn<QString>("start"); // a slot, or empty to enter configuration
    QTest::addColumn<QString>("model");
    // step is the operationStep expected ten ticks after the start.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("success");
    // lateReply is the answer that would have settled the step had it still been running.
    QTest::addColumn<QByteArray>("lateReply");

    const QByteArray ok("OK\r\n");
    QTest::newRow("Version") << "on_pushButton_9_clicked"
                             << "" << int(StepGetVersion) << "Get Version: Success!"
                             << QByteArray("AT+VER\r\nKM5539 V2.2\r\nOK\r\n");
    QTest::newRow("IMEI") << "on_pushButton_15_clicked"
                          << "" << int(StepGetImei) << "Get IMEI: Success!"
                          << QByteArray("867530012345678\r\nOK\r\n");
    QTest::newRow("IMSI") << "on_pushButton_16_clicked"
                          << "" << int(StepGetImsi) << "Get IMSI: Success!"
                          << QByteArray("460001234567890\r\nOK\r\n");
    QTest::newRow("Reput") << "on_pushButton_18_clicked"
                           << "" << int(StepGetTime) << "Get TIME: Success!"
                           << QByteArray("+GETTIME: 2024-03-05/14:07:09\r\n");
    QTest::newRow("Manual") << "on_pushButton_13_clicked"
                            << "" << int(StepSetTime) << "Set TIME: Success!" << ok;
    QTest::newRow("Command") << "on_pushButton_10_clicked"
                             << "" << int(StepGetCommandList) << "Get Command: Success!"
                             << QByteArray("AT+LIST\r\n");
    QTest::newRow("Factory") << "on_pushButton_8_clicked"
                             << "" << int(StepRestoreFactory) << "Restore Factory: Success!" << ok;
    QTest::newRow("Reset Into Communication")
        << "on_pushButton_14_clicked"
        << "" << int(StepResetIntoCommunication)
        << ">>>Resetting...Please wait till the device is online!" << ok;
    // With no start slot and no model, the enter-configuration slot goes straight to the version
    // query.
    QTest::newRow("version query that picks the model")
        << ""
        << "" << int(StepIdentifyModel) << "Get Version: Success!"
        << QByteArray("AT+VER\r\nKM5539 V2.2\r\nOK\r\n");
    // With a model the wake string goes out, and "OKOK" is the reply that would have answered it.
    QTest::newRow("wake-up") << ""
                             << "KM5539" << int(StepEnterConfiguration)
                             << ">>>Into Configuration: Success!" << QByteArray("OKOK\r\n");
}

// "Check" (enabled while busy in batch mode) ends a running step: no success
// line follows, nothing more is sent, and what the device answers late is
// nobody's reply.
void TestEngineSteps::checkEndsAStep()
{
    QFETCH(QString, start);
    QFETCH(QString, model);
    QFETCH(int, step);
    QFETCH(QString, success);
    QFETCH(QByteArray, lateReply);

    EngineRig rig;
    // A port is open so the Reset row runs its step.
    QVERIFY(rig.openPort());
    selectModel(rig, model);
    rig.window->batchMode = 1;
    rig.window->setBusy(0);
    if (start.isEmpty())
        rig.window->on_pushButton_12_clicked();
    else
        rig.invoke(start.toLatin1().constData());
    rig.tick(10);
    QCOMPARE(rig.window->operationStep, step);
    // Ten ticks in, the step is running and something has been sent.
    QVERIFY(!rig.takeSent().isEmpty());

    // on_pushButton_11_clicked is the Check button.
    rig.invoke("on_pushButton_11_clicked");
    // A snapshot of the Log: nothing may be added after Check.
    const QStringList logged = rig.logLines();
    rig.tick();
    rig.deviceSends(lateReply);
    // 2100 ticks run past tick 2001, when the Reset step would send "AT+RESET", and give the other
    // steps time to use the late reply.
    rig.tick(2100);
    QCOMPARE(rig.logLines(), logged);
    QVERIFY(!rig.logHas(success));
    QCOMPARE(rig.takeSent(), QByteArray());
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    QCOMPARE(rig.window->workMode, int(Configuration));
    // Check also clears pendingOperation and busy and stays in Configuration.
    QCOMPARE(rig.window->pendingOperation, int(NoOperation));
    QCOMPARE(rig.window->busy, 0);
}

void TestEngineSteps::moduleCheckCounts_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("timewait");
    QTest::addColumn<bool>("answered");
    // ticks is counted from the item's send to the return to idle.
    QTest::addColumn<int>("ticks"); // from the item's send to the end of the check

    // A time-out below zero is replaced by the one-shot commands' 3000 ticks.
    QTest::newRow("silent, time-out below zero") << "-1"
                                                 << "0" << false << 3000;
    // A time-out that is not a number takes the same 3000 ticks.
    QTest::newRow("silent, time-out no number") << "soon"
                                                << "0" << false << 3000;
    // A pause below zero ends at once: answered on the first tick, idle after 1.
    QTest::newRow("answered, pause below zero") << "300"
                                                << "-1" << true << 1;
}

// The catalogue's check items read their counts as the table rows do: an
// item's time that cannot count down takes the one-shot commands' time-out,
// and such a pause ends at once.
void TestEngineSteps::moduleCheckCounts()
{
    QFETCH(QString, timeout);
    QFETCH(QString, timewait);
    QFETCH(bool, answered);
    QFETCH(int, ticks);

    EngineRig rig;
    // One group holding one ticked item; %1 and %2 take the row's time-out and pause text.
    rig.folder.writeFile(QStringLiteral("check.xml"),
                         QStringLiteral("<root><check><module><group name='G'><item>"
                                        "<check value='2'/><name value='check module type'/>"
                                        "<value value='RADIO A'/><command value='AT+VER'/>"
                                        "<timeout value='%1'/><timewait value='%2'/>"
                                        "<ackok value='OK'/><ackerror value='ERROR'/>"
                                        "</item></group></module></check></root>")
                             .arg(timeout, timewait)
                             .toUtf8());
    QDomDocument catalogue;
    // Loading check.xml into the sectionCheck section fills checkGroups with the one group.
    QVERIFY(rig.window->loadModuleXml(QStringLiteral("check.xml"), &catalogue, sectionCheck));
    QCOMPARE(rig.window->checkGroups.size(), 1);

    // Starts at the step before the check with busy set, so the first tick sends the item's
    // command.
    rig.window->operationStep = StepAtTestBeforeCheck;
    rig.window->setBusy(1);
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
    if (answered)
        rig.deviceSends("RADIO A\r\nOK\r\n");
    QCOMPARE(rig.tickUntil([&] { return rig.window->operationStep == StepIdle; }, 10000), ticks);
    // The success line appears only when the device answered the item.
    QCOMPARE(rig.logHas(QStringLiteral("Check Module Type: Success!")), answered);
    QCOMPARE(rig.window->busy, 0);
}

QTEST_MAIN(TestEngineSteps)
#include "tst_engine_steps.moc"
