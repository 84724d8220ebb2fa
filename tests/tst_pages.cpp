/*
 * Drives the main window through Qt Test and checks the pages it builds from model files. Before
 * each test, init creates a temporary folder with the bundled model files, an answerer that
 * records message boxes, and then a new window. After each test, cleanup destroys them in reverse
 * order and resets the language global. A test picks a model in the model combo box, which makes
 * the window read the matching file under Model/, fill modelDoc, build one XmlNodeModel per child
 * of the model element, and add one tab per shown page. Small helpers find widgets by object name,
 * open cell editors with synthetic clicks and commit them unchanged. The tests then compare tab
 * counts, editor kinds, timing fields, log text and recorded box titles.
 */
#include "catalogue.h"
#include "editorspec.h"
#include "mainwindow.h"
#include "mytableview.h"
#include "pagewidgets.h"
#include "testsupport.h"
#include "xmlfile.h"
#include "xmlnodemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// These are the model list's expected entries, in list order. startupHasNoPages compares the whole
// list with it, and the data functions add one row per entry.
const QStringList bundledModels = {"KM5539S", "KM5539", "KM5569", "KM5639", "KM5939", "RW6539"};

// A small model file: two pages, one without a tab, with the given extras.
QByteArray modelFile(const QByteArray &modelAttributes, const QByteArray &other = "<other/>",
                     const QByteArray &pages = QByteArray())
{
    // Builds the file by concatenation. The first page has a spin-box row and a line-edit row. The
    // second page is marked display="No", so it gets a model but no tab. Any extra pages go inside
    // the model element, and other follows it as a sibling under root. Passing an empty other
    // drops that section completely.
    return R"(<root><model )" + modelAttributes + R"(>
<page name="First|第一页" column="1=Name|名称;2=Value|值">
  <row editor="2.SpinBox:1~9;"><check value="0"/><name value="A|甲"/><value value="1"/><description value="d"/><command value="CMDA"/></row>
  <row editor="2.LineEdit:maxlength=4;"><check value="0"/><name value="B"/><value value="x"/><description value="d"/><command value="CMDB"/></row>
</page>
<page name="Hidden|隐藏" display="No" column="1=Name"><row><check value="0"/><name value="H"/><value value="h"/></row></page>
)" + pages +
           "</model>" + other + "</root>";
}

} // namespace

// QTest runs each private slot as a test function, except init and cleanup, which run around every
// test. A slot named with _data supplies the rows of the slot with the same name.
class TestPages : public QObject
{
    Q_OBJECT

private:
    // Tests overwrite or delete single files in this folder before they select a model.
    std::unique_ptr<TestFolder> folder;
    // Tests read its boxes list and each box's title to see which message boxes the window raised.
    std::unique_ptr<BoxAnswerer> answerer;
    // It is built last in init and reset first in cleanup, so the window never outlives the folder
    // or the answerer.
    std::unique_ptr<MainWindow> window;

    template <typename T> T *widget(const char *name) const
    {
        // The search covers every descendant of the window. The assert stops debug builds when an
        // object name no longer exists, while release builds return null.
        T *found = window->findChild<T *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }
    QComboBox *modelList() const { return widget<QComboBox>("comboBox_8"); }
    QTabWidget *tabs() const { return widget<QTabWidget>("tabWidget_3"); }
    // Returns the whole log pane as one string with newline-separated lines, which is why tests
    // compare against text ending in a newline.
    QString log() const { return widget<QPlainTextEdit>("textEdit")->toPlainText(); }

    void select(const QString &model)
    {
        // QVERIFY returns only from this helper. A missing entry marks the test as failed, but the
        // calling test keeps running.
        const int index = modelList()->findText(model);
        QVERIFY(index >= 0);
        modelList()->setCurrentIndex(index);
    }

    // Picks a model again after its file was replaced on disk.
    void reselect(const QString &model)
    {
        // Clearing first makes the following select a real index change, so the window reloads the
        // file even when the same model was already current.
        modelList()->setCurrentIndex(-1);
        select(model);
    }

    MyTableView *viewOfTab(int tab) const
    {
        // Only a table placed directly on the tab page counts. A tab that holds something else,
        // such as the channel tree, yields null.
        return tabs()->widget(tab)->findChild<MyTableView *>(QString(), Qt::FindDirectChildrenOnly);
    }

