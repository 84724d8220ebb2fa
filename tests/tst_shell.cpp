/*
 * Drives the main window through Qt Test. Each test sets up a TestFolder, builds the window with
 * makeWindow and checks widgets, fields and the message boxes BoxAnswerer records. Data-driven
 * tests pair a _data function, which adds named rows, with a test that fetches each row's columns.
 * One test runs the window where construction ends the process and reads back a file its atexit
 * hook wrote. The helpers below share two global pointers: childAnswerer for that exit hook and
 * capturedMessages for the handler that collects Qt's output while a window starts.
 */
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The constructor ends the process when the catalogue is missing, so the
// boxes it showed are written out at exit for the parent to read.
BoxAnswerer *childAnswerer = nullptr;

void writeChildBoxes()
{
    // The file is opened before childAnswerer is checked, so an empty boxes.txt can still appear
    // when no answerer was set.
    QFile file(QStringLiteral("boxes.txt"));
    if (!file.open(QIODevice::WriteOnly) || !childAnswerer)
        return;
    // One line per box, title and text split by a tab; a box whose text holds a newline would
    // spread over several lines.
    for (const BoxAnswerer::Box &box : childAnswerer->boxes)
        file.write((box.title + QLatin1Char('\t') + box.text + QLatin1Char('\n')).toUtf8());
}

// Set only inside messagesOfAStart, for exactly as long as captureMessage is installed as the
// handler.
QStringList *capturedMessages = nullptr;

// Type and context are dropped, so warnings, debug lines and criticals all land in one list as
// bare text.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages->append(message);
}

// What Qt prints while a window is built, shown and first painted, and
// while it goes again.
QStringList messagesOfAStart(const std::function<std::unique_ptr<QWidget>()> &make)
{
    QStringList messages;
    capturedMessages = &messages;
    // The previous handler is kept so it can be put back afterwards; while captureMessage is
    // installed nothing reaches the normal output.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    {
        // The inner block destroys the window before the handler is restored, so messages printed
        // while it is torn down are still captured.
        std::unique_ptr<QWidget> window = make();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            messages.append(QStringLiteral("the window was never exposed"));
        // A short wait lets the first paint and any queued events run while capture is on.
        QTest::qWait(50);
    }
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    return messages;
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data supplies the rows for the
// slot of the same name without it.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void missingCatalogueEndsWithExitCodeZero();
    void startsInChineseWithoutSettings();
    void startPrintsNothingOfOurs();
    void versionLabelFollowsLogo_data();
    void versionLabelFollowsLogo();
    void loopSendFieldRange_data();
    void loopSendFieldRange();
    void formStartingState();
    void retranslateKeepsOneType();
    void logAndDataViews();
    void setBusy_data();
    void setBusy();
    void setBusyZigBeeOverride();
    void titleBarButtonsFollowWidth();
    void dragStartsOnlyWherePressesReachTheWindow();
    void doubleClickAndShowMax();
    void quitQuestion();
    void commandRecordClearAndCopy();
};

void TestShell::missingCatalogueEndsWithExitCodeZero()
{
    TestFolder folder;
    // If the constructor ended the process with exit, the atexit hook writes boxes.txt; _exit(42)
    // would skip that hook and give a code of 42, so both checks below would fail.
    const int code = exitCodeOf([] {
        childAnswerer = new BoxAnswerer;
        std::atexit(writeChildBoxes);
        auto window = makeWindow();
        window->show();
        _exit(42); // not reached: the constructor ends the process
    });
    QCOMPARE(code, 0);
    // A single box ends in a newline, so splitting gives the box line plus one empty string: a
    // size of 2 means exactly one box was shown.
    const QList<QByteArray> lines = folder.readFile("boxes.txt").split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QString::fromUtf8(lines.first()),
             QStringLiteral("ERROR\tModel/module.xml: File Error!"));
}

