// The main road over a pseudo-terminal, against the scripted DTU: Open in
// Configuration mode, the wake-up, the version query that picks the model,
// the operate mode and the Load; then Save, and the failures on the way.

#include "dtusession.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "mytableview.h"
#include "xmlnodemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// The completion line the window logs at the end of a Load. Tests wait for it, and count how often
// it appears to tell a later Load (from pushButton_7 or a channel page) from the first one reached
// at Open.
const QString kLoaded = QStringLiteral("Load Parameter: Completed!");
// The completion line of a Save. failedSet asserts it is absent after a parity error, while
// importedFileWithHostileCells still expects it after an APN error.
const QString kSaved = QStringLiteral("Save Parameter: Completed!");

// Edits a value cell the way the view does; the row becomes checked.
void editValue(MainWindow *window, const QString &command, const QString &value)
{
    // A null model fails with the command name as the message. Column 2 is the value column, the
    // one the tests later read back through childValue(row, "value"). QVERIFY here returns only
    // from this helper, so the calling test goes on after a failure.
    const auto [model, row] = rowOf(*window, command);
    QVERIFY2(model, qPrintable(command));
    QVERIFY(model->setData(model->index(row, 2), value, Qt::EditRole));
}

// Brings the tabs that hold the widget to the front.
void showPageOf(QWidget *widget)
{
    // Climbs from the widget to its top-level window. Whenever the grandparent is a QTabWidget,
    // the current ancestor is one of its pages and is made current, so nested tabs are brought
    // forward from the innermost outwards.
    for (QWidget *page = widget; page->parentWidget(); page = page->parentWidget()) {
        // A tab's page sits in the tab widget's stack.
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(page);
    }
}

// No model selected and a device already in configuration mode: Open goes
// straight to the version query, whose banner picks the model.
void startAwake(DtuSession &session, const QString &banner)
{
    // An empty model name leaves none selected, so the version banner alone must decide the model.
    session.selectModel(QString());
    session.dtu.setAwake(true);
    session.dtu.setBanner({banner});
}

// Opens the port and waits for the first Load.
bool reachConfiguration(DtuSession &session)
{
    // Short-circuits: when open() fails, no waiting happens. Both calls report failure as false,
    // so callers wrap this in QVERIFY.
    return session.open() && session.waitForLog(kLoaded);
}

} // namespace

// Each private slot is a test function. A slot ending in _data supplies rows to the test of the
// same name, which then runs once per row.
class TestMainRoad : public QObject
{
    Q_OBJECT

private slots:
    void mainRoad_data();
    void mainRoad();
    void wakeStringsUntilTheDeviceAnswers();
    void saveWritesTheEditedRows();
    void failedQuery();
    void failedSet();
    void deviceGoesSilentDuringALoad();
    void noiseOnTheLine();
    void unaskedBytesBetweenOperations();
    void editorSurvivesUnaskedBytes_data();
    void editorSurvivesUnaskedBytes();
    void channelPageLoadAndSave();
    void importedFileWithHostileCells();
    void pastedValueWithALineBreak();
    void valueFromADeviceReply();
    void channelPageShownDuringAnOperation_data();
    void channelPageShownDuringAnOperation();
    void channelValueWithASeparator_data();
    void channelValueWithASeparator();
};

void TestMainRoad::mainRoad_data()
{
    // The model picked in the window before Open, which may differ from the model the scripted DTU
    // is.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("banner");
    // In mainRoad these become the two flags of setWake: "plus" gives (true, false), "tens" gives
    // (false, true), and "both" gives (true, true).
    QTest::addColumn<QString>("wake"); // "plus", "tens" or "both"
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QString>("mode");
    // Whether a Log line containing "this" must appear.
    QTest::addColumn<bool>("thisLine");

    // Every row expects this same operate-mode line.
    const QString single = QStringLiteral("Operate Mode: Single!");
    QTest::newRow("set A, no switch") << "KM5539"
                                      << "KM5539"
                                      << "KM5539 V2.2"
                                      << "plus" << false << single << false;
    // Rows whose selected model differs from the device check that the banner's model replaces the
    // selection after the version query.
    QTest::newRow("set A with echo, switches to KM5639") << "KM5539"
                                                         << "KM5639"
                                                         << "KM5639 V2.3"
                                                         << "plus" << true << single << false;
    QTest::newRow("set B KM5539S") << "KM5569"
                                   << "KM5539S"
                                   << "KM5539S telvar_v1.3"
                                   << "plus" << false << single << true;
    // The banner starts with a "QZ-2" prefix ahead of the model name, yet the expected model is
    // still KM5569.
    QTest::newRow("set B KM5569 with a QZ banner") << "KM5539S"
                                                   << "KM5569"
                                                   << "QZ-2 KM5569 V1.0"
                                                   << "plus" << true << single << true;
    QTest::newRow("set B RW6539") << "KM5539"
                                  << "RW6539"
                                  << "RW6539 telvar_v2.0"
                                  << "plus" << false << single << true;
    // This banner names no model, so the expected model is the one selected, which here is also
    // the device.
    QTest::newRow("KM5939 woken by ssssssssss") << "KM5939"
                                                << "KM5939"
                                                << "DTU VERSION 2.0"
                                                << "tens" << true << single << false;
    QTest::newRow("KM5939 woken by +++") << "KM5939"
                                         << "KM5939"
                                         << "KM5939 V1.1"
                                         << "plus" << false << single << true;
}

