/*
 * Tests the parameter factory: how patterns expand with a group number, which element names pass,
 * how the dialog's form and pages are built and rebuilt, what each field yields, and what Save and
 * writeXml write or refuse. Most tests drive a real PF_Dialog through its widgets, found by object
 * name, then parse the written file and compare its tree with shape, innermostLevel, cells and
 * rowNames. Dialogs that block in their own event loop are answered from inside that loop by
 * ModalWatcher and FileAnswerer, or by BoxAnswerer from the test support. The size tests skip the
 * form: patternRequest builds a FactoryRequest from pattern lists, and factoryFileSize is checked
 * against the document buildFactoryDocument actually builds. The last tests open the dialog from
 * the main window and load generated rows as a model page.
 */
#include "factorydocument.h"
#include "factorypattern.h"
#include "mainwindow.h"
#include "pf_dialog.h"
#include "pf_dialog_element.h"
#include "testsupport.h"
#include "xmlfile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <climits>
#include <functional>

namespace {

// A widget of the same name deeper inside, such as one on a page of the tab widget, is not found
// from the dialog. A missing name ends the whole test run through qFatal rather than failing one
// test, so a renamed form widget shows at once.
template <typename T> T *formChild(const QObject *parent, const char *name)
{
    // The form's widgets are direct children of the dialog or the page.
    T *child = parent->findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!child)
        qFatal("no %s", name);
    return child;
}

// Unlike formChild this searches the whole tree below the window, since the main window's widgets
// sit inside nested layouts and tabs; a missing name also ends the run.
template <typename T> T *windowChild(const QObject *window, const char *name)
{
    T *child = window->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// These wrappers only fix the widget type for formChild, so each needs the widget directly under
// the object passed: the dialog for its spin boxes, buttons and tab widget, a page for its edits
// and check box.
QSpinBox *spin(const QObject *dialog, const char *name)
{
    return formChild<QSpinBox>(dialog, name);
}

QPushButton *button(const QObject *dialog, const char *name)
{
    return formChild<QPushButton>(dialog, name);
}

QTabWidget *tabs(const QObject *dialog, const char *name)
{
    return formChild<QTabWidget>(dialog, name);
}

QLabel *label(const QObject *parent, const char *name)
{
    return formChild<QLabel>(parent, name);
}

QLineEdit *edit(const QObject *element, const char *name)
{
    return formChild<QLineEdit>(element, name);
}

QCheckBox *check(const QObject *element, const char *name)
{
    return formChild<QCheckBox>(element, name);
}

QGridLayout *grid(const QObject *parent, const char *name)
{
    return formChild<QGridLayout>(parent, name);
}

// Returns null when the widget at index is not a PF_Dialog_Element or the index is past the last
// tab; callers that dereference the result rely on the index being in range.
PF_Dialog_Element *page(const PF_Dialog &dialog, int index)
{
    return qobject_cast<PF_Dialog_Element *>(tabs(&dialog, "tabWidget")->widget(index));
}

QStringList tabTitles(const PF_Dialog &dialog)
{
    QStringList titles;
    for (int i = 0; i < tabs(&dialog, "tabWidget")->count(); ++i)
        titles.append(tabs(&dialog, "tabWidget")->tabText(i));
    return titles;
}

// Parses a written file the way the program reads XML (namespace processing on).
QDomDocument parseFile(const QString &fileName, bool *ok)
{
    QDomDocument doc;
    // When the file cannot be opened setContent is not called and doc stays null; ok is false
    // whenever either step fails, so callers must check it before using the tree.
    QFile file(fileName);
    *ok = file.open(QIODevice::ReadOnly) && doc.setContent(&file, true);
    return doc;
}

// The element tree without the cells: "NodeLevel0(NodeLevel1(Node0,Node1))".
QString shape(const QDomElement &element)
{
    QString text = element.tagName();
    // Recursion stops at the first tag that is not a NodeLevel, so rows show only their names and
    // their cells are left out; a level without element children gets no parentheses, as in
    // NodeLevel0(NodeLevel1) for a chain without rows.
    if (!element.tagName().startsWith(QLatin1String("NodeLevel")))
        return text;
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        children.append(shape(child));
    if (!children.isEmpty())
        text += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
    return text;
}

// Walks down through first children only while they are NodeLevel elements. For
// NodeLevel0(NodeLevel1(NodeLevel2(Node0))) it returns NodeLevel2, the parent of the rows; for a
// Node Level 0 file the document element is itself the row and is returned as is.
QDomElement innermostLevel(const QDomDocument &doc)
{
    QDomElement level = doc.documentElement();
    while (!level.firstChildElement().isNull() &&
           level.firstChildElement().tagName().startsWith(QLatin1String("NodeLevel")))
        level = level.firstChildElement();
    return level;
}

// The cells of a row as "tag=value" in document order.
QStringList cells(const QDomElement &row)
{
    QStringList list;
    // Every child node is listed, not only elements: a text node would appear as "#text=" because
    // attribute() on a null element gives the empty default, so a stray text node shows up in the
    // comparison.
    for (QDomNode cell = row.firstChild(); !cell.isNull(); cell = cell.nextSibling())
        list.append(cell.nodeName() + QLatin1Char('=') +
                    cell.toElement().attribute(QStringLiteral("value")));
    return list;
}

QStringList rowNames(const QDomElement &parent)
{
    QStringList names;
    for (QDomElement row = parent.firstChildElement(); !row.isNull();
         row = row.nextSiblingElement())
        names.append(row.tagName());
    return names;
}

// Runs inspect once on every modal widget of type T that becomes visible,
// while the code that opened it waits in its own event loop.
template <typename T> class ModalWatcher
{
public:
    // The timer fires in whatever event loop is running, including the one a modal exec() starts,
    // so the check runs while the opener is still blocked. Each tick looks only at the active
    // modal widget, so a modal of another type on top hides a T beneath it until it closes. The
    // watcher must outlive the modal it waits for, and inspect's captures must outlive the
    // watcher.
    explicit ModalWatcher(std::function<void(T *)> inspect) : inspect(std::move(inspect))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *widget = QApplication::activeModalWidget();
            auto *modal = qobject_cast<T *>(widget);
            // Skips widgets of another type, hidden ones and ones already marked, so a widget that
            // stays open across many ticks is inspected once.
            if (!modal || !widget->isVisible() || widget->property(handledProperty).toBool())
                return;
            // The mark is set before inspect runs because inspect may open a further modal, such
            // as the file dialog behind Save; ticks inside that nested loop would otherwise find
            // this widget again once the inner modal closes and re-enter inspect. The property
            // name is shared by every watcher, so when two watchers match one widget only the
            // first to tick handles it.
            widget->setProperty(handledProperty, true);
            ++seen;
            this->inspect(modal);
        });
        // A 10 ms poll keeps the wait short; the widget is found at the first tick after it
        // becomes the active visible modal.
        timer.start(10);
    }

    // Counts the distinct widgets inspected; tests compare it with the number of dialogs they
    // expect to open.
    int seen = 0;

private:
    static constexpr const char *handledProperty = "tst_factory_handled";
    std::function<void(T *)> inspect;
    QTimer timer;
};

// Answers file dialogs with the queued names (an empty name or an empty queue
// cancels). The name also goes into the name field directly, because
// selectFile() leaves that field alone once it has the focus.
class FileAnswerer
{
public:
    // The watcher calls answer for each file dialog that opens while this object lives; titles is
    // public so tests can count and check the dialogs shown.
    explicit FileAnswerer(const QStringList &names)
        : names(names), watcher([this](QFileDialog *dialog) { answer(dialog); })
    {
    }

    QStringList titles;

private:
    void answer(QFileDialog *dialog)
    {
        // The title is kept even when the dialog is cancelled, so titles has one entry per file
        // dialog shown.
        titles.append(dialog->windowTitle());
        // takeFirst consumes the queue in order: with {"second", ""} the first dialog gets second
        // and the next one is cancelled, as is any dialog after the queue runs out.
        const QString name = names.isEmpty() ? QString() : names.takeFirst();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without the name field the dialog cannot be filled in, so it is cancelled rather than
        // left open to block the test.
        if (name.isEmpty() || !field) {
            dialog->reject();
            return;
        }
        // selectFile() also drops the view's selection, which the proposed
        // name may have made and which would win over the typed name.
        dialog->selectFile(name);
        field->setText(name);
        // accept is invoked by name through the meta-object system, which on this thread runs the
        // slot at once, so the opener's exec() returns with the typed name.
        QMetaObject::invokeMethod(dialog, "accept");
    }

    QStringList names;
    ModalWatcher<QFileDialog> watcher;
};

