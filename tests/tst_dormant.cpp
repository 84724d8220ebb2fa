// The operation steps that nothing in the window enters: the AT tests, close
// echo and the operate-mode query, the version query before a Load, the
// module check over the catalogue's check groups, and the framed read-all and
// write-all. Each test enters its step as the step machine's own code would,
// and plays the device on a pty.

#include "frames.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "modulecheck.h"
#include "pty.h"
#include "scripteddtu.h"
#include "testsupport.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMap>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

// A device that answers whole lines: each line it takes in (up to CR; LF is
// dropped) is looked up in its table; a line without an entry goes
// unanswered. It serves while the test pumps the event loop.
class LineDevice
{
public:
    // Keeps only a reference to the pty; Session declares its pty before its device, so the pty is
    // built first and destroyed last.
    explicit LineDevice(PtyPair &pty) : pty(pty) {}

    // The key is the line as serve() cuts it, without CR or LF: a command sent as "AT\r\n" is
    // looked up as "AT". A second answer for the same line replaces the first, since QMap::insert
    // overwrites.
    void answer(const QByteArray &line, const QByteArray &reply) { replies.insert(line, reply); }
    // With echo on, each finished line is written back with CR LF before its reply, even when the
    // table has no reply for it. Steps that pass over the first line after their command need this
    // to see the real answer.
    void setEcho(bool on) { echo = on; }
    // On each pass of the pump, bytes the pty has received are handled before done is asked. A
    // reply is therefore written within the same pass that completes its line. The result of
    // pumpUntil is passed on. The timeout defaults to 30 seconds.
    bool serveUntil(const std::function<bool()> &done, int timeoutMs = 30000)
    {
        return PtyPair::pumpUntil(
            [&] {
                serve();
                return done();
            },
            timeoutMs);
    }
    // Counts whole lines equal to line. For example, an "AT" sent once and then retried twice
    // counts 3.
    int count(const QByteArray &line) const { return int(lines.count(line)); }

    // Every finished line in order of arrival, including an empty one when a CR comes alone; tests
    // compare it with the exact sequence of commands they expect.
    QList<QByteArray> lines;

private:
    // Resumes at seen, so bytes handled in an earlier pass are not handled again. For "AT\r\n",
    // the bytes 'A' and 'T' build partial, the CR closes the line "AT" and sends any echo and
    // reply, and the LF is skipped. An LF is dropped wherever it stands, so "A\nT\r" still gives
    // "AT".
    void serve()
    {
        const QByteArray &received = pty.received();
        while (seen < received.size()) {
            const char byte = received.at(seen++);
            if (byte == '\n')
                continue;
            if (byte != '\r') {
                partial.append(byte);
                continue;
            }
            lines.append(partial);
            // The echo, when on, goes before the reply in one write.
            QByteArray out = echo ? partial + "\r\n" : QByteArray();
            // value() gives an empty array for a line without an entry, so such a line only gets
            // the echo, or nothing.
            out += replies.value(partial);
            partial.clear();
            // With echo off and no entry, nothing at all is written.
            if (!out.isEmpty())
                pty.write(out);
        }
    }

    PtyPair &pty;
    QMap<QByteArray, QByteArray> replies;
    bool echo = false;
    // Index in pty.received() of the next byte to handle.
    qsizetype seen = 0;
    // Bytes of the current line since the last CR, not counting any LF.
    QByteArray partial;
};

// The window on the pty, with a catalogue, its tree and the model shown.
struct Session
{
    // catalogue: a fixture path, or empty for the bundled catalogue.
    Session(const QString &catalogue, const QString &model, const QStringList &modelFixtures = {})
    {
        // An empty catalogue selects the bundled module.xml; any other value is a fixture path
        // copied in as Model/module.xml.
        if (catalogue.isEmpty())
            folder.addBundled(QStringLiteral("Model/module.xml"));
        else
            folder.addFixture(catalogue, QStringLiteral("Model/module.xml"));
        // The tree file always comes from the bundled set, whatever catalogue is used.
        folder.addBundled(QStringLiteral("Model/tree.xml"));
        // Without fixtures, the bundled file named after the model is used. With fixtures, each is
        // copied under its last path part, so "zigbee/ZB52.xml" becomes Model/ZB52.xml.
        if (modelFixtures.isEmpty())
            folder.addBundled(QStringLiteral("Model/") + model + QStringLiteral(".xml"));
        for (const QString &fixture : modelFixtures)
            folder.addFixture(fixture, QStringLiteral("Model/") + fixture.section('/', -1));
        // The window is made only after every file is in place in the folder.
        window = makeWindow();
        QComboBox *models = window->ui->comboBox_8;
        // Selects the model by its shown text. findText gives -1 for a text that is not listed.
        models->setCurrentIndex(models->findText(model));
        log = new LogRecorder(window->ui->textEdit);
        // openSerialPort is reached only when the pty opened, through the short-circuit of &&.
        // Every test checks opened before doing anything else.
        opened =
            pty.isOpen() && window->openSerialPort(pty.slavePath(), QStringLiteral("9600"),
                                                   QStringLiteral("8"), QStringLiteral("None"),
                                                   QStringLiteral("1"), QStringLiteral("None"), 0);
    }