void TestMainRoad::mainRoad()
{
    QFETCH(QString, selected);
    QFETCH(QString, device);
    QFETCH(QString, banner);
    QFETCH(QString, wake);
    QFETCH(bool, echo);
    QFETCH(QString, mode);
    QFETCH(bool, thisLine);

    DtuSession session(device);
    session.dtu.setBanner({banner});
    // For example, "tens" gives setWake(false, true), so only the "ssssssssss" wake string gets an
    // answer.
    session.dtu.setWake(wake != QLatin1String("tens"), wake != QLatin1String("plus"));
    session.dtu.setEcho(echo);
    session.selectModel(selected);
    // The selection is reflected in currentModel before any port is opened.
    QCOMPARE(session.currentModel(), selected);

    QVERIFY(session.open());
    // Checked before any waiting for the Load, right after open() returns.
    QVERIFY(session.log->has(QStringLiteral(">>>Please power on the device!")));
    QVERIFY(session.waitForLog(kLoaded));

    // After the version query the model follows the device, not the selection: row "set A with
    // echo" goes from KM5539 to KM5639.
    QCOMPARE(session.currentModel(), device);
    QVERIFY(session.log->hasInOrder({QStringLiteral(">>>Open serial port success!"),
                                     QStringLiteral(">>>Please power on the device!"),
                                     QStringLiteral(">>>Into Configuration: Success!"),
                                     QStringLiteral(">>>Get Version..."),
                                     QStringLiteral("Get Version: Success!"), mode,
                                     QStringLiteral(">>>Load Parameter,Please Wait..."), kLoaded}));
    // A bool comparison, so a stray "this" line fails the rows marked false just as a missing one
    // fails the rows marked true.
    QCOMPARE(session.log->has(QStringLiteral("this")), thisLine);
    // The Log lines are joined so that a single search finds "ERROR" anywhere.
    QVERIFY(!session.log->lines().join(QLatin1Char('\n')).contains(QLatin1String("ERROR")));

    // Every parameter table holds the device's values, each row read once.
    QVERIFY(session.commandRows() > 0);
    QCOMPARE(session.rowsDifferingFromDevice(), QStringList());
    // Each command is queried exactly once, which shows that no retry happened during the Load.
    for (const QString &command : session.dtu.commands())
        QCOMPARE(session.dtu.countLines("AT+" + command.toLatin1() + "?"), 1);
    // Values read from the device leave rows unchecked, unlike an edit through setData (see
    // editValue).
    QCOMPARE(session.checkedRows(), 0);
    // After the Load, busy is back to 0, the step machine is idle and the Save button is enabled
    // again.
    QCOMPARE(session.window->busy, 0);
    QCOMPARE(session.window->operationStep, int(StepIdle));
    QVERIFY(session.window->ui->pushButton_6->isEnabled());
    QCOMPARE(session.dtu.countLines("AT+VER"), 1);
    // "tens" rows expect WakeTenS. Otherwise WakeTriplePlus is expected only when KM5939 was
    // selected. For example, "set A, no switch" (plus, KM5539) expects WakeTenS, and "KM5939 woken
    // by +++" expects WakeTriplePlus.
    QCOMPARE(session.window->wakeVariant, wake == QLatin1String("tens") ? int(WakeTenS)
                                          : selected == QLatin1String("KM5939")
                                              ? int(WakeTriplePlus)
                                              : int(WakeTenS));
}