// Answers every text of the factory's contexts with "<context>source{comment}".
class TaggingTranslator : public QTranslator
{
public:
    // Returns a null string for every other context, which lets Qt fall back to the next
    // translator or the source text, so only the factory's captions carry the tag. For context
    // PF_Dialog, source Save and disambiguation save debug the result is <PF_Dialog>Save{save
    // debug}; the plural count is ignored.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        const QString name = QString::fromUtf8(context);
        if (name != QLatin1String("PF_Dialog") && name != QLatin1String("PF_Dialog_Element"))
            return QString();
        QString text = QLatin1Char('<') + name + QLatin1Char('>') + QString::fromUtf8(sourceText);
        if (disambiguation && *disambiguation)
            text += QLatin1Char('{') + QString::fromUtf8(disambiguation) + QLatin1Char('}');
        return text;
    }
    // Reporting non-empty keeps the translator counted as holding texts although it loads no
    // catalogue.
    bool isEmpty() const override { return false; }
};

// The cells of one row written from the form's defaults for group 0, in write order; tests for
// another group replace entry 1, the name, and entry 4, the command, as nodeLevel does for group
// 5.
const QStringList defaultCells = {QStringLiteral("check=0"),        QStringLiteral("name=Node0:"),
                                  QStringLiteral("value="),         QStringLiteral("description="),
                                  QStringLiteral("command=CMD000"), QStringLiteral("timeout=2000"),
                                  QStringLiteral("timewait=0"),     QStringLiteral("ackok=OK"),
                                  QStringLiteral("ackerror=ERROR")};

// One page of a request as patterns: the node name, the editor and the nine
// cells in row order, every one of them expanded with the group number.
const QStringList defaultPage = {
    "Node%d", "2.SpinBox:1~65535;", "0", "Node%d:", "", "", "CMD%3d", "2000", "0", "OK", "ERROR"};

// Builds the request from pattern lists alone, with no dialog, so size tests can use any number of
// pages and any texts. Unlike the form, whose fieldText leaves editor, timeout, timewait, ackok
// and ackerror as typed, every entry here goes through expandPattern.
FactoryRequest patternRequest(int start, int end, int level, const QList<QStringList> &pages)
{
    FactoryRequest request;
    request.startGroup = start;
    request.endGroup = end;
    request.nodeLevel = level;
    request.pages = int(pages.size());
    // pages is captured by value, so the request keeps its patterns after the caller's list is
    // gone.
    request.fieldText = [pages](int page, const QString &key, int n) {
        qsizetype index = 0;
        // The key picks the list entry: editor is 1 and NodeName is 0, both matched without regard
        // to case.
        if (key.compare(QLatin1String("editor"), Qt::CaseInsensitive) == 0) {
            index = 1;
        } else if (key.compare(QLatin1String("NodeName"), Qt::CaseInsensitive) != 0) {
            // Any other key is matched exactly against factoryCellKeys and read two places further
            // on, so the key at position k of factoryCellKeys reads pages[page][k + 2].
            index = 2;
            while (key != QLatin1String(factoryCellKeys[index - 2]))
                ++index;
        }
        // A pattern without a placeholder comes back unchanged, so a run of x characters adds
        // exactly its own text.
        return ::expandPattern(pages[page][index], n);
    };
    return request;
}

// The file the writer writes for request, measured as its limits count it.
XmlSize builtSize(const FactoryRequest &request)
{
    QDomDocument doc;
    // Building covers every group from start to end, so this is the slow reference factoryFileSize
    // is checked against; a request that yields no element ends the run.
    if (!buildFactoryDocument(&doc, request, request.startGroup, request.endGroup))
        qFatal("the request names no element");
    // The written text is measured as UTF-8 bytes, so non-ASCII texts count by their encoded
    // length.
    return xmlTextSize(xmlWrittenText(doc).toUtf8());
}

} // namespace

// Each private slot is one test run by QTest; a slot ending in _data supplies the rows for the
// slot of the same name without it.
class tst_Factory : public QObject
{
    Q_OBJECT

private slots:
    void expandPattern_data();
    void expandPattern();
    void elementName_data();
    void elementName();
    void formDefaults();
    void captionsTranslated();
    void pagesRebuiltOnNumberOfElements();
    void fieldText_data();
    void fieldText();
    void saveThroughFileDialog();
    void groupAndPageOrder();
    void checkBoxValue();
    void nodeLevel_data();
    void nodeLevel();
    void refusedSettings_data();
    void refusedSettings();
    void fieldTextsXmlCannotHold_data();
    void fieldTextsXmlCannotHold();
    void unwritableFileEndsSilently();
    void fileSize_data();
    void fileSize();
    void fileSizeStopsPastLimit();
    void fileSizeAtLimit_data();
    void fileSizeAtLimit();
    void sizeLimit_data();
    void sizeLimit();
    void openedByVisibleAction();
    void openedThroughSlotWithBundledCatalogue();
    void rowsLoadAsModelPage();
};

// Rows as expandPattern is expected to read a pattern: a % and an optional width digit are
// consumed, a known letter is replaced by the number, and any other character is read again as
// plain text. d, c and e give n, n - 1 and n + 1 in decimal, h, g and i the same in hexadecimal
// with upper-case digits, and the upper-case letters tested act alike.
void tst_Factory::expandPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // The worked examples.
    QTest::newRow("Node%d") << "Node%d" << 7 << "Node7";
    // The width pads with zeros to three digits, so 5 becomes 005, while 1234 is already wider and
    // is written whole.
    QTest::newRow("CMD%3d") << "CMD%3d" << 5 << "CMD005";
    QTest::newRow("CMD%3d wider than width") << "CMD%3d" << 1234 << "CMD1234";
    QTest::newRow("%2h") << "%2h" << 10 << "0A";
    // n - 1 of 0 is -1; %2c shows that the sign already fills a width of 2.
    QTest::newRow("%c below zero") << "%c" << 0 << "-1";
    QTest::newRow("%2c below zero") << "%2c" << 0 << "-1";
    // 0 - 1 in hex is written as the 32-bit two's complement, FFFFFFFF.
    QTest::newRow("%g below zero") << "%g" << 0 << "FFFFFFFF";
    // %e and %E both give 9 + 1, so the text is 10 twice.
    QTest::newRow("%e%E") << "%e%E" << 9 << "1010";
    // 5 and 0 are no widths, so only the % is dropped and 5d or 03d stay as text.
    QTest::newRow("width 5 is no width") << "%5d" << 3 << "5d";
    QTest::newRow("width 0 is no width") << "%03d" << 3 << "03d";
    QTest::newRow("trailing %") << "50%" << 1 << "50";
    // The first % is dropped and the second starts the placeholder %d, giving 4.
    QTest::newRow("%%d") << "%%d" << 4 << "4";

    // Widths.
    QTest::newRow("%1d") << "%1d" << 5 << "5";
    // A width of 2 pads 5 to 05; %3d pads even 0 to 000, and hex pads the same way, 255 in three
    // digits being 0FF.
    QTest::newRow("%2d") << "%2d" << 5 << "05";
    QTest::newRow("%3d of 0") << "%3d" << 0 << "000";
    QTest::newRow("%3H") << "%3H" << 255 << "0FF";
    QTest::newRow("%1g") << "%1g" << 16 << "F";
    // 4095 + 1 is 1000 in hex, wider than 2, so nothing is cut.
    QTest::newRow("%2i wider") << "%2i" << 4095 << "1000";
    QTest::newRow("%D %C %I upper case") << "%D %C %I" << 10 << "10 9 B";

    // Negative numbers: the sign counts towards the width, hex is 32-bit.
    QTest::newRow("%3d of -5") << "%3d" << -5 << "-05";
    // The sign takes one place of the width: %3c of 0 is -1 padded to -01.
    QTest::newRow("%3c of 0") << "%3c" << 0 << "-01";
    QTest::newRow("%2d of -123") << "%2d" << -123 << "-123";
    // Negative numbers in hex are 32-bit: -1 is FFFFFFFF, and %3i of -2 is -1 as well, already
    // wider than 3.
    QTest::newRow("%h of -1") << "%h" << -1 << "FFFFFFFF";
    QTest::newRow("%3i of -2") << "%3i" << -2 << "FFFFFFFF";
    QTest::newRow("%e of -1") << "%e" << -1 << "0";

    // Extremes of int: n - 1 and n + 1 do not wrap.
    QTest::newRow("%e of INT_MAX") << "%e" << INT_MAX << "2147483648";
    // INT_MAX + 1 and INT_MIN - 1 are computed without wrapping, so the decimal forms go past the
    // range of int.
    QTest::newRow("%c of INT_MIN") << "%c" << INT_MIN << "-2147483649";
    // In hex INT_MAX + 1 is 80000000, and INT_MIN - 1 keeps its low 32 bits, 7FFFFFFF.
    QTest::newRow("%i of INT_MAX") << "%i" << INT_MAX << "80000000";
    QTest::newRow("%g of INT_MIN") << "%g" << INT_MIN << "7FFFFFFF";

    // Text that is no placeholder.
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("no %") << "plain" << 1 << "plain";
    // A % with nothing after it, or a width with no letter after it, is dropped with nothing put
    // in its place.
    QTest::newRow("lone %") << "%" << 1 << "";
    QTest::newRow("width at the end") << "a%2" << 1 << "a";
    // x and f are no placeholder letters, so only the % goes and the letters stay.
    QTest::newRow("unknown letter") << "%x%f" << 1 << "xf";
    // The width digit is consumed too: a%2zb loses %2 and keeps zb.
    QTest::newRow("unknown letter after width") << "a%2zb" << 1 << "azb";
    QTest::newRow("%% at the end") << "100%%" << 1 << "100";
    QTest::newRow("non-ASCII text") << QStringLiteral("节点%d号") << 3 << QStringLiteral("节点3号");
    // Only ASCII letters are placeholders: the full-width d stays as text while its % is dropped.
    QTest::newRow("full-width letter") << QStringLiteral("%ｄ") << 3 << QStringLiteral("ｄ");
}