    QWidget *openEditor(MyTableView *view) const
    {
        // An open editor shows up as a visible direct child of the viewport. Hidden children of
        // the viewport are skipped.
        for (QWidget *child :
             view->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }

    QWidget *doubleClick(MyTableView *view, int row, int column)
    {
        const QModelIndex index = view->model()->index(row, column);
        // Scrolling first keeps the cell inside the viewport, so its visual rectangle gives a
        // point that can be clicked.
        view->scrollTo(index);
        const QPoint centre = view->visualRect(index).center();
        // The single click selects the cell before the double-click asks the view to open its
        // editor. The helper returns null if no editor appeared.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        return openEditor(view);
    }

    // The editor's text goes back to the cell, as when the user clicks away.
    void commitUntouched(MyTableView *view, QWidget *editor)
    {
        // Emitting the delegate's own signals mimics focus leaving the editor: commitData makes
        // the view write the editor's current contents back through the delegate, without the test
        // typing anything.
        QAbstractItemDelegate *delegate = view->itemDelegate();
        emit delegate->commitData(editor);
        // A changed value resets the model, which has closed the editor already.
        if (editor->isVisible())
            emit delegate->closeEditor(editor);
    }

    void showWindow()
    {
        // The fixed size keeps the tested cells, and some space below the last row, on screen.
        // Waiting for exposure makes visualRect and grab return real geometry and pixels.
        window->resize(1200, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private slots:
    void init()
    {
        // The folder and answerer exist before makeWindow runs, so the window finds the model
        // files and any box it raises at startup is recorded.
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
        // The language is a global that the language combo changes in one test. Resetting it keeps
        // later tests on Chinese text.
        currentLanguage = QStringLiteral("Chinese");
    }

    void startupHasNoPages()
    {
        QStringList items;
        for (int i = 0; i < modelList()->count(); ++i)
            items.append(modelList()->itemText(i));
        QCOMPARE(items, bundledModels);
        // Nothing is selected at start, so no file has been read yet: no tabs, no models, a null
        // document and no boxes.
        QCOMPARE(modelList()->currentIndex(), -1);
        QCOMPARE(tabs()->count(), 0);
        QVERIFY(window->parameterModels.isEmpty());
        QVERIFY(window->modelDoc.isNull());
        QVERIFY(answerer->boxes.isEmpty());
    }

    void bundledModel_data()
    {
        // Only the model with a known layout pins a tab count (13). The value -1 lets the other
        // rows skip that comparison.
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("tabCount");
        for (const QString &model : bundledModels)
            QTest::newRow(qPrintable(model))
                << model << (model == QLatin1String("RW6539") ? 13 : -1);
    }

    // Every row of every shown page opens the editor its attribute names.
    void bundledModel()
    {
        QFETCH(QString, model);
        QFETCH(int, tabCount);
        showWindow();
        select(model);
        QCOMPARE(window->modelDoc.documentElement()
                     .firstChildElement(QStringLiteral("model"))
                     .attribute(QStringLiteral("name")),
                 model);
        const QDomElement modelElement =
            window->modelDoc.documentElement().firstChildElement(QStringLiteral("model"));
        // Every child node of the model element gets its own XmlNodeModel, whether or not it is
        // shown, while only shown pages get a name and a tab. Each bundled file therefore has
        // strictly fewer names than models.
        QCOMPARE(window->parameterModels.size(), modelElement.childNodes().size());
        QCOMPARE(window->pageNames.size(), tabs()->count());
        QVERIFY(window->pageNames.size() < window->parameterModels.size());
        if (tabCount > 0)
            QCOMPARE(tabs()->count(), tabCount);
        // The first log line must be the model's text attribute as pickLanguageText picks it for
        // Chinese.
        QCOMPARE(log().split(QLatin1Char('\n')).first(),
                 pickLanguageText(QStringLiteral("Chinese"),
                                  modelElement.attribute(QStringLiteral("text"))));
        QVERIFY(answerer->boxes.isEmpty());

        // The catalogue entry at the selected list index must supply moduleModel. For every
        // bundled file, the write interval is expected at 10 and the start wait above zero.
        const ModuleInfo *info = window->moduleList.at(modelList()->currentIndex());
        QCOMPARE(window->moduleModel, info->model);
        QCOMPARE(window->writeByteInt, 10);
        QVERIFY(window->startWait > 0);

        int rowsChecked = 0;
        for (int tab = 0; tab < tabs()->count(); ++tab) {
            tabs()->setCurrentIndex(tab);
            MyTableView *view = viewOfTab(tab);
            // Only tab 12 may lack a direct table, because that is where the thirteen-tab model
            // keeps its channel tree.
            if (!view) {
                QCOMPARE(tab, 12);
                continue;
            }
            // Columns 0 and 2 stay visible and columns 4 to 8 are hidden. Column 3 is not checked
            // either way.
            QVERIFY(!view->isColumnHidden(0) && !view->isColumnHidden(2));
            for (int c = 4; c < 9; ++c)
                QVERIFY(view->isColumnHidden(c));
            QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("值"));
            auto *model = static_cast<XmlNodeModel *>(view->model());
            for (int row = 0; row < model->rowCount(); ++row) {
                // The row's editor attribute decides two things: the column the editor opens in,
                // through editorColumn, and the widget kind and limits expected, through
                // parseEditorSpec.
                const QString editor = model->rowAttribute(row, QStringLiteral("editor"));
                const EditorSpec spec = parseEditorSpec(editor);
                QWidget *opened = doubleClick(view, row, editorColumn(editor));
                QVERIFY2(opened, qPrintable(editor));
                switch (spec.kind) {
                case SpinBoxEditor: {
                    auto *spin = qobject_cast<QSpinBox *>(opened);
                    QVERIFY2(spin, qPrintable(editor));
                    QCOMPARE(spin->minimum(), spec.minimum);
                    QCOMPARE(spin->maximum(), spec.maximum);
                    break;
                }
                case ComboBoxEditor: {
                    auto *combo = qobject_cast<QComboBox *>(opened);
                    QVERIFY2(combo, qPrintable(editor));
                    // The item count must equal what comboItems splits out of the spec's list.
                    QCOMPARE(combo->count(), comboItems(spec.list).size());
                    QCOMPARE(combo->isEditable(), spec.editable);
                    // Every bundled default is one of the items.
                    if (!spec.editable)
                        QVERIFY2(combo->currentIndex() >= 0, qPrintable(editor));
                    break;
                }
                case LineEditEditor: {
                    auto *line = qobject_cast<QLineEdit *>(opened);
                    QVERIFY2(line, qPrintable(editor));
                    // A mask sets the length of its own.
                    if (spec.inputMask.isEmpty())
                        QCOMPARE(line->maxLength(), spec.maxLength);
                    // Only the part before the first ';' is compared, because the line edit
                    // reports its mask together with the blank character.
                    QCOMPARE(line->inputMask().section(QLatin1Char(';'), 0, 0), spec.inputMask);
                    break;
                }
                }
                // Committing an untouched editor must leave the stored text exactly as it was. A
                // mask or length limit that rewrote the value would show up here as a difference.
                const QString before = model->childValue(row, QStringLiteral("value"));
                commitUntouched(view, opened);
                QCOMPARE(model->childValue(row, QStringLiteral("value")), before);
                ++rowsChecked;
            }
        }
        // Requiring more than ten rows guards against the loops passing because they visited
        // nothing.
        QVERIFY(rowsChecked > 10);
        // Opening and closing editors changed nothing.
        for (XmlNodeModel *model : window->parameterModels) {
            for (int row = 0; row < model->rowCount(); ++row)
                QVERIFY(!model->isRowChecked(row));
        }
    }

    void masksKeepDeviceValues_data()
    {
        QTest::addColumn<QString>("model");
        for (const QString &model : bundledModels)
            QTest::newRow(qPrintable(model)) << model;
    }

    // What a device reports in a masked or length-limited cell survives
    // opening and closing its editor: the longest numbers and addresses, a
    // leading "+", lower-case hex, nothing.
    void masksKeepDeviceValues()
    {
        QFETCH(QString, model);
        // These are values each command may come back with, including empty. Every masked row must
        // use one of these commands, so a newly masked command fails the test until its values are
        // listed here.
        const QHash<QString, QStringList> deviceValues = {
            {"DNS",
             {"", "114.114.114.114", "8.8.8.8", "0.0.0.0", "255.255.255.255",
              "2001:0db8:0000:0000:0000:ff00:0042:8329"}},
            {"DEVID", {"0000A001", "ffffffff", "1234abcd", ""}},
            {"SMSTEL",
             {"", "13800138000", "+8613800138000", "+861380013800012", "008613800138000", "112"}},
        };
        showWindow();
        select(model);
        int masked = 0;
        for (int tab = 0; tab < tabs()->count(); ++tab) {
            tabs()->setCurrentIndex(tab);
            MyTableView *view = viewOfTab(tab);
            if (!view)
                continue;
            auto *table = static_cast<XmlNodeModel *>(view->model());
            for (int row = 0; row < table->rowCount(); ++row) {
                const QString editor = table->rowAttribute(row, QStringLiteral("editor"));
                const QString command = table->childValue(row, QStringLiteral("command"));
                // Rows with neither a mask nor a listed command are skipped. Rows with a listed
                // command are tested even without a mask.
                if (parseEditorSpec(editor).inputMask.isEmpty() && !deviceValues.contains(command))
                    continue;
                QVERIFY2(deviceValues.contains(command), qPrintable(command));
                for (const QString &value : deviceValues.value(command)) {
                    // The value is written straight into the row's node, then refresh is called,
                    // so the editor that opens next starts from this value.
                    table->setChildValue(row, QStringLiteral("value"), value);
                    table->refresh();
                    QWidget *opened = doubleClick(view, row, editorColumn(editor));
                    QVERIFY2(qobject_cast<QLineEdit *>(opened), qPrintable(editor));
                    commitUntouched(view, opened);
                    // The value must come back unchanged and the row unticked, for every value in
                    // the list including the empty one.
                    QCOMPARE(table->childValue(row, QStringLiteral("value")), value);
                    QVERIFY(!table->isRowChecked(row));
                }
                ++masked;
            }
        }
        // Each bundled model must contain at least one such row, or the loop proved nothing.
        QVERIFY(masked > 0);
    }

    void editingAValueTicksItsRow()
    {
        showWindow();
        select(QStringLiteral("KM5539S"));
        MyTableView *view = viewOfTab(0);
        // Row 0, column 2 of the first tab opens a combo box. Picking 9600 there and committing
        // stands in for a user edit.
        auto *combo = qobject_cast<QComboBox *>(doubleClick(view, 0, 2));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("9600")));
        emit view->itemDelegate()->commitData(combo);
        // The first parameter model belongs to the first page, which is tab 0 here.
        XmlNodeModel *model = window->parameterModels.first();
        QCOMPARE(model->childValue(0, QStringLiteral("value")), QStringLiteral("9600"));
        QVERIFY(model->isRowChecked(0));
        QVERIFY(!model->isRowChecked(1));
        // The table edits the model document itself.
        QCOMPARE(window->modelDoc.documentElement()
                     .firstChildElement(QStringLiteral("model"))
                     .firstChildElement()
                     .firstChildElement()
                     .firstChildElement(QStringLiteral("value"))
                     .attribute(QStringLiteral("value")),
                 QStringLiteral("9600"));
    }

