// The operation steps stepped tick by tick: the wake-up into configuration,
// the version query that picks the model and the operate mode, the give-ups of
// one-shot commands, and the device command buttons' choices by model.

#include "enginerig.h"
#include "mainwindow.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace {

void selectModel(EngineRig &rig, const QString &model)
{
    auto *models = rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    const int index = model.isEmpty() ? -1 : models->findText(model);
    QVERIFY2(model.isEmpty() || index >= 0, qPrintable(model));
    models->setCurrentIndex(index);
    QCOMPARE(models->currentText(), model);
}

QString currentModel(EngineRig &rig)
{
    return rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"))->currentText();
}

} // namespace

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
    void buttonRefusals_data();
    void buttonRefusals();
    void buttonDuringALoad();
    void resetWithoutAPort();
};

void TestEngineSteps::wakeStringByModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("wake");
    QTest::addColumn<QString>("ackok");

    QTest::newRow("set A") << "KM5539" << QByteArray("+++\r") << "OKOK";
    QTest::newRow("set B") << "RW6539" << QByteArray("+++\r") << "OKOK";
    QTest::newRow("KM5939") << "KM5939" << QByteArray("ssssssssss\r") << "AT+LIST";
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
    rig.window->wakeVariant = WakeTriplePlus;
    rig.window->on_pushButton_12_clicked();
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
        QCOMPARE(rig.takeSent(), wake);
        QCOMPARE(rig.window->awaitingReply, 1);
    }
}

void TestEngineSteps::wakeCycle()
{
    EngineRig rig;
    rig.window->pressTimeInt = 5;
    selectModel(rig, QStringLiteral("KM5539"));
    rig.window->batchMode = 1;
    rig.window->on_pushButton_12_clicked();
    QVERIFY(!rig.logHas(QStringLiteral(">>>Please power on the device!")));

    // One string every pressTimeInt + 1 ticks: the model's, then ten
    // "ssssssssss", five "+++", and over; none of them times out.
    QList<QByteArray> strings;
    QList<int> ticks;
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
        const bool tenS = (i >= 1 && i <= 10) || i == 16;
        QCOMPARE(strings.at(i), tenS ? QByteArray("ssssssssss\r") : QByteArray("+++\r"));
    }
    QCOMPARE(rig.window->wakeVariant, int(WakeTenS));
    QCOMPARE(rig.window->wakeAttempt, 1);
    QCOMPARE(rig.window->replyError, int(NoReplyError));
    QCOMPARE(rig.window->operationStep, int(StepEnterConfiguration));
}

void TestEngineSteps::wakeAnswerAndVersionQuery()
{
    EngineRig rig;
    selectModel(rig, QStringLiteral("KM5939"));
    rig.window->startWait = 10;
    rig.window->on_pushButton_12_clicked();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("ssssssssss\r"));

    // The device's echo of the wake string is taken off the Data view.
    auto *data = rig.window->findChild<QTextEdit *>(QStringLiteral("textEdit_2"));
    rig.window->appendData(QStringLiteral("ab") + QStringLiteral("ssssssssss\r"));
    const int shown = int(data->toPlainText().size());
    rig.deviceSends("ssssssssss\r\n");
    rig.tick();
    QCOMPARE(int(data->toPlainText().size()), shown - 11);

    rig.deviceSends("Configuration mode, AT+LIST lists the commands\r\n");
    rig.tick();
    QCOMPARE(rig.window->timeWaitCountdown, 10);
    QVERIFY(!rig.logHas(QStringLiteral(">>>Into Configuration: Success!")));
    QCOMPARE(rig.tickUntil(
                 [&] { return rig.logHas(QStringLiteral(">>>Into Configuration: Success!")); }),
             11);
    QVERIFY(rig.logHas(QStringLiteral(">>>Get Version...")));
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
    QCOMPARE(rig.window->currentCommand.timeout, 3000);

    rig.deviceSends("AT+VER\r\nKM5939 V1.1\r\nOK\r\n");
    rig.tick();
    QCOMPARE(currentModel(rig), QStringLiteral("KM5939"));
    QCOMPARE(rig.window->timeWaitCountdown, 222);
    QCOMPARE(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Get Version: Success!")); }),
             223);
    QVERIFY(rig.logHas(QStringLiteral("Operate Mode: Single!")));
    QCOMPARE(rig.window->operationStep, int(StepIdle));
}

