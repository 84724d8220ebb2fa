/*
 * Tests XmlNodeModel, a table model over a DOM element. The element's child nodes are the rows,
 * each row's child nodes are the cells, and each cell keeps its text in a "value" attribute.
 * init() reloads pageXml before every test function and resets the global currentLanguage to
 * English, so each test builds its own model over an unchanged page and may change the DOM freely.
 * The tests cover the table's shape, the flags read from each row's "editor" attribute, the roles
 * of data() and the language split at "|". They also cover edits that write back into the document
 * and tick the row's check cell, the header read from the page's "column" attribute, the row
 * accessors and the reset that refresh() sends.
 */
#include "mainwindow.h"
#include "xmlnodemodel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QDomDocument>
#include <QLinearGradient>
#include <QSignalSpy>
#include <QTest>

namespace {

// A page with a comment row, a short row, a row without editor and a
// bilingual row; the table element carries the header list.
const char *const pageXml =
    R"(<root><page column="0=Check|选择;1=Name|名称;2=Value|值;3=Description|描述">
<row editor="2.SpinBox:1~65535;">
  <check value="0"/><name value="Baud Rate|波特率"/><value value="9600|x"/><description value="Serial|串口"/>
  <command value="BAUD"/><timeout value="1000"/><timewait value="20"/><ackok value="OK"/><ackerror value="ERROR"/>
</row>
<!-- a comment row -->
<row editor="2.LineEdit:maxlength=8;"><check value="2"/><name value="Short"/></row>
<row><check value="x"/><name value="No editor"/><value index="7"/></row>
</page></root>)";

} // namespace

// The model works on handles into doc rather than on copies, so the tests read back through cell()
// and page whatever setData and the accessors wrote.
class TestXmlNodeModel : public QObject
{
    Q_OBJECT

private:
    // Reloaded by init() for every test function; setContent replaces the whole tree, so DOM
    // changes made by one test never reach the next.
    QDomDocument doc;
    // Taken again after each reload; the tests also change it directly (attributes, removeChild,
    // appendChild) to see how the model follows.
    QDomElement page;

    // Counts raw child nodes just as the model does, so row 1 is the comment node and cell(1, c)
    // yields a null element.
    QDomElement cell(int row, int column) const
    {
        return page.childNodes().at(row).childNodes().at(column).toElement();
    }

private slots:
    // Runs before each test function and before each row of a data-driven one, so the switches to
    // Chinese in later tests do not carry over.
    void init()
    {
        currentLanguage = QStringLiteral("English");
        // QDomDocument drops whitespace-only text by default, so the page's children are the rows
        // at positions 0, 2 and 3 and the comment at position 1.
        QVERIFY(doc.setContent(QByteArray(pageXml)));
        page = doc.documentElement().firstChildElement(QStringLiteral("page"));
    }

    // rowCount counts every child node of the page, the comment included: three rows plus one
    // comment give 4. columnCount is the number handed to the constructor, not taken from the
    // header or the widest row.
    void shapeCountsEveryChildNode()
    {
        XmlNodeModel model(page, 9, nullptr);
        // In QtTest mode any breach of the item-model rules that the tester finds fails this test
        // function, both now and on every later signal while the tester lives.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 9);
        // A table has no children below its cells.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        // With zero columns the rows still count, so the two counts are independent of each other.
        XmlNodeModel noColumns(page, 0, nullptr);
        QCOMPARE(noColumns.columnCount(), 0);
        QCOMPARE(noColumns.rowCount(), 4);
    }