    void selectAllTicksEveryParameterRow()
    {
        // Selecting the thirteen-tab model gives both parameter tables and channel tables to
        // check.
        select(QStringLiteral("RW6539"));
        auto *box = widget<QCheckBox>("checkBox_7");
        int rows = 0;
        // Ticking the select-all box must tick every row of every parameter model, including
        // hidden pages, while the channel tables stay unticked.
        box->setChecked(true);
        for (XmlNodeModel *model : window->parameterModels) {
            for (int row = 0; row < model->rowCount(); ++row, ++rows)
                QVERIFY(model->isRowChecked(row));
        }
        // More than 50 ticked rows shows the loops covered real tables.
        QVERIFY(rows > 50);
        QVERIFY(!window->channelModels.isEmpty());
        for (XmlNodeModel *model : window->channelModels) {
            for (int row = 0; row < model->rowCount(); ++row)
                QVERIFY(!model->isRowChecked(row));
        }
        // The engine clears the cells; the box stays as the user left it.
        QMetaObject::invokeMethod(window.get(), "checkAll", Q_ARG(int, 0));
        QVERIFY(box->isChecked());
        QVERIFY(!window->parameterModels.first()->isRowChecked(0));
        // The box was left checked after checkAll(0), so the first setChecked(false) is a real
        // change. The on-off pair that follows checks that the final off clears rows ticked by the
        // preceding on.
        box->setChecked(false);
        box->setChecked(true);
        box->setChecked(false);
        for (XmlNodeModel *model : window->parameterModels) {
            for (int row = 0; row < model->rowCount(); ++row)
                QVERIFY(!model->isRowChecked(row));
        }
    }