void TestMainRoad::wakeStringsUntilTheDeviceAnswers()
{
    DtuSession session(QStringLiteral("KM5539"));
    // The device ignores wake strings until the second attempt.
    session.dtu.setWakeAfter(2);
    session.selectModel(QStringLiteral("KM5539"));
    // The wake-up period for KM5539. The 150 ms lower bound on the gaps checked below sits under
    // it.
    QCOMPARE(session.window->pressTimeInt, 200);
    QVERIFY(reachConfiguration(session));

    // The model's "+++" first, then the cycle's strings one period apart,
    // until one was answered.
    const QList<ScriptedDtu::Exchange> &seen = session.dtu.exchanges();
    QVERIFY(seen.size() > 3);
    QCOMPARE(seen.at(0).line, QByteArray("+++"));
    QCOMPARE(seen.at(1).line, QByteArray("ssssssssss"));
    QCOMPARE(seen.at(2).line, QByteArray("ssssssssss"));
    QCOMPARE(seen.at(3).line, QByteArray("AT+VER"));
    // This checks two gaps: "+++" to the first "ssssssssss", then the first "ssssssssss" to the
    // second. 150 * 1000000 ns is 150 ms.
    for (int i = 1; i < 3; ++i)
        QVERIFY2(seen.at(i).receivedNs - seen.at(i - 1).receivedNs > 150 * 1000000LL,
                 "wake strings closer than a wake-up period");
    // The pause of StartWait before the version query.
    QVERIFY(seen.at(3).receivedNs - seen.at(2).receivedNs > 400 * 1000000LL);
    // Two attempts, matching setWakeAfter(2) and the two "ssssssssss" lines.
    QCOMPARE(session.window->wakeAttempt, 2);
}

void TestMainRoad::saveWritesTheEditedRows()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    QVERIFY(reachConfiguration(session));
    // Clearing the history means lines() below holds only what the Save sends.
    session.dtu.clearHistory();

    editValue(session.window.get(), QStringLiteral("UARTBAUD"), QStringLiteral("9600"));
    editValue(session.window.get(), QStringLiteral("UARTPARITY"), QStringLiteral("EVEN"));
    editValue(session.window.get(), QStringLiteral("UARTSTOP"), QStringLiteral("2"));
    // One checked row per edit.
    QCOMPARE(session.checkedRows(), 3);

    // pushButton_6 starts a Save. pushButton_7, used in later tests, starts a Load.
    session.window->ui->pushButton_6->click();
    QVERIFY(session.log->has(QStringLiteral(">>>Save Parameter,Please Wait...")));
    QVERIFY(session.waitForLog(kSaved));
    // Only the three edited rows are written, one set line each, and nothing else is sent.
    QCOMPARE(session.dtu.lines(),
             (QList<QByteArray>{"AT+UARTBAUD=9600", "AT+UARTPARITY=EVEN", "AT+UARTSTOP=2"}));
    QCOMPARE(session.dtu.parameter(QStringLiteral("UARTBAUD")), QStringLiteral("9600"));
    // After the Save, the table matches the device, no row is still checked and no operation is
    // pending.
    QCOMPARE(session.rowsDifferingFromDevice(), QStringList());
    QCOMPARE(session.checkedRows(), 0);
    QCOMPARE(session.window->busy, 0);
    QCOMPARE(session.window->pendingOperation, int(NoOperation));
}

void TestMainRoad::failedQuery()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    // UARTDATA answers with an error to queries only; a set would be accepted.
    session.dtu.setFault(QStringLiteral("UARTDATA"), ScriptedDtu::AnswerError, ScriptedDtu::Query);
    QVERIFY(reachConfiguration(session));

    // Sent 1 + MaxRetry times, then given up; the Load goes on and completes.
    QCOMPARE(session.dtu.countLines("AT+UARTDATA?"), 1 + session.window->maxRetry);
    QVERIFY(session.log->has(QStringLiteral("Data Bits|数据位 ERROR!")));
    QVERIFY(session.log->hasInOrder({QStringLiteral("Data Bits|数据位 ERROR!"), kLoaded}));
    // Only UARTDATA differs from the device, since its read never succeeded. Each entry starts
    // with the command name and a colon.
    const QStringList differing = session.rowsDifferingFromDevice();
    QCOMPARE(differing.size(), 1);
    QVERIFY(differing.first().startsWith(QLatin1String("UARTDATA:")));
    QCOMPARE(session.window->busy, 0);
}

