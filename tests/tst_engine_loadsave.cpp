// Load, Save and the channel lines: what each queues from the tables.

#include "enginerig.h"
#include "mainwindow.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Builds one row spec for EngineRig::addTable. The value defaults to an empty string and check
// defaults to 0. These tests pass 2 for a ticked row; isRowChecked reports exactly those rows as
// ticked.
EngineRow row(const QString &name, const QString &command, const QString &value = QString(),
              int check = 0)
{
    EngineRow spec;
    spec.name = name;
    spec.command = command;
    spec.value = value;
    spec.check = check;
    return spec;
}

// Collects the ticked state of every row in table order, so one QCOMPARE can show which rows a
// Load or Save ticked or unticked. A table with no rows gives an empty list.
QList<bool> checks(const XmlNodeModel *model)
{
    QList<bool> result;
    for (int r = 0; r < model->rowCount(QModelIndex()); ++r)
        result.append(model->isRowChecked(r));
    return result;
}

} // namespace

// Presses Load (on_pushButton_7_clicked) and Save (on_pushButton_6_clicked) on tables built by
// EngineRig and asserts what they leave behind: the bytes in commandQueue, the row ticks, the Log
// and the mode fields. Tables added with the second addTable argument true feed the AT+CHANNEL
// lines of the shown pass page; an imported modelDoc feeds one line per page.
class TestEngineLoadSave : public QObject
{
    Q_OBJECT

private slots:
    void loadQueuesTheCheckedRows_data();
    void loadQueuesTheCheckedRows();
    void nothingToLoad();
    void zigbeeOneWayCommands();
    void saveQueuesSetLines();
    void saveChannelLine_data();
    void saveChannelLine();
    void saveInCommunicationMode();
    void saveAfterAnImport_data();
    void saveAfterAnImport();
    void multipleOperateQueuesNothing();
    void channelCommandWithoutAPage();
    void channelLoadQueuesTheQuery();
    void lineBreaksAreNeverSent_data();
    void lineBreaksAreNeverSent();
    void channelSeparatorsInValues_data();
    void channelSeparatorsInValues();
    void importedChannelValueBreakingItsField_data();
    void importedChannelValueBreakingItsField();
    void channelLoadWhileBusy();
};

// Each row pairs a batchMode with the exact queue expected from the same four rows in two tables.
void TestEngineLoadSave::loadQueuesTheCheckedRows_data()
{
    QTest::addColumn<int>("batchMode");
    QTest::addColumn<QByteArray>("queued");

    // Outside batch mode the slot checks every row first.
    QTest::newRow("single") << 0 << QByteArray("AT+A?\r\nAT+B?\r\nAT+A?\r\nAT+C?\r\n");
    // In batch mode the existing ticks decide. Beta is the only row added with check 2, so its
    // query is all that is queued.
    QTest::newRow("batch") << 1 << QByteArray("AT+B?\r\n");
}

// Load turns each row's command into "AT+<command>?\r\n", in table order and across tables. Two
// rows with the same command each give a line, so the single-mode queue is A, B, A, C.
void TestEngineLoadSave::loadQueuesTheCheckedRows()
{
    QFETCH(int, batchMode);
    QFETCH(QByteArray, queued);

    EngineRig rig;
    // batchMode is set before the click because the slot reads it to choose between ticking every
    // row and keeping the ticks as they are.
    rig.window->batchMode = batchMode;
    // Two rows with one command both go out; hidden pages are tables like any other.
    rig.addTable({row("Alpha", "A"), row("Beta", "B", QString(), 2), row("Alpha 2", "A")});
    rig.addTable({row("Gamma", "C")});
    rig.invoke("on_pushButton_7_clicked");
    QCOMPARE(rig.window->commandQueue, queued);
    QCOMPARE(rig.window->transferMode, int(TransferRead));
    QCOMPARE(rig.window->pendingOperation, int(LoadOperation));
    // Load only queues here: operationStep stays StepIdle and nothing reaches the device until the
    // rig ticks.
    QCOMPARE(rig.window->operationStep, int(StepIdle));
    QVERIFY(rig.logHas(QStringLiteral(">>>Load Parameter,Please Wait...")));
}