    // The editor text has the form "<column>.<widget>:<options>;". The number before the dot picks
    // the editable column, the colon part is not needed, and column 0 is always user-checkable
    // whatever the editor says.
    void flags_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        // Every valid index carries these two flags; the rows below add to them.
        const int base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        QTest::newRow("spin box names column 2")
            << "2.SpinBox:1~65535;" << 2 << (base | Qt::ItemIsEditable);
        QTest::newRow("other column plain") << "2.SpinBox:1~65535;" << 1 << base;
        QTest::newRow("column 0 is checkable")
            << "2.SpinBox:1~65535;" << 0 << (base | Qt::ItemIsUserCheckable);
        // Without a dot, with a non-numeric column before it, or with no editor at all, no column
        // becomes editable.
        QTest::newRow("no dot") << "2" << 2 << base;
        QTest::newRow("non-numeric column") << "x.SpinBox:1~9;" << 2 << base;
        QTest::newRow("no colon still editable")
            << "2.ComboBox" << 2 << (base | Qt::ItemIsEditable);
        // Editable and checkable combine when the editor names column 0.
        QTest::newRow("editor on column 0")
            << "0.LineEdit:" << 0 << (base | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        QTest::newRow("empty editor") << "" << 2 << base;
    }

    void flags()
    {
        QFETCH(QString, editor);
        QFETCH(int, column);
        QFETCH(int, expected);
        // Only the first row's editor is replaced, before the model is built, and index(0, column)
        // reads that row.
        page.firstChildElement().setAttribute(QStringLiteral("editor"), editor);
        XmlNodeModel model(page, 9, nullptr);
        QCOMPARE(int(model.flags(model.index(0, column))), expected);
        // The invalid index gets no flags at all, whatever the editor.
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    // Row 0 is checked unless noted; rows 1, 2 and 3 are the comment, the short row and the row
    // without an editor.
    void rolesOfACell()
    {
        XmlNodeModel model(page, 9, nullptr);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 0x81 is Qt::AlignLeft | Qt::AlignVCenter, checked here on column 5.
        QCOMPARE(model.data(model.index(0, 5), Qt::TextAlignmentRole).toInt(), 0x81);
        // Columns 1 to 3 get a vertical gradient brush ending at (0, 30). It fades from
        // transparent to a grey that grows lighter from column to column: 0x99, 0xAA, 0xBB.
        for (int column : {1, 2, 3}) {
            const QBrush brush =
                model.data(model.index(0, column), Qt::BackgroundRole).value<QBrush>();
            // The cast assumes a linear gradient; the QVERIFY only proves that some gradient is
            // set.
            const auto *gradient = static_cast<const QLinearGradient *>(brush.gradient());
            QVERIFY(gradient);
            QCOMPARE(gradient->finalStop(), QPointF(0, 30));
            const int grey = column == 1 ? 0x99 : column == 2 ? 0xAA : 0xBB;
            QCOMPARE(gradient->stops().first().second, QColor(Qt::transparent));
            QCOMPARE(gradient->stops().last().second, QColor(grey, grey, grey));
        }
        // Column 4 gets no background at all.
        QVERIFY(!model.data(model.index(0, 4), Qt::BackgroundRole).isValid());
        // Only column 2 gives a size hint: 120 wide, with 0 as its height.
        QCOMPARE(model.data(model.index(0, 2), Qt::SizeHintRole).toSize(), QSize(120, 0));
        QVERIFY(!model.data(model.index(0, 1), Qt::SizeHintRole).isValid());
        // The check role hands back the stored text "0" as it is, not a Qt::CheckState; row 2's
        // stored "2" converts to Qt::Checked, which is 2.
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toString(), QStringLiteral("0"));
        QCOMPARE(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The comment row has no check cell.
        QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole), QVariant(0));
        // The check role is answered only in column 0, and column 0 in turn has no display text.
        QVERIFY(!model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
        QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
        // No edit text or font is given, even for the editable column 2.
        QVERIFY(!model.data(model.index(0, 2), Qt::EditRole).isValid());
        QVERIFY(!model.data(model.index(0, 2), Qt::FontRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::TextAlignmentRole).isValid());
    }