void TestEngineSteps::operateMode_data()
{
    QTest::addColumn<QString>("banner");
    QTest::addColumn<int>("wakeVariant");
    QTest::addColumn<int>("batchMode");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("thisLine");

    QTest::newRow("set A") << "KM5539 V2.2" << int(WakeTriplePlus) << 0 << "KM5539"
                           << "Operate Mode: Single!" << false;
    QTest::newRow("set A in batch mode") << "KM5639 V2.3" << int(WakeTriplePlus) << 1 << "KM5639"
                                         << "Operate Mode: Single!" << false;
    QTest::newRow("set B") << "KM5539S telvar_v1.3" << int(WakeTriplePlus) << 0 << "KM5539S"
                           << "Operate Mode: Single!" << true;
    QTest::newRow("set B in batch mode")
        << "RW6539 telvar_v2.0" << int(WakeTriplePlus) << 1 << "RW6539"
        << "Operate Mode: Multiple!" << true;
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
    selectModel(rig, QString());
    rig.window->on_pushButton_12_clicked();
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\r\n"));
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
    QCOMPARE(ticks, 4 * 3000);
    QCOMPARE(rig.takeSent(), QByteArray("AT+VER\rAT+VER\rAT+VER\r"));
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    QVERIFY(!rig.logHas(QStringLiteral("Get Version: Success!")));
}

void TestEngineSteps::versionReplyEndings_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("OK after the banner")
        << QByteArray("AT+VER\r\nKM5639 V2.3\r\nOK\r\n") << "KM5639" << true;
    QTest::newRow("BOOTLOADER VERSION without OK")
        << QByteArray("AT+VER\r\nBOOTLOADER VERSION 1.0\r\n") << "KM5939" << true;
    QTest::newRow("OK without a known banner keeps the model")
        << QByteArray("AT+VER\r\nXY-100 V9\r\nOK\r\n") << "KM5939" << true;
    QTest::newRow("KM5569 banner without OK")
        << QByteArray("AT+VER\r\nKM5569 V1.0\r\n") << "KM5569" << false;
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
    spec.timeout = 5;
    rig.addTable({spec});
    rig.window->maxRetry = 0;
    rig.window->multipleOperate = 1;
    rig.window->batchMode = 1;
    rig.window->pendingOperation = LoadOperation;
    rig.window->commandQueue = "AT+A?\r\n";
    rig.window->busy = 1;
    rig.tickUntil([&] { return rig.logHas(QStringLiteral("Load Parameter: Failed!")); }, 20);
    QVERIFY(rig.logHas(QStringLiteral("Alpha ERROR!")));
    QCOMPARE(rig.window->operationStep, int(StepIdentifyModel));
    QCOMPARE(rig.window->batchMode, 0);
    QCOMPARE(rig.window->multipleOperate, 0);

    // The record is empty: no version query, straight to a new Load.
    rig.takeSent();
    rig.tick();
    QVERIFY(rig.logHas(QStringLiteral("Get Version: Success!")));
    QVERIFY(rig.logHas(QStringLiteral("Operate Mode: Single!")));
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    QCOMPARE(rig.window->commandQueue, QByteArray("\n"));
}