    void hiddenPagesTakePart()
    {
        // With the two-page helper file there are two models but only one tab, because the page
        // marked display="No" gets a model without a tab.
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"), modelFile("name='KM5539S'"));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(window->parameterModels.size(), 2);
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(window->pageNames, QStringList({"First|第一页"}));
        // A lastPage widget exists but is not shown, and lastPageLayout must be the layout of the
        // single shown tab.
        QVERIFY(window->lastPage);
        QVERIFY(!window->lastPage->isVisible());
        QCOMPARE(static_cast<QLayout *>(window->lastPageLayout), tabs()->widget(0)->layout());
        // Select-all also ticks the hidden page's only row.
        widget<QCheckBox>("checkBox_7")->setChecked(true);
        QVERIFY(window->parameterModels.at(1)->isRowChecked(0));
    }

    void pageDisplayIsCaseSensitive()
    {
        // Only the exact value No hides a page. The helper's own hidden page is dropped, while
        // 'no' and 'NO' are kept, which leaves three tabs: First, p and q.
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"),
                          modelFile("name='KM5539S'", "<other/>",
                                    "<page name='p' display='no'/><page name='q' display='NO'/>"));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(tabs()->count(), 3);
    }

    void brokenModelFiles_data()
    {
        // parseError marks content that is not well-formed XML, which must raise exactly one box
        // titled Load Error. The other rows parse but lack what the load needs, and they fail with
        // only the log line.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("parseError");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("not XML") << QByteArray("<root><model name='KM5539S'>") << true;
        QTest::newRow("no root") << QByteArray("<?xml version='1.0'?>") << true;
        QTest::newRow("no model") << QByteArray("<root><other/></root>") << false;
        QTest::newRow("model spelled otherwise")
            << QByteArray("<root><Model name='KM5539S'/><other/></root>") << false;
        QTest::newRow("no other") << modelFile("name='KM5539S'", QByteArray()) << false;
        QTest::newRow("model without name") << modelFile(QByteArray()) << false;
        QTest::newRow("name of no entry") << modelFile("name='KM9999'") << false;
    }

    void brokenModelFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, parseError);
        // A working model is loaded first, so the test can see the failed load remove its pages
        // and document.
        select(QStringLiteral("KM5539"));
        QVERIFY(tabs()->count() > 0);
        // These values are set just before the failed load, which must leave them as they are.
        window->startWait = 11;
        window->maxRetry = 7;
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"), content);
        // Boxes from the first load are dropped, so only boxes from the failed load are compared.
        answerer->boxes.clear();
        select(QStringLiteral("KM5539S"));

        QCOMPARE(tabs()->count(), 0);
        QVERIFY(window->parameterModels.isEmpty());
        QVERIFY(window->pageNames.isEmpty());
        QVERIFY(window->channelModels.isEmpty());
        QVERIFY(!window->lastPage);
        QVERIFY(window->modelDoc.isNull());
        // The log holds just the error line, so the earlier title line is gone.
        QCOMPARE(log(), QStringLiteral("Model/KM5539S.xml: File Error!\n"));
        QCOMPARE(window->startWait, 11);
        QCOMPARE(window->maxRetry, 7);
        QStringList titles;
        for (const BoxAnswerer::Box &box : answerer->boxes)
            titles.append(box.title);
        QCOMPARE(titles, parseError ? QStringList({"Load Error"}) : QStringList());
    }

    void nameOfNoEntryLeavesNoSelection()
    {
        // A file naming a model that the list does not contain must leave no entry selected.
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"), modelFile("name='KM9999'"));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(modelList()->currentIndex(), -1);
    }

    void missingModelFile()
    {
        // Deleting the file fails the load with the same log line as a broken file, but with no
        // box.
        QVERIFY(QFile::remove(QStringLiteral("Model/KM5639.xml")));
        select(QStringLiteral("KM5639"));
        QCOMPARE(tabs()->count(), 0);
        QCOMPARE(log(), QStringLiteral("Model/KM5639.xml: File Error!\n"));
        QVERIFY(answerer->boxes.isEmpty());
    }

    void otherSection_data()
    {
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<QList<int>>("timing");
        // Each list is ordered as start wait, write-byte interval, press interval, then retry
        // count. Their fallbacks are 0, 10, 200 and 3.
        QTest::newRow("numbers") << QByteArray(
                                        "<other><StartWait value='300'/><WriteByteInt value='15'/>"
                                        "<PressTimeInt value='250'/><MaxRetry value='5'/></other>")
                                 << QList<int>{300, 15, 250, 5};
        // Zero, letters, a missing element or a missing value attribute all give the fallbacks. A
        // negative retry count is kept as written, while a negative press interval falls back to
        // 200.
        QTest::newRow("zeros") << QByteArray(
                                      "<other><StartWait value='0'/><WriteByteInt value='0'/>"
                                      "<PressTimeInt value='0'/><MaxRetry value='0'/></other>")
                               << QList<int>{0, 10, 200, 3};
        QTest::newRow("letters") << QByteArray(
                                        "<other><StartWait value='abc'/><WriteByteInt value='abc'/>"
                                        "<PressTimeInt value='x'/><MaxRetry value='y'/></other>")
                                 << QList<int>{0, 10, 200, 3};
        QTest::newRow("missing") << QByteArray("<other/>") << QList<int>{0, 10, 200, 3};
        QTest::newRow("negative taken as written")
            << QByteArray("<other><MaxRetry value='-1'/><!-- note --></other>")
            << QList<int>{0, 10, 200, -1};
        QTest::newRow("negative wake-up interval: the default")
            << QByteArray("<other><PressTimeInt value='-5'/></other>") << QList<int>{0, 10, 200, 3};
        QTest::newRow("no value attribute")
            << QByteArray("<other><WriteByteInt/></other>") << QList<int>{0, 10, 200, 3};
    }

    void otherSection()
    {
        QFETCH(QByteArray, other);
        QFETCH(QList<int>, timing);
        // Every field starts at 99, so a field the load left untouched would show up as 99 rather
        // than happening to equal a fallback.
        window->startWait = 99;
        window->writeByteInt = 99;
        window->pressTimeInt = 99;
        window->maxRetry = 99;
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"), modelFile("name='KM5539S'", other));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(QList<int>({window->startWait, window->writeByteInt, window->pressTimeInt,
                             window->maxRetry}),
                 timing);
    }

    void columnAttributes_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("untitledHidden");
        // Without columncount a page has 9 columns, and a non-number gives 0. Only display='1'
        // shows every column. Any other display value, including a non-number, hides columns 3 and
        // above, so the defaults hide columns 3 to 8.
        QTest::newRow("defaults") << QByteArray("name='KM5539S'") << 9 << true;
        QTest::newRow("count no number")
            << QByteArray("name='KM5539S' columncount='abc'") << 0 << true;
        QTest::newRow("count 11") << QByteArray("name='KM5539S' columncount='11'") << 11 << true;
        QTest::newRow("display 1 shows all")
            << QByteArray("name='KM5539S' display='1'") << 9 << false;
        QTest::newRow("display no number")
            << QByteArray("name='KM5539S' display='yes'") << 9 << true;
    }

    void columnAttributes()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, columns);
        QFETCH(bool, untitledHidden);
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"), modelFile(attributes));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(tabs()->count(), 1);
        MyTableView *view = viewOfTab(0);
        QCOMPARE(view->model()->columnCount(), columns);
        for (int c = 0; c < columns; ++c)
            QCOMPARE(view->isColumnHidden(c), untitledHidden && c > 2);
    }

    void commentsInOddPlaces()
    {
        // The comment inside model is a child node, so it counts as a page of its own: it gets an
        // untitled first tab and an empty model. That puts the real page on tab 2 of 2 and in
        // model 1.
        folder->writeFile(
            QStringLiteral("Model/KM5539S.xml"),
            "<!-- head --><root><!-- before --><model name='KM5539S'><!-- a page -->"
            "<page name='P'><!-- a row --><row editor='2.SpinBox:1~9;'><check value='0'/>"
            "<name value='N'/><value value='3'/></row></page></model>"
            "<other><!-- x --><MaxRetry value='4'/></other></root>");
        select(QStringLiteral("KM5539S"));
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(0), QString());
        QCOMPARE(window->parameterModels.first()->rowCount(), 0);
        XmlNodeModel *page = window->parameterModels.at(1);
        // The comment inside the page counts as row 0, with no data in column 1. Row 1 is the real
        // row, and its value 3 sits in column 2.
        QCOMPARE(page->rowCount(), 2);
        QVERIFY(!page->data(page->index(0, 1)).isValid());
        QCOMPARE(page->data(page->index(1, 2)).toString(), QStringLiteral("3"));
        QCOMPARE(window->maxRetry, 4);
        // Select-all ticks only the real row and leaves the comment row unticked.
        widget<QCheckBox>("checkBox_7")->setChecked(true);
        QVERIFY(!page->isRowChecked(0));
        QVERIFY(page->isRowChecked(1));
    }

    void titleLine()
    {
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"), modelFile("name='KM5539S'"));
        // The old log line must disappear when a model is selected. A model without a text
        // attribute then adds no title line.
        window->appendLog(QStringLiteral("old"));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(log(), QString());
        folder->writeFile(QStringLiteral("Model/KM5539.xml"),
                          modelFile("name='KM5539' text='Modem|调制解调器'"));
        select(QStringLiteral("KM5539"));
        QCOMPARE(log(), QStringLiteral("调制解调器\n"));
    }

    // A file naming another model re-selects the list; the outer file stays the
    // model document and the pages are built from it.
    void nameOfAnotherEntry()
    {
        folder->writeFile(QStringLiteral("Model/KM5539.xml"),
                          modelFile("name='KM5569' text='Outer|外层'",
                                    "<other><StartWait value='777'/></other>"));
        select(QStringLiteral("KM5539"));
        // The list moves to the model named in the file, while modelDoc keeps the outer file's
        // text, and the pages and timing come from that same outer file.
        QCOMPARE(modelList()->currentText(), QStringLiteral("KM5569"));
        QCOMPARE(window->modelDoc.documentElement()
                     .firstChildElement(QStringLiteral("model"))
                     .attribute(QStringLiteral("text")),
                 QStringLiteral("Outer|外层"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(log(), QStringLiteral("外层\n"));
        QCOMPARE(window->startWait, 777);
        // The module number must follow the named model's catalogue entry, 3 here, which
        // nameDifferingInCase also expects after selecting that model directly.
        QCOMPARE(window->moduleModel, 3);
        // The tables edit the model document's own nodes.
        XmlNodeModel *first = window->parameterModels.first();
        // Editing through the first table must reach the outer document's first page, first row,
        // value element.
        QVERIFY(first->setData(first->index(0, 2), QStringLiteral("5")));
        QCOMPARE(first->childValue(0, QStringLiteral("value")), QStringLiteral("5"));
        QCOMPARE(window->modelDoc.documentElement()
                     .firstChildElement(QStringLiteral("model"))
                     .firstChildElement()
                     .firstChildElement()
                     .firstChildElement(QStringLiteral("value"))
                     .attribute(QStringLiteral("value")),
                 QStringLiteral("5"));
    }

    void nameDifferingInCase()
    {
        // Selecting this model first sets moduleModel to 3. The lower-case name in the next file
        // matches no entry exactly, so the list keeps its selection and the module numbers are not
        // replaced.
        select(QStringLiteral("KM5569"));
        QCOMPARE(window->moduleModel, 3);
        folder->writeFile(QStringLiteral("Model/KM5539.xml"), modelFile("name='km5539'"));
        select(QStringLiteral("KM5539"));
        QCOMPARE(modelList()->currentText(), QStringLiteral("KM5539"));
        QCOMPARE(tabs()->count(), 1);
        // No catalogue entry has that exact name: the numbers stay.
        QCOMPARE(window->moduleModel, 3);
        QCOMPARE(window->moduleType, 1);
        QCOMPARE(window->moduleVersion, 2);
    }

    void multichannelPageInBothLanguages()
    {
        select(QStringLiteral("RW6539"));
        // Tab 12 of the 13 carries the channel tree instead of a table, and its title is the
        // Chinese half.
        QCOMPARE(tabs()->tabText(12), QStringLiteral("HJ212多通道配置"));
        QVERIFY(!viewOfTab(12));
        QCOMPARE(window->channelTree->parentWidget(), tabs()->widget(12));
        // Switching to English rebuilds the same model's pages.
        widget<QComboBox>("comboBox_9")->setCurrentIndex(1);
        QCOMPARE(currentLanguage, QStringLiteral("English"));
        QCOMPARE(modelList()->currentText(), QStringLiteral("RW6539"));
        QCOMPARE(tabs()->count(), 13);
        QCOMPARE(tabs()->tabText(12), QStringLiteral("HJ212 Multichannel Configuration"));
        QVERIFY(!viewOfTab(12));
        QCOMPARE(window->channelTree->parentWidget(), tabs()->widget(12));
        QCOMPARE(window->channelTree->topLevelItem(0)->text(0), QStringLiteral("HJ212 Channels"));
    }

    void multichannelTitleIsCaseSensitive()
    {
        // The multichannel title must match exactly. A lower-case page name becomes an ordinary
        // table tab, and the pass0 section produces no channel models.
        folder->writeFile(
            QStringLiteral("Model/KM5539S.xml"),
            modelFile("name='KM5539S'",
                      "<other/><pass0><t name='T'><r><check value='0'/></r></t></pass0>",
                      "<page name='hj212 multichannel configuration'/>"));
        select(QStringLiteral("KM5539S"));
        QCOMPARE(tabs()->count(), 2);
        QVERIFY(viewOfTab(1));
        QVERIFY(window->channelModels.isEmpty());
        // The tree that no page took stays hidden with the window.
        QCOMPARE(window->channelTree->parentWidget(), window.get());
        QVERIFY(!window->channelTree->isVisible());
    }

    // Unselected cells are white on the cream table background, in the
    // parameter tables and in the channel tables alike.
    void cellColours()
    {
        // The model is selected before the window is shown, so the tables are laid out on first
        // exposure.
        select(QStringLiteral("RW6539"));
        showWindow();
        auto check = [](MyTableView *view) {
            QVERIFY(view && view->isVisible());
            QVERIFY(view->model()->rowCount() >= 2);
            // Selecting row 0 gives one selected row to contrast with the unselected row 1.
            // Processing events lets the selection paint before the grab.
            view->selectRow(0);
            QCoreApplication::processEvents();
            const QImage image = view->viewport()->grab().toImage();
            // The grab is in device pixels, so logical points are multiplied by the device pixel
            // ratio before the pixel is read.
            const int scale = int(view->viewport()->devicePixelRatioF());
            auto colourAt = [&](QPoint point) { return QColor(image.pixel(point * scale)); };
            // The right end of the value cell holds no text.
            auto cellPoint = [&](int row) {
                const QRect cell = view->visualRect(view->model()->index(row, 2));
                return QPoint(cell.right() - 2, cell.center().y());
            };
            QCOMPARE(colourAt(cellPoint(1)), QColor(Qt::white));
            QVERIFY(colourAt(cellPoint(0)) != QColor(Qt::white));
            const int last = view->model()->rowCount() - 1;
            // A point four pixels below the last row lies in empty viewport. The background colour
            // is checked only when the rows end above the viewport's bottom.
            const int below = view->rowViewportPosition(last) + view->rowHeight(last) + 4;
            if (below < view->viewport()->height())
                QCOMPARE(colourAt(QPoint(4, below)), QColor(255, 255, 245));
        };

        check(viewOfTab(0));
        // QVERIFY and QCOMPARE inside the lambda return only from the lambda, so failures must be
        // checked here before the test goes on.
        if (QTest::currentTestFailed())
            return;
        // Tab 3 supplies a second parameter table, which must be visible once its tab is current.
        tabs()->setCurrentIndex(3);
        check(viewOfTab(3));
        if (QTest::currentTestFailed())
            return;
        QTreeWidgetItem *channels = window->channelTree->topLevelItem(0);
        QVERIFY(channels && channels->childCount() > 1);
        // Double-clicking the second channel item must switch to tab 12 and show the channel tabs.
        // QTRY_VERIFY waits until that widget is visible.
        emit window->channelTree->itemDoubleClicked(channels->child(1), 0);
        QCOMPARE(tabs()->currentIndex(), 12);
        QVERIFY(window->channelTabs);
        QTRY_VERIFY(window->channelTabs->isVisible());
        check(window->channelTabs->currentWidget()->findChild<MyTableView *>());
    }

    void countsOutOfBounds_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<int>("columns");
        const QByteArray none;
        // A count of 1000 is the largest accepted. A display value at the bound still leaves 9
        // columns. Counts above the bound, negative, or beyond the range of an int fail the load,
        // and so do bounded counts on pass sections.
        QTest::newRow("columns at the bound")
            << QByteArray("name='KM5539S' columncount='1000'") << none << 1000;
        QTest::newRow("display at the bound")
            << QByteArray("name='KM5539S' display='1000'") << none << 9;
        QTest::newRow("columns above the bound")
            << QByteArray("name='KM5539S' columncount='1001'") << none << -1;
        QTest::newRow("columns beyond an int")
            << QByteArray("name='KM5539S' columncount='20000000000000000000'") << none << -1;
        QTest::newRow("columns below 0")
            << QByteArray("name='KM5539S' columncount='-1'") << none << -1;
        QTest::newRow("display above the bound")
            << QByteArray("name='KM5539S' display='1001'") << none << -1;
        QTest::newRow("channel columns above the bound")
            << QByteArray("name='KM5539S'") << QByteArray("<pass3 columncount='20000000'/>") << -1;
        QTest::newRow("channel display above the bound")
            << QByteArray("name='KM5539S'") << QByteArray("<pass0 display='1001'/>") << -1;
    }

    // A count far above any real file (a tiny file would build tables for
    // minutes) fails the load like any other broken model file.
    void countsOutOfBounds()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QByteArray, sections);
        QFETCH(int, columns);
        folder->writeFile(QStringLiteral("Model/KM5539S.xml"),
                          modelFile(attributes, "<other/>" + sections));
        select(QStringLiteral("KM5539S"));
        // A column value of -1 marks rows whose load must fail like a broken file, but without any
        // box.
        if (columns < 0) {
            QCOMPARE(tabs()->count(), 0);
            QVERIFY(window->parameterModels.isEmpty());
            QVERIFY(window->modelDoc.isNull());
            QCOMPARE(log(), QStringLiteral("Model/KM5539S.xml: File Error!\n"));
        } else {
            QCOMPARE(tabs()->count(), 1);
            QCOMPARE(viewOfTab(0)->model()->columnCount(), columns);
        }
        QVERIFY(answerer->boxes.isEmpty());
    }

    void countAttribute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // Calls the reader directly with fallback 7, and an empty result is shown as -1. For
        // example, " 12 " reads as 12 because blanks are trimmed, "12abc" reads as 0, and
        // "+99999999999999999999" gives no value.
        QTest::newRow("missing") << QString() << 7;
        QTest::newRow("number") << "11" << 11;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("bound") << "1000" << 1000;
        QTest::newRow("letters count 0") << "abc" << 0;
        QTest::newRow("empty counts 0") << "" << 0;
        QTest::newRow("digits and letters count 0") << "12abc" << 0;
        QTest::newRow("sign alone counts 0") << "-" << 0;
        QTest::newRow("above the bound") << "1001" << -1;
        QTest::newRow("negative") << "-3" << -1;
        QTest::newRow("more digits than an int") << "+99999999999999999999" << -1;
    }

    void countAttribute()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QDomDocument doc;
        QDomElement element = doc.createElement(QStringLiteral("model"));
        // A null text leaves the attribute absent, which gives the fallback 7. An empty text sets
        // it to empty, which counts 0 instead.
        if (!text.isNull())
            element.setAttribute(QStringLiteral("columncount"), text);
        // The leading :: reaches the free function, which this slot's own name hides.
        const std::optional<int> read = ::countAttribute(element, QStringLiteral("columncount"), 7);
        QCOMPARE(read.value_or(-1), count);
    }

    void nestedModelFiles_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("km5539");
        QTest::addColumn<QByteArray>("km5569");
        // In the first row, choosing the first model hops to the second, whose file names the
        // first again. In the second row, choosing the second hops to the first, which names the
        // second. In the third row, the second hop goes on to a third model.
        QTest::newRow("two files naming each other")
            << "KM5539" << QByteArray("name='KM5569'") << QByteArray("name='KM5539'");
        QTest::newRow("the other one of the pair")
            << "KM5569" << QByteArray("name='KM5569'") << QByteArray("name='KM5539'");
        QTest::newRow("a second hop")
            << "KM5539" << QByteArray("name='KM5569'") << QByteArray("name='KM5639'");
    }

    // One file may name another model; a file that makes the list hop again
    // (a cycle, or a chain) fails the load instead of re-selecting for ever.
    void nestedModelFiles()
    {
        QFETCH(QString, chosen);
        QFETCH(QByteArray, km5539);
        QFETCH(QByteArray, km5569);
        folder->writeFile(QStringLiteral("Model/KM5539.xml"), modelFile(km5539));
        folder->writeFile(QStringLiteral("Model/KM5569.xml"), modelFile(km5569));
        select(chosen);
        QCOMPARE(tabs()->count(), 0);
        QVERIFY(window->parameterModels.isEmpty());
        QVERIFY(window->modelDoc.isNull());
        // The log names the file of the model the user chose, not the one reached by a hop.
        QCOMPARE(log(), QStringLiteral("Model/%1.xml: File Error!\n").arg(chosen));
        // The list and the files stay usable.
        select(QStringLiteral("KM5939"));
        QVERIFY(tabs()->count() > 0);
        QVERIFY(!window->modelDoc.isNull());
    }

    // Every page build starts with the byte counts at zero.
    void rebuildClearsTheCounts()
    {
        window->sentByteCount = 12;
        window->receivedByteCount = 34;
        // The status bar is redrawn with the nonzero counts first, so the label checks prove it
        // was redrawn after the rebuild.
        window->updateStatusBar();
        select(QStringLiteral("KM5539"));
        QCOMPARE(window->sentByteCount, 0);
        QCOMPARE(window->receivedByteCount, 0);
        QVERIFY(window->sendCountLabel->text().contains(QLatin1String("0")));
        QVERIFY(!window->sendCountLabel->text().contains(QLatin1String("12")));
        QVERIFY(!window->receiveCountLabel->text().contains(QLatin1String("34")));
    }

    // Select All redraws every parameter table that has rows.
    void selectAllRedrawsTheTables()
    {
        select(QStringLiteral("KM5539"));
        // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers to the
        // spies.
        QList<std::shared_ptr<QSignalSpy>> resets;
        for (XmlNodeModel *model : window->parameterModels)
            resets.append(std::make_shared<QSignalSpy>(model, &QAbstractItemModel::modelReset));
        widget<QCheckBox>("checkBox_7")->setChecked(true);
        // Each table with rows is reset once by ticking and once more by checkAll(0). Tables
        // without rows are never reset.
        for (int i = 0; i < resets.size(); ++i)
            QCOMPARE(resets.at(i)->count(), window->parameterModels.at(i)->rowCount() > 0 ? 1 : 0);
        QMetaObject::invokeMethod(window.get(), "checkAll", Q_ARG(int, 0));
        for (int i = 0; i < resets.size(); ++i)
            QCOMPARE(resets.at(i)->count(), window->parameterModels.at(i)->rowCount() > 0 ? 2 : 0);
    }

    void rebuildsReleaseThePreviousPages()
    {
        select(QStringLiteral("RW6539"));
        QPointer<QWidget> page = tabs()->widget(0);
        // The ninth parameter model's parent is taken as the hidden page widget, which must exist
        // and be hidden.
        QPointer<QWidget> hidden =
            window->parameterModels.at(8)->parent()
                ? static_cast<QWidget *>(window->parameterModels.at(8)->parent())
                : nullptr;
        QPointer<QTreeWidget> tree = window->channelTree;
        QPointer<QTabWidget> channels = window->channelTabs;
        QVERIFY(hidden && !hidden->isVisible());
        select(QStringLiteral("KM5539S"));
        // A QPointer turns null when its object is deleted, so switching models must delete the
        // old tab page, the hidden page, the channel tree and the channel tabs.
        QVERIFY(page.isNull());
        QVERIFY(hidden.isNull());
        QVERIFY(tree.isNull());
        QVERIFY(channels.isNull());
        QVERIFY(!window->channelTabs);
        QVERIFY(window->channelModels.isEmpty());
        // The new model has no multichannel page, so its tree is taken by no page, and the next
        // rebuild must delete it as well.
        QPointer<QTreeWidget> unused = window->channelTree;
        select(QStringLiteral("KM5539"));
        QVERIFY(unused.isNull());
    }
};

// Creates the application object and runs every test slot. The moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
