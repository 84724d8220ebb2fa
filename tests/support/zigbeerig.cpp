/*
 * Helpers for the ZigBee tests drive a MainWindow against a ScriptedZigbee module on a pty.
 * zigbeeWindow stages the fixture models and builds the window. pacedWindow sets up the module,
 * attaches it to the pty master and opens the window's port on the slave at the chosen rate.
 * takePart, invoke and loadCompletes then start a Load of chosen rows and wait for it.
 * troubledLoadRows and troubledLoad form one data-driven test: each row gives a trouble kind,
 * rate, pacing, lateness and retry count, and troubledLoad fixes the module's faults and delay
 * before the window exists, runs the Load, reopens the port mid-Load for the reopening kinds, and
 * checks every row with verifyRowsRead.
 */
#include "zigbeerig.h"

#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "scriptedzigbee.h"
#include "testsupport.h"
#include "xmlnodemodel.h"

#include <QElapsedTimer>
#include <QRadioButton>
#include <QTest>

std::unique_ptr<MainWindow> zigbeeWindow(TestFolder &folder, bool zigbeeType)
{
    // The four fixtures must be in Model/ before makeWindow runs, since it builds the window in
    // the current folder and the window's models come from there.
    folder.addFixture(QStringLiteral("zigbee/module.xml"), QStringLiteral("Model/module.xml"));
    folder.addFixture(QStringLiteral("zigbee/ZB01.xml"), QStringLiteral("Model/ZB01.xml"));
    folder.addFixture(QStringLiteral("zigbee/ZB52.xml"), QStringLiteral("Model/ZB52.xml"));
    folder.addFixture(QStringLiteral("zigbee/tree.xml"), QStringLiteral("Model/tree.xml"));
    auto window = makeWindow();
    if (zigbeeType) {
        // The entry is appended before selecting by ZigBeeDevice, because the form's own Type list
        // has no ZigBee item to select.
        window->ui->comboBox_7->addItem(QStringLiteral("ZigBee"));
        window->ui->comboBox_7->setCurrentIndex(ZigBeeDevice);
    } else {
        // Without the ZigBee type, the first entry of comboBox_8 is chosen instead and the Type
        // list is left as the form made it.
        window->ui->comboBox_8->setCurrentIndex(0);
    }
    // The Log is cleared so that lines written while the window was built and its type set do not
    // count in later logLines checks.
    window->ui->textEdit->clear();
    return window;
}

// Sets the value cell of every row, across all parameter tables, whose command cell equals
// command; unlike rowOf it does not stop at the first match, and with no match it changes nothing.
void setValue(MainWindow &window, const QString &command, const QString &value)
{
    for (XmlNodeModel *model : std::as_const(window.parameterModels)) {
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
            if (model->childValue(row, QStringLiteral("command")) == command)
                model->setChildValue(row, QStringLiteral("value"), value);
        }
    }
}

bool invoke(MainWindow &window, const char *slot)
{
    // invokeMethod by name returns false when the window has no such slot, so a mistyped or
    // renamed slot makes the caller's QVERIFY fail instead of doing nothing.
    return QMetaObject::invokeMethod(&window, slot);
}

QStringList logLines(MainWindow &window)
{
    // Empty lines, including the one after a trailing newline, are dropped, so callers can test
    // whole lines with contains or count.
    QStringList lines = window.ui->textEdit->toPlainText().split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

speed_t speedOf(const QString &rate)
{
    // Any text other than "2400" and "9600" maps to B115200, so an unexpected rate text runs at
    // 115200.
    if (rate == QLatin1String("2400"))
        return B2400;
    if (rate == QLatin1String("9600"))
        return B9600;
    return B115200;
}

std::unique_ptr<MainWindow> pacedWindow(TestFolder &folder, PtyPair &pty, ScriptedZigbee &module,
                                        const QString &rate, bool instant)
{
    // The module's rate, pacing and instant flag are set, and it is attached to the master end,
    // before the window exists, so it answers from the first byte the port sends.
    module.setRate(speedOf(rate));
    module.setPaced(true);
    module.setInstant(instant);
    if (!module.attach(pty.masterFd()))
        return nullptr;
    // The default argument of zigbeeWindow selects the ZigBee type.
    auto window = zigbeeWindow(folder);
    // The port is opened directly with the rate text and fixed line settings rather than through
    // the Open button, so no scan runs; either failure gives nullptr, which the caller's
    // QVERIFY(window) rejects.
    if (!window->openSerialPort(pty.slavePath(), rate, QStringLiteral("8"), QStringLiteral("None"),
                                QStringLiteral("1"), QStringLiteral("None"), 0))
        return nullptr;
    return window;
}

int shortTimeout(const QString &rate)
{
    // Time-outs in milliseconds grow as the rate falls: 50 at 115200 or any other text, 80 at
    // 9600, 160 at 2400.
    if (rate == QLatin1String("2400"))
        return 160;
    if (rate == QLatin1String("9600"))
        return 80;
    return 50;
}

void takePart(MainWindow &window, const QList<QByteArray> &commands, int timeout)
{
    window.batchMode = 1;
    // Commands are compared as Latin-1 bytes; each unlisted row is unchecked (0) and each listed
    // row checked (2, the value of Qt::Checked), and only listed rows get the time-out, so other
    // rows keep theirs.
    for (XmlNodeModel *model : std::as_const(window.parameterModels)) {
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
            const bool part =
                commands.contains(model->childValue(row, QStringLiteral("command")).toLatin1());
            model->setRowChecked(row, part ? 2 : 0);
            if (part)
                model->setChildValue(row, QStringLiteral("timeout"), QString::number(timeout));
        }
    }
}