void TestEngineLoadSave::nothingToLoad()
{
    EngineRig rig;
    rig.window->batchMode = 1;
    // Preset so the last compare can show that a refused Load leaves pendingOperation as it found
    // it, while transferMode is still switched to read.
    rig.window->pendingOperation = SaveOperation;
    rig.addTable({row("Alpha", "A")});
    // Batch mode and the only row unticked leave Load nothing to queue, so it logs the selection
    // error and busy stays 0.
    rig.invoke("on_pushButton_7_clicked");
    QVERIFY(rig.window->commandQueue.isEmpty());
    QVERIFY(rig.logHas(QStringLiteral("ERROR: Please select parameter!")));
    QCOMPARE(rig.window->busy, 0);
    QCOMPARE(rig.window->transferMode, int(TransferRead));
    QCOMPARE(rig.window->pendingOperation, int(SaveOperation));
}

// The three rows differ only in their command. Load leaves out the "fc019106" row and unticks it,
// and Save does the same to the "fc009104c4d4" row. The "X" row goes out both ways.
void TestEngineLoadSave::zigbeeOneWayCommands()
{
    EngineRig rig;
    XmlNodeModel *table = rig.addTable({row("Write only", "fc019106", QStringLiteral("1"), 2),
                                        row("Read only", "fc009104c4d4", QStringLiteral("2"), 2),
                                        row("Both", "X", QStringLiteral("3"), 2)});
    rig.invoke("on_pushButton_7_clicked");
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+fc009104c4d4?\r\nAT+X?\r\n"));
    QCOMPARE(checks(table), (QList<bool>{false, true, true}));

    // Ticks all three rows again before Save. Save queues only ticked rows, so without this the
    // row that Load unticked would be missing from the expected Save queue.
    table->setAllRowChecks(2);
    rig.invoke("on_pushButton_6_clicked");
    // Save lines take the form "AT+<command>=<value>\r\n", with each row's value cell after the
    // '='.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+fc019106=1\r\nAT+X=3\r\n"));
    QCOMPARE(checks(table), (QList<bool>{true, false, true}));
}

// Save sends Server and Mode, which were added with check 2, and skips Apn. Mode's empty value
// gives "AT+MODE=" with nothing after the '='.
void TestEngineLoadSave::saveQueuesSetLines()
{
    EngineRig rig;
    XmlNodeModel *table = rig.addTable({row("Server", "SERVER", QStringLiteral("1.2.3.4:80"), 2),
                                        row("Apn", "APN", QStringLiteral("cmnet")),
                                        row("Mode", "MODE", QString(), 2)});
    // A name left over in the command record. The isEmpty check afterwards shows that Save clears
    // the record before queuing.
    rig.window->currentCommand.name = QStringLiteral("left over");
    rig.invoke("on_pushButton_6_clicked");
    // Rows are not checked for a Save: the user's edits decide.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+SERVER=1.2.3.4:80\r\nAT+MODE=\r\n"));
    QCOMPARE(checks(table), (QList<bool>{true, false, true}));
    QCOMPARE(rig.window->pendingOperation, int(SaveOperation));
    QCOMPARE(rig.window->transferMode, int(TransferWrite));
    // Once Save has queued lines it leaves the window busy (1) and in write transfer with a
    // pending Save.
    QCOMPARE(rig.window->busy, 1);
    QVERIFY(rig.window->currentCommand.name.isEmpty());
    QVERIFY(rig.logHas(QStringLiteral(">>>Save Parameter,Please Wait...")));
}

// checkedRow is an index across both channel tables: 0–1 are the serial rows, 2–4 the polling
// rows, and -1 ticks none. serialPort is the text of the SerialPort value cell.
void TestEngineLoadSave::saveChannelLine_data()
{
    QTest::addColumn<int>("checkedRow");
    QTest::addColumn<QString>("serialPort");
    QTest::addColumn<QByteArray>("queued");

    // Row 3 is DataBits, and ticking any one channel row sends the whole page. Trace: page 2,
    // SlaveId 1, SerialPort "0" sent as 1, 9600 and 8 give "AT+CHANNEL=2,1,1,9600,8;". The
    // read-only row's 7 is left out.
    QTest::newRow("one checked row") << 3 << "0" << QByteArray("AT+CHANNEL=2,1,1,9600,8;\r\n");
    // The line carries the SerialPort cell plus one: "3" goes out as 4, just as "0" went out as 1.
    QTest::newRow("serial port counts from 1")
        << 0 << "3" << QByteArray("AT+CHANNEL=2,1,4,9600,8;\r\n");
    // Text that is not a number goes out as 1, the same as "0".
    QTest::newRow("serial port not a number")
        << 0 << "x" << QByteArray("AT+CHANNEL=2,1,1,9600,8;\r\n");
    // With no channel row ticked and Apn unticked, nothing is queued and the selection error is
    // logged.
    QTest::newRow("nothing checked") << -1 << "0" << QByteArray();
}

