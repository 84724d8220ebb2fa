/*
 * Qt Test cases for how "editor" attribute strings are parsed into an EditorSpec, and for the cell
 * editors a MyTableView opens over an XmlNodeModel. The data-driven parse, column, items and
 * lookup tests call the free parsing functions directly. The widget tests run against a document,
 * model and shown view that init builds before each test and cleanup deletes after it. A widget
 * test double-clicks a cell and takes the visible viewport child as the editor. It then commits
 * through whatever delegate the view holds at that moment and reads the stored "value" attribute
 * back from the DOM.
 */
#include "celldelegates.h"
#include "editorspec.h"
#include "mainwindow.h"
#include "mytableview.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

// Needed so EditorKind can be a QTest data column (addColumn<EditorKind>) and be compared with
// QTEST in parse().
Q_DECLARE_METATYPE(EditorKind)

namespace {

// Each row holds check, name and value children, which are columns 0, 1 and 2, so every "2."
// prefix aims at the value column. Several values sit outside what their editor allows: 70000 is
// above the spin maximum of 65535, "c" is not in the list a,b, and "x" is no number for the
// index-mode combo.
const char *const tableXml = R"(<root><page column="1=Name;2=Value">
<row editor="2.SpinBox:1~65535;"><check value="0"/><name value="Port"/><value value="70000"/></row>
<row editor="2.ComboBox:list=a,b;"><check value="0"/><name value="Text mode"/><value value="c"/></row>
<row editor="2.ComboBox:List=Off,On;Mode=INDEX;"><check value="0"/><name value="Index mode"/><value value="x"/></row>
<row editor="2.ComboBox:editable=1;"><check value="0"/><name value="Editable"/><value value="7"/></row>
<row editor="2.Foo:maxlength=8;inputmask=;"><check value="0"/><name value="Line"/><value value="abc"/></row>
<row editor="2.ComboBox"><check value="0"/><name value="No settings"/><value value="plain"/></row>
<row editor="2.LineEdit:inputmask=HHHH;"><check value="0"/><name value="Mask"/><value value="00AF"/></row>
<row editor="2.ComboBox:list=10,30,60,120,300;editable=1;"><check value="0"/><name value="Typed"/><value value="30"/></row>
<row editor="2.ComboBox:list=Off,On;mode=index;editable=1;"><check value="0"/><name value="Typed index"/><value value="0"/></row>
</page></root>)";