void tst_Factory::expandPattern()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    // The global qualifier is needed because this member slot is itself named expandPattern and
    // hides the free function inside the class.
    QCOMPARE(::expandPattern(text, n), expected);
}

void tst_Factory::elementName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    // The rows expect an element name to start with a letter or underscore, in any script and in
    // the supplementary planes too, and to go on with letters, digits, dashes, dots and
    // underscores.
    QTest::newRow("letters and digits") << "Node12" << true;
    QTest::newRow("underscore first") << "_a" << true;
    QTest::newRow("dash and dot inside") << "a-b.c_d" << true;
    QTest::newRow("Chinese") << QStringLiteral("节点1") << true;
    QTest::newRow("supplementary plane") << QStringLiteral("\U00010400x") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading digit") << "1Node" << false;
    QTest::newRow("leading dash") << "-1" << false;
    QTest::newRow("leading dot") << ".a" << false;
    QTest::newRow("blank") << "Node 1" << false;
    // A colon is refused here; with namespace processing on, as parseFile reads files, a colon
    // would mark a prefix.
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("markup") << "a<b" << false;
    QTest::newRow("quote") << "a\"b" << false;
    // A lone surrogate and the noncharacter U+FFFE are refused, as neither can appear in an XML
    // file.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('a') << false;
    QTest::newRow("not a character") << QString(QChar(0xFFFE)) << false;
}

void tst_Factory::elementName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isXmlElementName(name), valid);
}

void tst_Factory::formDefaults()
{
    // Checks the form exactly as constructed, before any setting changes: titles, fixed sizes,
    // spin box ranges and start values, captions and grid places.
    PF_Dialog dialog;

    QCOMPARE(dialog.objectName(), QStringLiteral("PF_Dialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(480, 360));

    struct SpinRow
    {
        QLabel *label;
        const char *caption;
        QSpinBox *box;
        int minimum, maximum, value;
    };
    // Row order here is grid order: the check at the end of the loop expects entry i in row i of
    // the dialog's grid.
    const SpinRow rows[] = {
        {label(&dialog, "label"), "Start Group:", spin(&dialog, "spinBox"), 0, 65535, 0},
        {label(&dialog, "label_2"), "End Group:", spin(&dialog, "spinBox_2"), 0, 65535, 0},
        {label(&dialog, "label_3"), "Number Of Elements:", spin(&dialog, "spinBox_3"), 1, 99, 1},
        {label(&dialog, "label_4"), "Node Level:", spin(&dialog, "spinBox_4"), 0, 99, 3}};
    for (int row = 0; row < 4; ++row) {
        const SpinRow &r = rows[row];
        QCOMPARE(r.label->text(), QLatin1String(r.caption));
        QCOMPARE(r.box->minimum(), r.minimum);
        QCOMPARE(r.box->maximum(), r.maximum);
        QCOMPARE(r.box->value(), r.value);
        QCOMPARE(r.box->minimumSize(), QSize(60, 22));
        QCOMPARE(r.box->maximumSize(), QSize(60, 22));
        // The outputs start at values no real place has, so a box missing from the grid cannot
        // pass by chance.
        int gridRow = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid(&dialog, "gridLayout")
            ->getItemPosition(grid(&dialog, "gridLayout")->indexOf(r.box), &gridRow, &column,
                              &rowSpan, &columnSpan);
        QCOMPARE(gridRow, row);
    }

    QCOMPARE(button(&dialog, "pushButton")->text(), QStringLiteral("Save"));
    QCOMPARE(button(&dialog, "pushButton_2")->text(), QStringLiteral("Cancel"));
    for (const QPushButton *button :
         {button(&dialog, "pushButton"), button(&dialog, "pushButton_2")}) {
        QCOMPARE(button->minimumSize(), QSize(75, 23));
        QCOMPARE(button->maximumSize(), QSize(75, 23));
    }

    // The constructor adds the first page after the form's "no current tab".
    QCOMPARE(tabTitles(dialog), QStringList{QStringLiteral("Element_1")});
    QCOMPARE(tabs(&dialog, "tabWidget")->currentIndex(), 0);
    // No document exists until a Save or writeXml builds one.
    QVERIFY(dialog.doc.isNull());

    const PF_Dialog_Element *element = page(dialog, 0);
    QVERIFY(element);
    QCOMPARE(element->objectName(), QStringLiteral("PF_Dialog_Element"));
    QCOMPARE(element->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(element->first, 0);
    QCOMPARE(element->second, 0);
    const std::pair<QLabel *, const char *> labels[] = {
        {label(element, "label"), "Node Name:"},  {label(element, "label_2"), "Node Editor:"},
        {label(element, "label_3"), "check:"},    {label(element, "label_4"), "name:"},
        {label(element, "label_5"), "value:"},    {label(element, "label_6"), "description:"},
        {label(element, "label_7"), "command:"},  {label(element, "label_8"), "timeout:"},
        {label(element, "label_9"), "timewait:"}, {label(element, "label_10"), "ackok:"},
        {label(element, "label_11"), "ackerror:"}};
    for (const auto &[label, caption] : labels)
        QCOMPARE(label->text(), QLatin1String(caption));
    // The edits do not follow the label numbers: lineEdit is the node name and lineEdit_2 the
    // editor, and since the check cell is a check box, lineEdit_3 to lineEdit_10 hold the cells
    // from name to ackerror. Later tests rely on this mapping, for instance lineEdit_6 for the
    // command and lineEdit_4 for the value.
    const std::pair<QLineEdit *, const char *> fields[] = {
        {edit(element, "lineEdit"), "Node%d"},
        {edit(element, "lineEdit_2"), "2.SpinBox:1~65535;"},
        {edit(element, "lineEdit_3"), "Node%d:"},
        {edit(element, "lineEdit_4"), ""},
        {edit(element, "lineEdit_5"), ""},
        {edit(element, "lineEdit_6"), "CMD%3d"},
        {edit(element, "lineEdit_7"), "2000"},
        {edit(element, "lineEdit_8"), "0"},
        {edit(element, "lineEdit_9"), "OK"},
        {edit(element, "lineEdit_10"), "ERROR"}};
    for (const auto &[field, text] : fields)
        QCOMPARE(field->text(), QLatin1String(text));
    QCOMPARE(check(element, "checkBox")->text(), QString());
    QVERIFY(!check(element, "checkBox")->isChecked());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid(element, "gridLayout")
        ->getItemPosition(grid(element, "gridLayout")->indexOf(edit(element, "lineEdit_10")), &row,
                          &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 10);
    QCOMPARE(column, 1);
}

void tst_Factory::captionsTranslated()
{
    // The dialog exists before the translator is installed, so its captions change only through
    // the language change that installation sends.
    TestFolder folder;
    PF_Dialog dialog;
    TaggingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Removing the translator and processing events returns the widgets to their plain captions
    // before the next test, even when a check here fails.
    const auto remove = qScopeGuard([&translator] {
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::processEvents();
    });

    // The retranslation arrives through the event loop, so the first check waits with
    // QTRY_COMPARE; the others follow once it has happened.
    QTRY_COMPARE(dialog.windowTitle(), QStringLiteral("<PF_Dialog>Dialog"));
    QCOMPARE(label(&dialog, "label")->text(), QStringLiteral("<PF_Dialog>Start Group:"));
    QCOMPARE(label(&dialog, "label_4")->text(), QStringLiteral("<PF_Dialog>Node Level:"));
    QCOMPARE(button(&dialog, "pushButton")->text(), QStringLiteral("<PF_Dialog>Save{save debug}"));
    QCOMPARE(button(&dialog, "pushButton_2")->text(), QStringLiteral("<PF_Dialog>Cancel"));
    QCOMPARE(tabTitles(dialog), QStringList{QStringLiteral("<PF_Dialog>Element_1")});

    const PF_Dialog_Element *element = page(dialog, 0);
    QCOMPARE(element->windowTitle(), QStringLiteral("<PF_Dialog_Element>Form"));
    QCOMPARE(label(element, "label")->text(), QStringLiteral("<PF_Dialog_Element>Node Name:"));
    QCOMPARE(label(element, "label_11")->text(), QStringLiteral("<PF_Dialog_Element>ackerror:"));
    // Default texts are patterns, not captions.
    QCOMPARE(edit(element, "lineEdit")->text(), QStringLiteral("Node%d"));
    QCOMPARE(edit(element, "lineEdit_6")->text(), QStringLiteral("CMD%3d"));
    QCOMPARE(check(element, "checkBox")->text(), QString());

    // Pages made while the translation is active come translated.
    spin(&dialog, "spinBox_3")->setValue(2);
    QCOMPARE(label(page(dialog, 1), "label_3")->text(),
             QStringLiteral("<PF_Dialog_Element>check:"));
    QCOMPARE(tabs(&dialog, "tabWidget")->tabText(1), QStringLiteral("<PF_Dialog>Element_2"));

    // The refusal box and the file dialog speak the dialog's language too.
    BoxAnswerer answerer;
    // With Node Level 0 and two pages the first Save is refused with a box; at level 1 the second
    // Save passes its checks, and the box recorded for it is the file dialog, whose title is
    // translated too.
    spin(&dialog, "spinBox_4")->setValue(0);
    button(&dialog, "pushButton")->click();
    spin(&dialog, "spinBox_4")->setValue(1);
    button(&dialog, "pushButton")->click();
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("<PF_Dialog>Save"));
    QVERIFY2(answerer.boxes[0].text.startsWith(QLatin1String("<PF_Dialog>With Node Level 0")),
             qPrintable(answerer.boxes[0].text));
    QCOMPARE(answerer.boxes[1].title, QStringLiteral("<PF_Dialog>Save"));
}

void tst_Factory::pagesRebuiltOnNumberOfElements()
{
    // Every change of the count throws all pages away and builds new ones with default texts, even
    // when pages are only added; the QPointers below prove the old pages were deleted, not hidden.
    PF_Dialog dialog;
    spin(&dialog, "spinBox_3")->setValue(2);
    QCOMPARE(tabTitles(dialog), (QStringList{"Element_1", "Element_2"}));

    // keyClicks types after the default text, giving Node%d:typed; this edit and the checked box
    // are what the rebuild must discard.
    QTest::keyClicks(edit(page(dialog, 0), "lineEdit_3"), QStringLiteral("typed"));
    check(page(dialog, 1), "checkBox")->setChecked(true);
    QCOMPARE(edit(page(dialog, 0), "lineEdit_3")->text(), QStringLiteral("Node%d:typed"));
    const QPointer<PF_Dialog_Element> first = page(dialog, 0);
    const QPointer<PF_Dialog_Element> second = page(dialog, 1);

    spin(&dialog, "spinBox_3")->setValue(3);
    QCOMPARE(tabTitles(dialog), (QStringList{"Element_1", "Element_2", "Element_3"}));
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());

    // Going back to two pages restores neither the typed text nor the check: both pages come with
    // defaults again.
    spin(&dialog, "spinBox_3")->setValue(2);
    QCOMPARE(tabTitles(dialog), (QStringList{"Element_1", "Element_2"}));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(edit(page(dialog, i), "lineEdit_3")->text(), QStringLiteral("Node%d:"));
        QVERIFY(!check(page(dialog, i), "checkBox")->isChecked());
        // The pages sit in the tab widget's internal stack, whose parent is the tab widget.
        QCOMPARE(page(dialog, i)->parent()->parent(), tabs(&dialog, "tabWidget"));
    }
    // Only the two current pages remain anywhere below the dialog, so no discarded page is left
    // alive as a child.
    QCOMPARE(dialog.findChildren<PF_Dialog_Element *>().size(), 2);

    // Typing into the spin box drives the same rebuild.
    spin(&dialog, "spinBox_3")->selectAll();
    // With the text selected, typing 1 and then 2 steps the value through 1 to 12, each step
    // rebuilding the pages, and ends with twelve tabs.
    QTest::keyClicks(spin(&dialog, "spinBox_3"), QStringLiteral("12"));
    QCOMPARE(tabs(&dialog, "tabWidget")->count(), 12);
    QCOMPARE(tabs(&dialog, "tabWidget")->tabText(11), QStringLiteral("Element_12"));
}