void TestMainRoad::failedSet()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    // Sets of UARTPARITY fail while its query still succeeds, so the Load is unaffected.
    session.dtu.setFault(QStringLiteral("UARTPARITY"), ScriptedDtu::AnswerError, ScriptedDtu::Set);
    QVERIFY(reachConfiguration(session));
    session.dtu.clearHistory();

    editValue(session.window.get(), QStringLiteral("UARTBAUD"), QStringLiteral("9600"));
    editValue(session.window.get(), QStringLiteral("UARTPARITY"), QStringLiteral("EVEN"));
    editValue(session.window.get(), QStringLiteral("UARTSTOP"), QStringLiteral("2"));
    session.window->ui->pushButton_6->click();
    // The error line shows up once the retries for the parity line are spent.
    QVERIFY(session.waitForLog(QStringLiteral("Parity|校验位 ERROR!")));

    // The lines behind still go out with the controls held; the Save then
    // ends without its completion.
    QVERIFY(session.pumpUntil([&] { return session.dtu.countLines("AT+UARTSTOP=2") == 1; }));
    QVERIFY(session.pumpUntil([&] { return session.window->busy == 0; }));
    QVERIFY(!session.log->has(kSaved));
    QCOMPARE(session.window->pendingOperation, int(NoOperation));
    // The failed set went out 1 + maxRetry times, like the failed query in failedQuery.
    QCOMPARE(session.dtu.countLines("AT+UARTPARITY=EVEN"), 1 + session.window->maxRetry);
    // Checks are cleared even for the row whose set failed.
    QCOMPARE(session.checkedRows(), 0);
    const auto [model, row] = rowOf(*session.window, QStringLiteral("UARTPARITY"));
    // The failed row's value cell is left empty rather than keeping "EVEN".
    QCOMPARE(model->childValue(row, QStringLiteral("value")), QString());
    // The row after the failure reached the device.
    QCOMPARE(session.dtu.parameter(QStringLiteral("UARTSTOP")), QStringLiteral("2"));
}

void TestMainRoad::deviceGoesSilentDuringALoad()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    // The number of parameter commands the scripted DTU knows.
    const int rows = int(session.dtu.commands().size());
    // Silent for the last two queries: the version query and the wake-up
    // count among the lines answered.
    session.dtu.goSilentAfter(1 + rows - 2);
    QVERIFY(session.open());
    // A longer time-out, since each of the two silent queries waits through all 1 + maxRetry
    // attempts.
    QVERIFY(session.waitForLog(kLoaded, 120000));

    const QStringList errors = session.log->lines().filter(QStringLiteral(" ERROR!"));
    // One ERROR! line for each silent query.
    QCOMPARE(errors.size(), 2);
    const QString last = session.dtu.commands().last();
    // The last command, one of the unanswered two, was retried to the limit.
    QCOMPARE(session.dtu.countLines("AT+" + last.toLatin1() + "?"), 1 + session.window->maxRetry);
    QVERIFY(session.log->hasInOrder({errors.first(), errors.last(), kLoaded}));
    QCOMPARE(session.window->busy, 0);
}

void TestMainRoad::noiseOnTheLine()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    // With echo, each command line also comes back ahead of its reply.
    session.dtu.setEcho(true);
    // Garbage, NUL bytes and a stray value line ahead of every answer.
    QByteArray noise("\x01\xfe");
    noise += QByteArray(2, '\0');
    noise += "junk\x7f\r\n+NOSUCH:1\r\n";
    // Appending a single char keeps the NUL; a string literal would end before it.
    noise += '\0';
    noise += '\r';
    session.dtu.setNoise(noise);
    QVERIFY(reachConfiguration(session));
    // Despite the noise, every value was read correctly and no ERROR was logged.
    QCOMPARE(session.rowsDifferingFromDevice(), QStringList());
    QVERIFY(!session.log->lines().join(QLatin1Char('\n')).contains(QLatin1String("ERROR")));
}

void TestMainRoad::unaskedBytesBetweenOperations()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    QVERIFY(reachConfiguration(session));

    // Replies to commands never sent, a flood of back-spaces, an endless line.
    session.dtu.send("+UARTBAUD:1\r\nOK\r\nERROR\r\n");
    session.dtu.send(QByteArray(4096, '\b'));
    // 80 KiB without a line end. The "\r\n" sent next ends it.
    session.dtu.send(QByteArray(80 * 1024, 'z'));
    session.dtu.send("\r\n");
    // Waits until the window has consumed everything received. The short qWait then lets queued
    // handling run.
    QVERIFY(session.pumpUntil([&] { return session.window->rxBuffer.isEmpty(); }));
    QTest::qWait(100);
    // The assembled reply line stays within 64 KiB although 80 KiB arrived without a break.
    QVERIFY(session.window->replyLine.size() <= 64 * 1024);

    // The next operation still works.
    session.dtu.setParameter(QStringLiteral("UARTBAUD"), QStringLiteral("57600"));
    session.window->ui->pushButton_7->click();
    // A second kLoaded marks the end of the Load started by pushButton_7.
    QVERIFY(session.pumpUntil([&] { return session.log->lines().count(kLoaded) == 2; }));
    QCOMPARE(session.rowsDifferingFromDevice(), QStringList());
}