// Positions of the row elements in tableXml, in the same order. Reordering either one makes every
// widget test address the wrong row.
enum Row {
    SpinRow,
    TextComboRow,
    IndexComboRow,
    EditableComboRow,
    LineRow,
    NoSettingsRow,
    MaskRow,
    TypedRow,
    TypedIndexRow
};

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private:
    // page is an element of doc; cellValue reads the very nodes the model writes, so the checks
    // see what was stored rather than what is displayed.
    QDomDocument doc;
    QDomElement page;
    // Created in init and deleted in cleanup. The model is given the view as its QObject parent,
    // so deleting the view also deletes the model.
    MyTableView *view = nullptr;
    XmlNodeModel *model = nullptr;

    QString cellValue(int row, int column) const
    {
        // Walks row, then column, by child-node position, so it relies on the check/name/value
        // child order of the fixture.
        return page.childNodes().at(row).childNodes().at(column).toElement().attribute(
            QStringLiteral("value"));
    }

    // Double-clicks a cell and gives the editor that opened, if any.
    QWidget *doubleClick(int row, int column)
    {
        // Scrolling first keeps the cell inside the viewport, so visualRect gives a point that can
        // actually be clicked.
        const QModelIndex index = model->index(row, column);
        view->scrollTo(index);
        const QPoint centre = view->visualRect(index).center();
        // The single click makes the cell current and selected before the double-click asks the
        // view to open an editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        return openEditor();
    }

    QWidget *openEditor() const
    {
        // An open editor is a direct child of the viewport. Hidden children are skipped, and the
        // first visible one is returned.
        for (QWidget *child :
             view->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }

    void commit(QWidget *editor)
    {
        // Looked up at commit time because the view's delegate can be replaced on each edit (see
        // eachEditReplacesTheDelegate).
        QAbstractItemDelegate *delegate = view->itemDelegate();
        // Makes the view write the editor's content through this delegate's setModelData.
        emit delegate->commitData(editor);
        // A changed value resets the model, which has closed the editor already.
        if (editor->isVisible())
            emit delegate->closeEditor(editor);
    }

private slots:
    // Each row gives a full expected EditorSpec. The defaults that recur are minimum 0, maximum
    // 65535, maxLength 32767, empty list, mode and mask, and editable false.
    void parse_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("installs");
        QTest::addColumn<EditorKind>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("mask");

        // Stands for every expected text field that stays empty.
        const QString e;
        QTest::newRow("spin range") << "2.SpinBox:1~65535;" << true << SpinBoxEditor << e << e
                                    << false << 1 << 65535 << 32767 << e;
        // "5~x": the minimum 5 parses, the maximum does not, so it keeps its default of 65535.
        QTest::newRow("spin bad maximum") << "2.spinbox:5~x;" << true << SpinBoxEditor << e << e
                                          << false << 5 << 65535 << 32767 << e;
        QTest::newRow("spin no items") << "2.SpinBox:;" << true << SpinBoxEditor << e << e << false
                                       << 0 << 65535 << 32767 << e;
        // With "range=1~10" the table expects minimum 0 and maximum 10; only the side after '~' is
        // read as a number.
        QTest::newRow("spin keyed range") << "2.SpinBox:range=1~10;" << true << SpinBoxEditor << e
                                          << e << false << 0 << 10 << 32767 << e;
        // The second item has no closing ';' yet is still read, and its range 20~30 replaces the
        // first.
        QTest::newRow("spin last wins") << "2.SpinBox:1~10;20~30" << true << SpinBoxEditor << e << e
                                        << false << 20 << 30 << 32767 << e;
        QTest::newRow("spin negative") << "2.SpinBox:-12~14;" << true << SpinBoxEditor << e << e
                                       << false << -12 << 14 << 32767 << e;
        // An item without '~' sets neither bound.
        QTest::newRow("spin item without ~") << "2.SpinBox:5;" << true << SpinBoxEditor << e << e
                                             << false << 0 << 65535 << 32767 << e;
        QTest::newRow("combo keys ignore case")
            << "2.ComboBox:List=Off,On;Mode=INDEX;" << true << ComboBoxEditor << "Off,On"
            << "INDEX" << false << 0 << 65535 << 32767 << e;
        // A later list-int value replaces the list, giving "1,2", and the kind is matched
        // regardless of case.
        QTest::newRow("combo list-int is a list item")
            << "2.combobox:list=a,b;list-int=1,2;" << true << ComboBoxEditor << "1,2" << e << false
            << 0 << 65535 << 32767 << e;
        QTest::newRow("combo mode=list is a list item")
            << "2.ComboBox:mode=list;" << true << ComboBoxEditor << "list" << e << false << 0
            << 65535 << 32767 << e;
        QTest::newRow("combo editable") << "2.ComboBox:editable=1;" << true << ComboBoxEditor << e
                                        << e << true << 0 << 65535 << 32767 << e;
        // "yes" is no number, so editable stays false. The next row shows that the last editable
        // item wins: 1 and then 0 gives false.
        QTest::newRow("combo editable not a number")
            << "2.ComboBox:editable=yes;" << true << ComboBoxEditor << e << e << false << 0 << 65535
            << 32767 << e;
        QTest::newRow("combo editable zero")
            << "2.ComboBox:editable=1;editable=0;" << true << ComboBoxEditor << e << e << false << 0
            << 65535 << 32767 << e;
        QTest::newRow("combo key without =") << "2.ComboBox:list;" << true << ComboBoxEditor << e
                                             << e << false << 0 << 65535 << 32767 << e;
        // The value after the first '=' is kept as it stands, leading space and later '='
        // included, and "COMBOBOX" is still matched.
        QTest::newRow("combo value kept whole")
            << "2.COMBOBOX:list= a ,b=c;" << true << ComboBoxEditor << " a ,b=c" << e << false << 0
            << 65535 << 32767 << e;
        QTest::newRow("line bad length") << "2.LineEdit:maxlength=abc;" << true << LineEditEditor
                                         << e << e << false << 0 << 65535 << 32767 << e;
        QTest::newRow("unknown kind is a line edit")
            << "2.Foo:maxlength=8;" << true << LineEditEditor << e << e << false << 0 << 65535 << 8
            << e;
        // The last item has no ';' and is still read here. Contrast lookup_data, where
        // lookupListText ignores an unclosed item.
        QTest::newRow("line mask, last item unclosed")
            << "2.LineEdit:inputMask=HHHH;maxlength=4" << true << LineEditEditor << e << e << false
            << 0 << 65535 << 4 << "HHHH";
        QTest::newRow("line ignores other keys")
            << "2.LineEdit:list=a,b;1~9;" << true << LineEditEditor << e << e << false << 0 << 65535
            << 32767 << e;
        // With no "N." prefix the kind is still found; column_data shows that editorColumn gives
        // -1 for such a string.
        QTest::newRow("kind without column")
            << "SpinBox:1~9;" << true << SpinBoxEditor << e << e << false << 1 << 9 << 32767 << e;
        // The kind is the text after the first dot; "x.SpinBox" names no known kind, so it falls
        // back to a line edit.
        QTest::newRow("kind after the first dot only")
            << "2.x.SpinBox:1~9;" << true << LineEditEditor << e << e << false << 0 << 65535
            << 32767 << e;
        QTest::newRow("empty kind")
            << ":" << true << LineEditEditor << e << e << false << 0 << 65535 << 32767 << e;
        // Without a ':' no delegate is installed, even when the kind is known.
        QTest::newRow("no colon installs nothing") << "2.ComboBox" << false << LineEditEditor << e
                                                   << e << false << 0 << 65535 << 32767 << e;
        QTest::newRow("empty") << "" << false << LineEditEditor << e << e << false << 0 << 65535
                               << 32767 << e;
    }

    // QTEST compares each EditorSpec field with the data column of the given name.
    void parse()
    {
        QFETCH(QString, editor);
        const EditorSpec spec = parseEditorSpec(editor);
        QTEST(spec.installsDelegate, "installs");
        QTEST(spec.kind, "kind");
        QTEST(spec.list, "list");
        QTEST(spec.mode, "mode");
        QTEST(spec.editable, "editable");
        QTEST(spec.minimum, "minimum");
        QTEST(spec.maximum, "maximum");
        QTEST(spec.maxLength, "maxLength");
        QTEST(spec.inputMask, "mask");
    }

    // editorColumn gives the number before the dot, and -1 when there is no dot or that text is
    // not a number.
    void column_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("column");
        QTest::newRow("column 2") << "2.SpinBox:1~9;" << 2;
        QTest::newRow("column 12") << "12.LineEdit:" << 12;
        QTest::newRow("no number") << "x.SpinBox:1~9;" << -1;
        QTest::newRow("no dot") << "2:1~9" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void column()
    {
        QFETCH(QString, editor);
        QTEST(editorColumn(editor), "column");
    }

    // comboItems splits on commas and keeps empty parts, so an empty list gives one empty item.
    // That matches the single empty item editableComboHasOneEmptyItem expects.
    void items_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty list, one empty item") << "" << QStringList{QString()};
        QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b", ""};
        QTest::newRow("empty middle") << "a,,b" << QStringList{"a", "", "b"};
    }

    void items()
    {
        QFETCH(QString, list);
        QTEST(comboItems(list), "items");
    }

    // lookupListText pairs list-int values with list texts by position. Value 1 is at position 1,
    // which gives "On". A missing value, an unclosed list-int item, or a text list too short for
    // the position each give "".
    void lookup_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("found") << "2.ComboBox:list=Off,On;list-int=0,1;" << 1 << "On";
        QTest::newRow("not found") << "2.ComboBox:list=Off,On;list-int=0,1;" << 5 << "";
        QTest::newRow("unclosed item ignored") << "2.ComboBox:list=Off,On;list-int=0,1" << 0 << "";
        QTest::newRow("shorter texts run out") << "2.ComboBox:list=Off;list-int=0,1;" << 1 << "";
    }

    void lookup()
    {
        QFETCH(QString, editor);
        QFETCH(int, value);
        QTEST(lookupListText(editor, value), "text");
    }

    void init()
    {
        // Set before the model is built, so every test starts from the same language.
        currentLanguage = QStringLiteral("English");
        // The document is parsed afresh for each test, so edits made by one test never reach the
        // next.
        QVERIFY(doc.setContent(QByteArray(tableXml)));
        page = doc.documentElement().firstChildElement();
        view = new MyTableView(nullptr);
        model = new XmlNodeModel(page, 9, view);
        view->setModel(model);
        view->resize(600, 400);
        view->show();
        // Mouse and key events only land once the window is mapped, so the test waits for
        // exposure.
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void cleanup()
    {
        // Also ends the model, its child; the pointer is cleared so nothing uses the freed view.
        delete view;
        view = nullptr;
    }

    void viewSetup()
    {
        QVERIFY(!view->verticalHeader()->isVisible());
        QVERIFY(view->horizontalHeader()->isVisible());
        QVERIFY(view->horizontalHeader()->stretchLastSection());
        QVERIFY(!view->horizontalHeader()->highlightSections());
        QCOMPARE(view->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(view->editTriggers(),
                 QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!view->wordWrap());
        QVERIFY(!view->tabKeyNavigation());
    }

    // The width is taken as init left it. A 60-character name followed by a refresh must not widen
    // the column again.
    void columnsSizedOnceWhenTheModelArrives()
    {
        const int width = view->columnWidth(1);
        // Wider than the default section: sized to its contents.
        QVERIFY(width != view->horizontalHeader()->defaultSectionSize());
        model->setChildValue(0, QStringLiteral("name"), QString(60, QLatin1Char('W')));
        model->refresh();
        QCOMPARE(view->columnWidth(1), width);
    }

    // Space toggles the current cell's check state; Qt::Checked is 2 and Qt::Unchecked is 0, which
    // are the texts expected in the DOM.
    void checkColumnStoresTheNumber()
    {
        // The view hands over Qt::CheckState; the cell must hold "2" or "0".
        view->setCurrentIndex(model->index(SpinRow, 0));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(cellValue(SpinRow, 0), QStringLiteral("2"));
        QVERIFY(model->isRowChecked(SpinRow));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(cellValue(SpinRow, 0), QStringLiteral("0"));
    }

    void checkBoxClicked()
    {
        const QModelIndex check = model->index(SpinRow, 0);
        const QRect cell = view->visualRect(check);
        // The indicator sits at the left of the cell, centred vertically.
        const QPoint indicator(cell.left() + 10, cell.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, indicator);
        QCOMPARE(cellValue(SpinRow, 0), QStringLiteral("2"));
        QCOMPARE(check.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, indicator);
        QCOMPARE(cellValue(SpinRow, 0), QStringLiteral("0"));
    }

    // The same state arrives as an enum, a plain int and a numeric string; each must be stored as
    // the number text.
    void checkStateOfAnyForm_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QString>("stored");
        QTest::newRow("enum checked") << QVariant::fromValue(Qt::Checked) << "2";
        QTest::newRow("enum unchecked") << QVariant::fromValue(Qt::Unchecked) << "0";
        QTest::newRow("number") << QVariant(int(Qt::Checked)) << "2";
        QTest::newRow("text of a number") << QVariant(QStringLiteral("2")) << "2";
    }

    // The check cell holds the number, whatever form the state comes in.
    void checkStateOfAnyForm()
    {
        QFETCH(QVariant, state);
        QFETCH(QString, stored);
        QVERIFY(model->setData(model->index(LineRow, 0), state, Qt::CheckStateRole));
        QCOMPARE(cellValue(LineRow, 0), stored);
        // isRowChecked is expected to follow the stored text: any value other than "0" counts as
        // checked.
        QCOMPARE(model->isRowChecked(LineRow), stored != QLatin1String("0"));
    }

    // In text mode TypedRow keeps typed text even when no item has it ("45" is not in
    // 10,30,...,300). In index mode "On" is item 1, which gives "1", and "x" matches no item,
    // which gives "-1".
    void typedComboText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clickAway");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text, Return") << int(TypedRow) << "45" << false << "45";
        QTest::newRow("text, click away") << int(TypedRow) << "45" << true << "45";
        QTest::newRow("text of an item, click away") << int(TypedRow) << "120" << true << "120";
        QTest::newRow("index, Return") << int(TypedIndexRow) << "On" << false << "1";
        QTest::newRow("index, click away") << int(TypedIndexRow) << "On" << true << "1";
        QTest::newRow("index of no item, Return") << int(TypedIndexRow) << "x" << false << "-1";
        QTest::newRow("index of no item, click away") << int(TypedIndexRow) << "x" << true << "-1";
    }

    // An editable box keeps what was typed, however the edit ends.
    void typedComboText()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(bool, clickAway);
        QFETCH(QString, stored);
        // The window has to be active for the editor's line edit to take focus; QTRY_VERIFY waits
        // because focus arrives through events.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        auto *combo = qobject_cast<QComboBox *>(doubleClick(row, 2));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        QTRY_VERIFY(combo->lineEdit()->hasFocus());
        // Selecting everything first makes the typed text replace the value the editor opened
        // with.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        if (clickAway) {
            // Another cell of the view takes the focus from the editor.
            const QPoint elsewhere = view->visualRect(model->index(SpinRow, 1)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, elsewhere);
        } else {
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        }
        // Waits until the editor is hidden, after which the stored value and the row's "2" check
        // can be read.
        QTRY_VERIFY(!openEditor());
        QCOMPARE(cellValue(row, 2), stored);
        QCOMPARE(cellValue(row, 0), QStringLiteral("2"));
    }

    void openAndCloseKeepsTheValue_data()
    {
        QTest::addColumn<QString>("file"); // a bundled model, or empty for the fixture
        QTest::addColumn<int>("page");     // child node of the model element
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("clickAway");
        // Adds each case twice, once ending the edit by clicking away and once with Return, and
        // names the row after both.
        const auto add = [](const QString &what, const QString &file, int page, int row,
                            const QString &value) {
            for (const bool clickAway : {true, false}) {
                QTest::addRow("%s, %s", qPrintable(what), clickAway ? "click away" : "Return")
                    << file << page << row << value << clickAway;
            }
        };
        // With an empty file the fixture is used and the page argument is not read.
        add(QStringLiteral("typed text"), QString(), 0, TypedRow, QStringLiteral("45"));
        add(QStringLiteral("one empty item"), QString(), 0, EditableComboRow, QStringLiteral("7"));
        add(QStringLiteral("index past the items"), QString(), 0, TypedIndexRow,
            QStringLiteral("5"));
        add(QStringLiteral("index of no number"), QString(), 0, TypedIndexRow, QStringLiteral("x"));

        // Every editable combo of the bundled models, with a value outside its list.
        const QDir models(QStringLiteral(TUNEVANE_SOURCE_DIR "/data/Model"));
        int found = 0;
        for (const QString &name : models.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            QFile file(models.filePath(name));
            QDomDocument bundled;
            QVERIFY(file.open(QIODevice::ReadOnly) && bundled.setContent(&file));
            // Pages are the children of the "model" element, and rows are the children of each
            // page; these are the same indices that openAndCloseKeepsTheValue walks.
            const QDomNodeList pages =
                bundled.documentElement().firstChildElement(QStringLiteral("model")).childNodes();
            for (int page = 0; page < pages.size(); ++page) {
                const QDomNodeList rows = pages.at(page).childNodes();
                for (int row = 0; row < rows.size(); ++row) {
                    const QDomElement element = rows.at(row).toElement();
                    const EditorSpec spec = parseEditorSpec(element.attribute("editor"));
                    if (spec.kind != ComboBoxEditor || !spec.editable)
                        continue;
                    const QStringList items = comboItems(spec.list);
                    // Picks a value that names no item. In index mode it starts at the item count,
                    // the first index past the list (3 items give "3"). A '5' is then appended
                    // while the value still equals an item's text, so "45" would become "455".
                    QString value = QStringLiteral("45");
                    if (spec.mode.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0)
                        value = QString::number(items.size());
                    while (items.contains(value))
                        value += QLatin1Char('5');
                    // The row is named by the file name plus the value of its "command" child.
                    add(name + QLatin1Char(' ') +
                            element.firstChildElement("command").attribute("value"),
                        models.filePath(name), page, row, value);
                    ++found;
                }
            }
        }
        // Fails when no editable combo was found, so an empty model directory cannot pass
        // silently.
        QVERIFY(found > 0);
    }

    // An editable combo shows the cell's own text when it names no item, and
    // a cell opened and closed without typing keeps its value, unticked.
    void openAndCloseKeepsTheValue()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(bool, clickAway);
        // For a bundled file, the init view and its model are replaced by ones over the chosen
        // page, using the file's columncount attribute.
        if (!file.isEmpty()) {
            delete view;
            QFile bundled(file);
            QVERIFY(bundled.open(QIODevice::ReadOnly) && doc.setContent(&bundled));
            const QDomElement modelElement =
                doc.documentElement().firstChildElement(QStringLiteral("model"));
            this->page = modelElement.childNodes().at(page).toElement();
            view = new MyTableView(nullptr);
            model =
                new XmlNodeModel(this->page, modelElement.attribute("columncount").toInt(), view);
            view->setModel(model);
            view->resize(600, 400);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        // Bundled rows can edit a column other than 2, so the column is read from the row's own
        // editor attribute.
        const int column =
            editorColumn(this->page.childNodes().at(row).toElement().attribute("editor"));
        model->setChildValue(row, QStringLiteral("value"), value);
        // Refreshed so the editor opens with the value just set.
        model->refresh();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));

        auto *combo = qobject_cast<QComboBox *>(doubleClick(row, column));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        // The editable combo must show the cell's own text even though no item names it.
        QCOMPARE(combo->currentText(), value);
        QTRY_VERIFY(combo->lineEdit()->hasFocus());
        if (clickAway) {
            const QPoint elsewhere = view->visualRect(model->index(row, 1)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, elsewhere);
        } else {
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        }
        QTRY_VERIFY(!openEditor());
        QCOMPARE(cellValue(row, column), value);
        // The row stays unticked because opening and closing without typing leaves the value
        // unchanged.
        QCOMPARE(cellValue(row, 0), QStringLiteral("0"));
    }

    void spinBoxClampsAndCommitsTheClampedValue()
    {
        auto *spin = qobject_cast<QSpinBox *>(doubleClick(SpinRow, 2));
        QVERIFY(spin);
        auto *delegate = qobject_cast<SpinBoxDelegate *>(view->itemDelegate());
        QVERIFY(delegate);
        // The range comes from "1~65535". The stored 70000 is shown clamped to 65535, and
        // committing writes that clamped value and ticks the row.
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 65535);
        QCOMPARE(spin->value(), 65535);
        commit(spin);
        QCOMPARE(cellValue(SpinRow, 2), QStringLiteral("65535"));
        QCOMPARE(cellValue(SpinRow, 0), QStringLiteral("2"));
    }

    void textComboWithoutMatchWritesEmpty()
    {
        auto *combo = qobject_cast<QComboBox *>(doubleClick(TextComboRow, 2));
        QVERIFY(combo);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 2);
        // "c" is not one of a,b, so nothing is selected, and committing with no selection writes
        // an empty value.
        QCOMPARE(combo->currentIndex(), -1);
        commit(combo);
        QCOMPARE(cellValue(TextComboRow, 2), QString());
        QCOMPARE(cellValue(TextComboRow, 0), QStringLiteral("2"));
    }

    void textComboWritesTheItemText()
    {
        auto *combo = qobject_cast<QComboBox *>(doubleClick(TextComboRow, 2));
        QVERIFY(combo);
        combo->setCurrentIndex(1);
        commit(combo);
        QCOMPARE(cellValue(TextComboRow, 2), QStringLiteral("b"));
        // Matching is exact and case-sensitive.
        model->setChildValue(TextComboRow, QStringLiteral("value"), QStringLiteral("B"));
        combo = qobject_cast<QComboBox *>(doubleClick(TextComboRow, 2));
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), -1);
    }

    void indexComboStoresThePosition()
    {
        auto *combo = qobject_cast<QComboBox *>(doubleClick(IndexComboRow, 2));
        QVERIFY(combo);
        QCOMPARE(combo->itemText(0), QStringLiteral("Off"));
        QCOMPARE(combo->itemText(1), QStringLiteral("On"));
        // "x" is no number: the first item.
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        commit(combo);
        QCOMPARE(cellValue(IndexComboRow, 2), QStringLiteral("1"));
        combo = qobject_cast<QComboBox *>(doubleClick(IndexComboRow, 2));
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), 1);
    }

    void editableComboHasOneEmptyItem()
    {
        auto *combo = qobject_cast<QComboBox *>(doubleClick(EditableComboRow, 2));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        // With no list the combo holds exactly one empty item.
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QString());
    }

    void lineEditTakesLengthAndMask()
    {
        auto *line = qobject_cast<QLineEdit *>(doubleClick(LineRow, 2));
        QVERIFY(line);
        QVERIFY(qobject_cast<LineEditDelegate *>(view->itemDelegate()));
        QCOMPARE(line->maxLength(), 8);
        QCOMPARE(line->text(), QStringLiteral("abc"));
        // maxLength 8 cuts the ten letters to "abcdefgh" before the commit.
        line->setText(QStringLiteral("abcdefghij"));
        commit(line);
        QCOMPARE(cellValue(LineRow, 2), QStringLiteral("abcdefgh"));

        line = qobject_cast<QLineEdit *>(doubleClick(MaskRow, 2));
        QVERIFY(line);
        QCOMPARE(line->inputMask(), QStringLiteral("HHHH"));
        QCOMPARE(line->text(), QStringLiteral("00AF"));
    }

    void attributeWithoutColonKeepsTheDelegate()
    {
        // NoSettingsRow's attribute has no ':', so a double-click there leaves the current
        // delegate in place, and that delegate opens a QLineEdit.
        QPointer<QAbstractItemDelegate> before = view->itemDelegate();
        QWidget *plain = doubleClick(NoSettingsRow, 2);
        QVERIFY(qobject_cast<QLineEdit *>(plain));
        QCOMPARE(view->itemDelegate(), before.data());
        emit before->closeEditor(plain);

        // After a spin box edit, the same row opens with the spin box delegate.
        QWidget *spin = doubleClick(SpinRow, 2);
        QVERIFY(qobject_cast<QSpinBox *>(spin));
        // Opening the spin box replaced the earlier delegate and destroyed it. The spin delegate
        // then stays and serves NoSettingsRow as well.
        QVERIFY(before.isNull());
        emit view->itemDelegate()->closeEditor(spin);
        QVERIFY(qobject_cast<QSpinBox *>(doubleClick(NoSettingsRow, 2)));
    }

    void nonEditableCellOpensNothing()
    {
        QPointer<QAbstractItemDelegate> before = view->itemDelegate();
        // Column 1 opens no editor and leaves the delegate untouched.
        QVERIFY(!doubleClick(SpinRow, 1));
        QVERIFY(!before.isNull());
        QCOMPARE(view->itemDelegate(), before.data());
    }

    void eachEditReplacesTheDelegate()
    {
        QWidget *editor = doubleClick(SpinRow, 2);
        QPointer<QAbstractItemDelegate> spinDelegate = view->itemDelegate();
        emit spinDelegate->closeEditor(editor);
        editor = doubleClick(LineRow, 2);
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        // The spin delegate is destroyed once the next edit installs its own, and the new delegate
        // is a child of the view.
        QVERIFY(spinDelegate.isNull());
        QCOMPARE(view->itemDelegate()->parent(), view);
    }

    void delegatesIgnoreEditorsOfAnotherKind()
    {
        // A delegate swapped under an open editor must not misread it.
        SpinBoxDelegate spin(0, 10, nullptr);
        QLineEdit line;
        line.setText(QStringLiteral("5"));
        spin.setEditorData(&line, model->index(SpinRow, 2));
        spin.setModelData(&line, model, model->index(SpinRow, 2));
        QCOMPARE(cellValue(SpinRow, 2), QStringLiteral("70000"));
        ComboBoxDelegate combo(QStringLiteral("a"), QString(), false, nullptr);
        combo.setModelData(&line, model, model->index(TextComboRow, 2));
        QCOMPARE(cellValue(TextComboRow, 2), QStringLiteral("c"));
        LineEditDelegate lineDelegate(4, QString(), nullptr);
        QSpinBox box;
        lineDelegate.setModelData(&box, model, model->index(LineRow, 2));
        QCOMPARE(cellValue(LineRow, 2), QStringLiteral("abc"));
    }
};

// Creates the application object and runs every private slot of TestEditors. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