void tst_Factory::fieldText_data()
{
    // Rows for fieldText: NodeName and the cells name, value, description and command are expanded
    // with n, while editor, timeout, timewait, ackok and ackerror come back as typed. Keys match
    // without regard to case; check reads the check box, and an unknown or empty key yields an
    // empty string. An empty field column means nothing is typed.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("NodeName expanded") << "NodeName"
                                       << "lineEdit"
                                       << "N%d" << 4 << "N4";
    QTest::newRow("nodename lower case") << "nodename"
                                         << "lineEdit"
                                         << "N%d" << 4 << "N4";
    QTest::newRow("Editor as typed") << "Editor"
                                     << "lineEdit_2"
                                     << "2.%d" << 4 << "2.%d";
    QTest::newRow("editor lower case") << "editor"
                                       << "lineEdit_2"
                                       << "x%d" << 4 << "x%d";
    QTest::newRow("EDITOR upper case") << "EDITOR"
                                       << "lineEdit_2"
                                       << "y" << 4 << "y";
    QTest::newRow("name expanded") << "name"
                                   << "lineEdit_3"
                                   << "A%e" << 4 << "A5";
    QTest::newRow("NAME upper case") << "NAME"
                                     << "lineEdit_3"
                                     << "A%c" << 4 << "A3";
    QTest::newRow("value expanded") << "value"
                                    << "lineEdit_4"
                                    << "%h" << 26 << "1A";
    QTest::newRow("description expanded") << "Description"
                                          << "lineEdit_5"
                                          << "d%2d" << 1 << "d01";
    QTest::newRow("command expanded") << "command"
                                      << "lineEdit_6"
                                      << "CMD%3d" << 5 << "CMD005";
    QTest::newRow("timeout as typed") << "timeout"
                                      << "lineEdit_7"
                                      << "%d" << 4 << "%d";
    QTest::newRow("timewait as typed") << "TimeWait"
                                       << "lineEdit_8"
                                       << "%d" << 4 << "%d";
    QTest::newRow("ackok as typed") << "ackok"
                                    << "lineEdit_9"
                                    << "OK%d" << 4 << "OK%d";
    QTest::newRow("ackerror as typed") << "AckError"
                                       << "lineEdit_10"
                                       << "E%d" << 4 << "E%d";
    QTest::newRow("check unchecked") << "check"
                                     << ""
                                     << "" << 4 << "0";
    // id is no field key, so even with text in the node name the result is empty.
    QTest::newRow("unknown key") << "id"
                                 << "lineEdit"
                                 << "N%d" << 4 << "";
    QTest::newRow("empty key") << ""
                               << "lineEdit"
                               << "N%d" << 4 << "";
}

void tst_Factory::fieldText()
{
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, n);
    QFETCH(QString, expected);

    PF_Dialog dialog;
    PF_Dialog_Element *element = page(dialog, 0);
    // Only the first page is used, so n alone decides the expansion, for instance A%e with n 4
    // giving A5.
    if (!field.isEmpty()) {
        auto *edit = element->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->setText(typed);
    }
    QCOMPARE(element->fieldText(key, n), expected);
}