    // Text before the "|" is shown in English and text after it in Chinese, for display, tool tip
    // and accessible text alike. The column named by the row's editor (2 in row 0) shows its whole
    // value, "|" included.
    void displayPicksTheLanguageExceptInTheEditableCell()
    {
        XmlNodeModel model(page, 9, nullptr);
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)}) {
            QCOMPARE(model.data(model.index(0, 1), role).toString(), QStringLiteral("Baud Rate"));
            QCOMPARE(model.data(model.index(0, 2), role).toString(), QStringLiteral("9600|x"));
        }
        // currentLanguage is read each time data() is called, so the same model follows the switch
        // without a reset.
        currentLanguage = QStringLiteral("Chinese");
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("波特率"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("串口"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("9600|x"));
        // Missing cells and attributes show empty.
        QVERIFY(!model.data(model.index(2, 5)).isValid());
        // Row 3's value cell has only an "index" attribute, and row 1 is the comment: both give an
        // invalid variant rather than an empty string.
        QVERIFY(!model.data(model.index(3, 2)).isValid());
        QVERIFY(!model.data(model.index(1, 1)).isValid());
    }

    // Writing the stored text again ("9600|x") returns true and changes nothing, not even the
    // check cell. A new text writes "value", ticks the row's check cell to "2", and emits one
    // dataChanged for the edited index and one modelReset.
    void editWritesTheDocumentAndTicksTheRow()
    {
        XmlNodeModel model(page, 9, nullptr);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("9600|x"), Qt::EditRole));
        QCOMPARE(cell(0, 0).attribute(QStringLiteral("value")), QStringLiteral("0"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);

        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("115200"), Qt::EditRole));
        QCOMPARE(cell(0, 2).attribute(QStringLiteral("value")), QStringLiteral("115200"));
        QCOMPARE(cell(0, 0).attribute(QStringLiteral("value")), QStringLiteral("2"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 2));
        QCOMPARE(reset.count(), 1);

        // The short row has no value cell; column 9 lies outside the table.
        QVERIFY(!model.setData(model.index(2, 2), QStringLiteral("1"), Qt::EditRole));
        // With nine columns model.index(0, 9) is invalid, as is the default index below, so both
        // writes fail; DisplayRole is refused even on a valid editable cell.
        QVERIFY(!model.setData(model.index(0, 9), QStringLiteral("1"), Qt::EditRole));
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("1"), Qt::DisplayRole));
        QVERIFY(!model.setData(QModelIndex(), QStringLiteral("1"), Qt::EditRole));
    }

    void editOfACellWithoutValueCreatesIt()
    {
        // The third row's value cell has no "value"; reading gives nothing,
        // writing creates it and ticks the row.
        XmlNodeModel model(page, 9, nullptr);
        // Row 3's check was "x", which reads as unchecked; the write creates the missing "value"
        // attribute and sets the check to "2".
        QVERIFY(model.setData(model.index(3, 2), QStringLiteral("5"), Qt::EditRole));
        QCOMPARE(cell(3, 2).attribute(QStringLiteral("value")), QStringLiteral("5"));
        QCOMPARE(cell(3, 0).attribute(QStringLiteral("value")), QStringLiteral("2"));
    }

    void checkBoxStoresTheStateSilently()
    {
        // The check role writes the state's number as the check cell's text, "2" or "0", and emits
        // neither dataChanged nor modelReset; outside column 0 it returns false.
        XmlNodeModel model(page, 9, nullptr);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.setData(model.index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(cell(0, 0).attribute(QStringLiteral("value")), QStringLiteral("2"));
        QVERIFY(model.setData(model.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(cell(0, 0).attribute(QStringLiteral("value")), QStringLiteral("0"));
        QVERIFY(!model.setData(model.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
    }

    // The page's "column" attribute is a ";"-separated list of "<section>=<title>" items. An item
    // whose key is not a number, or that has no "=", is skipped. The title is everything after the
    // first "=", untrimmed, and the first item for a section wins. A section at or past the column
    // count gives nothing.
    void headerTitles_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("section");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        QTest::newRow("first item") << "1=A;x=B;2" << 1 << QVariant(QStringLiteral("A"));
        QTest::newRow("key no number") << "1=A;x=B;2" << 0 << none;
        QTest::newRow("item without =") << "1=A;x=B;2" << 2 << none;
        QTest::newRow("title keeps further =") << "3=a=b" << 3 << QVariant(QStringLiteral("a=b"));
        QTest::newRow("trailing ; adds nothing") << "1=A;" << 1 << QVariant(QStringLiteral("A"));
        QTest::newRow("last item after ;") << "1=A;2=B" << 2 << QVariant(QStringLiteral("B"));
        QTest::newRow("first match wins") << "1=A;1=B" << 1 << QVariant(QStringLiteral("A"));
        QTest::newRow("not trimmed") << "1= A " << 1 << QVariant(QStringLiteral(" A "));
        // "Name|名称" shows "Name" in English, by the same "|" rule as the cells.
        QTest::newRow("bilingual") << "1=Name|名称" << 1 << QVariant(QStringLiteral("Name"));
        QTest::newRow("empty list") << "" << 1 << none;
        QTest::newRow("beyond the columns") << "9=Id" << 9 << none;
    }

    void headerTitles()
    {
        QFETCH(QString, column);
        QFETCH(int, section);
        QFETCH(QVariant, expected);
        // The attribute is replaced before the model is built.
        page.setAttribute(QStringLiteral("column"), column);
        XmlNodeModel model(page, 9, nullptr);
        QCOMPARE(model.headerData(section, Qt::Horizontal, Qt::DisplayRole), expected);
    }

    // Only horizontal display titles are given; pageXml's section 2 reads "Value|值", so Chinese
    // gives the part after "|".
    void headerAnswersOnlyHorizontalDisplay()
    {
        XmlNodeModel model(page, 9, nullptr);
        QVERIFY(!model.headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
        QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        currentLanguage = QStringLiteral("Chinese");
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("值"));
    }

    void rowAccessors()
    {
        // childValue finds the row's first cell with the given tag and returns its "value", or an
        // empty string. childIndex does the same with the "index" attribute, and rowAttribute
        // reads the row element itself, giving an empty string for row 9, which does not exist.
        XmlNodeModel model(page, 9, nullptr);
        QCOMPARE(model.childValue(0, QStringLiteral("command")), QStringLiteral("BAUD"));
        QCOMPARE(model.childValue(0, QStringLiteral("id")), QString());
        QCOMPARE(model.childIndex(3, QStringLiteral("value")), QStringLiteral("7"));
        QCOMPARE(model.rowAttribute(0, QStringLiteral("editor")),
                 QStringLiteral("2.SpinBox:1~65535;"));
        QCOMPARE(model.rowAttribute(9, QStringLiteral("editor")), QString());

        // Rows past the end and negative rows read as empty or unchecked, and every setter refuses
        // them with false.
        for (int row : {4, 100, -1}) {
            QCOMPARE(model.childValue(row, QStringLiteral("name")), QString());
            QVERIFY(!model.isRowChecked(row));
            QVERIFY(!model.setChildValue(row, QStringLiteral("name"), QStringLiteral("x")));
            QVERIFY(!model.setRowChecked(row, 2));
        }

        // setChildValue writes straight into the cell found by its tag.
        QVERIFY(model.setChildValue(0, QStringLiteral("value"), QStringLiteral("4800")));
        QCOMPARE(cell(0, 2).attribute(QStringLiteral("value")), QStringLiteral("4800"));
        // A cell without "value", or no cell at all: true, nothing changes.
        QVERIFY(model.setChildValue(3, QStringLiteral("value"), QStringLiteral("1")));
        // The cell still has no "value" attribute, so setChildValue does not create one, unlike
        // setData.
        QVERIFY(!cell(3, 2).hasAttribute(QStringLiteral("value")));
        QVERIFY(model.setChildValue(2, QStringLiteral("value"), QStringLiteral("1")));
        // Row 2 still has just its check and name cells: no value cell is added.
        QCOMPARE(page.childNodes().at(2).childNodes().count(), 2);
        // The comment row.
        QVERIFY(model.setRowChecked(1, 2));
        // On the comment row setRowChecked still reports true, yet that row never reads as
        // checked.
        QVERIFY(!model.isRowChecked(1));
    }

    // The check text is read as a number: "1" and "2" count as checked, while "0", empty text and
    // letters do not.
    void isRowChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::newRow("2") << "2" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "x" << false;
    }

    void isRowChecked()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        XmlNodeModel model(page, 9, nullptr);
        // The row is first cleared through the model, then the raw text is written straight into
        // the DOM, so the model must parse it.
        QVERIFY(model.setRowChecked(0, 0));
        cell(0, 0).setAttribute(QStringLiteral("value"), text);
        QCOMPARE(model.isRowChecked(0), checked);
    }

    void allRowChecksMarkTheFirstChild()
    {
        // A row whose first child is no check cell: Select All marks it,
        // while the check accessors look for the tag.
        QDomDocument other;
        // Row 0 has name before check, node 1 is a comment, and row 2 has a check cell without
        // "value".
        QVERIFY(other.setContent(QByteArray(
            "<p><r><name value='a'/><check value='0'/></r><!-- c --><r><check/></r></p>")));
        XmlNodeModel model(other.documentElement(), 9, nullptr);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // setAllRowChecks writes the first child element of every row whatever its tag, skips the
        // comment, and emits no reset.
        QVERIFY(model.setAllRowChecks(2));
        QCOMPARE(reset.count(), 0);
        const QDomNodeList rows = other.documentElement().childNodes();
        QCOMPARE(rows.at(0).firstChild().toElement().attribute(QStringLiteral("value")),
                 QStringLiteral("2"));
        // Row 0's name cell now holds "2", yet isRowChecked looks for the "check" tag and finds
        // "0" there.
        QVERIFY(!model.isRowChecked(0));
        QVERIFY(rows.at(1).isComment());
        QCOMPARE(rows.at(2).firstChild().toElement().attribute(QStringLiteral("value")),
                 QStringLiteral("2"));
        QVERIFY(model.isRowChecked(2));
        QVERIFY(model.setRowChecked(0, 2));
        QVERIFY(model.isRowChecked(0));
        // Clearing all writes "0" back into the same first children, so row 2's check reads
        // unchecked again.
        QVERIFY(model.setAllRowChecks(0));
        QVERIFY(!model.isRowChecked(2));
    }

    // refresh() emits one modelReset, and the count then matches the page's child nodes: 4 − 1
    // removed = 3.
    void refreshResets()
    {
        XmlNodeModel model(page, 9, nullptr);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        page.removeChild(page.firstChild());
        model.refresh();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 3);
    }

    // The rows are taken again at every reset: rows added or removed show
    // once the model is refreshed, and the accessors reach them.
    void rowsFollowEveryReset()
    {
        XmlNodeModel model(page, 9, nullptr);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4);
        // A new row holding only a ticked check cell is appended after the last row and becomes
        // row 4.
        QDomElement added = doc.createElement(QStringLiteral("row"));
        QDomElement check = doc.createElement(QStringLiteral("check"));
        check.setAttribute(QStringLiteral("value"), QStringLiteral("2"));
        added.appendChild(check);
        page.appendChild(added);
        model.refresh();
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(model.isRowChecked(4));
        QCOMPARE(model.data(model.index(4, 0), Qt::CheckStateRole).toString(), QStringLiteral("2"));
        // Removing the first row moves every row up by one. The comment becomes row 0, so
        // childValue(0, "value") is empty, the appended row becomes row 3, and row 4 no longer
        // exists.
        page.removeChild(page.firstChild());
        model.refresh();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.childValue(0, QStringLiteral("value")), QString());
        QVERIFY(model.isRowChecked(3));
        QVERIFY(!model.isRowChecked(4));
    }

    void detachedNodesStayUsable()
    {
        // The handle keeps the nodes alive when the document is reloaded.
        XmlNodeModel model(page, 9, nullptr);
        // QDomNode handles share their node data, so the page and its rows stay alive after doc is
        // cleared and loaded with another tree; the model keeps its four rows, and setData still
        // writes to them and ticks them.
        doc.clear();
        QVERIFY(doc.setContent(QByteArray("<root/>")));
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("1"), Qt::EditRole));
        QCOMPARE(model.childValue(0, QStringLiteral("value")), QStringLiteral("1"));
        QVERIFY(model.isRowChecked(0));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in declaration order, with
// init() before each.
QTEST_MAIN(TestXmlNodeModel)
#include "tst_xmlnodemodel.moc"