void TestShell::startsInChineseWithoutSettings()
{
    TestFolder folder;
    folder.addAllBundledModels();
    BoxAnswerer answerer;
    auto window = makeWindow();
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    // Two language entries are listed but none is selected (index -1) on a first start.
    QCOMPARE(window->ui->comboBox_9->count(), 2);
    QCOMPARE(window->ui->comboBox_9->itemText(0), QStringLiteral("中文"));
    QCOMPARE(window->ui->comboBox_9->itemText(1), QStringLiteral("English"));
    QCOMPARE(window->ui->comboBox_9->currentIndex(), -1);
    QCOMPARE(window->ui->comboBox_7->count(), 1);
    QCOMPARE(window->ui->comboBox_7->currentText(), QStringLiteral("DTU"));
    QCOMPARE(window->ui->comboBox_8->count(), 6);
    QCOMPARE(window->ui->comboBox_8->itemText(0), QStringLiteral("KM5539S"));
    QCOMPARE(window->ui->comboBox_8->itemText(5), QStringLiteral("RW6539"));
    QCOMPARE(window->ui->comboBox_8->currentIndex(), -1);
    QCOMPARE(window->ui->tabWidget_3->count(), 0);
    QCOMPARE(window->busy, 1);
    QVERIFY(!window->ui->pushButton_7->isEnabled());
    QVERIFY(window->ui->actionEnglish->isChecked());
    QVERIFY(window->ui->actionWindowsXP->isChecked());
    QVERIFY(window->startupLoaded);
    // Starting with no settings does not create the config file.
    QVERIFY(!folder.exists("Config/config.xml"));
    QCOMPARE(window->writeByteInt, 10);
    QCOMPARE(window->pressTimeInt, 200);
    QCOMPARE(window->maxRetry, 3);
    QCOMPARE(window->passIndex, -1);
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
}

void TestShell::startPrintsNothingOfOurs()
{
    TestFolder folder;
    folder.addAllBundledModels();
    folder.addTranslations();
    // What the platform itself prints for any window with a layout (the
    // offscreen one cannot pass size hints on, and says so) is not ours.
    const QStringList platform = messagesOfAStart([] {
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        (new QVBoxLayout(window->centralWidget()))->addWidget(new QLabel(QStringLiteral("x")));
        return window;
    });
    QStringList ours = messagesOfAStart([] { return makeWindow(); });
    // Messages are dropped by exact text match against the plain window's output; whatever is left
    // came from building the real window.
    ours.removeIf([&platform](const QString &message) { return platform.contains(message); });
    QVERIFY2(ours.isEmpty(), qPrintable(ours.join(u'\n')));
}

void TestShell::versionLabelFollowsLogo_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QString>("label");
    // Rows show the logo match ignores case ("qUOR" picks the QUOR label) but must be whole:
    // "Quorx" falls back to the default label.
    QTest::newRow("Default") << "Default"
                             << "TELVAR Configuration V2.1.2";
    QTest::newRow("Quor") << "Quor"
                          << "QUOR Configuration V2.0.0";
    QTest::newRow("qUOR") << "qUOR"
                          << "QUOR Configuration V2.0.0";
    QTest::newRow("Quorx") << "Quorx"
                           << "TELVAR Configuration V2.1.2";
}

void TestShell::versionLabelFollowsLogo()
{
    QFETCH(QString, logo);
    QFETCH(QString, label);
    TestFolder folder;
    folder.addAllBundledModels();
    const QString saved = logoName;
    // logoName is read while the window is built, so it is set just before makeWindow.
    logoName = logo;
    auto window = makeWindow();
    // Restored before the comparison because a failing QCOMPARE returns at once and would leave
    // the changed name for later tests.
    logoName = saved;
    QCOMPARE(window->versionLabel->text(), label);
}