void tst_Factory::saveThroughFileDialog()
{
    TestFolder folder;
    PF_Dialog dialog;

    // Accept the proposed name: the file dialog's settings, then debug.xml.
    struct Seen
    {
        // Each field starts at a value the dialog is not expected to have, so a watcher that never
        // ran fails the checks below.
        QString title, directory, proposedName, defaultSuffix;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
        QFileDialog::ViewMode viewMode = QFileDialog::Detail;
        QDir::Filters filter;
        QStringList nameFilters;
    } seen;
    {
        // The watcher lives only in this block so that it no longer competes with the FileAnswerer
        // below for the next file dialogs.
        ModalWatcher<QFileDialog> watcher([&seen](QFileDialog *fileDialog) {
            seen.title = fileDialog->windowTitle();
            // Paths are compared after resolving links, as the current directory may be reached
            // through one.
            seen.directory = QFileInfo(fileDialog->directory().absolutePath()).canonicalFilePath();
            if (auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                seen.proposedName = name->text();
            seen.defaultSuffix = fileDialog->defaultSuffix();
            seen.acceptMode = fileDialog->acceptMode();
            seen.fileMode = fileDialog->fileMode();
            seen.viewMode = fileDialog->viewMode();
            seen.filter = fileDialog->filter();
            seen.nameFilters = fileDialog->nameFilters();
            // Accepting keeps the proposed name, so the file written is debug.xml in the starting
            // directory.
            QMetaObject::invokeMethod(fileDialog, "accept");
        });
        button(&dialog, "pushButton")->click();
        QCOMPARE(watcher.seen, 1);
    }
    QCOMPARE(seen.title, QStringLiteral("Save"));
    QCOMPARE(seen.directory, QFileInfo(QDir::currentPath()).canonicalFilePath());
    QCOMPARE(seen.proposedName, QStringLiteral("debug"));
    QCOMPARE(seen.defaultSuffix, QStringLiteral("xml"));
    QCOMPARE(seen.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(seen.fileMode, QFileDialog::AnyFile);
    QCOMPARE(seen.viewMode, QFileDialog::List);
    QCOMPARE(seen.filter, QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    QCOMPARE(seen.nameFilters, QStringList{QStringLiteral("Extensible Markup Language(*.xml)")});
    // The default form, saved, must match this fixture byte for byte once line ends are made
    // equal.
    QFile expected(QStringLiteral(TUNEVANE_TEST_DATA_DIR "/factory/defaults.xml"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    // Text mode: CR LF on Windows.
    QCOMPARE(folder.readFile(QStringLiteral("debug.xml")).replace("\r\n", "\n"),
             expected.readAll());

    // The dialog stays for more Saves; a cancelled file dialog writes nothing.
    FileAnswerer answerer({QStringLiteral("second"), QString()});
    // End group 1 gives the second file two rows; the empty second name cancels the next file
    // dialog.
    spin(&dialog, "spinBox_2")->setValue(1);
    button(&dialog, "pushButton")->click();
    button(&dialog, "pushButton")->click();
    // Both clicks opened a file dialog, but only the first of these wrote a file.
    QCOMPARE(answerer.titles.size(), 2);
    const QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    // Sorted by name, only debug.xml and the new second.xml exist, so the cancelled Save left
    // nothing behind.
    QCOMPARE(written, (QStringList{"debug.xml", "second.xml"}));
    bool ok = false;
    const QDomDocument second = parseFile(folder.path() + QStringLiteral("/second.xml"), &ok);
    QVERIFY(ok);
    QCOMPARE(shape(second.documentElement()),
             QStringLiteral("NodeLevel0(NodeLevel1(NodeLevel2(Node0,Node1)))"));
}

void tst_Factory::groupAndPageOrder()
{
    // Groups 1 to 3 on two pages, where the second page changes its node name, editor, command and
    // value patterns.
    TestFolder folder;
    PF_Dialog dialog;
    spin(&dialog, "spinBox")->setValue(1);
    spin(&dialog, "spinBox_2")->setValue(3);
    spin(&dialog, "spinBox_3")->setValue(2);
    edit(page(dialog, 1), "lineEdit")->setText(QStringLiteral("Item%d"));
    edit(page(dialog, 1), "lineEdit_2")->setText(QStringLiteral("6.LineEdit:%d"));
    // For group 3, X%2h gives X03 and %e%i gives 4 followed by 4 in hex, that is 44.
    edit(page(dialog, 1), "lineEdit_6")->setText(QStringLiteral("X%2h"));
    edit(page(dialog, 1), "lineEdit_4")->setText(QStringLiteral("%e%i"));

    const QString fileName = folder.path() + QStringLiteral("/order.xml");
    // Twice: every Save builds its document from nothing.
    QVERIFY(dialog.writeXml(fileName, dialog.doc));
    // Had the second call added to the first document, the row list below would hold twelve names
    // instead of six.
    QVERIFY(dialog.writeXml(fileName, dialog.doc));

    bool ok = false;
    const QDomDocument doc = parseFile(fileName, &ok);
    QVERIFY(ok);
    const QDomElement rows = innermostLevel(doc);
    QCOMPARE(rows.tagName(), QStringLiteral("NodeLevel2"));
    // Rows go by group first and page second: group 1 of page 1, group 1 of page 2, then group 2,
    // so pages interleave rather than follow each other.
    QCOMPARE(rowNames(rows), (QStringList{"Node1", "Item1", "Node2", "Item2", "Node3", "Item3"}));
    // After writeXml the dialog keeps the document it built, and its rows match the file.
    QCOMPARE(rowNames(innermostLevel(dialog.doc)), rowNames(rows));

    const QDomElement item3 = rows.lastChildElement();
    // The editor text is the row's only attribute and is written as typed, placeholder included;
    // the cells are child elements each carrying a value attribute.
    QCOMPARE(item3.attributes().count(), 1);
    QCOMPARE(item3.attribute(QStringLiteral("editor")), QStringLiteral("6.LineEdit:%d"));
    QCOMPARE(cells(item3),
             (QStringList{"check=0", "name=Node3:", "value=44", "description=", "command=X03",
                          "timeout=2000", "timewait=0", "ackok=OK", "ackerror=ERROR"}));
    const QDomElement node1 = rows.firstChildElement();
    QCOMPARE(node1.attribute(QStringLiteral("editor")), QStringLiteral("2.SpinBox:1~65535;"));
    // The first row still uses the first page's patterns: group 1 gives CMD001.
    QCOMPARE(cells(node1).at(4), QStringLiteral("command=CMD001"));
}

void tst_Factory::checkBoxValue()
{
    TestFolder folder;
    PF_Dialog dialog;
    spin(&dialog, "spinBox_3")->setValue(2);
    // The dialog is shown and the second tab made current because a mouse click only reaches a
    // visible widget.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    tabs(&dialog, "tabWidget")->setCurrentIndex(1);
    QCheckBox *box = check(page(dialog, 1), "checkBox");
    // The indicator's rectangle comes from the style, so the click hits the box itself whatever
    // the style draws.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    QVERIFY(box->isChecked());
    // A checked box yields 2, the value of Qt::Checked, for any group number.
    QCOMPARE(page(dialog, 1)->fieldText(QStringLiteral("Check"), 0), QStringLiteral("2"));

    const QString fileName = folder.path() + QStringLiteral("/check.xml");
    QVERIFY(dialog.writeXml(fileName, dialog.doc));
    bool ok = false;
    const QDomDocument doc = parseFile(fileName, &ok);
    QVERIFY(ok);
    const QDomElement rows = innermostLevel(doc);
    // Each row carries its own page's state: page 1 is unchecked and writes 0, page 2 writes 2.
    QCOMPARE(cells(rows.firstChildElement()).first(), QStringLiteral("check=0"));
    QCOMPARE(cells(rows.lastChildElement()).first(), QStringLiteral("check=2"));
}

void tst_Factory::nodeLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");

    // Node Level n puts the rows under a chain of n NodeLevel elements, NodeLevel0 outermost; at
    // level 0 the single row is the document element itself.
    QTest::newRow("level 0, one row is the document element") << 0 << 5 << 5 << "Node5";
    QTest::newRow("level 1") << 1 << 0 << 1 << "NodeLevel0(Node0,Node1)";
    QTest::newRow("level 3, the default")
        << 3 << 0 << 0 << "NodeLevel0(NodeLevel1(NodeLevel2(Node0)))";
    // No group lies between 3 and 1, so level 2 writes its two NodeLevel elements with nothing
    // inside.
    QTest::newRow("start after end writes the chain alone")
        << 2 << 3 << 1 << "NodeLevel0(NodeLevel1)";
    QTest::newRow("level 5")
        << 5 << 65535 << 65535
        << "NodeLevel0(NodeLevel1(NodeLevel2(NodeLevel3(NodeLevel4(Node65535)))))";
}

void tst_Factory::nodeLevel()
{
    QFETCH(int, level);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);

    TestFolder folder;
    PF_Dialog dialog;
    spin(&dialog, "spinBox_4")->setValue(level);
    spin(&dialog, "spinBox")->setValue(start);
    spin(&dialog, "spinBox_2")->setValue(end);
    // An empty problem text means these settings pass the checks Save makes before asking for a
    // file.
    QCOMPARE(dialog.definitionProblem(), QString());

    const QString fileName = folder.path() + QStringLiteral("/level.xml");
    QVERIFY(dialog.writeXml(fileName, dialog.doc));
    // The file begins with the UTF-8 declaration and a newline, and the document element starts
    // straight after.
    QVERIFY(folder.readFile(QStringLiteral("level.xml"))
                .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<"));
    bool ok = false;
    const QDomDocument doc = parseFile(fileName, &ok);
    QVERIFY(ok);
    QCOMPARE(shape(doc.documentElement()), expected);
    if (level == 0) {
        // At level 0 the document element carries the cells itself; for group 5 the name becomes
        // Node5: and the command CMD005.
        QStringList expectedCells = defaultCells;
        expectedCells[1] = QStringLiteral("name=Node5:");
        expectedCells[4] = QStringLiteral("command=CMD005");
        QCOMPARE(cells(doc.documentElement()), expectedCells);
    }
}

void tst_Factory::refusedSettings_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<QString>("reason");

    // Node Level 0 allows exactly one row; the message ends with how many there would be: two for
    // two groups or two pages, none when start is after end.
    QTest::newRow("level 0, two groups") << 0 << 0 << 1 << 1 << "Node%d"
                                         << "not 2.";
    QTest::newRow("level 0, two pages") << 0 << 4 << 4 << 2 << "Node%d"
                                        << "not 2.";
    QTest::newRow("level 0, no group") << 0 << 2 << 1 << 1 << "Node%d"
                                       << "not 0.";
    QTest::newRow("blank in the name") << 3 << 0 << 0 << 1 << "Node %d"
                                       << "\"Node 0\" (Element_1, group 0)";
    // Each expanded name must be an element name; the message quotes it with the page title and
    // the group, here group 7 giving 7Node.
    QTest::newRow("leading digit") << 3 << 7 << 7 << 1 << "%dNode"
                                   << "\"7Node\" (Element_1, group 7)";
    QTest::newRow("empty name") << 1 << 0 << 0 << 1 << ""
                                << "\"\" (Element_1, group 0)";
    QTest::newRow("colon") << 1 << 0 << 0 << 1 << "a:%d"
                           << "\"a:0\"";
    // %c of group 0 is -1, which begins with a dash.
    QTest::newRow("minus sign") << 1 << 0 << 0 << 1 << "%c"
                                << "\"-1\"";
    // %hx over groups 10 to 17 gives Ax to Fx, then 10x at group 16, the first to start with a
    // digit, so the message names group 16.
    QTest::newRow("bad only in a later group") << 1 << 10 << 17 << 1 << "%hx"
                                               << "\"10x\" (Element_1, group 16)";
    // The test sets the name only on page pages - 1, so here the default name of page 1 passes and
    // page 2 is named.
    QTest::newRow("bad only on the second page") << 2 << 0 << 0 << 2 << "Node %d"
                                                 << "\"Node 0\" (Element_2, group 0)";
}

void tst_Factory::refusedSettings()
{
    QFETCH(int, level);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, pages);
    QFETCH(QString, nodeName);
    QFETCH(QString, reason);

    TestFolder folder;
    // The file is written beforehand so the test can show that a refusal leaves it as it was.
    folder.writeFile(QStringLiteral("out.xml"), "keep");
    PF_Dialog dialog;
    spin(&dialog, "spinBox_4")->setValue(level);
    spin(&dialog, "spinBox")->setValue(start);
    spin(&dialog, "spinBox_2")->setValue(end);
    spin(&dialog, "spinBox_3")->setValue(pages);
    edit(page(dialog, pages - 1), "lineEdit")->setText(nodeName);

    // Save: one box that says why, no file dialog, no file.
    BoxAnswerer answerer;
    // Only one box is recorded, so no file dialog was shown after the refusal.
    button(&dialog, "pushButton")->click();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Save"));
    QVERIFY2(answerer.boxes[0].text.contains(reason), qPrintable(answerer.boxes[0].text));

    // The writer refuses on its own as well and leaves the old file alone.
    QVERIFY(!dialog.writeXml(folder.path() + QStringLiteral("/out.xml"), dialog.doc));
    // The direct writeXml call refuses too, builds no document and creates no other file.
    QVERIFY(dialog.doc.isNull());
    QCOMPARE(folder.readFile(QStringLiteral("out.xml")), QByteArray("keep"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xml")});
}

void tst_Factory::fieldTextsXmlCannotHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // Control characters other than tab, newline and carriage return, and noncharacters such as
    // U+FFFF, cannot stand in an XML file; the message names the field by its caption and the page
    // by its title.
    QTest::newRow("Ctrl+Z in the value") << "lineEdit_4"
                                         << "a\x1a%d"
                                         << "The value field (Element_2) holds the character "
                                            "U+001A, which an XML file cannot hold.";
    QTest::newRow("U+FFFF in the editor")
        << "lineEdit_2" << QStringLiteral("2.LineEdit") + QChar(0xFFFF)
        << "The editor field (Element_2) holds the character "
           "U+FFFF";
    QTest::newRow("ESC in the answer") << "lineEdit_10"
                                       << "\x1b[0m"
                                       << "The ackerror field (Element_2) holds the character "
                                          "U+001B";
}

// A field text no XML file can hold: Save names it before asking for a file
// name, and the writer refuses it on its own with its "Save Error" box.
void tst_Factory::fieldTextsXmlCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    TestFolder folder;
    folder.writeFile(QStringLiteral("out.xml"), "keep");
    PF_Dialog dialog;
    // Groups 0 to 2 on two pages; only the second page gets the bad text.
    spin(&dialog, "spinBox_2")->setValue(2);
    spin(&dialog, "spinBox_3")->setValue(2);
    edit(page(dialog, 1), field.toLatin1().constData())->setText(text);

    BoxAnswerer answerer;
    // Save refuses before the file dialog, so its box is the only one recorded.
    button(&dialog, "pushButton")->click();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Save"));
    QVERIFY2(answerer.boxes[0].text.startsWith(reason), qPrintable(answerer.boxes[0].text));

    QVERIFY(!dialog.writeXml(folder.path() + QStringLiteral("/out.xml"), dialog.doc));
    // The writer's Save Error box is recorded only once events run, so the count is waited for.
    QTRY_COMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[1].title, QStringLiteral("Save Error"));
    // The path names the second Node0 element under NodeLevel2: both pages name their rows Node%d,
    // and the row of page 2 for group 0 follows the one of page 1.
    QVERIFY2(answerer.boxes[1].text.contains(QStringLiteral("NodeLevel2/Node0[2]")),
             qPrintable(answerer.boxes[1].text));
    QCOMPARE(folder.readFile(QStringLiteral("out.xml")), QByteArray("keep"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xml")});
}

void tst_Factory::unwritableFileEndsSilently()
{
    TestFolder folder;
    BoxAnswerer answerer;
    PF_Dialog dialog;
    // The folder does not exist, so the file cannot be opened; writeXml reports failure and shows
    // no box.
    QVERIFY(
        !dialog.writeXml(folder.path() + QStringLiteral("/no/such/folder/out.xml"), dialog.doc));
    // Events are processed first so that a box posted for later would be recorded before the
    // check.
    QCoreApplication::processEvents();
    QVERIFY(answerer.boxes.isEmpty());
}

void tst_Factory::fileSize_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<QStringList>>("pages");

    // Each row is one request; the pattern lists give the texts of every page, in the order
    // patternRequest reads them.
    const QList<QStringList> one = {defaultPage};
    QTest::newRow("defaults") << 0 << 0 << 3 << one;
    QTest::newRow("no group") << 5 << 4 << 3 << one;
    QTest::newRow("two groups") << 0 << 1 << 3 << one;
    QTest::newRow("three groups") << 0 << 2 << 3 << one;
    // Group numbers pass 9, 99 and 999, so the text length of rows changes within the range, and
    // the count must follow.
    QTest::newRow("numbers grow by a digit") << 0 << 1200 << 3 << one;
    QTest::newRow("the last groups") << 65500 << 65535 << 3 << one;
    QTest::newRow("Node Level 0") << 7 << 7 << 0 << one;
    // Node Level 99 puts a deep chain of NodeLevel elements around the rows.
    QTest::newRow("Node Level 99") << 0 << 30 << 99 << one;
    // Patterns with widths, hex, negative results and several placeholders per text, one per
    // field.
    const QStringList numbers = {"N%c_%3h", "%d",  "%2c", "%g", "%i%E",  "-%3d-",
                                 "x%1h",    "%3I", "%e",  "%G", "%c%d%e"};
    QTest::newRow("below zero, widths and hex") << 0 << 300 << 2 << QList<QStringList>{numbers};
    // Texts with markup characters, quotes, tab, newline, carriage return, ]]> and non-ASCII
    // letters, so the count must follow how the writer escapes and encodes them; the range 95 to
    // 105 also crosses from two to three digits.
    const QStringList escaped = {QStringLiteral("节点%d"),
                                 "a<b>&\"c'\t\n\r]]>",
                                 "2",
                                 "]]%d>",
                                 "]]%>%d",
                                 "&%d&",
                                 "<%h\n",
                                 QStringLiteral("%d号"),
                                 "  %d  ",
                                 "\"",
                                 ""};
    QTest::newRow("texts the writer escapes") << 95 << 105 << 3 << QList<QStringList>{escaped};
    // Four pages mixing the lists above, so rows of different pages alternate within each group.
    QTest::newRow("several pages")
        << 0 << 40 << 4 << QList<QStringList>{defaultPage, numbers, escaped, defaultPage};
}

// The size is counted without building more than two groups, and is the size
// of the file the writer writes for the whole request.
void tst_Factory::fileSize()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, level);
    QFETCH(QList<QStringList>, pages);
    const FactoryRequest request = patternRequest(start, end, level, pages);
    const XmlSize counted = factoryFileSize(request);
    const XmlSize built = builtSize(request);
    // Both the content measure and the byte count must agree with the built file.
    QCOMPARE(counted.content, built.content);
    QCOMPARE(counted.bytes, built.bytes);
}