void TestEngineLoadSave::saveChannelLine()
{
    QFETCH(int, checkedRow);
    QFETCH(QString, serialPort);
    QFETCH(QByteArray, queued);

    EngineRig rig;
    // Makes pass page 2 the open page; its number is the first field of the channel line.
    rig.showPass(2);
    rig.addTable({row("Apn", "APN", QStringLiteral("cmnet"))});
    QList<EngineRow> serial = {row("SlaveId", "", QStringLiteral("1")),
                               row("SerialPort", "", serialPort)};
    QList<EngineRow> polling = {row("Series Rate", "", QStringLiteral("9600")),
                                row("DataBits", "", QStringLiteral("8")),
                                row("Read only", "fc009108a8b8", QStringLiteral("7"), 2)};
    // Maps the flat index onto the two lists: checkedRow 3 ticks polling[1], DataBits.
    if (checkedRow >= 0 && checkedRow < 2)
        serial[checkedRow].check = 2;
    else if (checkedRow >= 2)
        polling[checkedRow - 2].check = 2;
    // true adds the table as a channel table of the shown page, not as a parameter table, so it
    // yields one AT+CHANNEL line rather than one line per row.
    rig.addTable(serial, true);
    XmlNodeModel *second = rig.addTable(polling, true);

    rig.invoke("on_pushButton_6_clicked");
    QCOMPARE(rig.window->commandQueue, queued);
    // A read-only row is left out and unchecked.
    QVERIFY(!second->isRowChecked(2));
    // The channel line is not logged.
    QVERIFY(!rig.logLines().join(QLatin1Char('\n')).contains(QLatin1String("AT+CHANNEL")));
    // The selection error is logged exactly when the queue ends up empty.
    QCOMPARE(rig.logHas(QStringLiteral("ERROR: Please select parameter!")), queued.isEmpty());
}

// In Communication mode neither button queues anything.
void TestEngineLoadSave::saveInCommunicationMode()
{
    EngineRig rig;
    rig.addTable({row("Apn", "APN", QStringLiteral("cmnet"), 2)});
    rig.window->workMode = Communication;
    rig.window->busy = 0;
    rig.invoke("on_pushButton_6_clicked");
    // After Save, transferMode reads write, and the Load below leaves it there, unlike the Load in
    // nothingToLoad.
    QCOMPARE(rig.window->transferMode, int(TransferWrite));
    QVERIFY(rig.window->commandQueue.isEmpty());
    QCOMPARE(rig.window->busy, 0);
    // Save in this mode logs nothing at all, not even the selection error.
    QVERIFY(rig.logLines().isEmpty());

    rig.invoke("on_pushButton_7_clicked");
    QCOMPARE(rig.window->transferMode, int(TransferWrite));
    QVERIFY(rig.window->commandQueue.isEmpty());
}

// Only the first model's import sends channel lines; any other model sends just the parameter
// line.
void TestEngineLoadSave::saveAfterAnImport_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("RW6539") << "RW6539";
    QTest::newRow("other model") << "KM5539";
}