void TestMainRoad::editorSurvivesUnaskedBytes_data()
{
    // Whether the window is switched to Communication mode through radioButton_2 before editing.
    QTest::addColumn<bool>("communication");
    QTest::newRow("Configuration") << false;
    QTest::newRow("Communication") << true;
}

// Bytes that change no row leave an open cell editor and what was typed in it.
void TestMainRoad::editorSurvivesUnaskedBytes()
{
    QFETCH(bool, communication);
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    QVERIFY(reachConfiguration(session));
    MainWindow *window = session.window.get();
    if (communication) {
        window->ui->radioButton_2->click();
        QCOMPARE(window->workMode, int(Communication));
    }

    // Finds the APN row, then the table view bound to its model.
    const auto [model, row] = rowOf(*window, QStringLiteral("APN"));
    QVERIFY(model);
    MyTableView *view = nullptr;
    for (MyTableView *candidate : window->findChildren<MyTableView *>())
        if (candidate->model() == model)
            view = candidate;
    QVERIFY(view);
    window->show();
    showPageOf(view);
    // Polls until the view is visible after its tabs are brought forward.
    QTRY_VERIFY(view->isVisible());
    const QModelIndex cell = model->index(row, 2);
    // Calls QAbstractItemView::edit(index) through the base class, which opens an editor on the
    // value cell.
    static_cast<QAbstractItemView *>(view)->edit(cell);
    // The QPointer turns null if the editor is destroyed, so the later QVERIFY(editor) catches an
    // editor that was closed.
    QPointer<QLineEdit> editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    // Replaces the selected text with "abc".
    QTest::keyClicks(editor, QStringLiteral("abc"));

    const int before = window->receivedByteCount;
    session.dtu.send("+CSQ: 20,99\r\n");
    // "+CSQ: 20,99\r\n" is 13 bytes (5 + 1 + 5 + 2), so this waits until all of it has been
    // received.
    QVERIFY(session.pumpUntil([&] { return window->receivedByteCount >= before + 13; }));
    QTest::qWait(50);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    // Committing through the delegate writes the editor's text into the model, proving the typed
    // text was still there to commit.
    emit view->itemDelegate()->commitData(editor);
    QCOMPARE(model->childValue(row, QStringLiteral("value")), QStringLiteral("abc"));
}

void TestMainRoad::channelPageLoadAndSave()
{
    DtuSession session(QStringLiteral("RW6539"));
    startAwake(session, QStringLiteral("RW6539 telvar_v2.0"));
    // Pass 3 on the device holds "7,4,9600" as its leading fields.
    session.dtu.setChannelValues(3, QStringLiteral("7,4,9600"));
    QVERIFY(reachConfiguration(session));
    QCOMPARE(session.currentModel(), QStringLiteral("RW6539"));

    // Showing a channel page reads the channels from the device.
    MainWindow *window = session.window.get();
    // Child 3 of the first top-level item stands for pass 3, as the passIndex check below shows.
    QTreeWidgetItem *channel = window->channelTree->topLevelItem(0)->child(3);
    QVERIFY(channel);
    session.dtu.clearHistory();
    // Invoked by name through the meta-object. The Q_ARG types must match the slot's signature
    // exactly, or the call fails.
    QMetaObject::invokeMethod(window, "showSelectedImage", Q_ARG(QTreeWidgetItem *, channel),
                              Q_ARG(int, 0));
    QCOMPARE(window->passIndex, 3);
    // The channel read ends with a second Load completion.
    QVERIFY(session.pumpUntil([&] { return session.log->lines().count(kLoaded) == 2; }));
    // A single channel query is sent, with no per-row lines.
    QCOMPARE(session.dtu.lines(), QList<QByteArray>{"AT+CHANNEL?"});
    QVERIFY(window->channelModels.size() >= 2);
    XmlNodeModel *first = window->channelModels.first();
    QCOMPARE(first->childValue(0, QStringLiteral("value")), QStringLiteral("7"));
    // The serial port is counted from 1 on the wire.
    QCOMPARE(first->childValue(1, QStringLiteral("value")), QStringLiteral("3"));
    QCOMPARE(first->childValue(2, QStringLiteral("value")), QStringLiteral("9600"));

    // Editing a channel row and saving sends the whole pass page in one line.
    QVERIFY(first->setData(first->index(2, 2), QStringLiteral("19200"), Qt::EditRole));
    session.dtu.clearHistory();
    window->ui->pushButton_6->click();
    QVERIFY(session.waitForLog(kSaved));
    const QList<QByteArray> lines = session.dtu.lines();
    QCOMPARE(lines.size(), 1);
    // The pass index comes first, then the page's fields; the table's 3 goes back out as 4.
    QVERIFY(lines.first().startsWith("AT+CHANNEL=3,7,4,19200,"));
    QVERIFY(lines.first().endsWith(';'));
    // The device's pass 3 now carries the new value.
    QVERIFY(session.dtu.channelValues(3).startsWith(QLatin1String("7,4,19200,")));
}

