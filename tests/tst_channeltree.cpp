/*
 * Qt Test cases for a collector model's multichannel page. Selecting RW6539 in the model combo
 * loads Model/RW6539.xml into modelDoc, builds its tab pages and fills channelTree from
 * Model/tree.xml. Calling showSelectedImage with a tree entry then builds that channel's passN
 * tables into channelModels and a fresh channelTabs beside the tree. The tests also cover
 * channelDefaultValue, the commands a Save queues, and the refusal of broken tree and channel
 * files, which shows either in a box recorded by BoxAnswerer or in the text log. cleanup restores
 * currentLanguage, since treeShape changes it.
 */
#include "channeltree.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "mytableview.h"
#include "testsupport.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <utility>

namespace {

// One row per comma-separated name, each with a line-edit editor, check 0, value "kept" and
// command CHANNEL; e.g. "SlaveId,SerialPort" gives two rows inside one table element carrying the
// given attributes.
QByteArray channelTable(const QByteArray &attributes, const QByteArray &rowNames)
{
    QByteArray rows;
    for (const QByteArray &name : rowNames.split(',')) {
        rows += "<row editor='2.LineEdit:;'><check value='0'/><name value='" + name +
                "'/><value value='kept'/><command value='CHANNEL'/></row>";
    }
    return "<table " + attributes + ">" + rows + "</table>";
}

// A small collector: one ordinary page, then the multichannel page, and the
// channel sections given.
QByteArray collectorFile(const QByteArray &sections)
{
    // The pages sit inside the model element; the channel sections follow an other element as
    // further children of root.
    return R"(<root><model name="RW6539">
<page name="Serial|串口" column="1=Name;2=Value"><row editor="2.SpinBox:1~9;"><check value="0"/><name value="A"/><value value="1"/></row></page>
<page name="HJ212 Multichannel Configuration|HJ212多通道配置"/>
</model><other/>)" +
           sections + "</root>";
}

// pass0 holds one two-row table; pass1 holds three tables with 3, 1 and 2 rows, and the middle
// table has display='No', so it gets no tab but still gets a model.
const QByteArray twoChannels =
    "<pass0>" + channelTable("name='Zero|零' column='1=Name;2=Value'", "SlaveId,SerialPort") +
    "</pass0><pass1>" +
    channelTable("name='Poll|采集' column='1=Name;2=Value'",
                 "PropertyEnable,SerialPort,Series Rate") +
    channelTable("name='Hidden|隐藏' display='No'", "PollingTime") +
    channelTable("name='Factor|因子' column='1=Name;2=Value'", "monitoring factor,Unit") +
    "</pass1>";

} // namespace