void TestEngineSteps::buttonRefusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("wakeVariant");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("refusal");

    const int tenS = WakeTenS;
    const int plus = WakeTriplePlus;
    const QString imei = QStringLiteral("Get IMEI:Current Model Not Support!");
    const QString imsi = QStringLiteral("Get IMSI:Current Model Not Support!");
    const QString getTime = QStringLiteral("Get TIME:Current Model Not Support!");
    const QString setTime = QStringLiteral("Set TIME:Current Model Not Support!");

    QTest::newRow("IMEI KM5939 after ssssssssss")
        << "pushButton_15"
        << "KM5939" << tenS << QByteArray("AT+GSN\r\n") << QString();
    QTest::newRow("IMEI KM5939 after +++") << "pushButton_15"
                                           << "KM5939" << plus << QByteArray() << imei;
    QTest::newRow("IMEI set A") << "pushButton_15"
                                << "KM5539" << tenS << QByteArray() << imei;
    QTest::newRow("IMSI set B") << "pushButton_16"
                                << "KM5569" << tenS << QByteArray() << imsi;
    QTest::newRow("IMSI KM5939") << "pushButton_16"
                                 << "KM5939" << tenS << QByteArray("AT+CIMI\r\n") << QString();
    QTest::newRow("Reput set B") << "pushButton_18"
                                 << "RW6539" << plus << QByteArray("AT+GETTIME\r\n") << QString();
    QTest::newRow("Reput KM5939") << "pushButton_18"
                                  << "KM5939" << tenS << QByteArray() << getTime;
    QTest::newRow("Reput set A") << "pushButton_18"
                                 << "KM5639" << tenS << QByteArray() << getTime;
    QTest::newRow("Manual KM5939") << "pushButton_13"
                                   << "KM5939" << plus << QByteArray() << setTime;
    QTest::newRow("Manual set B") << "pushButton_13"
                                  << "KM5539S" << plus << QByteArray("AT+SETTIME=") << QString();
    QTest::newRow("Command KM5939 waits for OK")
        << "pushButton_10"
        << "KM5939" << tenS << QByteArray("AT+LIST\r\n") << QString();
    QTest::newRow("Version") << "pushButton_9"
                             << "KM5539" << tenS << QByteArray("AT+VER\r\n") << QString();
    QTest::newRow("Factory") << "pushButton_8"
                             << "RW6539" << tenS << QByteArray("AT+FACTORY\r\n") << QString();
}

void TestEngineSteps::buttonRefusals()
{
    QFETCH(QString, button);
    QFETCH(QString, model);
    QFETCH(int, wakeVariant);
    QFETCH(QByteArray, line);
    QFETCH(QString, refusal);

    EngineRig rig;
    selectModel(rig, model);
    rig.window->wakeVariant = wakeVariant;
    rig.window->operationStep = StepIdentifyModel;
    rig.window->commandQueue = "AT+VER\r\n";
    rig.window->setBusy(0);
    rig.window->findChild<QPushButton *>(button)->click();
    if (!refusal.isEmpty()) {
        QVERIFY(rig.logHas(refusal));
        QVERIFY(rig.window->commandQueue.isEmpty());
        QCOMPARE(rig.window->operationStep, int(StepIdle));
        QCOMPARE(rig.window->busy, 0);
        return;
    }
    QVERIFY(rig.window->commandQueue.startsWith(line));
    QCOMPARE(rig.window->currentCommand.kind, int(FixedCommand));
    QCOMPARE(rig.window->currentCommand.timewait, 222);
    QCOMPARE(rig.window->currentCommand.ackerror, QStringLiteral("ERROR"));
    QCOMPARE(rig.window->busy, 1);
    if (button == QLatin1String("pushButton_13")) {
        const QByteArray time = rig.window->commandQueue.mid(11, 19);
        QVERIFY2(
            QDateTime::fromString(QString::fromLatin1(time), QStringLiteral("yyyy-MM-dd/hh:mm:ss"))
                .isValid(),
            time.constData());
        QVERIFY(rig.window->commandQueue.endsWith("\r\n"));
    }
    if (button == QLatin1String("pushButton_10"))
        QCOMPARE(rig.window->currentCommand.ackok, QStringLiteral("OK"));
}

void TestEngineSteps::buttonDuringALoad()
{
    EngineRig rig;
    EngineRow spec;
    spec.name = QStringLiteral("Alpha");
    spec.command = QStringLiteral("A");
    rig.addTable({spec});
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.window->setBusy(0);
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_9"))->click();
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+VER\r\n"));
    QCOMPARE(rig.window->pendingOperation, int(LoadOperation));
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\rAT+VER\r\n"));
    rig.deviceSends("AT+VER\r\nKM5539 V2.2\r\nOK\r\n");
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Get Version: Success!")); },
                          300) > 0);
    rig.tick(10);
    QVERIFY(!rig.logHas(QStringLiteral("Load Parameter: Completed!")));
    QCOMPARE(rig.window->busy, 0);

    // Outside Configuration mode the buttons do nothing.
    rig.window->workMode = Communication;
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_9"))->setEnabled(true);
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
    rig.window->findChild<QPushButton *>(QStringLiteral("pushButton_14"))->click();
    QCOMPARE(rig.window->operationStep, int(StepIdle));
}

QTEST_MAIN(TestEngineSteps)
#include "tst_engine_steps.moc"