void TestMainRoad::importedFileWithHostileCells()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    QVERIFY(reachConfiguration(session));
    const QString apn = session.dtu.parameter(QStringLiteral("APN"));

    // A parameter file whose APN value carries a second command, and whose
    // pauses and one time-out are below zero.
    QByteArray file = session.folder.readFile(QStringLiteral("Model/KM5539.xml"));
    QVERIFY(file.contains("<value value=\"CMNET\"/>"));
    // &#13;&#10; are XML character references for CR and LF, so once parsed the APN value is
    // "CMNET", a line break, then "AT+FACTORY".
    file.replace("<value value=\"CMNET\"/>", "<value value=\"CMNET&#13;&#10;AT+FACTORY\"/>");
    file.replace("<timewait value=\"20\"/>", "<timewait value=\"-1\"/>");
    file.replace("<timeout value=\"1000\"/>", "<timeout value=\"-5\"/>");
    session.folder.writeFile(QStringLiteral("hostile.xml"), file);
    session.dtu.clearHistory();

    // The path is queued on session.boxes before importBtn is clicked, then the import is awaited.
    session.boxes.queueFile(session.folder.path() + QStringLiteral("/hostile.xml"));
    session.window->ui->importBtn->click();
    // The import writes to the device and ends with a Save completion.
    QVERIFY(session.waitForLog(kSaved));

    // Every row went out but APN, and nothing of its value.
    const QList<QByteArray> lines = session.dtu.lines();
    // Every command row except APN was written.
    QCOMPARE(lines.size(), session.commandRows() - 1);
    for (const QByteArray &line : lines) {
        QVERIFY2(!line.startsWith("AT+APN=") && !line.contains("FACTORY"), line.constData());
        // Each line that went out is a set command.
        QVERIFY2(line.startsWith("AT+") && line.contains('='), line.constData());
    }
    // The device's APN is still the value it held before the import.
    QCOMPARE(session.dtu.parameter(QStringLiteral("APN")), apn);
    QVERIFY(session.log->hasInOrder({QStringLiteral("APN|接入点 ERROR!"), kSaved}));
    QCOMPARE(session.window->busy, 0);
    QCOMPARE(session.window->pendingOperation, int(NoOperation));
}

void TestMainRoad::pastedValueWithALineBreak()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    QVERIFY(reachConfiguration(session));
    session.dtu.clearHistory();

    // Paste two lines into the APN cell's editor and commit it.
    const auto [model, row] = rowOf(*session.window, QStringLiteral("APN"));
    QVERIFY(model);
    MyTableView *view = nullptr;
    for (MyTableView *candidate : session.window->findChildren<MyTableView *>())
        if (candidate->model() == model)
            view = candidate;
    QVERIFY(view);
    // Its page is shown, as when the user clicks the cell.
    for (QWidget *page = view; page->parentWidget(); page = page->parentWidget()) {
        auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    const QModelIndex index = model->index(row, 2);
    session.window->show();
    // Waits for the window to be exposed, so the mouse events reach a mapped viewport.
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    // Scrolls first, so that visualRect lies inside the viewport.
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    // The click selects the cell; the double-click opens its editor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QGuiApplication::clipboard()->setText(QStringLiteral("CMNET\r\nAT+FACTORY"));
    editor->selectAll();
    // Whatever the line edit keeps of the two pasted lines is what gets committed, and the checks
    // below accept either outcome.
    editor->paste();
    // Return commits the edit once the event loop runs.
    QTest::keyClick(editor, Qt::Key_Return);
    // "FACTORY" ends up in the value whether or not the line break survived the paste.
    QVERIFY(session.pumpUntil([&] {
        return model->childValue(row, QStringLiteral("value")).contains(QLatin1String("FACTORY"));
    }));
    const QString cell = model->childValue(row, QStringLiteral("value"));
    // A committed edit checks the row, as editValue's edits do.
    QVERIFY(model->isRowChecked(row));

    session.window->ui->pushButton_6->click();
    QVERIFY(session.pumpUntil([&] {
        return session.window->busy == 0 && session.window->pendingOperation == NoOperation;
    }));
    // Gives any late line time to arrive before the lines are compared.
    QTest::qWait(100);
    // Nothing but the cell's own line, and only when it is one line.
    const bool oneLine = !cell.contains(QLatin1Char('\r')) && !cell.contains(QLatin1Char('\n'));
    QCOMPARE(session.dtu.lines(),
             oneLine ? QList<QByteArray>{"AT+APN=" + cell.toLatin1()} : QList<QByteArray>{});
    QCOMPARE(session.log->has(QStringLiteral("APN|接入点 ERROR!")), !oneLine);
}