void TestEngineLoadSave::saveAfterAnImport()
{
    QFETCH(QString, model);

    EngineRig rig;
    // findText must succeed: setCurrentIndex(-1) would clear the selection and the branch below
    // would test the wrong model.
    auto *models = rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    QVERIFY(models->findText(model) >= 0);
    models->setCurrentIndex(models->findText(model));

    // An imported file: pass1 is missing; pass19 holds two tables.
    QDomDocument &file = rig.window->modelDoc;
    // The file gives pass0 SlaveId 5 and SerialPort 1, has no pass1, and gives pass19 two tables
    // holding A and B.
    file.setContent(QByteArray("<modelall>"
                               "<pass0><t><r><check value='0'/><name value='SlaveId'/>"
                               "<value value='5'/></r><r><check value='0'/>"
                               "<name value='SerialPort'/><value value='1'/></r></t></pass0>"
                               "<pass19><t><r><check value='0'/><name value='A'/>"
                               "<value value='a'/></r></t>"
                               "<u><r><check value='0'/><name value='B'/><value value='b'/></r>"
                               "</u></pass19>"
                               "</modelall>"));
    // One ticked parameter row, so every model's queue starts with "AT+APN=cmnet\r\n".
    rig.addTable({row("Apn", "APN", QStringLiteral("cmnet"), 2)});
    // The page rebuild of the import left the tables of channel 0.
    XmlNodeModel *shown = rig.addTable({row("SlaveId", "", QStringLiteral("1"), 2)}, true);
    rig.showPass(0);
    // Marks the Save as following an import; the Save clears the flag again.
    rig.window->importInProgress = true;

    rig.invoke("on_pushButton_6_clicked");
    QVERIFY(!rig.window->importInProgress);
    // Splitting at '\n' leaves each line ending in '\r', plus one empty last element after the
    // final "\r\n".
    const QList<QByteArray> lines = rig.window->commandQueue.split('\n');
    QCOMPARE(lines.first(), QByteArray("AT+APN=cmnet\r"));
    if (model != QLatin1String("RW6539")) {
        QCOMPARE(rig.window->commandQueue, QByteArray("AT+APN=cmnet\r\n"));
        // For the other model the channel table of page 0 stays in channelModels; no off-screen
        // build replaced it.
        QVERIFY(rig.window->channelModels.contains(shown));
        return;
    }

    // One line per pass page 0 to 19, each also in the Log.
    QCOMPARE(lines.size(), 1 + 20 + 1);
    // Page 0 comes from the file, not from the shown table's SlaveId 1: SlaveId 5, and SerialPort
    // 1 sent as 2.
    QCOMPARE(lines.at(1), QByteArray("AT+CHANNEL=0,5,2;\r"));
    // Page 1 is absent from the file, so its line holds the page number and an empty field list.
    QCOMPARE(lines.at(2), QByteArray("AT+CHANNEL=1,;\r"));
    // Page 19 joins the values of its two tables in document order: a, then b.
    QCOMPARE(lines.at(20), QByteArray("AT+CHANNEL=19,a,b;\r"));
    // In this case each channel line is also written to the Log, once per page: 20 lines in all.
    QVERIFY(rig.logLines().filter(QStringLiteral("AT+CHANNEL=")).size() == 20);
    QVERIFY(rig.logLines().filter(QStringLiteral("AT+CHANNEL=19,a,b;")).size() == 1);
    // The off-screen tables of the last page stay in channelModels.
    QCOMPARE(rig.window->channelModels.size(), 2);
    // The second off-screen table of page 19 holds the row named B.
    QCOMPARE(rig.window->channelModels.at(1)->childValue(0, QStringLiteral("name")),
             QStringLiteral("B"));
    QVERIFY(rig.window->channelTabs);
    // The off-screen channelTabs exists but is never shown.
    QVERIFY(!rig.window->channelTabs->isVisible());
    // Earlier off-screen builds are freed once nothing refers to them.
    QCOMPARE(rig.window
                 ->findChildren<QTabWidget *>(QStringLiteral("offscreenChannelTabs"),
                                              Qt::FindDirectChildrenOnly)
                 .size(),
             1);

    // They belong to no opened page: a plain Save with one of their rows
    // ticked sends no channel line.
    rig.window->resetCommandEngine();
    // Ticks a row of an off-screen page-19 table. The Save that follows still queues only the APN
    // line.
    rig.window->channelModels.first()->setRowChecked(0, 2);
    rig.invoke("on_pushButton_6_clicked");
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+APN=cmnet\r\n"));
}

// With multipleOperate set, Save queues nothing and keeps both the ticks and the import flag. Load
// also queues nothing but unticks every row. Each logs the selection error, and busy stays 0.
void TestEngineLoadSave::multipleOperateQueuesNothing()
{
    EngineRig rig;
    rig.window->multipleOperate = 1;
    rig.window->importInProgress = true;
    XmlNodeModel *table = rig.addTable({row("Alpha", "A", QString(), 2), row("Beta", "B")});
    rig.invoke("on_pushButton_6_clicked");
    QVERIFY(rig.window->commandQueue.isEmpty());
    QVERIFY(rig.logHas(QStringLiteral("ERROR: Please select parameter!")));
    QCOMPARE(checks(table), (QList<bool>{true, false}));
    QVERIFY(rig.window->importInProgress);

    rig.invoke("on_pushButton_7_clicked");
    QVERIFY(rig.window->commandQueue.isEmpty());
    QCOMPARE(checks(table), (QList<bool>{false, false}));
    // One selection error per button: two lines in the Log.
    QCOMPARE(rig.logLines().count(QStringLiteral("ERROR: Please select parameter!")), 2);
    QCOMPARE(rig.window->busy, 0);
}