// The largest request is found too large after a part of it: its every text
// is not even looked at once.
void tst_Factory::fileSizeStopsPastLimit()
{
    // The largest request the form allows: all 65536 groups on 99 pages at level 3.
    FactoryRequest request = patternRequest(0, 65535, 3, QList<QStringList>(99, defaultPage));
    qint64 texts = 0;
    const auto fieldText = request.fieldText;
    // The wrapper counts each field text the count asks for and passes the call through.
    request.fieldText = [&texts, fieldText](int page, const QString &key, int n) {
        ++texts;
        return fieldText(page, key, n);
    };
    const XmlSize size = factoryFileSize(request);
    QVERIFY(size.content > kMaxXmlFileSize);
    QCOMPARE(xmlSizeProblem(size),
             QStringLiteral("it would be larger than %1 bytes").arg(kMaxXmlFileSize));
    // Every text once would be 65536 × 99 × 11 = 71368704 calls; the count must stop before one
    // hundredth of that, 713687.
    const qint64 all = 65536LL * 99 * 11;
    QVERIFY2(texts < all / 100, qPrintable(QString::number(texts)));
}

void tst_Factory::fileSizeAtLimit_data()
{
    QTest::addColumn<int>("overLimit");
    QTest::newRow("content at its limit") << 0;
    QTest::newRow("content one byte over its limit") << 1;
}