void TestMainRoad::valueFromADeviceReply()
{
    DtuSession session(QStringLiteral("KM5539"));
    startAwake(session, QStringLiteral("KM5539 V2.2"));
    // The device's APN holds a CR: its reply line ends there.
    session.dtu.setParameter(QStringLiteral("APN"), QStringLiteral("CMNET\rAT+FACTORY"));
    QVERIFY(reachConfiguration(session));
    const auto [model, row] = rowOf(*session.window, QStringLiteral("APN"));
    // The table holds only what came before the CR.
    QCOMPARE(model->childValue(row, QStringLiteral("value")), QStringLiteral("CMNET"));

    // Writing every row back sends the value the table holds, in one line.
    session.dtu.clearHistory();
    // With checkBox_7 set, the Save writes every row, as the line count below shows.
    session.window->ui->checkBox_7->setChecked(true);
    session.window->ui->pushButton_6->click();
    QVERIFY(session.waitForLog(kSaved));
    const QList<QByteArray> lines = session.dtu.lines();
    QCOMPARE(lines.size(), session.commandRows());
    // The APN line carries exactly the value the table holds.
    QCOMPARE(lines.count("AT+APN=CMNET"), 1);
    for (const QByteArray &line : lines)
        QVERIFY2(!line.contains("FACTORY"), line.constData());
    QCOMPARE(session.dtu.parameter(QStringLiteral("APN")), QStringLiteral("CMNET"));
}

void TestMainRoad::channelPageShownDuringAnOperation_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("Load") << false;
    QTest::newRow("Save") << true;
}

void TestMainRoad::channelPageShownDuringAnOperation()
{
    QFETCH(bool, save);

    DtuSession session(QStringLiteral("RW6539"));
    startAwake(session, QStringLiteral("RW6539 telvar_v2.0"));
    QVERIFY(reachConfiguration(session));
    MainWindow *window = session.window.get();
    session.dtu.clearHistory();
    // Slow enough that the operation is still under way when the page is shown.
    session.dtu.setReplyDelay(5);

    const QString done = save ? kSaved : kLoaded;
    // Completions logged so far. For a Load this is already 1 from Open, so the wait below is for
    // the second.
    const int doneBefore = int(session.log->lines().count(done));
    // For a Save, every row is written, so each command should show exactly one set line.
    if (save)
        window->ui->checkBox_7->setChecked(true);
    (save ? window->ui->pushButton_6 : window->ui->pushButton_7)->click();
    // At least 5 lines have gone out, so the operation is well under way when the page is
    // requested.
    QVERIFY(session.pumpUntil([&] { return session.dtu.lines().size() >= 5; }));
    QTreeWidgetItem *channel = window->channelTree->topLevelItem(0)->child(3);
    QMetaObject::invokeMethod(window, "showSelectedImage", Q_ARG(QTreeWidgetItem *, channel),
                              Q_ARG(int, 0));
    QVERIFY(session.pumpUntil([&] { return session.log->lines().count(done) > doneBefore; }));

    // The operation ran to its end: every row's line went out once, and no
    // channel query cut in.
    for (const QString &command : session.dtu.commands()) {
        // A Save's line is matched by its "AT+CMD=" prefix, and a Load's "AT+CMD?" must be the
        // whole line.
        const QByteArray prefix = "AT+" + command.toLatin1() + (save ? "=" : "?");
        int sent = 0;
        for (const QByteArray &line : session.dtu.lines())
            if (save ? line.startsWith(prefix) : line == prefix)
                ++sent;
        QVERIFY2(sent == 1, prefix.constData());
    }
    // No channel query was sent at all. The page request was refused, and the busy line checked
    // below was logged instead.
    QCOMPARE(session.dtu.countLines("AT+CHANNEL?"), 0);
    // After a Load, the table also matches the device.
    if (!save)
        QCOMPARE(session.rowsDifferingFromDevice(), QStringList());
    QCOMPARE(window->busy, 0);
    QVERIFY(session.log->has(
        QStringLiteral("Channel Parameter: Busy, try again when the operation has ended!")));
}