void TestEngineLoadSave::channelCommandWithoutAPage()
{
    EngineRig rig;
    QDomDocument empty;
    // With an empty document, buildChannelCommand returns false and queues nothing, yet
    // channelTabs is non-null afterwards.
    QVERIFY(!rig.window->buildChannelCommand(3, &empty, QStringLiteral("tree")));
    QVERIFY(rig.window->commandQueue.isEmpty());
    QVERIFY(rig.window->channelTabs);

    QDomDocument file;
    file.setContent(QByteArray("<m><pass3/></m>"));
    // With a document holding an empty pass3, the call returns true. Given "other" it queues
    // nothing, while "pass0" queues a line.
    QVERIFY(rig.window->buildChannelCommand(3, &file, QStringLiteral("other")));
    QVERIFY(rig.window->commandQueue.isEmpty());
    QVERIFY(rig.window->buildChannelCommand(3, &file, QStringLiteral("pass0")));
    // Page 3 has no fields, so its line is the page number, a comma and ';'.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+CHANNEL=3,;\r\n"));
    // An empty page builds no tables, so channelModels stays empty.
    QVERIFY(rig.window->channelModels.isEmpty());
}

void TestEngineLoadSave::channelLoadQueuesTheQuery()
{
    EngineRig rig;
    // Idle, as after the first Load.
    rig.window->setBusy(0);
    // loadChannels queues the single query "AT+CHANNEL?\r\n" as a Load and marks the window busy.
    rig.window->loadChannels();
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+CHANNEL?\r\n"));
    QCOMPARE(rig.window->pendingOperation, int(LoadOperation));
    QCOMPARE(rig.window->busy, 1);

    // Empties the queue and state so the next call starts from nothing.
    rig.window->resetCommandEngine();
    rig.window->workMode = Communication;
    rig.window->portOpened = 1;
    rig.window->loadChannels();
    // In Communication mode with a port open, loadChannels queues nothing.
    QVERIFY(rig.window->commandQueue.isEmpty());
}

void TestEngineLoadSave::lineBreaksAreNeverSent_data()
{
    QTest::addColumn<QString>("value");
    // Each value holds CR, LF or both. Three of them carry a further AT line after the break, and
    // the last is a bare CR LF.
    QTest::newRow("CR LF") << "CMNET\r\nAT+FACTORY";
    QTest::newRow("CR") << "CMNET\rAT+FACTORY";
    QTest::newRow("LF") << "CMNET\nAT+FACTORY";
    QTest::newRow("a break alone") << "\r\n";
}

// A value holding a line break is never sent: its row is reported and left
// out, and every other row goes out as it would.
void TestEngineLoadSave::lineBreaksAreNeverSent()
{
    QFETCH(QString, value);

    EngineRig rig;
    // Page 1 is shown, so the channel table below belongs to an open page and would otherwise be
    // sent.
    rig.showPass(1);
    XmlNodeModel *table =
        rig.addTable({row("Server", "SERVER", QStringLiteral("1.2.3.4"), 2),
                      row("Apn", "APN", value, 2), row("Mode", "MODE", QStringLiteral("1"), 2)});
    XmlNodeModel *channels =
        rig.addTable({row("SlaveId", "", value, 2), row("Rate", "", QStringLiteral("9600"))}, true);
    rig.invoke("on_pushButton_6_clicked");
    // Only Server and Mode are queued: Apn and the whole channel page are refused.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+SERVER=1.2.3.4\r\nAT+MODE=1\r\n"));
    // Each refusal is logged as "<name> ERROR!", parameter rows before channel rows, and both come
    // before the Save announcement.
    QCOMPARE(rig.logLines(),
             (QStringList{QStringLiteral("Apn ERROR!"), QStringLiteral("SlaveId ERROR!"),
                          QStringLiteral(">>>Save Parameter,Please Wait...")}));
    // The cells keep what they hold, and the refused rows stay checked.
    QCOMPARE(table->childValue(1, QStringLiteral("value")), value);
    QVERIFY(table->isRowChecked(1));
    QVERIFY(channels->isRowChecked(0));

    // The rest of the Save runs and completes.
    for (int line = 0; line < 2; ++line) {
        // Each of the two lines is sent on one tick, answered "OK", and given another tick to take
        // the reply.
        rig.tick();
        rig.deviceSends("OK\r\n");
        rig.tick();
    }
    // tickUntil returns how many ticks it spent; a positive count here means the completion line
    // appeared within 10 ticks.
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Save Parameter: Completed!")); },
                          10) > 0);
    // takeSent returns all bytes written to the device since its last call: both lines, whole.
    QCOMPARE(rig.takeSent(), QByteArray("AT+SERVER=1.2.3.4\r\nAT+MODE=1\r\n"));

    // Nothing left to send once the refused rows are the only ones checked.
    table->setAllRowChecks(0);
    // Leaves the refused Apn row as the only ticked row.
    table->setRowChecked(1, 2);
    channels->setAllRowChecks(0);
    rig.invoke("on_pushButton_6_clicked");
    QVERIFY(rig.window->commandQueue.isEmpty());
    QVERIFY(rig.logHas(QStringLiteral("ERROR: Please select parameter!")));
    QCOMPARE(rig.window->busy, 0);

    // A command cell that holds a line break is not queried.
    table->setChildValue(0, QStringLiteral("command"), QStringLiteral("SERVER?") + value);
    rig.invoke("on_pushButton_7_clicked");
    // Outside batch mode Load ticks every row and checks the command cells, not the values. Apn's
    // value still holds the break, yet its query goes out, while Server, whose command now holds
    // the break, is refused.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+APN?\r\nAT+MODE?\r\n"));
    QVERIFY(rig.logHas(QStringLiteral("Server ERROR!")));
}