    // Enters a step with its one-shot command, as the step machine does.
    void enter(int step, const QByteArray &command, int timewait = 100, int timeout = 3000,
               const QString &name = QStringLiteral("Step"))
    {
        // Clears the engine before the new step is set, so state left by a former command is not
        // mixed into this one.
        window->resetCommandEngine();
        window->operationStep = step;
        CommandRecord &record = window->currentCommand;
        record.check = 0;
        record.name = name;
        record.value.clear();
        record.description.clear();
        // The record keeps the command as Latin-1 text, while the queue below gets the raw bytes
        // with their CR LF. An empty command queues nothing, which is how delayedSaveAllRefused
        // starts a step that builds its own frame.
        record.command = QString::fromLatin1(command);
        record.timeout = timeout;
        record.timewait = timewait;
        record.ackok = QStringLiteral("OK");
        record.ackerror = QStringLiteral("ERROR");
        record.kind = FixedCommand;
        // The command goes into the queue only after the record describing it is filled.
        window->commandQueue += command;
        window->setBusy(1);
    }

    // Only the step is checked. busy can still be set when the step is idle, so a test that needs
    // both waits for both.
    bool idle() const { return window->operationStep == StepIdle; }

    // Built in this order: folder, pty, the device bound to that pty, then the window. The window
    // is destroyed first, before the pty and the folder it was given.
    TestFolder folder;
    PtyPair pty;
    LineDevice device{pty};
    std::unique_ptr<MainWindow> window;
    LogRecorder *log = nullptr;
    bool opened = false;
};

// Packs one record: the id as two bytes, low byte first, then one type byte, then the value. For
// example, record(0x29, 1, 07) gives the bytes 29 00 01 07.
QByteArray record(int id, int type, const QByteArray &value)
{
    QByteArray out;
    out.append(char(id & 0xFF));
    out.append(char(id >> 8));
    out.append(char(type));
    return out + value;
}

// ZB52's identity in the ZigBee fixture catalogue; its framed rows.
constexpr int Type52 = 3;
constexpr int Model52 = 4;
constexpr int Version52 = 2;

// The two model files of the ZigBee fixture; Session and offlineWindow both copy them into Model/.
const QStringList ZigbeeModels = {QStringLiteral("zigbee/ZB01.xml"),
                                  QStringLiteral("zigbee/ZB52.xml")};

// A window without a port, showing a model of the ZigBee fixture catalogue.
std::unique_ptr<MainWindow> offlineWindow(TestFolder &folder, const QString &model)
{
    // Only the fixture catalogue and tree are used here. No pty is opened, so steps run only
    // through direct calls to runOperationStep.
    folder.addFixture(QStringLiteral("zigbee/module.xml"), QStringLiteral("Model/module.xml"));
    folder.addFixture(QStringLiteral("zigbee/tree.xml"), QStringLiteral("Model/tree.xml"));
    for (const QString &fixture : ZigbeeModels)
        folder.addFixture(fixture, QStringLiteral("Model/") + fixture.section('/', -1));
    auto window = makeWindow();
    window->ui->comboBox_8->setCurrentIndex(window->ui->comboBox_8->findText(model));
    // Clears the log after the window is built, so tests see only the text written by the step
    // they run.
    window->ui->textEdit->clear();
    return window;
}

} // namespace

// QTest runs each slot as a case. A slot ending in _data supplies the rows that its namesake
// fetches with QFETCH.
class tst_Dormant : public QObject
{
    Q_OBJECT

private slots:
    void checkItemKind_data();
    void checkItemKind();
    void checkLine_data();
    void checkLine();

    void atTest_data();
    void atTest();
    void atTestPassesOverTheFirstLine();
    void closeEchoThenOperateMode();
    void versionThenLoad();
    void moduleCheck_data();
    void moduleCheck();
    void moduleCheckOverAFixture_data();
    void moduleCheckOverAFixture();
    void moduleCheckCardBeforeModuleType_data();
    void moduleCheckCardBeforeModuleType();
    void moduleCheckWithoutGroups();
    void binaryLoad_data();
    void binaryLoad();
    void binarySaveRule_data();
    void binarySaveRule();
    void delayedSaveAll();
    void delayedSaveAllRefused_data();
    void delayedSaveAllRefused();
    void delayedSaveAllSleepsFirst();

private:
    BoxAnswerer answerer;
};