void TestMainRoad::channelValueWithASeparator_data()
{
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<QString>("value");
    // A comma inside a channel field would split it on the channel line.
    QTest::newRow("decimal comma") << "Scalling|倍率"
                                   << "0,5";
    QTest::newRow("semicolon") << "monitoring factor|监测因子"
                               << "a;b";
}

// A channel value typed with one of the channel line's separators: the page's
// line is not sent, so the device keeps every setting of that channel, and
// the Log names the row. A parameter value with the same text goes out as it is.
void TestMainRoad::channelValueWithASeparator()
{
    QFETCH(QString, rowName);
    QFETCH(QString, value);

    DtuSession session(QStringLiteral("RW6539"));
    startAwake(session, QStringLiteral("RW6539 telvar_v2.0"));
    QVERIFY(reachConfiguration(session));
    MainWindow *window = session.window.get();
    // Child 4 selects pass 4.
    QTreeWidgetItem *channel = window->channelTree->topLevelItem(0)->child(4);
    QVERIFY(channel);
    QMetaObject::invokeMethod(window, "showSelectedImage", Q_ARG(QTreeWidgetItem *, channel),
                              Q_ARG(int, 0));
    // The second kLoaded marks the end of the channel read.
    QVERIFY(session.pumpUntil([&] { return session.log->lines().count(kLoaded) == 2; }));
    // The device's pass 4 before the Save, to be compared with what it holds afterwards.
    const QString deviceChannel = session.dtu.channelValues(4);
    QVERIFY(!deviceChannel.isEmpty());

    // Searches every channel table for the row by its name; if a name repeats, the last match is
    // used.
    XmlNodeModel *table = nullptr;
    int row = -1;
    for (XmlNodeModel *model : std::as_const(window->channelModels))
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->childValue(r, QStringLiteral("name")) == rowName) {
                table = model;
                row = r;
            }
    QVERIFY(table);
    QVERIFY(table->setData(table->index(row, 2), value, Qt::EditRole));
    // The same text goes into the APN parameter, for comparison with the channel row.
    editValue(window, QStringLiteral("APN"), value);
    session.dtu.clearHistory();
    window->ui->pushButton_6->click();
    QVERIFY(session.waitForLog(kSaved));

    // Only the APN line went out; no channel line was sent.
    QCOMPARE(session.dtu.lines(), QList<QByteArray>{"AT+APN=" + value.toLatin1()});
    QCOMPARE(session.dtu.parameter(QStringLiteral("APN")), value);
    // The device's pass 4 is unchanged.
    QCOMPARE(session.dtu.channelValues(4), deviceChannel);
    QVERIFY(session.log->hasInOrder({rowName + QStringLiteral(" ERROR!"), kSaved}));
    // The cell keeps what was typed, for the user to mend.
    QCOMPARE(table->childValue(row, QStringLiteral("value")), value);

    // Opened again, the channel reads back the device's own settings; the
    // serial port, the second field, counts from 1 on the wire.
    QMetaObject::invokeMethod(window, "showSelectedImage", Q_ARG(QTreeWidgetItem *, channel),
                              Q_ARG(int, 0));
    // The third kLoaded ends the second channel read.
    QVERIFY(session.pumpUntil([&] { return session.log->lines().count(kLoaded) == 3; }));
    // All channel values are collected in table order, across every channel table.
    QStringList readBack;
    for (XmlNodeModel *model : std::as_const(window->channelModels))
        for (int r = 0; r < model->rowCount(); ++r)
            readBack.append(model->childValue(r, QStringLiteral("value")));
    // The device fields, with the second one lowered by 1. For example, a wire value of "4" is
    // expected as "3".
    QStringList expected = deviceChannel.split(QLatin1Char(','));
    expected[1] = QString::number(expected.at(1).toInt() - 1);
    QCOMPARE(readBack, expected);
}

// Creates the application object and runs each private slot, with its data rows. The moc include
// that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainRoad)
#include "tst_mainroad.moc"