// To the byte, the count refuses what the writer refuses and no more.
void tst_Factory::fileSizeAtLimit()
{
    QFETCH(int, overLimit);
    QList<QStringList> patterns = {defaultPage};
    // First the size of one default row, with the value cell empty.
    const XmlSize without = factoryFileSize(patternRequest(0, 0, 3, patterns));
    // Entry 4 of the page is the value pattern; a run of x holds no placeholder, so limit - size +
    // overLimit characters bring the content to exactly the limit, or one byte past it.
    patterns[0][4] = QString(kMaxXmlFileSize - without.content + overLimit, QLatin1Char('x'));
    const FactoryRequest request = patternRequest(0, 0, 3, patterns);
    const XmlSize size = factoryFileSize(request);
    QCOMPARE(size.content, kMaxXmlFileSize + overLimit);
    QCOMPARE(xmlSizeProblem(size).isEmpty(), overLimit == 0);

    TestFolder folder;
    BoxAnswerer answerer;
    QDomDocument doc;
    QVERIFY(buildFactoryDocument(&doc, request, 0, 0));
    // saveXmlDocument writes the relative name out.xml, read back from the test folder below, and
    // succeeds only at the limit; one byte over, it refuses with a single box.
    QCOMPARE(saveXmlDocument(QStringLiteral("out.xml"), doc), overLimit == 0);
    QCOMPARE(answerer.boxes.size(), overLimit);
    if (overLimit == 0)
        QCOMPARE(xmlContentSize(folder.readFile(QStringLiteral("out.xml"))), kMaxXmlFileSize);
}

void tst_Factory::sizeLimit_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end"); // -1: the last group within the content limit
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("description"); // the length of a description of "x"
    QTest::addColumn<int>("moreGroups");  // groups added to end
    QTest::addColumn<qint64>("limit");    // the limit passed, 0 when the file is written

    // end -1 lets the test find the last group that still fits the content limit; the next row
    // adds one group past it and expects the content limit in the message.
    QTest::newRow("groups within the content limit")
        << 1000 << -1 << 1 << 3 << 4000 << 0 << qint64(0);
    QTest::newRow("one group more") << 1000 << -1 << 1 << 3 << 4000 << 1 << qint64(kMaxXmlFileSize);
    // 99 pages at level 99 with an empty description: the whole file passes its byte limit, and
    // the message names kMaxXmlFileBytes.
    QTest::newRow("whole file over its limit")
        << 0 << 49 << 99 << 99 << 0 << 0 << qint64(kMaxXmlFileBytes);
    QTest::newRow("largest request") << 0 << 65535 << 99 << 3 << 0 << 0 << qint64(kMaxXmlFileSize);
}

// A request whose file passes the writer's limits is refused with the
// writer's box before anything is built; one within them is written.
void tst_Factory::sizeLimit()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, pages);
    QFETCH(int, level);
    QFETCH(int, description);
    QFETCH(int, moreGroups);
    QFETCH(qint64, limit);

    TestFolder folder;
    BoxAnswerer answerer;
    PF_Dialog dialog;
    spin(&dialog, "spinBox")->setValue(start);
    spin(&dialog, "spinBox_3")->setValue(pages);
    spin(&dialog, "spinBox_4")->setValue(level);
    // The description holds that many x characters, widening every row.
    edit(page(dialog, 0), "lineEdit_5")->setText(QString(description, QLatin1Char('x')));
    // The groups from 1000 to 9999 hold numbers of four digits, so that each
    // writes as much: one and two of them tell that and what the rest takes.
    qint64 group = 0;
    // With end -1, two probe writes find the size per group: a file of k groups takes (one -
    // group) + k × group, so the largest k within the limit is (limit - (one - group)) / group
    // rounded down, and end is start + k - 1.
    if (end < 0) {
        const auto written = [&](int groups) {
            spin(&dialog, "spinBox_2")->setValue(start + groups - 1);
            if (!dialog.writeXml(folder.path() + QStringLiteral("/probe.xml"), dialog.doc))
                qFatal("probe not written");
            return qint64(xmlContentSize(folder.readFile(QStringLiteral("probe.xml"))));
        };
        const qint64 one = written(1);
        group = written(2) - one;
        end = start + int((kMaxXmlFileSize - (one - group)) / group) - 1;
        QVERIFY(end <= 9999);
        // The probes leave their document in the dialog; clearing it lets the refused case check
        // below that Save built none.
        dialog.doc.clear();
    }
    // moreGroups 1 adds the one group that takes the file past the limit.
    spin(&dialog, "spinBox_2")->setValue(end + moreGroups);
    QVERIFY(answerer.boxes.isEmpty());

    // The file dialog is the first box; the file is not there yet.
    answerer.queueFile(QStringLiteral("out.xml"));
    // The file dialog is answered with out.xml before the size is judged.
    button(&dialog, "pushButton")->click();
    if (limit == 0) {
        QCOMPARE(answerer.boxes.size(), 1);
        const qint64 content = xmlContentSize(folder.readFile(QStringLiteral("out.xml")));
        // The written content is within the limit, yet one more group of that size would pass it.
        QVERIFY(content <= kMaxXmlFileSize && content + group > kMaxXmlFileSize);
        return;
    }
    // A refusal gives a second box after the file dialog, with the Save Error title.
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[1].title, QStringLiteral("Save Error"));
    const QString text = QStringLiteral("out.xml:it would be larger than %1 bytes!").arg(limit);
    // The message ends with the chosen file's path, a colon and the limit that was passed.
    QVERIFY2(answerer.boxes[1].text.endsWith(QLatin1Char('/') + text),
             qPrintable(answerer.boxes[1].text));
    // Nothing was built and no file was created, so the size is judged before building.
    QVERIFY(dialog.doc.isNull());
    QVERIFY(!folder.exists(QStringLiteral("out.xml")));
}