// The rows show that a kind is matched whatever the case, but the spacing must match exactly:
// "check  card" with two blanks is Other, and so is an empty name.
void tst_Dormant::checkItemKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");

    QTest::newRow("module type") << "check module type" << int(CheckItemKind::ModuleType);
    QTest::newRow("card, other case") << "Check Card" << int(CheckItemKind::Card);
    QTest::newRow("signal, upper case") << "CHECK SIGNAL" << int(CheckItemKind::Signal);
    QTest::newRow("extra blank") << "check  card" << int(CheckItemKind::Other);
    QTest::newRow("empty") << "" << int(CheckItemKind::Other);
    QTest::newRow("other") << "check battery" << int(CheckItemKind::Other);
}

void tst_Dormant::checkItemKind()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    // The global function is reached with :: because the slot has the same name. The enum is cast
    // to int for the comparison.
    QCOMPARE(int(::checkItemKind(name)), kind);
}

void tst_Dormant::checkLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");

    // The kinds go in as ints because the column is declared int.
    const int type = int(CheckItemKind::ModuleType);
    const int card = int(CheckItemKind::Card);
    const int signal = int(CheckItemKind::Signal);
    // For a module type, the value only needs to appear in the line. "radio a fw1" passes for
    // "RADIO A", whatever the case and the blanks.
    QTest::newRow("type in the banner") << type << "KM5539 V2.2"
                                        << "KM5539" << true;
    QTest::newRow("type ignoring case and blanks") << type << "radio a fw1"
                                                   << "RADIO A" << true;
    QTest::newRow("type missing") << type << "KM5569 V1.0"
                                  << "KM5539" << false;
    QTest::newRow("card ready") << card << "+CPIN: READY"
                                << "READY" << true;
    QTest::newRow("card not inserted") << card << "+CPIN: NOT INSERTED"
                                       << "READY" << false;
    QTest::newRow("other kind never passes") << int(CheckItemKind::Other) << "SN"
                                             << "SN" << false;
    // For a signal, the number between the colon and the comma after it must fall in one of the
    // ';'-separated a~b ranges, both ends included. For "+CSQ: 20,99" and "10~31", 20 lies in
    // 10..31, so it passes; 32 does not.
    QTest::newRow("signal in range") << signal << "+CSQ: 20,99"
                                     << "10~31" << true;
    QTest::newRow("signal below") << signal << "+CSQ: 5,99"
                                  << "10~31" << false;
    QTest::newRow("signal lower end") << signal << "+CSQ: 10,99"
                                      << "10~31" << true;
    QTest::newRow("signal upper end") << signal << "+CSQ: 31,99"
                                      << "10~31" << true;
    QTest::newRow("signal above") << signal << "+CSQ: 32,99"
                                  << "10~31" << false;
    QTest::newRow("second range") << signal << "+CSQ: 25,0"
                                  << "1~3;20~31" << true;
    QTest::newRow("between ranges") << signal << "+CSQ: 10,0"
                                    << "1~3;20~31" << false;
    QTest::newRow("blanks in the ranges") << signal << "+CSQ: 25,0"
                                          << " 1~3; 20 ~ 31" << true;
    QTest::newRow("range without tilde") << signal << "+CSQ: 20,0"
                                         << "20" << false;
    QTest::newRow("range without tilde is 65535") << signal << "+CSQ: 65535,0"
                                                  << "20" << true;
    // Each malformed line fails: a missing colon, a missing comma, a comma only before the colon,
    // a non-number, or an empty number.
    QTest::newRow("no colon") << signal << "CSQ 20,99"
                              << "10~31" << false;
    QTest::newRow("no comma") << signal << "+CSQ: 20"
                              << "10~31" << false;
    QTest::newRow("comma only before the colon") << signal << "a,b: 20"
                                                 << "10~31" << false;
    QTest::newRow("not a number") << signal << "+CSQ: x,99"
                                  << "10~31" << false;
    QTest::newRow("empty number") << signal << "+CSQ:,99"
                                  << "0~31" << false;
}

void tst_Dormant::checkLine()
{
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(QString, value);
    QFETCH(bool, passes);
    QCOMPARE(checkLinePasses(CheckItemKind(kind), line, value), passes);
}

void tst_Dormant::atTest_data()
{
    QTest::addColumn<int>("batch");
    // Batch mode decides whether a passing AT test goes on to a Load or leaves the window ready
    // for editing.
    QTest::newRow("single operate mode: Load") << 0;
    QTest::newRow("batch mode: no Load") << 1;
}