void TestEngineLoadSave::channelSeparatorsInValues_data()
{
    QTest::addColumn<QString>("value");
    // Each value holds a ',' or a ';', alone or inside other text.
    QTest::newRow("decimal comma") << "0,5";
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("comma alone") << ",";
    QTest::newRow("semicolon alone") << ";";
}

// A channel value holding a ',' or a ';' would set the wrong fields of its
// page: the page is not sent and the row is reported. A parameter line
// carries one value, which goes out as it is.
void TestEngineLoadSave::channelSeparatorsInValues()
{
    QFETCH(QString, value);

    EngineRig rig;
    rig.showPass(4);
    // The parameter row's value holds the same separator yet goes out unchanged.
    rig.addTable({row("Server", "SOCKA", value, 2)});
    XmlNodeModel *channels =
        rig.addTable({row("SlaveId", "", QStringLiteral("1")), row("Scalling", "", value, 2),
                      row("Default value", "", QStringLiteral("<NONE>"))},
                     true);
    rig.invoke("on_pushButton_6_clicked");
    // For "0,5" the queue is "AT+SOCKA=0,5\r\n". No channel line follows, because the page was
    // refused.
    QCOMPARE(rig.window->commandQueue, (QStringLiteral("AT+SOCKA=") + value + "\r\n").toLatin1());
    // Only the channel row holding the separator is reported. The "<NONE>" in Default value draws
    // no report.
    QCOMPARE(rig.logLines(), (QStringList{QStringLiteral("Scalling ERROR!"),
                                          QStringLiteral(">>>Save Parameter,Please Wait...")}));
    QCOMPARE(channels->childValue(1, QStringLiteral("value")), value);
    QVERIFY(channels->isRowChecked(1));

    // The refused page alone is nothing to send.
    rig.window->parameterModels.first()->setAllRowChecks(0);
    // With the parameter row unticked only the refused page is left, so Save queues nothing and
    // logs the selection error.
    rig.invoke("on_pushButton_6_clicked");
    QVERIFY(rig.window->commandQueue.isEmpty());
    QVERIFY(rig.logHas(QStringLiteral("ERROR: Please select parameter!")));
    QCOMPARE(rig.window->busy, 0);
}

void TestEngineLoadSave::importedChannelValueBreakingItsField_data()
{
    QTest::addColumn<QString>("value");
    // Values that break their field: a line break followed by another AT line, a comma, a
    // semicolon.
    QTest::newRow("line break") << "5\r\nAT+FACTORY";
    QTest::newRow("decimal comma") << "0,5";
    QTest::newRow("semicolon") << "a;b";
}