bool engineIdle(const MainWindow &window)
{
    // Idle needs all six at once: at most one queued item, no line in progress, nothing left to
    // send, no reply awaited, no reply error and no wait countdown.
    return window.commandQueue.size() <= 1 && window.currentCommandLine.isEmpty() &&
           window.txBuffer.isEmpty() && window.awaitingReply == 0 &&
           window.replyError == NoReplyError && window.timeWaitCountdown == 0;
}

QString failureLine(MainWindow &window, const QByteArray &command)
{
    // The command must be in some table, since rowOf's result is used unchecked; the line is the
    // row's name cell followed by " ERROR!".
    const auto row = rowOf(window, QString::fromLatin1(command));
    return row.first->childValue(row.second, QStringLiteral("name")) + QStringLiteral(" ERROR!");
}

bool loadCompletes(MainWindow &window, int timeoutMs)
{
    // The whole Log is split again each time the predicate is asked, so lines added since the
    // previous ask are seen.
    return PtyPair::pumpUntil(
        [&] { return logLines(window).contains(QStringLiteral("Load Parameter: Completed!")); },
        timeoutMs);
}

void verifyRowsRead(MainWindow &window, const ScriptedZigbee &module, const QList<QByteArray> &rows,
                    const QMap<QByteArray, QString> &before, bool settles)
{
    // A row whose failure line is in the Log must not be one that had to settle and must still
    // show its value from before; otherwise it must show exactly the module's value. The message
    // names the row, e.g. a row showing "3" that failed reads: <command> shows "3" and failed.
    for (const QByteArray &command : rows) {
        const bool failed = logLines(window).contains(failureLine(window, command));
        const QString shown = valueOf(window, QString::fromLatin1(command));
        const QByteArray what = command + " shows \"" + shown.toLatin1() + "\"" +
                                (failed ? " and failed" : " and settled");
        if (failed)
            QVERIFY2(!settles && shown == before.value(command), what.constData());
        else
            QVERIFY2(shown == module.value(command), what.constData());
    }
}

bool scanStops(MainWindow &window, int timeoutMs)
{
    // Done when baudScanActive is back to 0; the default limit is 60000 ms.
    return PtyPair::pumpUntil([&] { return window.baudScanActive == 0; }, timeoutMs);
}

namespace {

// The command cells of the four rows the troubled Load reads, matched byte for byte against the
// fixture tables and the module's values.
const QByteArray kPower = "fc00910d342b";
const QByteArray kRole = "fc00910bcbeb";
const QByteArray kKey = "fc33d4a1a201";
const QByteArray kShortAddress = "fc009104c4d4";

bool reopens(LineTrouble trouble)
{
    // Both reopening kinds close the port mid-Load and start a fresh Load; the other kinds only
    // disturb the line.
    return trouble == LineTrouble::Reopen || trouble == LineTrouble::ReopenByCommunication;
}

// Closes the port and opens it again through the form, at the rate.
bool closeAndReopen(MainWindow &window, const PtyPair &pty, const QString &rate,
                    LineTrouble trouble)
{
    // Close is clicked by its slot first; the pty path and rate are then put into the form, so
    // that the Open click uses them.
    if (!invoke(window, "on_pushButton_2_clicked"))
        return false;
    window.ui->comboBox->setEditText(pty.slavePath());
    window.ui->comboBox_2->setCurrentText(rate);
    // Plain Reopen opens in Configuration, which starts the baud scan, so success also needs the
    // scan to stop and a port to exist.
    if (trouble == LineTrouble::Reopen)
        return invoke(window, "on_pushButton_clicked") && scanStops(window) && window.serialPort;
    window.ui->radioButton_2->click();
    // opened is read before switching back to radioButton, so what that switch does cannot change
    // the result.
    const bool opened = invoke(window, "on_pushButton_clicked") && window.serialPort;
    window.ui->radioButton->click();
    return opened;
}

} // namespace