void TestShell::loopSendFieldRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    // Rows sit on each side of the accepted range 10 to 9999999; fractions, negatives and letters
    // are refused as well.
    QTest::newRow("9") << "9" << false;
    QTest::newRow("10") << "10" << true;
    QTest::newRow("9999999") << "9999999" << true;
    QTest::newRow("10000000") << "10000000" << false;
    QTest::newRow("1.5") << "1.5" << false;
    QTest::newRow("-20") << "-20" << false;
    QTest::newRow("letters") << "ab" << false;
}

void TestShell::loopSendFieldRange()
{
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    const QValidator *validator = window->ui->lineEdit_2->validator();
    QVERIFY(validator);
    // validate takes the text by non-const reference, so the fetched value is copied first.
    QString input = text;
    int pos = 0;
    // Only Acceptable counts; an Intermediate result, as a validator may give for "9", compares as
    // not acceptable.
    QCOMPARE(validator->validate(input, pos) == QValidator::Acceptable, acceptable);
}

void TestShell::formStartingState()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    MainWindowForm *ui = window->ui;
    QCOMPARE(window->size(), QSize(1059, 670));
    QCOMPARE(ui->pushButton_19->text(), QStringLiteral("Language\uFF1A"));
    QCOMPARE(ui->pushButton_14->text(), QStringLiteral("Reset Into\nCommunication"));
    QVERIFY(ui->radioButton->isChecked());
    QVERIFY(!ui->actionParameter_Factory->isVisible());
    // Index 1 is the Data tab, so the window opens on data rather than the log.
    QCOMPARE(ui->tabWidget->currentIndex(), 1);
    QCOMPARE(ui->tabWidget->tabText(0), QStringLiteral("Log"));
    QCOMPARE(ui->tabWidget->tabText(1), QStringLiteral("Data"));
    QVERIFY(ui->batchModeBtn->isHidden());
    QVERIFY(ui->label_6->isHidden());
    QVERIFY(ui->comboBox_6->isHidden());
    // With Qt::Window masked out, the flags must equal CustomizeWindowHint alone: no title,
    // system-menu or min/max hint is set, and the window relies on its own closeBtn, maxBtn and
    // minBtn.
    QCOMPARE(window->windowFlags() & ~Qt::Window, Qt::CustomizeWindowHint);
    QVERIFY(window->testAttribute(Qt::WA_MouseTracking));
    QCOMPARE(ui->centralwidget->layout()->spacing(), 0);
    QCOMPARE(ui->centralwidget->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(window->sendCountLabel->minimumWidth(), 140);
    QCOMPARE(window->sendCountLabel->maximumWidth(), 140);
    QCOMPARE(ui->pushButton_8->minimumWidth(), 90);
    QCOMPARE(ui->pushButton_8->maximumWidth(), 82);
    // The one-letter-short selector styles nothing but the push buttons.
    QVERIFY(ui->centralwidget->styleSheet().contains("#centralwidge "));
    QVERIFY(!ui->centralwidget->styleSheet().contains("#centralwidget"));
}

void TestShell::retranslateKeepsOneType()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    // The spy is attached after construction, so it counts only the changes caused by the two
    // retranslations below.
    QSignalSpy typeChanges(window->ui->comboBox_7, &QComboBox::currentIndexChanged);
    window->ui->retranslateUi(window.get());
    window->ui->retranslateUi(window.get());
    QCOMPARE(window->ui->comboBox_7->count(), 1);
    QCOMPARE(window->ui->comboBox_7->itemText(0), QStringLiteral("DTU"));
    // Each retranslation empties and refills the list, so the Type slot runs twice.
    QCOMPARE(typeChanges.size(), 4);
    // Retranslation leaves the six model entries in place.
    QCOMPARE(window->ui->comboBox_8->count(), 6);
}