// The channel lines of an imported file: a page holding a value that breaks
// its field is left out and its row reported; the other pages go out.
void TestEngineLoadSave::importedChannelValueBreakingItsField()
{
    QFETCH(QString, value);

    EngineRig rig;
    auto *models = rig.window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    models->setCurrentIndex(models->findText(QStringLiteral("RW6539")));
    QDomDocument &file = rig.window->modelDoc;
    // pass0's SlaveId starts empty and gets the data row's text through setAttribute below. An XML
    // parser turns CR and LF inside an attribute value into spaces, so the line break could not be
    // written into this string.
    file.setContent(QByteArray("<modelall>"
                               "<pass0><t><r><check value='0'/><name value='SlaveId'/>"
                               "<value value=''/></r></t></pass0>"
                               "<pass1><t><r><check value='0'/><name value='SlaveId'/>"
                               "<value value='6'/></r></t></pass1>"
                               "</modelall>"));
    file.documentElement()
        .firstChildElement(QStringLiteral("pass0"))
        .elementsByTagName(QStringLiteral("value"))
        .at(0)
        .toElement()
        .setAttribute(QStringLiteral("value"), value);
    rig.window->importInProgress = true;
    rig.invoke("on_pushButton_6_clicked");
    const QList<QByteArray> lines = rig.window->commandQueue.split('\n');
    // Pages 1 to 19 remain, 19 lines plus the empty last element; page 0 is dropped. No APN line
    // comes first, because no parameter table was added.
    QCOMPARE(lines.size(), 19 + 1);
    // Page 1 comes first: SlaveId 6 and nothing more.
    QCOMPARE(lines.first(), QByteArray("AT+CHANNEL=1,6;\r"));
    // The AT line that followed the break never reaches the queue.
    QVERIFY(!rig.window->commandQueue.contains("FACTORY"));
    QVERIFY(!rig.window->commandQueue.contains("AT+CHANNEL=0"));
    QVERIFY(rig.logHas(QStringLiteral("SlaveId ERROR!")));
    // The refused page's line does not reach the Log either; only the row's "SlaveId ERROR!" does.
    QVERIFY(!rig.logLines().join(QLatin1Char('\n')).contains(QLatin1String("AT+CHANNEL=0")));
}

// While an operation runs, showing a pass page does not start a channel load:
// it would reset the engine under the operation.
void TestEngineLoadSave::channelLoadWhileBusy()
{
    EngineRig rig;
    rig.addTable({row("Alpha", "A"), row("Beta", "B")});
    rig.invoke("on_pushButton_7_clicked");
    // One tick sends the first line up to its CR. The LF stays at the head of the queue, as the
    // next compare shows.
    rig.tick();
    QCOMPARE(rig.takeSent(), QByteArray("AT+A?\r"));
    // Called while the Load runs: it logs the busy line, leaves the queue as it was, and keeps
    // awaitingReply at 1.
    rig.window->loadChannels();
    QVERIFY(rig.logHas(
        QStringLiteral("Channel Parameter: Busy, try again when the operation has ended!")));
    QCOMPARE(rig.window->commandQueue, QByteArray("\nAT+B?\r\n"));
    QCOMPARE(rig.window->awaitingReply, 1);

    // The Load goes on to its end.
    rig.deviceSends("OK\r\n");
    rig.tick();
    // The first "OK" answers A's query and the tick sends the rest of the queue, with the LF left
    // from the first line. The second "OK" answers B.
    rig.deviceSends("OK\r\n");
    QVERIFY(rig.tickUntil([&] { return rig.logHas(QStringLiteral("Load Parameter: Completed!")); },
                          10) > 0);
    QCOMPARE(rig.takeSent(), QByteArray("\nAT+B?\r\n"));

    // Once it has ended, the channel load runs.
    rig.window->loadChannels();
    // With the Load ended, loadChannels queues its query.
    QCOMPARE(rig.window->commandQueue, QByteArray("AT+CHANNEL?\r\n"));

    // Lines still to go hold it back even with the controls released.
    rig.window->resetCommandEngine();
    // A new Load sends its first line. setBusy(0) then releases the controls, but the lines still
    // queued and awaitingReply at 1 make loadChannels refuse again.
    rig.invoke("on_pushButton_7_clicked");
    rig.tick();
    rig.window->setBusy(0);
    rig.window->loadChannels();
    QCOMPARE(rig.window->commandQueue, QByteArray("\nAT+B?\r\n"));
    QCOMPARE(rig.window->awaitingReply, 1);
}

QTEST_MAIN(TestEngineLoadSave)
#include "tst_engine_loadsave.moc"