void troubledLoadRows(const QList<QPair<LineTrouble, const char *>> &troubles)
{
    // Per trouble this adds 2 × 3 × 3 × 2 = 36 rows, named like "NAME, 9600 instant, 1.5 late, 3
    // retries" or "NAME, 2400, 0 late, 0 retries" (%g prints 0.0 as 0).
    QTest::addColumn<LineTrouble>("trouble");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("instant");
    // How late every reply is, in time-outs of the try it answers.
    QTest::addColumn<double>("lateness");
    QTest::addColumn<int>("retries");
    for (const auto &[trouble, name] : troubles)
        for (const bool instant : {false, true})
            for (const char *rate : {"2400", "9600", "115200"})
                for (const double lateness : {0.0, 1.5, 3.0})
                    for (const int retries : {0, 3})
                        QTest::addRow("%s, %s%s, %g late, %d retries", name, rate,
                                      instant ? " instant" : "", lateness, retries)
                            << trouble << QString::fromLatin1(rate) << instant << lateness
                            << retries;
}

void troubledLoad()
{
    QFETCH(LineTrouble, trouble);
    QFETCH(QString, rate);
    QFETCH(bool, instant);
    QFETCH(double, lateness);
    QFETCH(int, retries);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // Room for a stray byte or a repeat between a reply and the next try's.
    const int timeout = qMax(shortTimeout(rate), 2 * ScriptedZigbee::LaterMs + 20);
    // The reply delay is lateness times the time-out, truncated to int: with a 120 ms time-out,
    // 1.5 gives 180 ms and 3.0 gives 360 ms, both past the try's time-out; 0 answers without
    // delay.
    module.setReplyDelay(int(lateness * timeout));
    // All module faults are fixed before pacedWindow attaches the module; the reopening kinds set
    // none here and act later through the port.
    if (trouble == LineTrouble::StrayOnce)
        module.strayAfterReplyTo(kPower, 30);
    else if (trouble == LineTrouble::StrayEach)
        module.setFault(ScriptedZigbee::Fault::StrayLater);
    else if (trouble == LineTrouble::RepeatsEach)
        module.setFault(ScriptedZigbee::Fault::RepeatsLater);
    auto window = pacedWindow(folder, pty, module, rate, instant);
    QVERIFY(window);
    // maxRetry is set after the window is built and before any Load, so every try of the Load uses
    // it.
    window->maxRetry = retries;
    // The role gets a module value here so that it, like the other rows, differs from what the
    // window shows.
    QVERIFY(module.setValue(kRole, QStringLiteral("Coordinator")));

    // The power reply and the role's are six bytes each, the key's and the
    // short address's two bytes of the module's own.
    const QList<QByteArray> rows = {kPower, kRole, kKey, kShortAddress};
    // Each row must start out different from the module, otherwise a row never read would pass
    // verifyRowsRead as if it had been read.
    for (const QByteArray &command : rows)
        QVERIFY(valueOf(*window, QString::fromLatin1(command)) != module.value(command));
    // before is refilled on each run of load, so after a reopen it holds what the rows showed as
    // the second Load began.
    QMap<QByteArray, QString> before;
    auto load = [&] {
        for (const QByteArray &command : rows)
            before.insert(command, valueOf(*window, QString::fromLatin1(command)));
        // Clearing the Log on each Load keeps failure and completion lines of a cut first Load
        // from counting for the second.
        window->ui->textEdit->clear();
        takePart(*window, rows, timeout);
        return invoke(*window, "on_pushButton_7_clicked");
    };

    QVERIFY(load());
    // For the reopening kinds, about 150 ms of event pumping lets the first Load get under way
    // before the port is closed beneath it.
    if (reopens(trouble)) {
        QElapsedTimer clock;
        clock.start();
        PtyPair::pumpUntil([&] { return clock.elapsed() >= 150; });
        QVERIFY(closeAndReopen(*window, pty, rate, trouble));
        // What the cut Load settled is the module's too.
        for (const QByteArray &command : rows) {
            // A row cut mid-Load may show either its value from before or the module's value,
            // nothing else.
            const QString shown = valueOf(*window, QString::fromLatin1(command));
            QVERIFY2(shown == before.value(command) || shown == module.value(command),
                     command.constData());
        }
        // The fresh Load after reopening is the one whose completion and results are checked
        // below.
        QVERIFY(load());
    }
    QVERIFY(loadCompletes(*window, 60000));

    // A row must settle only when replies come in time and there is a second chance, a retry or
    // the fresh Load after a reopen: lateness 0 with 3 retries gives true, lateness 0 with 0
    // retries and StrayEach gives false, and any lateness above 0 gives false.
    const bool settles = lateness == 0 && (retries > 0 || reopens(trouble));
    verifyRowsRead(*window, module, rows, before, settles);
}