void TestShell::logAndDataViews()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    // Every log entry ends in a newline, the empty one included: "" gives "\n" and "line" gives
    // "line\n".
    window->appendLog(QString());
    window->appendLog(QStringLiteral("line"));
    QCOMPARE(window->ui->textEdit->toPlainText(), QStringLiteral("\nline\n"));
    // Data pieces are joined with no separator, and the view is read only after drawPending, while
    // the log view was checked at once.
    window->appendData(QStringLiteral("AB"));
    window->appendData(QStringLiteral("CD"));
    drawPending(window.get());
    QCOMPARE(window->ui->textEdit_2->toPlainText(), QStringLiteral("ABCD"));
    QVERIFY(window->ui->textEdit_2->textCursor().atEnd());
    // pushButton_3 empties both the log and the data view.
    window->ui->pushButton_3->click();
    QVERIFY(window->ui->textEdit->toPlainText().isEmpty());
    QVERIFY(window->ui->textEdit_2->toPlainText().isEmpty());
}

void TestShell::setBusy_data()
{
    QTest::addColumn<int>("workMode");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("batchMode");
    QTest::addColumn<int>("portOpened");
    QTest::addColumn<bool>("commands");
    QTest::addColumn<bool>("terminal");
    // Columns: the window state to set, then whether the command buttons and the terminal pair
    // should end enabled. Batch mode with the port open keeps commands on even while busy; with
    // the port closed they stay off even when idle; both Communication rows leave commands off and
    // the terminal on.
    QTest::newRow("configuration busy") << int(Configuration) << 1 << 0 << 1 << false << false;
    QTest::newRow("configuration idle") << int(Configuration) << 0 << 0 << 0 << true << true;
    QTest::newRow("batch, port open, busy") << int(Configuration) << 1 << 1 << 1 << true << true;
    QTest::newRow("batch, port closed, idle")
        << int(Configuration) << 0 << 1 << 0 << false << false;
    QTest::newRow("communication idle") << int(Communication) << 0 << 0 << 1 << false << true;
    QTest::newRow("communication busy") << int(Communication) << 1 << 1 << 0 << false << true;
}

void TestShell::setBusy()
{
    QFETCH(int, workMode);
    QFETCH(int, value);
    QFETCH(int, batchMode);
    QFETCH(int, portOpened);
    QFETCH(bool, commands);
    QFETCH(bool, terminal);
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    MainWindowForm *ui = window->ui;
    // These fields are set directly, before any setBusy call, because setBusy reads them to pick
    // which controls to enable.
    window->workMode = workMode;
    window->batchMode = batchMode;
    window->portOpened = portOpened;
    // Controls outside the three groups keep whatever state they had, so that
    // a setBusy that touched them would show either way.
    const QList<QWidget *> others = {ui->pushButton,   ui->pushButton_2,  ui->pushButton_3,
                                     ui->pushButton_4, ui->pushButton_14, ui->checkBox_7,
                                     ui->radioButton,  ui->radioButton_2, ui->comboBox,
                                     ui->comboBox_8,   ui->comboBox_9,    ui->textEdit_3};
    // Running once with the other controls disabled and once enabled catches setBusy forcing them
    // to either value.
    for (const bool othersEnabled : {false, true}) {
        for (QWidget *w : others)
            w->setEnabled(othersEnabled);
        window->setBusy(value);
        for (QWidget *w : others)
            QVERIFY2(w->isEnabled() == othersEnabled, qPrintable(w->objectName()));
    }
    // Called again after the loop so the checks below see a single clean call with this row's
    // value.
    window->setBusy(value);
    QCOMPARE(window->busy, value);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->pushButton_6), static_cast<QWidget *>(ui->pushButton_7),
          static_cast<QWidget *>(ui->pushButton_8), static_cast<QWidget *>(ui->pushButton_9),
          static_cast<QWidget *>(ui->pushButton_10), static_cast<QWidget *>(ui->pushButton_11),
          static_cast<QWidget *>(ui->pushButton_13), static_cast<QWidget *>(ui->pushButton_15),
          static_cast<QWidget *>(ui->pushButton_16), static_cast<QWidget *>(ui->pushButton_18),
          static_cast<QWidget *>(ui->importBtn), static_cast<QWidget *>(ui->exportBtn)})
        QVERIFY2(w->isEnabled() == commands, qPrintable(w->objectName()));
    QCOMPARE(ui->checkBox_2->isEnabled(), terminal);
    QCOMPARE(ui->pushButton_5->isEnabled(), terminal);
}