class TestChannelTree : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<MainWindow> window;

    QComboBox *modelList() const
    {
        return window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    }
    QTabWidget *tabs() const
    {
        return window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"));
    }

    void selectCollector()
    {
        // Going through -1 makes sure the index changes, so the slot fires even when RW6539 is
        // already selected.
        modelList()->setCurrentIndex(-1);
        modelList()->setCurrentIndex(modelList()->findText(QStringLiteral("RW6539")));
    }

    void doubleClickEntry(int group, int entry)
    {
        // A missing item fails the test and skips the call.
        QTreeWidgetItem *item = window->channelTree->topLevelItem(group)->child(entry);
        QVERIFY(item);
        QMetaObject::invokeMethod(window.get(), "showSelectedImage", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
    }

    // The value of every row across all channel models, in model order, so that defaults or kept
    // file values can be compared at once.
    QStringList channelValues() const
    {
        QStringList values;
        for (XmlNodeModel *model : window->channelModels) {
            for (int row = 0; row < model->rowCount(); ++row)
                values.append(model->childValue(row, QStringLiteral("value")));
        }
        return values;
    }

    // One "title:text" string per recorded box, matched by prefix in brokenTreeFiles.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const BoxAnswerer::Box &box : answerer->boxes)
            texts.append(box.title + QLatin1Char(':') + box.text);
        return texts;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        folder->addAllBundledModels();
        answerer = std::make_unique<BoxAnswerer>();
        window = makeWindow();
    }

    void cleanup()
    {
        window.reset();
        answerer.reset();
        folder.reset();
        // currentLanguage is shared across tests; treeShape sets it to English.
        currentLanguage = QStringLiteral("Chinese");
    }

    // channelDefaultValue matches patterns in the name. "SerialPort Series Rate" matches both the
    // SerialPort and the Series Rate patterns and gets 115200, so the later pattern wins. Matching
    // is case-sensitive ("slaveid" gives ""), and the part after the pipe counts too ("x|SlaveId"
    // gives "1"). Names that match no pattern give "".
    void defaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("enable") << "PropertyEnable|通道使能"
                                << "0";
        QTest::newRow("serial port") << "SerialPort|串口"
                                     << "0";
        QTest::newRow("later pattern wins") << "SerialPort Series Rate"
                                            << "115200";
        QTest::newRow("slave") << "SlaveId"
                               << "1";
        QTest::newRow("address") << "RegisterAddress"
                                 << "0";
        QTest::newRow("count") << "RegisterCount"
                               << "1";
        QTest::newRow("operate") << "OperateType"
                                 << "3";
        QTest::newRow("write code") << "WriteFuncCode"
                                    << "1";
        QTest::newRow("format") << "DataFormat"
                                << "0";
        QTest::newRow("type") << "DataType"
                              << "0";
        QTest::newRow("default value") << "Default value|默认值"
                                       << "<NONE>";
        QTest::newRow("polling") << "PollingTime"
                                 << "5000";
        QTest::newRow("decimals") << "decimals"
                                  << "0";
        QTest::newRow("base") << "BaseValue"
                              << "0.0";
        QTest::newRow("scaling as spelled") << "Scalling"
                                            << "1";
        QTest::newRow("trigger") << "Trigger"
                                 << "0";
        QTest::newRow("factor") << "monitoring factor|监测因子"
                                << "a12345";
        QTest::newRow("other letter case") << "slaveid"
                                           << "";
        QTest::newRow("correct spelling is no pattern") << "Scaling"
                                                        << "";
        QTest::newRow("unknown") << "Unit"
                                 << "";
        QTest::newRow("Chinese half counts") << "x|SlaveId"
                                             << "1";
    }

    void defaults()
    {
        QFETCH(QString, name);
        QTEST(channelDefaultValue(name), "value");
    }

    void bundledTree()
    {
        selectCollector();
        QTreeWidget *tree = window->channelTree;
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Multichannel Config"));
        // The bundled tree holds one group with 20 channel entries, and the bundled model file has
        // a section for each of pass0 to pass19.
        QCOMPARE(tree->minimumWidth(), 130);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *group = tree->topLevelItem(0);
        QCOMPARE(group->text(0), QStringLiteral("HJ212通道"));
        QCOMPARE(group->childCount(), 20);
        QCOMPARE(group->child(19)->text(0), QStringLiteral("通道20"));
        for (int i = 0; i < 20; ++i)
            QVERIFY(!window->modelDoc.documentElement()
                         .firstChildElement(QStringLiteral("pass%1").arg(i))
                         .isNull());
    }

    void afterTheModelLoad()
    {
        selectCollector();
        // Tab 12 is the last page built and holds the multichannel page.
        QWidget *page = tabs()->widget(12);
        QCOMPARE(window->lastPage, page);
        QCOMPARE(window->passIndex, 0);
        // A model load builds pass0's three tables and sets passIndex to 0, but puts no tabs in
        // channelTabs.
        QCOMPARE(window->channelModels.size(), 3);
        QCOMPARE(window->channelTabs->count(), 0);
        // The page's grid holds the tree in column 0 and the channel tabs in column 1.
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        QVERIFY(grid);
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), window->channelTree);
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), window->channelTabs);
        // pass0's tables carry the defaults but are never shown.
        XmlNodeModel *first = window->channelModels.first();
        QCOMPARE(first->childValue(1, QStringLiteral("name")), QStringLiteral("SerialPort|串口"));
        // The third pass0 row already holds the default 115200, not its value from the file.
        QCOMPARE(first->childValue(2, QStringLiteral("value")), QStringLiteral("115200"));
        for (XmlNodeModel *model : window->channelModels)
            QVERIFY(!qobject_cast<QWidget *>(model->parent())->isVisible());
    }

    void doubleClickBuildsTheChannel()
    {
        // The window is shown so that tree geometry and visibility are real.
        window->resize(1200, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        selectCollector();
        tabs()->setCurrentIndex(0);
        QTreeWidget *tree = window->channelTree;
        // An item's rectangle is only meaningful while its page is current and the tree is
        // expanded, so the point is measured on tab 12 before switching back to tab 0.
        tabs()->setCurrentIndex(12);
        tree->expandAll();
        QTreeWidgetItem *entry = tree->topLevelItem(0)->child(2);
        const QPoint centre = tree->visualItemRect(entry).center();
        tabs()->setCurrentIndex(0);
        // The slot switches to the multichannel tab itself.
        QMetaObject::invokeMethod(window.get(), "showSelectedImage",
                                  Q_ARG(QTreeWidgetItem *, entry), Q_ARG(int, 0));
        QCOMPARE(tabs()->currentIndex(), 12);
        // A real double-click at that point, with the multichannel tab current, opens the third
        // entry, which is pass2.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);

        QCOMPARE(window->passIndex, 2);
        QCOMPARE(window->channelTabs->count(), 3);
        QCOMPARE(window->channelTabs->tabText(0), QStringLiteral("采集设置"));
        // Widgets laid out on a shown page appear once the event loop runs.
        QTRY_VERIFY(window->channelTabs->isVisible());
        QCOMPARE(window->channelModels.size(), 3);
        const QDomElement pass2 =
            window->modelDoc.documentElement().firstChildElement(QStringLiteral("pass2"));
        // The model holds the same value as the value attribute in the fourth row of pass2's first
        // table in modelDoc.
        QCOMPARE(window->channelModels.first()->childValue(3, QStringLiteral("value")),
                 pass2.firstChildElement()
                     .childNodes()
                     .at(3)
                     .firstChildElement(QStringLiteral("value"))
                     .attribute(QStringLiteral("value")));
        // Seventeen rows across pass2's three tables, each holding its default from
        // channelDefaultValue.
        QCOMPARE(channelValues(),
                 QStringList({"0", "0", "115200", "1", "0", "1", "3", "1", "5000", "0", "0", "0",
                              "0.0", "1", "<NONE>", "a12345", "0"}));
        auto *view = window->channelTabs->widget(0)->findChild<MyTableView *>();
        QVERIFY(view && view->isVisible());
        // Column 4 is hidden in the shown table view.
        QVERIFY(view->isColumnHidden(4));
        // The port is closed: nothing is sent.
        QVERIFY(window->commandQueue.isEmpty());
    }

    // A top-level group item is no channel: passIndex stays 0 and the same channelTabs object
    // stays in place.
    void groupItemsSelectNothing()
    {
        selectCollector();
        // QPointer lets the test tell whether the old tab widget was deleted or replaced.
        QPointer<QTabWidget> before = window->channelTabs;
        QMetaObject::invokeMethod(window.get(), "showSelectedImage",
                                  Q_ARG(QTreeWidgetItem *, window->channelTree->topLevelItem(0)),
                                  Q_ARG(int, 0));
        QCOMPARE(window->passIndex, 0);
        QCOMPARE(window->channelTabs, before.data());
    }

    void eachChannelReplacesTheLastOne()
    {
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), collectorFile(twoChannels));
        selectCollector();
        doubleClickEntry(0, 1);
        QPointer<QTabWidget> first = window->channelTabs;
        QPointer<XmlNodeModel> model = window->channelModels.first();
        // Opening the same channel again deletes the previous tab widget and models, as the null
        // QPointers show, and builds three new models.
        doubleClickEntry(0, 1);
        QVERIFY(first.isNull());
        QVERIFY(model.isNull());
        QCOMPARE(window->channelModels.size(), 3);
    }

    void channelSection()
    {
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), collectorFile(twoChannels));
        selectCollector();
        // pass0 in twoChannels has a single table, so a single model.
        QCOMPARE(window->channelModels.size(), 1);
        doubleClickEntry(0, 1);
        QCOMPARE(window->passIndex, 1);
        // The table without a tab still counts.
        QCOMPARE(window->channelModels.size(), 3);
        QCOMPARE(window->channelTabs->count(), 2);
        QCOMPARE(window->channelTabs->tabText(1), QStringLiteral("因子"));
        // Defaults replace "kept": 0, 0 and 115200 for Poll, 5000 for the hidden PollingTime, and
        // a12345 for the factor; Unit matches no pattern and gets "".
        QCOMPARE(channelValues(), QStringList({"0", "0", "115200", "5000", "a12345", ""}));
        // Without a columncount attribute on the pass element, a model has 9 columns.
        QCOMPARE(window->channelModels.first()->columnCount(), 9);
    }

    // The attributes go on the pass1 element. By default there are 9 columns and every column
    // after the third is hidden. A columncount that is not a number gives 0 columns; display='1'
    // shows all columns; a display that is not a number keeps the hiding, here with 4 columns.
    void channelColumns_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("untitledHidden");
        QTest::newRow("defaults") << QByteArray() << 9 << true;
        QTest::newRow("count no number") << QByteArray("columncount='abc'") << 0 << true;
        QTest::newRow("display 1") << QByteArray("display='1'") << 9 << false;
        QTest::newRow("display no number")
            << QByteArray("display='x' columncount='4'") << 4 << true;
    }

    void channelColumns()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, columns);
        QFETCH(bool, untitledHidden);
        folder->writeFile(
            QStringLiteral("Model/RW6539.xml"),
            collectorFile("<pass0/><pass1 " + attributes + ">" +
                          channelTable("name='T' column='1=Name;2=Value'", "SlaveId") +
                          "</pass1>"));
        selectCollector();
        doubleClickEntry(0, 1);
        QCOMPARE(window->channelModels.first()->columnCount(), columns);
        auto *view = window->channelTabs->widget(0)->findChild<MyTableView *>();
        for (int c = 0; c < columns; ++c)
            QCOMPARE(view->isColumnHidden(c), untitledHidden && c > 2);
    }

    void channelCountsOutOfBounds_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        // Counts outside the bounds the loader accepts: a huge columncount, a negative one and
        // display 1001.
        QTest::newRow("columns above the bound") << QByteArray("columncount='20000000'");
        QTest::newRow("columns below 0") << QByteArray("columncount='-9'");
        QTest::newRow("display above the bound") << QByteArray("display='1001'");
    }

    // A channel section read again from the disk (after a failed channel load
    // cleared the document) is refused like any broken channel section: no
    // tables, the document cleared for the next try.
    void channelCountsOutOfBounds()
    {
        QFETCH(QByteArray, attributes);
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), collectorFile(twoChannels));
        selectCollector();
        // The collector's two pages, Serial and multichannel.
        QCOMPARE(tabs()->count(), 2);
        QByteArray changed = collectorFile(twoChannels);
        changed.replace("<pass1>", "<pass1 " + attributes + ">");
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), changed);
        // twoChannels has no pass5, so this fails and clears modelDoc, which forces the next
        // double-click to read the changed file.
        doubleClickEntry(0, 5);
        QVERIFY(window->modelDoc.isNull());

        // The reread pass1 carries the out-of-bounds attribute, so it is refused: no tables, no
        // tabs, and the document is cleared again, while the two pages stay.
        doubleClickEntry(0, 1);
        QCOMPARE(window->passIndex, 1);
        QVERIFY(window->modelDoc.isNull());
        QVERIFY(window->channelModels.isEmpty());
        QCOMPARE(window->channelTabs->count(), 0);
        QCOMPARE(tabs()->count(), 2);

        // The same file chosen from the list fails the model load.
        selectCollector();
        // A full model load of the same file fails: every page is removed and the error goes to
        // the text log, not to a box.
        QCOMPARE(tabs()->count(), 0);
        QVERIFY(window->modelDoc.isNull());
        QVERIFY(window->ui->textEdit->toPlainText().endsWith(
            QStringLiteral("Model/RW6539.xml: File Error!\n")));
        QVERIFY(answerer->boxes.isEmpty());
    }

    void importKeepsTheFileValues()
    {
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), collectorFile(twoChannels));
        // While an import is in progress, defaults are not applied and every row keeps its "kept"
        // value from the file.
        window->importInProgress = true;
        selectCollector();
        QCOMPARE(channelValues(), QStringList({"kept", "kept"}));
        doubleClickEntry(0, 1);
        // Six rows across pass1's three tables, including the hidden one.
        QCOMPARE(channelValues(), QStringList(6, QStringLiteral("kept")));
    }

    // A Save sends the channel tables as the pass page they were built for:
    // the hidden first channel after a model load, the channel opened from
    // the tree; the off-screen tables of an import's Save belong to none.
    void saveSendsTheTablesOfTheirOwnPage()
    {
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), collectorFile(twoChannels));
        selectCollector();
        // Marks row 0, clicks Save, and returns the queued commands while leaving the queue empty
        // for the next call.
        auto save = [&] {
            window->channelModels.first()->setRowChecked(0, 2);
            QMetaObject::invokeMethod(window.get(), "on_pushButton_6_clicked");
            return std::exchange(window->commandQueue, QByteArray());
        };
        // The first field follows the page the tables were built for: 0 for the hidden pass0
        // tables after a model load.
        QCOMPARE(save(), QByteArray("AT+CHANNEL=0,1,1;\r\n"));
        doubleClickEntry(0, 1);
        QCOMPARE(save(), QByteArray("AT+CHANNEL=1,0,1,115200,5000,a12345,;\r\n"));

        // Builds pass0 tables off-screen while passIndex stays 1; a Save then sends nothing and
        // logs a selection error.
        window->buildChannelCommand(0, &window->modelDoc, QStringLiteral("tree"));
        window->commandQueue.clear();
        QCOMPARE(window->passIndex, 1);
        QCOMPARE(save(), QByteArray());
        QVERIFY(window->ui->textEdit->toPlainText().endsWith(
            QLatin1String("ERROR: Please select parameter!\n")));

        // Opening a channel again, or a page rebuild, gives the page its own tables.
        doubleClickEntry(0, 1);
        QCOMPARE(save(), QByteArray("AT+CHANNEL=1,0,1,115200,5000,a12345,;\r\n"));
        // Another off-screen build, after which reloading the model rebuilds the page with its own
        // pass0 tables.
        window->buildChannelCommand(1, &window->modelDoc, QStringLiteral("tree"));
        selectCollector();
        QCOMPARE(save(), QByteArray("AT+CHANNEL=0,1,1;\r\n"));
    }

    void missingChannelSection()
    {
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), collectorFile(twoChannels));
        selectCollector();
        doubleClickEntry(0, 1);
        QPointer<QTabWidget> shown = window->channelTabs;
        // twoChannels has no pass5: passIndex still becomes 5, but modelDoc is cleared and no
        // models are left.
        doubleClickEntry(0, 5);
        QCOMPARE(window->passIndex, 5);
        QVERIFY(window->modelDoc.isNull());
        QVERIFY(window->channelModels.isEmpty());
        // The tables of channel 1 stay on the page; the new empty tab widget is not shown.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown->count(), 2);
        QVERIFY(window->channelTabs != shown.data());
        QCOMPARE(window->channelTabs->count(), 0);
        // The new empty tab widget is not shown within the second page.
        QVERIFY(!window->channelTabs->isVisibleTo(tabs()->widget(1)));
        // The next double-click reads the file again.
        doubleClickEntry(0, 1);
        QVERIFY(!window->modelDoc.isNull());
        QCOMPARE(window->passIndex, 1);
        QCOMPARE(window->channelModels.size(), 3);
        QVERIFY(answerer->boxes.isEmpty());
    }

    void noShownTableInPass0()
    {
        // Nothing is put on the page: it stays empty and the tree is unreachable.
        folder->writeFile(QStringLiteral("Model/RW6539.xml"),
                          collectorFile("<pass0>" +
                                        channelTable("name='T' display='No'", "SlaveId") +
                                        "</pass0>"));
        selectCollector();
        QCOMPARE(window->channelModels.size(), 1);
        QVERIFY(!tabs()->widget(1)->layout()->itemAt(0));
        // With nothing shown in pass0, the tree stays a child of the window and is never placed on
        // the page.
        QCOMPARE(window->channelTree->parentWidget(), window.get());
        // The hidden table still gets its default, 1 for SlaveId.
        QCOMPARE(window->channelModels.first()->childValue(0, QStringLiteral("value")),
                 QStringLiteral("1"));
    }

    void treeShape()
    {
        // Only allpass children of treeindex become groups: the stray entry, the comment and the
        // entry inside other add nothing. Nested entries become child items, and an allpass nested
        // in a group is not an item. An allpass without a term gives an empty label.
        folder->writeFile(QStringLiteral("Model/tree.xml"), R"(<treeindex>
            <entry term="Stray|游离"/>
            <allpass term="First|一"><entry term="A|甲"><entry term="Deep|深"/></entry><other><entry/></other></allpass>
            <!-- c -->
            <allpass><allpass term="Inner"/><entry/><entry/><entry term="Third|第三"/></allpass>
        </treeindex>)");
        // In English the label is the part before the pipe.
        currentLanguage = QStringLiteral("English");
        selectCollector();
        QTreeWidget *tree = window->channelTree;
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *first = tree->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("First"));
        QCOMPARE(first->childCount(), 1);
        QCOMPARE(first->child(0)->child(0)->text(0), QStringLiteral("Deep"));
        QTreeWidgetItem *second = tree->topLevelItem(1);
        QCOMPARE(second->text(0), QString());
        QCOMPARE(second->childCount(), 3);
        QCOMPARE(second->child(2)->text(0), QStringLiteral("Third"));
        // The third entry of the second group opens pass2, so the pass number follows the entry's
        // position within its group.
        doubleClickEntry(1, 2);
        QCOMPARE(window->passIndex, 2);
        QCOMPARE(window->channelTabs->count(), 3);
    }

    void brokenTreeFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("text");
        // Each row gives the start of the single box's title and text; an empty content means the
        // file is removed.
        QTest::newRow("missing") << QByteArray() << false
                                 << "Error:Cannot read file Model/tree.xml";
        QTest::newRow("wrong root")
            << QByteArray("<TreeIndex/>") << false << "Error:Not a treeindex file";
        // The tree file goes through the one loader, with its refusals.
        QTest::newRow("broken") << QByteArray("<treeindex>\n<allpass>") << false
                                << "Load Error:Model/tree.xml:";
        // 300 nested entries go past the 256-level limit that the loader reports.
        QTest::newRow("nested too deep")
            << "<treeindex><allpass>" + QByteArray("<entry>").repeated(300) +
                   QByteArray("</entry>").repeated(300) + "</allpass></treeindex>"
            << false << "Load Error:Model/tree.xml:nested deeper than 256 levels at line1!";
        QTest::newRow("document type")
            << QByteArray("<!DOCTYPE treeindex [<!ENTITY t \"T\">]><treeindex><allpass "
                          "term=\"&t;\"/></treeindex>")
            << false << "Load Error:Model/tree.xml:holds a document type declaration at line1!";
        QTest::newRow("pipe") << QByteArray() << true
                              << "Load Error:Model/tree.xml:not a regular file!";
    }

    void brokenTreeFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, pipe);
        QFETCH(QString, text);
        std::unique_ptr<WaitingFifo> fifo;
        // For the pipe row, the file is removed and a FIFO is made at its path.
        if (content.isEmpty())
            QVERIFY(QFile::remove(QStringLiteral("Model/tree.xml")));
        else
            folder->writeFile(QStringLiteral("Model/tree.xml"), content);
        if (pipe) {
            fifo =
                std::make_unique<WaitingFifo>(folder->path() + QStringLiteral("/Model/tree.xml"));
            QVERIFY(fifo->isMade());
        }
        answerer->boxes.clear();
        // Choosing the first model builds its five pages even though the tree fails.
        modelList()->setCurrentIndex(0);
        // The pages are built all the same, with an empty tree.
        QCOMPARE(tabs()->count(), 5);
        QCOMPARE(window->channelTree->topLevelItemCount(), 0);
        QCOMPARE(answerer->boxes.size(), 1);
        QVERIFY2(boxTexts().first().startsWith(text), qPrintable(boxTexts().first()));
        // The loader refuses the FIFO without opening it, so the read never blocks.
        if (fifo)
            QVERIFY(!fifo->wasOpened());
    }

    // As deep as the loader takes, every level an item under the one above.
    void treeAtTheDepthLimit()
    {
        const int entries = 254; // below treeindex and allpass
        folder->writeFile(QStringLiteral("Model/tree.xml"),
                          "<treeindex><allpass term='Top'>" +
                              QByteArray("<entry term='E'>").repeated(entries) +
                              QByteArray("</entry>").repeated(entries) + "</allpass></treeindex>");
        selectCollector();
        QVERIFY(answerer->boxes.isEmpty());
        QTreeWidgetItem *item = window->channelTree->topLevelItem(0);
        QVERIFY(item);
        // treeindex, allpass and 254 entries make 256 levels, the limit named in brokenTreeFiles;
        // each level holds exactly one child.
        for (int level = 0; level < entries; ++level) {
            QCOMPARE(item->childCount(), 1);
            item = item->child(0);
        }
        QCOMPARE(item->text(0), QStringLiteral("E"));
        QCOMPARE(item->childCount(), 0);
    }

    void multichannelPageNotLast()
    {
        // The double-click builds into the page built last and the grid of the
        // last page with a tab; the tree moves there with the tables.
        folder->writeFile(QStringLiteral("Model/RW6539.xml"), R"(<root><model name="RW6539">
<page name="HJ212 Multichannel Configuration|HJ212多通道配置"/>
<page name="After|之后"><row><check value="0"/></row></page>
</model><other/><pass0/><pass1>)" + channelTable("name='T'", "SlaveId") +
                                                                  "</pass1></root>");
        selectCollector();
        QCOMPARE(tabs()->count(), 2);
        doubleClickEntry(0, 1);
        // The multichannel page is the first tab here, and it stays current.
        QCOMPARE(tabs()->currentIndex(), 0);
        // The tables and the tree land on the second page, the last one built, not on the
        // multichannel page.
        QCOMPARE(window->channelTabs->parentWidget(), tabs()->widget(1));
        QCOMPARE(window->channelTree->parentWidget(), tabs()->widget(1));
    }
};

QTEST_MAIN(TestChannelTree)
#include "tst_channeltree.moc"