void tst_Factory::openedByVisibleAction()
{
    TestFolder folder;
    // With this fixture as Model/module.xml the action is expected to be visible, unlike with the
    // bundled catalogue in the next test.
    folder.addFixture(QStringLiteral("factory/module.xml"), QStringLiteral("Model/module.xml"));
    BoxAnswerer answerer;
    auto window = makeWindow();
    QAction *action = window->findChild<QAction *>(QStringLiteral("actionParameter_Factory"));
    QCOMPARE(action->text(), QStringLiteral("Parameter Factory..."));
    QVERIFY(action->isVisible());

    QStringList seenTitles;
    bool modal = false;
    // The dialog runs modally, so it is checked and closed from inside its own event loop by
    // clicking Cancel.
    ModalWatcher<PF_Dialog> watcher([&](PF_Dialog *dialog) {
        seenTitles = tabTitles(*dialog);
        // Modal with no parent widget: it is a top-level window of its own.
        modal = dialog->isModal() && !dialog->parentWidget();
        QTest::mouseClick(button(dialog, "pushButton_2"), Qt::LeftButton);
    });
    action->trigger();
    QCOMPARE(watcher.seen, 1);
    QVERIFY(modal);
    QCOMPARE(seenTitles, QStringList{QStringLiteral("Element_1")});
    // The opener destroys the dialog once it is closed.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<PF_Dialog *>(widget));
}

void tst_Factory::openedThroughSlotWithBundledCatalogue()
{
    TestFolder folder;
    // With the bundled catalogue the action is hidden, yet the slot behind it still works when
    // called by name.
    folder.addBundled(QStringLiteral("Model/module.xml"));
    std::unique_ptr<MainWindow> window;
    {
        // This answerer exists only while the window is built, to take any box shown at start-up.
        BoxAnswerer answerer;
        window = makeWindow();
    }
    QAction *action = window->findChild<QAction *>(QStringLiteral("actionParameter_Factory"));
    QVERIFY(!action->isVisible());

    // From here on no message box is expected; one would be recorded and closed.
    QStringList boxes;
    // Any message box from here on is recorded and rejected, so an unexpected one fails the check
    // at the end instead of blocking the test.
    ModalWatcher<QMessageBox> unexpected([&boxes](QMessageBox *box) {
        boxes.append(box->text());
        box->reject();
    });
    // Answers the file dialog opened by the Save click inside the watcher; it must exist before
    // the slot runs, since that click happens inside the factory dialog's modal loop.
    FileAnswerer files({QStringLiteral("fromslot.xml")});
    ModalWatcher<PF_Dialog> watcher([](PF_Dialog *dialog) {
        spin(dialog, "spinBox")->setValue(2);
        spin(dialog, "spinBox_2")->setValue(4);
        spin(dialog, "spinBox_4")->setValue(1);
        // Clicking Save opens the file dialog in a nested loop, which the FileAnswerer answers;
        // the click returns once the file is written, and Cancel then closes the factory dialog.
        QTest::mouseClick(button(dialog, "pushButton"), Qt::LeftButton);
        QTest::mouseClick(button(dialog, "pushButton_2"), Qt::LeftButton);
    });
    // invokeMethod returns false if no slot of that name exists, so the call itself is checked.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "on_actionParameter_Factory_triggered"));
    QCOMPARE(watcher.seen, 1);
    QCOMPARE(files.titles, QStringList{QStringLiteral("Save")});
    QCOMPARE(boxes, QStringList());

    bool ok = false;
    const QDomDocument doc = parseFile(folder.path() + QStringLiteral("/fromslot.xml"), &ok);
    QVERIFY(ok);
    // Level 1 and groups 2 to 4 give three rows under a single NodeLevel0.
    QCOMPARE(shape(doc.documentElement()), QStringLiteral("NodeLevel0(Node2,Node3,Node4)"));
}

void tst_Factory::rowsLoadAsModelPage()
{
    TestFolder folder;
    folder.addBundled(QStringLiteral("Model/module.xml"));
    BoxAnswerer answerer;

    // Generate three rows with the default Node Level.
    PF_Dialog dialog;
    // Groups 1 to 3 at the default Node Level 3, so the rows sit in NodeLevel2.
    spin(&dialog, "spinBox")->setValue(1);
    spin(&dialog, "spinBox_2")->setValue(3);
    PF_Dialog_Element *element = page(dialog, 0);
    edit(element, "lineEdit")->setText(QStringLiteral("Para%d"));
    // Both %d take the group number; the model later passes the name through pickLanguageText for
    // the current language.
    edit(element, "lineEdit_3")->setText(QStringLiteral("Parameter %d|参数%d"));
    edit(element, "lineEdit_4")->setText(QStringLiteral("%d0"));
    // Checked, so every row's check cell is 2.
    check(element, "checkBox")->setChecked(true);
    QVERIFY(dialog.writeXml(folder.path() + QStringLiteral("/rows.xml"), dialog.doc));

    // Paste the rows between the innermost NodeLevel tags into a model file.
    const QString generated = QString::fromUtf8(folder.readFile(QStringLiteral("rows.xml")));
    // Only the text between the innermost level's tags is kept: the rows, without the chain around
    // them.
    const QString open = QStringLiteral("<NodeLevel2>");
    const qsizetype from = generated.indexOf(open) + open.size();
    const qsizetype to = generated.indexOf(QStringLiteral("</NodeLevel2>"));
    // When the tag is missing indexOf gives -1 and from becomes open.size() - 1, while the XML
    // declaration keeps a found tag away from offset 0; so from > open.size() shows it was found,
    // and to > from that rows lie between.
    QVERIFY(from > open.size() && to > from);
    QFile templateFile(QStringLiteral(TUNEVANE_TEST_DATA_DIR "/factory/model-template.xml"));
    QVERIFY(templateFile.open(QIODevice::ReadOnly));
    // The template's @ROWS@ marker is replaced by the cut-out rows.
    const QString modelText =
        QString::fromUtf8(templateFile.readAll())
            .replace(QStringLiteral("@ROWS@"), generated.mid(from, to - from));
    folder.writeFile(QStringLiteral("Model/KM5539.xml"), modelText.toUtf8());

    // The pasted rows are rows of the page in the model file's own terms.
    QDomDocument modelFile;
    QVERIFY(loadXmlDocument(QStringLiteral("Model/KM5539.xml"), &modelFile));
    const QDomElement pageElement =
        modelFile.documentElement().firstChildElement(QStringLiteral("model")).firstChildElement();
    QCOMPARE(rowNames(pageElement), (QStringList{"Para1", "Para2", "Para3"}));
    // Exactly three child nodes: the pasted rows bring no text nodes between them.
    QCOMPARE(pageElement.childNodes().count(), 3);
    QCOMPARE(cells(pageElement.firstChildElement()).size(), 9);

    auto window = makeWindow();
    const int entry =
        windowChild<QComboBox>(window.get(), "comboBox_8")->findText(QStringLiteral("KM5539"));
    QVERIFY(entry >= 0);
    windowChild<QComboBox>(window.get(), "comboBox_8")->setCurrentIndex(entry);
    QCOMPARE(windowChild<QComboBox>(window.get(), "comboBox_8")->currentText(),
             QStringLiteral("KM5539"));
    // After the selection the window is expected to hold one parameter model, shown on one tab.
    QCOMPARE(window->parameterModels.size(), 1);
    QCOMPARE(windowChild<QTabWidget>(window.get(), "tabWidget_3")->count(), 1);
    auto *view = windowChild<QTabWidget>(window.get(), "tabWidget_3")
                     ->widget(0)
                     ->findChild<QAbstractItemView *>();
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 9);
    for (int row = 0; row < 3; ++row) {
        const QString n = QString::number(row + 1);
        QCOMPARE(model->data(model->index(row, 0), Qt::CheckStateRole).toInt(), 2);
        // The name cell shows the expanded name after the language pick; for row 0 the text picked
        // from is Parameter 1|参数1.
        QCOMPARE(model->data(model->index(row, 1)).toString(),
                 pickLanguageText(currentLanguage, QStringLiteral("Parameter %1|参数%1").arg(n)));
        // Value %d0 gives 10, 20 and 30, and the value column stays editable.
        QCOMPARE(model->data(model->index(row, 2)).toString(), n + QLatin1Char('0'));
        QVERIFY(model->flags(model->index(row, 2)) & Qt::ItemIsEditable);
        // The command keeps the default CMD%3d, so groups 1 to 3 give CMD001 to CMD003.
        QCOMPARE(model->data(model->index(row, 4)).toString(), QStringLiteral("CMD00") + n);
        QCOMPARE(model->data(model->index(row, 5)).toString(), QStringLiteral("2000"));
        QCOMPARE(model->data(model->index(row, 8)).toString(), QStringLiteral("ERROR"));
    }
}

// Creates the application object the widgets need and runs every test slot.
QTEST_MAIN(tst_Factory)
#include "tst_factory.moc"