void tst_Dormant::atTest()
{
    QFETCH(int, batch);
    Session session(QString(), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    MainWindow &window = *session.window;
    window.batchMode = batch;
    // Set to 1 before the step so the test can show the step sets it back to 0 when it logs single
    // operate mode.
    window.multipleOperate = 1;
    // Echo is on because the AT step takes the first line after its command as the echo.
    session.device.setEcho(true);
    session.device.answer("AT", "OK\r\n");

    session.enter(StepAtTest, "AT\r\n", 100, 3000, QStringLiteral("AT Test"));
    QVERIFY(session.device.serveUntil([&] { return session.idle(); }));
    QVERIFY(session.log->hasInOrder({"AT Test: Success!", "Operate Mode: Single!"}));
    QCOMPARE(window.multipleOperate, 0);
    // Without batch mode, a Load is left pending and announced. With batch mode, the step logs
    // that editing can start, sends no Load, and clears busy.
    if (batch == 0) {
        QVERIFY(window.announceReady);
        QVERIFY(session.log->has(">>>Load Parameter,Please Wait..."));
        QCOMPARE(window.pendingOperation, int(LoadOperation));
    } else {
        QVERIFY(!window.announceReady);
        QVERIFY(session.log->has("Configuration can be modified now!"));
        QVERIFY(!session.log->has(">>>Load Parameter,Please Wait..."));
        QCOMPARE(window.busy, 0);
    }
}

void tst_Dormant::atTestPassesOverTheFirstLine()
{
    // The first line after the AT is taken for the device's echo, so a device
    // that does not echo has its "OK" passed over and the test fails.
    Session session(QString(), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    session.device.answer("AT", "OK\r\n");
    // A reply timeout of 100 ms lets the retries run out quickly.
    session.enter(StepAtTest, "AT\r\n", 100, 100, QStringLiteral("AT Test"));
    QVERIFY(session.device.serveUntil([&] { return session.idle(); }));
    QVERIFY(session.log->has("AT Test: Failed!"));
    QVERIFY(!session.log->has("AT Test: Success!"));
    // One first send plus one resend for each allowed retry. The device's "OK" is taken as the
    // echo every time, so every try fails.
    QCOMPARE(session.device.count("AT"), 1 + session.window->maxRetry);
    QCOMPARE(session.window->busy, 0);
}

void tst_Dormant::closeEchoThenOperateMode()
{
    Session session(QString(), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    session.device.setEcho(true);
    // AT+SUPBATCH is given no reply. The test waits only until it has been sent once, since the
    // step goes on without its answer.
    session.device.answer("ATE0", "OK\r\n");

    // The operate-mode query goes out, but its answer is not waited for.
    session.enter(StepCloseEcho, "ATE0\r\n");
    QVERIFY(session.device.serveUntil([&] {
        return session.log->has(">>>Load Parameter,Please Wait...") &&
               session.device.count("AT+SUPBATCH") == 1;
    }));
    QVERIFY(session.log->hasInOrder({"Close Echo: Success!", ">>>Get Operate Mode...",
                                     "Operate Mode: Single!", ">>>Load Parameter,Please Wait..."}));
    QVERIFY(session.window->announceReady);
    QCOMPARE(session.window->pendingOperation, int(LoadOperation));
}

void tst_Dormant::versionThenLoad()
{
    Session session(QString(), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    // No echo is set: the version step reads its reply without passing over a first line.
    session.device.answer("AT+VER", "KM5539 V2.2\r\nOK\r\n");
    session.enter(StepVersionThenLoad, "AT+VER\r\n", 222);
    QVERIFY(session.device.serveUntil(
        [&] { return session.log->has(">>>Load Parameter,Please Wait..."); }));
    QVERIFY(session.log->hasInOrder({"Get Version: Success!", ">>>Load Parameter,Please Wait..."}));
    // The step leaves the transfer in read mode with a Load pending.
    QCOMPARE(session.window->transferMode, int(TransferRead));
    QCOMPARE(session.window->pendingOperation, int(LoadOperation));
}

void tst_Dormant::moduleCheck_data()
{
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QStringList>("notLogged");
    // versionQueries is how many groups reached their module-type query. A KM5539 banner matches
    // the first group, so one AT+VER; a KM5569 banner needs the second, so two.
    QTest::addColumn<int>("versionQueries");

    const QStringList typeAndCard = {">>>Check Module Type...", "Check Module Type: Success!",
                                     ">>>Check Card...", "Check Card: Success!"};
    QTest::newRow("GPRS module") << QByteArray("KM5539 V2.2") << QByteArray("+CPIN: READY")
                                 << QByteArray("+CSQ: 20,99")
                                 << typeAndCard + QStringList{">>>Check Signal...", "+CSQ: 20,99",
                                                              "Check Signal: Success!"}
                                 << QStringList{"Check Module Type: Failed!"} << 1;
    QTest::newRow("LTE module: the second group")
        << QByteArray("KM5569 V1.0") << QByteArray("+CPIN: READY") << QByteArray("+CSQ: 12,0")
        << typeAndCard + QStringList{">>>Check Signal...", "+CSQ: 12,0", "Check Signal: Success!"}
        << QStringList{"Check Module Type: Failed!"} << 2;
    QTest::newRow("weak signal ends the check")
        << QByteArray("KM5539 V2.2") << QByteArray("+CPIN: READY") << QByteArray("+CSQ: 5,99")
        << typeAndCard + QStringList{">>>Check Signal...", "+CSQ: 5,99", "Check Signal: Failed!"}
        << QStringList{"Check Signal: Success!"} << 1;
    // A failed card ends the check, so no signal query is logged.
    QTest::newRow("no SIM card") << QByteArray("KM5539 V2.2") << QByteArray("+CPIN: NOT INSERTED")
                                 << QByteArray("+CSQ: 20,99")
                                 << QStringList{"Check Module Type: Success!", ">>>Check Card...",
                                                "Check Card: Failed!"}
                                 << QStringList{"Check Card: Success!", ">>>Check Signal..."} << 1;
    // When no group's type matches, the version is asked once per group and neither result of the
    // type check is logged.
    QTest::newRow("unknown module: every group tried, nothing reported")
        << QByteArray("XX1234 V9") << QByteArray("+CPIN: READY") << QByteArray("+CSQ: 20,99")
        << QStringList{"AT Test: Success!", ">>>Check Module Type..."}
        << QStringList{"Check Module Type: Success!", "Check Module Type: Failed!",
                       ">>>Check Card..."}
        << 2;
}

void tst_Dormant::moduleCheck()
{
    QFETCH(QByteArray, banner);
    QFETCH(QByteArray, card);
    QFETCH(QByteArray, signal);
    QFETCH(QStringList, logged);
    QFETCH(QStringList, notLogged);
    QFETCH(int, versionQueries);

    Session session(QString(), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    // The bundled catalogue has two check groups, which the versionQueries column depends on.
    QCOMPARE(session.window->checkGroups.size(), 2);
    LineDevice &device = session.device;
    device.setEcho(true);
    device.answer("AT", "OK\r\n");
    device.answer("AT+VER", banner + "\r\nOK\r\n");
    device.answer("AT+CPIN?", card + "\r\nOK\r\n");
    // Each reply ends with OK on a line of its own, after the line the check reads.
    device.answer("AT+CSQ", signal + "\r\nOK\r\n");

    // StepAtTestBeforeCheck runs the module check after a passing AT test; StepAtTest does not.
    session.enter(StepAtTestBeforeCheck, "AT\r\n", 100, 3000, QStringLiteral("AT Test"));
    QVERIFY(device.serveUntil([&] { return session.idle(); }));
    // On failure, all logged lines are printed joined by " / ".
    QVERIFY2(session.log->hasInOrder(logged), qPrintable(session.log->lines().join(" / ")));
    for (const QString &line : notLogged)
        QVERIFY2(!session.log->has(line), qPrintable(line));
    QCOMPARE(device.count("AT+VER"), versionQueries);
    QCOMPARE(session.window->busy, 0);
}

void tst_Dormant::moduleCheckOverAFixture_data()
{
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QList<QByteArray>>("sent");

    // The comment before the groups is a group without items and is passed
    // over; so is, unsent, the item whose name the check does not know.
    QTest::newRow("first group, signal in its second range")
        << QByteArray("radio a fw1")
        << QStringList{">>>Check Module Type...", "Check Module Type: Success!",
                       ">>>Check Signal...", "+CSQ: 25,0", "Check Signal: Success!"}
        << QList<QByteArray>{"AT", "AT+VER", "AT+CSQ"};
    // The banner fails the first group's type, so AT+VER is sent again for the second group before
    // its card query.
    QTest::newRow("second group") << QByteArray("RadioB 2")
                                  << QStringList{">>>Check Module Type...",
                                                 "Check Module Type: Success!", ">>>Check Card...",
                                                 "Check Card: Success!"}
                                  << QList<QByteArray>{"AT", "AT+VER", "AT+VER", "AT+CPIN?"};
    // With no replies at all, only the heading is logged: neither group logs a result once its
    // time is out.
    QTest::newRow("silent device: each group's time runs out")
        << QByteArray() << QStringList{">>>Check Module Type..."}
        << QList<QByteArray>{"AT", "AT+VER", "AT+VER"};
}

void tst_Dormant::moduleCheckOverAFixture()
{
    QFETCH(QByteArray, banner);
    QFETCH(QStringList, logged);
    QFETCH(QList<QByteArray>, sent);

    Session session(QStringLiteral("dormant/module.xml"), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    // The fixture yields three groups, counting the comment that has no items.
    QCOMPARE(session.window->checkGroups.size(), 3);
    LineDevice &device = session.device;
    device.answer("AT", "OK\r\n");
    // A silent device gets only its AT answer.
    if (!banner.isEmpty()) {
        device.answer("AT+VER", banner + "\r\nOK\r\n");
        device.answer("AT+SN", "SN 42\r\nOK\r\n");
        device.answer("AT+CSQ", "+CSQ: 25,0\r\nOK\r\n");
        device.answer("AT+CPIN?", "+CPIN: READY\r\nOK\r\n");
    }
    // The AT test reads the generic way: no echo needed.
    session.enter(StepAtTestBeforeCheck, "AT\r\n", 0);
    QVERIFY(device.serveUntil([&] { return session.idle(); }));
    QVERIFY2(session.log->hasInOrder(logged), qPrintable(session.log->lines().join(" / ")));
    // The exact order of lines shows which items were sent and which groups were tried.
    QCOMPARE(device.lines, sent);
    const QStringList lines = session.log->lines();
    // No row logs a failure, not even the silent one.
    QCOMPARE(lines.filter(QStringLiteral("Failed!")), QStringList());
    QCOMPARE(session.window->busy, 0);
}

void tst_Dormant::moduleCheckCardBeforeModuleType_data()
{
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QList<QByteArray>>("sent");

    // The first group opens with its card: the card answers, but no module
    // type has passed, so nothing is logged for it and the next group follows.
    QTest::newRow("module of the second group")
        << QByteArray("radio a fw1")
        << QStringList{">>>Check Module Type...", "Check Module Type: Success!", ">>>Check Card...",
                       "Check Card: Success!"}
        << QList<QByteArray>{"AT", "AT+CPIN?", "AT+VER", "AT+CPIN?"};
    QTest::newRow("module of no group")
        << QByteArray("XX1234 V9") << QStringList{">>>Check Module Type..."}
        << QList<QByteArray>{"AT", "AT+CPIN?", "AT+VER"};
}

void tst_Dormant::moduleCheckCardBeforeModuleType()
{
    QFETCH(QByteArray, banner);
    QFETCH(QStringList, logged);
    QFETCH(QList<QByteArray>, sent);

    Session session(QStringLiteral("dormant/card-first.xml"), QStringLiteral("KM5539"));
    QVERIFY(session.opened);
    // The card-first fixture has two groups, each tried in turn.
    QCOMPARE(session.window->checkGroups.size(), 2);
    LineDevice &device = session.device;
    device.answer("AT", "OK\r\n");
    device.answer("AT+VER", banner + "\r\nOK\r\n");
    device.answer("AT+CPIN?", "+CPIN: READY\r\nOK\r\n");
    session.enter(StepAtTestBeforeCheck, "AT\r\n", 0);
    QVERIFY(device.serveUntil([&] { return session.idle(); }));
    QCOMPARE(device.lines, sent);
    const QStringList lines = session.log->lines();
    // Everything logged from the first type-check heading on must be exactly the list, so no extra
    // line may follow it.
    QCOMPARE(lines.mid(lines.indexOf(QStringLiteral(">>>Check Module Type..."))), logged);
    QCOMPARE(session.window->busy, 0);
}

void tst_Dormant::moduleCheckWithoutGroups()
{
    // The ZigBee catalogue has no check groups at all.
    Session session(QStringLiteral("zigbee/module.xml"), QStringLiteral("ZB01"), ZigbeeModels);
    QVERIFY(session.opened);
    QVERIFY(session.window->checkGroups.isEmpty());
    session.device.answer("AT", "OK\r\n");
    session.enter(StepAtTestBeforeCheck, "AT\r\n");
    QVERIFY(session.device.serveUntil([&] { return session.idle(); }));
    QVERIFY(session.log->has("AT Test: Success!"));
    QVERIFY(!session.log->has(">>>Check Module Type..."));
    // With no groups, the AT test is the only line the device receives.
    QCOMPARE(session.device.lines, QList<QByteArray>{"AT"});
    QCOMPARE(session.window->busy, 0);
}

void tst_Dormant::binaryLoad_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("multiple");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("outcome");

    // Added after the blank line as the last column, and fetched last.
    QTest::addColumn<bool>("echoBehindFrame");

    QTest::newRow("braced frame of model 4")
        << "ZB52" << 1 << true << "Load Parameter: Success!" << false;
    // An echo on a line of its own is passed over as the echo; one that
    // follows the frame on its line is taken off before the frame is read.
    QTest::newRow("echo stuck behind the frame")
        << "ZB52" << 1 << true << "Load Parameter: Success!" << true;
    // Single operate mode logs an exceptional Load and stores nothing: both values read back as
    // "0".
    QTest::newRow("single operate mode")
        << "ZB52" << 0 << false << "Load Parameter: Exceptional!" << false;
    // ZB01 has no framed read, yet its Load still logs success.
    QTest::newRow("other model: no frame read")
        << "ZB01" << 1 << false << "Load Parameter: Success!" << false;
}

void tst_Dormant::binaryLoad()
{
    QFETCH(QString, model);
    QFETCH(int, multiple);
    QFETCH(bool, stored);
    QFETCH(QString, outcome);
    QFETCH(bool, echoBehindFrame);

    Session session(QStringLiteral("zigbee/module.xml"), model, ZigbeeModels);
    QVERIFY(session.opened);
    MainWindow &window = *session.window;
    window.multipleOperate = multiple;
    // Set beforehand so the test can show the step clears it.
    window.announceReady = true;
    // Two records, read low byte first. 07 gives the "7" expected for PORT, and 10 27 00 00 gives
    // 0x2710, the "10000" expected for HEART.
    const QByteArray payload = record(0x29, 1, QByteArray::fromHex("07")) +
                               record(0x2a, 3, QByteArray::fromHex("10270000"));
    // The frame carries ZB52's type, model and version, so the window takes it as its own.
    const QByteArray frame = bracedEscape(buildBracedFrame(Type52, Model52, Version52, payload));
    // With echo off, the command text follows the frame on the same line. With echo on, the echo
    // comes on a line of its own, ahead of the frame.
    if (echoBehindFrame) {
        session.device.answer("AT+LOADALL", frame + "AT+LOADALL\r\nOK\r\n");
    } else {
        session.device.setEcho(true);
        session.device.answer("AT+LOADALL", frame + "\r\nOK\r\n");
    }

    session.enter(StepBinaryLoad, "AT+LOADALL\r\n", 100);
    QVERIFY(session.device.serveUntil([&] { return session.idle(); }));
    QVERIFY(session.log->hasInOrder({outcome, "Configuration can be modified now!"}));
    QVERIFY(!window.announceReady);
    QCOMPARE(window.busy, 0);
    // Only ZB52 is checked for these values, because only its rows are the ones the frame fills.
    if (model == QLatin1String("ZB52")) {
        QCOMPARE(valueOf(window, QStringLiteral("PORT")), stored ? "7" : "0");
        QCOMPARE(valueOf(window, QStringLiteral("HEART")), stored ? "10000" : "0");
    }
    // The parsers empty the buffer only when they read it; the echo of the
    // command line is never part of it.
    QCOMPARE(window.loadFrameBuffer.isEmpty(), multiple == 1);
    QVERIFY(!window.loadFrameBuffer.contains("AT+LOADALL"));
}

void tst_Dormant::binarySaveRule_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("error");

    // The rows show that "OK" is found anywhere in the line, but only in that case. ackerror is
    // ERROR_NULL here, so a plain "ERROR" line is neither done nor an error.
    QTest::newRow("ackok anywhere in the line") << QByteArray("SAVEALL OK\r") << true << false;
    QTest::newRow("ackok in other case") << QByteArray("ok\r") << false << false;
    QTest::newRow("error line") << QByteArray("ERROR_NULL 3\r") << false << true;
    QTest::newRow("plain ERROR is not the error") << QByteArray("ERROR\r") << false << false;
    QTest::newRow("echo") << QByteArray("AT+SAVEALL\r") << false << false;
}

// Runs one pass of the save step offline, set up as if AT+SAVEALL had gone out: a reply is
// awaited, the timeout is running, the queue is not empty, and rxBuffer holds the reply line.
void tst_Dormant::binarySaveRule()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, done);
    QFETCH(bool, error);

    TestFolder folder;
    auto window = offlineWindow(folder, QStringLiteral("ZB52"));
    window->operationStep = StepBinarySave;
    window->currentCommand.command = QStringLiteral("AT+SAVEALL");
    window->currentCommand.timewait = 222;
    window->currentCommand.ackok = QStringLiteral("OK");
    window->currentCommand.ackerror = QStringLiteral("ERROR_NULL");
    window->currentCommand.kind = FixedCommand;
    window->awaitingReply = 1;
    window->replyTimeoutCountdown = 40000;
    window->commandQueue = "\n";
    window->rxBuffer = line;
    window->runOperationStep();

    // A done reply starts the pause with timewait 222 and empties the queue. An error sets
    // replyError and logs the text. In either case the wait for a reply ends.
    QCOMPARE(window->timeWaitCountdown, done ? 222 : 0);
    QCOMPARE(window->commandQueue.isEmpty(), done);
    QCOMPARE(window->replyError, error ? int(ErrorReply) : int(NoReplyError));
    QCOMPARE(window->awaitingReply, done || error ? 0 : 1);
    QCOMPARE(
        window->ui->textEdit->toPlainText().contains(QLatin1String("Save All Parameter Error")),
        error);
    // No row moves the step on; this one pass only decides done, error or keep waiting.
    QCOMPARE(window->operationStep, int(StepBinarySave));
}

void tst_Dormant::delayedSaveAll()
{
    Session session(QStringLiteral("zigbee/module.xml"), QStringLiteral("ZB52"), ZigbeeModels);
    QVERIFY(session.opened);
    MainWindow &window = *session.window;
    window.multipleOperate = 1;
    QByteArray payload;
    // Checks three rows and builds the frame the window should send for them with the same record
    // function, so the device can key its answer on the exact frame line.
    for (const char *command : {"PORT", "HEART", "APN"}) {
        const auto row = rowOf(window, QLatin1String(command));
        QVERIFY(row.first);
        row.first->setRowChecked(row.second, 2);
        auto cell = [&](const char *tag) {
            return row.first->childValue(row.second, QLatin1String(tag));
        };
        appendWriteAllRecord(payload, {cell("id"), cell("type"), cell("value")}, false);
    }
    const QByteArray frame = bracedEscape(buildBracedFrame(Type52, Model52, Version52, payload));
    session.device.answer("AT", "OK\r\n");
    // The whole frame is one line to the device, since serve() cuts only at CR. Any change in the
    // frame leaves it unanswered.
    session.device.answer(frame, "OK\r\n");

    session.enter(StepDelayedSaveAll, "AT\r\n", 100);
    QVERIFY(
        session.device.serveUntil([&] { return session.log->has("Save Parameter: Completed!"); }));
    // The AT opens the step and the frame is sent once after it; no separate command line is seen
    // before the frame.
    QCOMPARE(session.device.lines, (QList<QByteArray>{"AT", frame}));
    QVERIFY(session.log->hasInOrder({">>>Save Parameter,Please Wait...",
                                     "svae all paramter success", "Save Parameter: Completed!"}));
    QCOMPARE(window.operationStep, int(StepIdle));
    QCOMPARE(window.busy, 0);
}

void tst_Dormant::delayedSaveAllRefused_data()
{
    QTest::addColumn<QString>("command");
    // An empty value keeps the row's own value; otherwise the row is set to it before the frame is
    // built.
    QTest::addColumn<QString>("value"); // empty: the row's own
    QTest::addColumn<QByteArray>("payload");

    // The short frame holds a single PORT record whose value is one zero byte.
    QTest::newRow("short frame") << "PORT" << QString() << record(0x29, 1, QByteArray(1, '\0'));
    // Each "A" is escaped to two bytes: a line of 80,018 bytes.
    const QByteArray apn(40000, 'A');
    // The two bytes ahead of the value, 40 9C, read low byte first, give 0x9C40, that is 40000,
    // the value's length.
    QTest::newRow("frame past 64 KiB")
        << "APN" << QString::fromLatin1(apn) << record(0x2b, 4, QByteArray("\x40\x9c", 2) + apn);
}

void tst_Dormant::delayedSaveAllRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, value);
    QFETCH(QByteArray, payload);

    Session session(QStringLiteral("zigbee/module.xml"), QStringLiteral("ZB52"), ZigbeeModels);
    QVERIFY(session.opened);
    MainWindow &window = *session.window;
    window.multipleOperate = 1;
    const auto row = rowOf(window, command);
    QVERIFY(row.first);
    row.first->setRowChecked(row.second, 2);
    if (!value.isEmpty())
        row.first->setChildValue(row.second, QStringLiteral("value"), value);
    const QByteArray frame = bracedEscape(buildBracedFrame(Type52, Model52, Version52, payload));
    // ERROR_NULL is the only reply ever sent, and only to this exact frame.
    session.device.answer(frame, "ERROR_NULL\r\n");

    // Every send of the frame is refused; the engine resends it whole and gives up.
    session.enter(StepDelayedSaveAll, QByteArray(), 0);
    // Waits for busy to clear as well, because the step can go idle before the engine gives up.
    QVERIFY(session.device.serveUntil([&] { return session.idle() && window.busy == 0; }));
    // One first send and one resend for each retry, each answered ERROR_NULL, and each logging the
    // error once.
    QCOMPARE(session.device.count(frame), 1 + window.maxRetry);
    QCOMPARE(session.log->lines().count(QStringLiteral("Save All Parameter Error")),
             1 + window.maxRetry);
    QVERIFY(session.log->has("Save Parameter: Exceptional!"));
    QVERIFY(!session.log->has("svae all paramter success"));
}

void tst_Dormant::delayedSaveAllSleepsFirst()
{
    TestFolder folder;
    auto window = offlineWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    const auto row = rowOf(*window, QStringLiteral("PORT"));
    QVERIFY(row.first);
    row.first->setRowChecked(row.second, 2);

    // Nothing to wait for: the pause and the write-all come in the same call.
    window->operationStep = StepDelayedSaveAll;
    QElapsedTimer clock;
    clock.start();
    window->runOperationStep();
    // The call returns only after a pause of at least 10 ms.
    QVERIFY(clock.elapsed() >= 10);
    QCOMPARE(window->operationStep, int(StepBinarySave));
    QCOMPARE(window->currentCommand.command, QStringLiteral("AT+SAVEALL"));
    // The queue now holds the braced frame to write, which opens with '{'.
    QVERIFY(window->commandQueue.startsWith('{'));
}

// QTEST_MAIN builds the application and runs each private slot of tst_Dormant.
QTEST_MAIN(tst_Dormant)
#include "tst_dormant.moc"