void TestShell::setBusyZigBeeOverride()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    // The list starts with only the DTU entry, so an item is added to give setCurrentIndex a
    // ZigBee entry to select.
    window->ui->comboBox_7->addItem(QStringLiteral("ZigBee"));
    window->ui->comboBox_7->setCurrentIndex(ZigBeeDevice);
    // Even when idle, the ZigBee type turns pushButton_7 on and keeps pushButton_11, 15 and 16
    // off.
    window->setBusy(0);
    QVERIFY(window->ui->pushButton_7->isEnabled());
    QVERIFY(!window->ui->pushButton_11->isEnabled());
    QVERIFY(!window->ui->pushButton_15->isEnabled());
    QVERIFY(!window->ui->pushButton_16->isEnabled());
}

void TestShell::titleBarButtonsFollowWidth()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    window->show();
    window->resize(1200, 700);
    // QTRY_COMPARE waits, since a shown window may take the new size only after the event loop
    // runs.
    QTRY_COMPARE(window->width(), 1200);
    // Buttons are 30 by 18 and packed from the right edge: 1200 - 30 = 1170 for close, 1140 for
    // max and 1110 for min.
    QCOMPARE(window->ui->closeBtn->geometry(), QRect(1170, 0, 30, 18));
    QCOMPARE(window->ui->maxBtn->geometry(), QRect(1140, 0, 30, 18));
    QCOMPARE(window->ui->minBtn->geometry(), QRect(1110, 0, 30, 18));
}

void TestShell::dragStartsOnlyWherePressesReachTheWindow()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // A right press moves nothing.
    QTest::mousePress(window->ui->titleBarWidget, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!window->dragging);

    // Labels and plain containers pass the press on to the window.
    QTest::mousePress(window->versionLabel, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(window->dragging);
    // A release of any button ends the drag, here a right release after a left press.
    QTest::mouseRelease(window->versionLabel, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(!window->dragging);

    QTest::mousePress(window->ui->titleBarWidget, Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(window->dragging);
    // The offset is the press point in window coordinates, so the window keeps that point under
    // the cursor while it moves.
    QCOMPARE(window->dragOffset, window->ui->titleBarWidget->mapTo(window.get(), QPoint(40, 30)));
    const QPoint global = window->mapToGlobal(QPoint(60, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    // New position is the global cursor position minus the offset.
    QCOMPARE(window->pos(), global - window->dragOffset);
    QTest::mouseRelease(window->ui->titleBarWidget, Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(!window->dragging);

    // Buttons take the press themselves.
    QTest::mousePress(window->ui->pushButton_19, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!window->dragging);
    QTest::mouseRelease(window->ui->pushButton_19, Qt::LeftButton, {}, QPoint(5, 5));
}

void TestShell::doubleClickAndShowMax()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // This geometry is what the maximise toggle should bring back.
    const QRect normal(40, 30, 1100, 680);
    window->setGeometry(normal);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // A right double-click and one below the title-bar row do nothing.
    QTest::mouseDClick(window->ui->titleBarWidget, Qt::RightButton, {}, QPoint(20, 20));
    // The log view's viewport takes its own double-click, so the window geometry stays unchanged.
    QTest::mouseDClick(window->ui->textEdit->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(window->geometry(), normal);

    // A left double-click on the title bar maximises to the screen's available area; only the
    // top-left and height are compared.
    QTest::mouseDClick(window->ui->titleBarWidget, Qt::LeftButton, {}, QPoint(20, 20));
    // The offscreen screen is narrower than the window's minimum width.
    QCOMPARE(window->geometry().topLeft(), available.topLeft());
    QCOMPARE(window->height(), available.height());
    // A drag while maximised does not change what the next toggle restores.
    window->move(available.topLeft() + QPoint(15, 15));
    window->ui->maxBtn->click();
    QCOMPARE(window->geometry(), normal);
    // The restore leaves Qt's own maximised state off as well.
    QVERIFY(!window->isMaximized());
}

void TestShell::quitQuestion()
{
    TestFolder folder;
    folder.addAllBundledModels();
    BoxAnswerer answerer;
    auto window = makeWindow();
    window->show();
    // checkGroups is filled while the window is set up, so an empty list later can only come from
    // quitting.
    QVERIFY(!window->checkGroups.isEmpty());

    // Each queued button answers the next box shown; No cancels the quit.
    answerer.queueButton(QMessageBox::No);
    window->ui->closeBtn->click();
    QVERIFY(window->isVisible());
    QVERIFY(!window->checkGroups.isEmpty());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.at(0).title, QStringLiteral("Tunevane"));
    QCOMPARE(answerer.boxes.at(0).text, QStringLiteral("Are you sure you want to quit?"));

    answerer.queueButton(QMessageBox::Yes);
    // The menu's Exit asks the same question as closeBtn; Yes hides the window and empties
    // checkGroups.
    window->ui->actionExit->trigger();
    QVERIFY(!window->isVisible());
    QVERIFY(window->checkGroups.isEmpty());
    // Exactly one box per quit attempt: two in total.
    QCOMPARE(answerer.boxes.size(), 2);
}

void TestShell::commandRecordClearAndCopy()
{
    TestFolder folder;
    folder.addAllBundledModels();
    auto window = makeWindow();
    CommandRecord record;
    record.check = 2;
    record.name = "n";
    record.value = "v";
    record.description = "d";
    record.command = "c";
    record.timeout = 5;
    record.timewait = 6;
    record.ackok = "OK";
    record.ackerror = "ERROR";
    record.id = 41;
    record.type = 3;
    record.kind = SetCommand;

    // Every field, in declaration order.
    const auto fields = [](const CommandRecord &r) {
        return QStringList{QString::number(r.check),
                           r.name,
                           r.value,
                           r.description,
                           r.command,
                           QString::number(r.timeout),
                           QString::number(r.timewait),
                           r.ackok,
                           r.ackerror,
                           QString::number(r.id),
                           QString::number(r.type),
                           QString::number(r.kind)};
    };
    // The expected text for each field, in the order the fields lambda lists them.
    const QStringList original{"2", "n",  "v",     "d",  "c", "5",
                               "6", "OK", "ERROR", "41", "3", QString::number(SetCommand)};
    QCOMPARE(fields(record), original);

    CommandRecord copy;
    copy = record;
    QCOMPARE(fields(copy), original);
    const CommandRecord constructed(record);
    QCOMPARE(fields(constructed), original);
    // Changing the copy leaves the original untouched, so the assignment gave it separate values.
    copy.name = "changed";
    copy.ackok = "changed";
    QCOMPARE(fields(record), original);

    // clearCommandRecord zeroes the numbers, empties the strings and sets kind to NoCommand, but
    // leaves id and type as they were (41 and 3).
    window->clearCommandRecord(record);
    QCOMPARE(record.check, 0);
    QVERIFY(record.name.isEmpty() && record.value.isEmpty() && record.description.isEmpty());
    QVERIFY(record.command.isEmpty() && record.ackok.isEmpty() && record.ackerror.isEmpty());
    QCOMPARE(record.timeout, 0);
    QCOMPARE(record.timewait, 0);
    QCOMPARE(record.kind, int(NoCommand));
    QCOMPARE(record.id, 41);
    QCOMPARE(record.type, 3);
}

// QTEST_MAIN supplies main; the moc include is needed because TestShell with Q_OBJECT is declared
// in this .cpp file.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
