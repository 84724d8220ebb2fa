// The fake style plugin below is linked in statically.
#define QT_STATICPLUGIN

#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "testsupport.h"
#include "xmlfile.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStylePlugin>
#include <QTest>
#include <QtPlugin>

#include <memory>

// Qt 6 knows none of "Motif", "CDE", "Plastique", "Cleanlooks" and "WindowsXP";
// this plugin provides them, so that the order in which the reader applies
// the checked styles can be seen.
class FakeStylePlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "data/settings/fakestyles.json")
public:
    // The key is ignored: each name in the metadata gets a proxy over Fusion, so the styles look
    // alike and the tests tell them apart by QStyle::name() alone, which styleOrder compares with
    // the lower-cased key, such as "motif".
    QStyle *create(const QString &) override { return new QProxyStyle(QStringLiteral("Fusion")); }
};

// Registers the plugin in the static plugin table, which relies on QT_STATICPLUGIN being defined
// before the includes. The style factory then offers the keys from the JSON metadata beside the
// built-in styles.
Q_IMPORT_PLUGIN(FakeStylePlugin)

namespace {

// Builds a settings document under the given root, with a tools, serial and other section for each
// argument that is not null. A null QString leaves its section out, but an empty one still writes
// it: settingsXml("") gives <root>, <tools></tools>, </root>, which styleOrder uses for its "no
// Style element" row. Section text goes in as raw markup, unescaped.
QByteArray settingsXml(const QString &tools, const QString &serial = QString(),
                       const QString &other = QString(), const QString &root = "root")
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1>\n").arg(root);
    if (!tools.isNull())
        text += QStringLiteral("<tools>%1</tools>\n").arg(tools);
    if (!serial.isNull())
        text += QStringLiteral("<serial>%1</serial>\n").arg(serial);
    if (!other.isNull())
        text += QStringLiteral("<other>%1</other>\n").arg(other);
    text += QStringLiteral("</%1>\n").arg(root);
    return text.toUtf8();
}

// Shorthand for a file that holds only the other section, e.g. otherXml("<SendAddCR
// check=\"0\"/>") under the default root "root".
QByteArray otherXml(const QString &other)
{
    return settingsXml(QString(), QString(), other);
}

// A working folder with the catalogue, a writable Config/ and, when given,
// the settings file.
void prepare(TestFolder &folder, const QByteArray &settings = QByteArray())
{
    // Copies in the bundled catalogue, which gives DTU the six models that several tests count in
    // comboBox_8.
    folder.addAllBundledModels();
    // Config/ is made even when no file is written, so the first save has a folder to write into.
    // missingConfigFolder and unwritableConfigFolder skip prepare so they can test the other
    // cases.
    QDir(folder.path()).mkdir(QStringLiteral("Config"));
    // A null array writes no file, so the start has no settings at all, while an empty non-null
    // array writes a zero-byte file. brokenFiles writes its rows itself because its "empty" row is
    // the null QByteArray().
    if (!settings.isNull())
        folder.writeFile("Config/config.xml", settings);
}

// Re-reads the file at each call, so a check sees what is on disk now and not the window's
// configDoc. If the content does not parse, setContent leaves the document empty and lookups on it
// give null elements.
QDomDocument savedSettings(const TestFolder &folder)
{
    QDomDocument doc;
    doc.setContent(folder.readFile("Config/config.xml"));
    return doc;
}

// Follows the path one name at a time, taking the first child element with each name:
// "tools/Style/Windows" goes root, tools, Style, Windows. A step that is not found yields a null
// element, whose attribute() returns an empty string, so an absent element and an empty attribute
// compare alike.
QDomElement savedElement(const TestFolder &folder, const QString &path)
{
    QDomElement element = savedSettings(folder).documentElement();
    for (const QString &name : path.split(QLatin1Char('/')))
        element = element.firstChildElement(name);
    return element;
}

// Lists the tag names of the direct element children in document order, leaving out text, comments
// and deeper elements, so tests can check the order of sections and entries.
QStringList childNames(const QDomElement &element)
{
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names.append(child.tagName());
    return names;
}

// Calls a slot by its name with one bool argument through the meta-object, as a direct call
// because the window lives in this thread. It returns false when the window has no invokable
// method of that name taking a bool, so a renamed slot fails the QVERIFY around it.
bool call(MainWindow *window, const char *slot, bool checked)
{
    return QMetaObject::invokeMethod(window, slot, Q_ARG(bool, checked));
}

} // namespace

// Qt Test runs these private slots in declaration order. A _data slot supplies rows to the slot of
// the same name without the suffix, and cleanup runs after each test function, once per data row.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void startsWithSavedSettings();
    void writerWaitsForStartup();
    void firstSaveWritesOneSection();
    void savingControls_data();
    void savingControls();
    void everySectionAndConfigAll();
    void languageOrder_data();
    void languageOrder();
    void styleOrder_data();
    void styleOrder();
    void checkValues_data();
    void checkValues();
    void serialLists_data();
    void serialLists();
    void portByText();
    void serialSavedOnOpenAndClose();
    void typeAndModelByText_data();
    void typeAndModelByText();
    void unknownContentSurvivesSaves();
    void brokenFiles_data();
    void brokenFiles();
    void unwritableConfigFolder();
    void hostileFiles_data();
    void hostileFiles();
    void missingConfigFolder();
    void sendAreaAndInterval();
    void controlCharactersThroughRestart();
    void sendAreaFileForm_data();
    void sendAreaFileForm();
    void overlongSendAreaText();
    void overlongSendAreaTextIsToldAtTheSave();
    void longestSendAreaTextComesBack_data();
    void longestSendAreaTextComesBack();
    void batchModeSlots();
    void choicesComeBackAtNextStart();
};

void TestSettings::cleanup()
{
    // The application style is process-wide and outlives each window, and several tests make
    // start-up apply a saved style. Resetting to Fusion keeps one test's style from showing in the
    // next, whose rows such as "none checked" expect "fusion".
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestSettings::startsWithSavedSettings()
{
    TestFolder folder;
    folder.addAllBundledModels();
    folder.addFixture("settings/english.xml", "Config/config.xml");
    // The bytes before start-up, kept to show at the end that loading did not rewrite the file.
    const QByteArray before = folder.readFile("Config/config.xml");
    BoxAnswerer answerer;
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;

    // The fixture loads with no message box.
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(currentLanguage, QStringLiteral("English"));
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Tunevane (Telvar Instruments Co., Ltd.  www.telvar.example)"));
    QVERIFY(ui->actionEnglish->isChecked());
    QVERIFY(!ui->actionChinese->isChecked());
    QVERIFY(!ui->actionWindowsXP->isChecked());
    QVERIFY(ui->actionWindows->isChecked());
    // The ticked Windows entry wins over the unticked WindowsXP, and the style name reads in lower
    // case.
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QCOMPARE(window->batchMode, 0);
    // The language list is the reader's to leave alone.
    QCOMPARE(ui->comboBox_9->itemText(0), QStringLiteral("中文"));
    QCOMPARE(ui->comboBox_9->currentIndex(), -1);

    // The serial lists come back from the fixture's serial section. They are compared here by
    // text, but serialLists shows they are restored by index.
    QCOMPARE(ui->comboBox_2->currentText(), QStringLiteral("9600"));
    QCOMPARE(ui->comboBox_3->currentText(), QStringLiteral("7"));
    QCOMPARE(ui->comboBox_4->currentText(), QStringLiteral("Even"));
    QCOMPARE(ui->comboBox_5->currentText(), QStringLiteral("2"));
    QCOMPARE(ui->comboBox_6->currentIndex(), 0);

    QCOMPARE(ui->comboBox_7->currentText(), QStringLiteral("DTU"));
    // The DTU type holds six models from the bundled catalogue, the same count that languageOrder
    // and typeAndModelByText expect.
    QCOMPARE(ui->comboBox_8->count(), 6);
    QCOMPARE(ui->comboBox_8->currentText(), QStringLiteral("RW6539"));
    QVERIFY(ui->tabWidget_3->count() > 0);
    QCOMPARE(window->pageNames.size(), ui->tabWidget_3->count());
    // Each tab title is the English text picked for the page name at that index, so pageNames and
    // the tab widget keep the same length and order.
    for (int i = 0; i < ui->tabWidget_3->count(); ++i)
        QCOMPARE(ui->tabWidget_3->tabText(i), pickLanguageText("English", window->pageNames.at(i)));
    QVERIFY(ui->checkBox->isChecked());
    QVERIFY(!ui->checkBox_4->isChecked());
    QVERIFY(!ui->checkBox_3->isChecked());
    QVERIFY(ui->checkBox_5->isChecked());
    QVERIFY(ui->checkBox_6->isChecked());
    QVERIFY(!ui->checkBox_2->isChecked());
    QCOMPARE(ui->lineEdit_2->text(), QStringLiteral("500"));
    QCOMPARE(ui->textEdit_3->toPlainText(), QStringLiteral("AT+VER?"));

    // The reader drove a dozen saving slots; none of them reached the file.
    QVERIFY(window->startupLoaded);
    QCOMPARE(folder.readFile("Config/config.xml"), before);
}

void TestSettings::writerWaitsForStartup()
{
    TestFolder folder;
    prepare(folder, otherXml("<SendAddCR check=\"0\"/>"));
    const QByteArray before = folder.readFile("Config/config.xml");
    auto window = makeWindow();

    // Clearing startupLoaded stands for a window still reading its settings. In any other state
    // the check box change below would save, so here it shows the writer holding back.
    window->startupLoaded = false;
    window->ui->checkBox_5->setChecked(true);
    // Kept to prove the writer did not even refresh the in-memory document while refusing.
    const QString document = window->configDoc.toString();
    // With the flag cleared, a full save returns false, and neither configDoc nor the file
    // changes.
    QCOMPARE(window->saveConfigXml(configFileName, &window->configDoc, sectionConfigAll), false);
    QCOMPARE(window->configDoc.toString(), document);
    QCOMPARE(folder.readFile("Config/config.xml"), before);

    window->startupLoaded = true;
    // Once the flag is set, a save of just the other section picks up the tick made while the flag
    // was cleared, and it reports success.
    QCOMPARE(window->saveConfigXml(configFileName, &window->configDoc, sectionOther), true);
    QCOMPARE(savedElement(folder, "other/SendAddCR").attribute("check"), QStringLiteral("1"));
}

void TestSettings::firstSaveWritesOneSection()
{
    TestFolder folder;
    prepare(folder);
    auto window = makeWindow();
    // prepare wrote no file, so whatever appears comes from this first save.
    QVERIFY(!folder.exists("Config/config.xml"));

    // The tab change can fire a save only if the tab widget starts on another page, because a tab
    // bar emits no change for the current index.
    window->ui->tabWidget->setCurrentIndex(0);
    const QByteArray text = folder.readFile("Config/config.xml");
    // The byte prefix pins the XML declaration, four-space indentation and CurrentType as the
    // first entry. QVERIFY2 prints the whole file on failure.
    QVERIFY2(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n    <other>\n"
                             "        <CurrentType "),
             text.constData());
    const QDomElement root = savedSettings(folder).documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("root"));
    // A section save into a fresh document writes only that section, with no tools or serial.
    QCOMPARE(childNames(root), QStringList{"other"});
    const QDomElement other = root.firstChildElement("other");
    QCOMPARE(childNames(other),
             (QStringList{"CurrentType", "CurrentModel", "ReceiveAsHEX", "ReceiveAddLF",
                          "SendAsHEX", "SendAddCR", "SendAddLF", "LoopSend", "SendData"}));
    QCOMPARE(other.firstChildElement("CurrentType").attribute("text"), QStringLiteral("DTU"));
    QCOMPARE(other.firstChildElement("CurrentType").attribute("index"), QStringLiteral("0"));
    // With no settings file, DTU is the type at index 0 and no model is chosen: empty text and
    // index -1.
    QCOMPARE(other.firstChildElement("CurrentModel").attribute("text"), QString());
    QCOMPARE(other.firstChildElement("CurrentModel").attribute("index"), QStringLiteral("-1"));
    QCOMPARE(other.firstChildElement("ReceiveAsHEX").attribute("check"), QStringLiteral("0"));
    // Only the interval of the LoopSend row is kept, not its check box.
    QCOMPARE(other.firstChildElement("LoopSend").attributes().count(), 1);
    QVERIFY(other.firstChildElement("LoopSend").hasAttribute("interval"));
}

void TestSettings::savingControls_data()
{
    // Each row names a control, the path of the saved element, its attribute and the value
    // expected after one change.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");

    QTest::newRow("Receive as HEX") << "checkBox"
                                    << "other/ReceiveAsHEX"
                                    << "check"
                                    << "1";
    QTest::newRow("Receive add LF") << "checkBox_4"
                                    << "other/ReceiveAddLF"
                                    << "check"
                                    << "1";
    QTest::newRow("Send add CR") << "checkBox_5"
                                 << "other/SendAddCR"
                                 << "check"
                                 << "1";
    QTest::newRow("Send add LF") << "checkBox_6"
                                 << "other/SendAddLF"
                                 << "check"
                                 << "1";
    QTest::newRow("Send Area keystroke") << "textEdit_3"
                                         << "other/SendData"
                                         << "text"
                                         << "A";
    QTest::newRow("interval keystroke") << "lineEdit_2"
                                        << "other/LoopSend"
                                        << "interval"
                                        << "7";
    // A tab switch also writes the other section, with SendAddCR still unticked.
    QTest::newRow("Log tab") << "tabWidget"
                             << "other/SendAddCR"
                             << "check"
                             << "0";
    QTest::newRow("Batch Mode action") << "actionBatch_Mode"
                                       << "tools/BatchMode"
                                       << "check"
                                       << "1";
    QTest::newRow("style") << "actionWindows"
                           << "tools/Style/Windows"
                           << "check"
                           << "1";
    // Index 1 of the language list is English, because index 0 holds the Chinese name. Picking it
    // marks English in the file.
    QTest::newRow("language list") << "comboBox_9"
                                   << "tools/Language/English"
                                   << "check"
                                   << "1";
}

// Each persisted control rewrites the file once it changes, with its section
// refreshed.
void TestSettings::savingControls()
{
    QFETCH(QString, control);
    QFETCH(QString, path);
    QFETCH(QString, attribute);
    QFETCH(QString, value);

    TestFolder folder;
    prepare(folder);
    auto window = makeWindow();
    MainWindowForm *ui = window->ui;
    QVERIFY(!folder.exists("Config/config.xml"));

    // Each branch makes one change the way a user would: typing, a tab switch, triggering an
    // action or picking a list entry.
    if (control == "textEdit_3") {
        ui->textEdit_3->setFocus();
        QTest::keyClicks(ui->textEdit_3, "A");
    } else if (control == "lineEdit_2") {
        // The interval field starts empty here, so one keystroke gives "7".
        QTest::keyClicks(ui->lineEdit_2, "7");
    } else if (control == "tabWidget") {
        ui->tabWidget->setCurrentIndex(0);
    } else if (control == "actionBatch_Mode") {
        ui->actionBatch_Mode->trigger();
    } else if (control == "actionWindows") {
        ui->actionWindows->trigger();
    } else if (control == "comboBox_9") {
        ui->comboBox_9->setCurrentIndex(1);
    } else {
        // Any other row names a check box, found by its object name. A name that is not found
        // fails the row.
        auto *box = window->findChild<QCheckBox *>(control);
        QVERIFY(box);
        box->setChecked(true);
    }
    // The file is read right after the change with no waiting, so the save has to happen while the
    // change is being handled.
    QCOMPARE(savedElement(folder, path).attribute(attribute), value);
}

void TestSettings::everySectionAndConfigAll()
{
    TestFolder folder;
    prepare(folder);
    auto window = makeWindow();
    // A serial save into an empty document writes the defaults: baud 115200 at index 8, and Parity
    // None.
    QVERIFY(window->saveConfigXml(configFileName, &window->configDoc, sectionSerial));
    QDomElement serial = savedElement(folder, "serial");
    QCOMPARE(childNames(serial),
             (QStringList{"Port", "BaudRate", "Databits", "Parity", "Stopbits", "FlowCTRL"}));
    QCOMPARE(serial.firstChildElement("BaudRate").attribute("text"), QStringLiteral("115200"));
    QCOMPARE(serial.firstChildElement("BaudRate").attribute("index"), QStringLiteral("8"));
    QCOMPARE(serial.firstChildElement("Parity").attribute("text"), QStringLiteral("None"));

    QVERIFY(window->saveConfigXml(configFileName, &window->configDoc, sectionConfigAll));
    const QDomElement root = savedSettings(folder).documentElement();
    // A section keeps its place once written; the others follow.
    QCOMPARE(childNames(root), (QStringList{"serial", "tools", "other"}));
    // Tools entries come in a fixed order. Style lists all six names, and the plugin above
    // supplies the ones Qt lacks.
    QCOMPARE(childNames(root.firstChildElement("tools")),
             (QStringList{"BatchMode", "Style", "Language"}));
    QCOMPARE(childNames(root.firstChildElement("tools").firstChildElement("Style")),
             (QStringList{"WindowsXP", "Plastique", "Cleanlooks", "Windows", "CDE", "Motif"}));
    QCOMPARE(childNames(root.firstChildElement("tools").firstChildElement("Language")),
             (QStringList{"English", "Chinese"}));
    // The form's marks, although the interface is in Chinese.
    QCOMPARE(savedElement(folder, "tools/Style/WindowsXP").attribute("check"), QStringLiteral("1"));
    QCOMPARE(savedElement(folder, "tools/Language/English").attribute("check"),
             QStringLiteral("1"));
    QCOMPARE(savedElement(folder, "tools/Language/Chinese").attribute("check"),
             QStringLiteral("0"));
}

void TestSettings::languageOrder_data()
{
    // Each row gives the Language element's content, the language start-up lands on and the two
    // action marks.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("englishMark");
    QTest::addColumn<bool>("chineseMark");

    // Chinese wins whenever it is ticked, whichever element comes first, and also when neither is
    // ticked. English is used only when it alone is ticked.
    QTest::newRow("both: Chinese comes last") << "<English check=\"1\"/><Chinese check=\"1\"/>"
                                              << "Chinese" << true << true;
    QTest::newRow("English") << "<English check=\"1\"/><Chinese check=\"0\"/>"
                             << "English" << true << false;
    QTest::newRow("Chinese") << "<English check=\"0\"/><Chinese check=\"1\"/>"
                             << "Chinese" << false << true;
    QTest::newRow("neither") << "<English check=\"0\"/><Chinese check=\"0\"/>"
                             << "Chinese" << false << false;
    QTest::newRow("Chinese written first") << "<Chinese check=\"1\"/><English check=\"1\"/>"
                                           << "Chinese" << true << true;
    // With no entries the language is Chinese, but the English mark stays ticked as the form has
    // it before reading.
    QTest::newRow("empty Language") << ""
                                    << "Chinese" << true << false;
}

void TestSettings::languageOrder()
{
    QFETCH(QString, language);
    QFETCH(QString, result);
    QFETCH(bool, englishMark);
    QFETCH(bool, chineseMark);

    TestFolder folder;
    // The content is wrapped in a Language element of the tools section, and the other sections
    // are absent.
    prepare(folder, settingsXml("<Language>" + language + "</Language>"));
    auto window = makeWindow();
    QCOMPARE(currentLanguage, result);
    QCOMPARE(window->ui->actionEnglish->isChecked(), englishMark);
    QCOMPARE(window->ui->actionChinese->isChecked(), chineseMark);
    // Both lists keep one type and the catalogue's models after the switches.
    QCOMPARE(window->ui->comboBox_7->count(), 1);
    QCOMPARE(window->ui->comboBox_8->count(), 6);
}

void TestSettings::styleOrder_data()
{
    QTest::addColumn<QString>("styles");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("windowsXpMark");

    // Writes all six entries in a fixed order and ticks those named. For example,
    // {"Windows","CDE"} gives "0" for WindowsXP, Plastique and Cleanlooks, "1" for Windows and
    // CDE, and "0" for Motif.
    auto entries = [](const QStringList &on) {
        QString text = QStringLiteral("<Style>");
        for (const QString name :
             {"WindowsXP", "Plastique", "Cleanlooks", "Windows", "CDE", "Motif"})
            text += QStringLiteral("<%1 check=\"%2\"/>").arg(name, on.contains(name) ? "1" : "0");
        return text + QStringLiteral("</Style>");
    };
    // The last ticked entry in the order WindowsXP, Plastique, Cleanlooks, Windows, CDE, Motif
    // decides: Windows and CDE give "cde", and Plastique and Windows give "windows".
    QTest::newRow("Motif and WindowsXP") << entries({"Motif", "WindowsXP"}) << "motif" << true;
    QTest::newRow("all six") << entries({"WindowsXP", "Plastique", "Cleanlooks", "Windows", "CDE",
                                         "Motif"})
                             << "motif" << true;
    QTest::newRow("Windows and CDE") << entries({"Windows", "CDE"}) << "cde" << false;
    QTest::newRow("Plastique and Windows")
        << entries({"Plastique", "Windows"}) << "windows" << false;
    QTest::newRow("Plastique and Cleanlooks")
        << entries({"Plastique", "Cleanlooks"}) << "cleanlooks" << false;
    QTest::newRow("WindowsXP only") << entries({"WindowsXP"}) << "windowsxp" << true;
    // Nothing ticked leaves the Fusion style set by cleanup, and WindowsXP is unmarked because the
    // file says so. With no Style element at all, the mark keeps the form's tick.
    QTest::newRow("none checked") << entries({}) << "fusion" << false;
    QTest::newRow("no Style element") << ""
                                      << "fusion" << true;
    // File order does not matter: Motif, written first, still wins because it comes last in the
    // program's order.
    QTest::newRow("Style written backwards")
        << "<Style><Motif check=\"1\"/><Windows check=\"1\"/><WindowsXP check=\"1\"/></Style>"
        << "motif" << true;
}

void TestSettings::styleOrder()
{
    QFETCH(QString, styles);
    QFETCH(QString, result);
    QFETCH(bool, windowsXpMark);

    TestFolder folder;
    prepare(folder, settingsXml(styles));
    auto window = makeWindow();
    // name() is the lower-cased key the style was made from, e.g. "motif" from the plugin, or
    // "fusion" when no style was applied.
    QCOMPARE(QApplication::style()->name(), result);
    QCOMPARE(window->ui->actionWindowsXP->isChecked(), windowsXpMark);
}

void TestSettings::checkValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");

    // A value ticks when it is a whole number other than 0, negatives included. An empty value, a
    // word and "1x" all read as unticked.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("word") << "yes" << false;
    QTest::newRow("number and word") << "1x" << false;
}

void TestSettings::checkValues()
{
    QFETCH(QString, value);
    QFETCH(bool, on);

    TestFolder folder;
    // One attribute fragment, closing its element, is shared by four entries in two sections. Each
    // row therefore shows the same reading rule for BatchMode, a Style entry, ReceiveAsHEX and
    // SendAddLF.
    const QString entry = QStringLiteral(" check=\"%1\"/>").arg(value);
    prepare(folder, settingsXml("<BatchMode" + entry + "<Style><WindowsXP" + entry + "</Style>",
                                QString(), "<ReceiveAsHEX" + entry + "<SendAddLF" + entry));
    auto window = makeWindow();
    QCOMPARE(window->ui->actionBatch_Mode->isChecked(), on);
    // batchMode follows the action, as 1 or 0.
    QCOMPARE(window->batchMode, on ? 1 : 0);
    QCOMPARE(window->ui->actionWindowsXP->isChecked(), on);
    QCOMPARE(window->ui->checkBox->isChecked(), on);
    QCOMPARE(window->ui->checkBox_6->isChecked(), on);
}

void TestSettings::serialLists_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QList<int>>("indexes"); // BaudRate, Databits, Parity, Stopbits, FlowCTRL

    // With no serial section the lists keep their form defaults: baud at 8, data bits at 1 and the
    // rest at 0.
    QTest::newRow("absent: the defaults") << "" << QList<int>{8, 1, 0, 0, 0};
    // Indexes are applied as given and text is ignored, so baud goes to index 3 although its text
    // says 115200.
    QTest::newRow("by index, whatever the text")
        << "<BaudRate text=\"115200\" index=\"3\"/><Databits text=\"x\" index=\"0\"/>"
           "<Parity index=\"1\"/><Stopbits text=\"1\" index=\"1\"/>"
        << QList<int>{3, 0, 1, 1, 0};
    // An index the list lacks leaves that list with nothing chosen (-1), whether it is 99, -1, 3
    // for Parity or 1 for FlowCTRL. The absent Stopbits stays at 0.
    QTest::newRow("out of range and negative")
        << "<BaudRate index=\"99\"/><Databits index=\"-1\"/><Parity index=\"3\"/>"
           "<FlowCTRL index=\"1\"/>"
        << QList<int>{-1, -1, -1, 0, -1};
    // An index that is not a whole number ("fast", "" or "1.5") selects entry 0, unlike an absent
    // index, which keeps the default.
    QTest::newRow("not a number reads as 0")
        << "<BaudRate index=\"fast\"/><Databits index=\"\"/><Stopbits index=\"1.5\"/>"
        << QList<int>{0, 0, 0, 0, 0};
    // Text with no index changes nothing.
    QTest::newRow("text only: left alone")
        << "<BaudRate text=\"2400\"/><Parity text=\"Odd\"/>" << QList<int>{8, 1, 0, 0, 0};
}

void TestSettings::serialLists()
{
    QFETCH(QString, serial);
    QFETCH(QList<int>, indexes);

    TestFolder folder;
    prepare(folder, settingsXml(QString(), serial));
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;
    // Gathers the five current indexes in the same column order as the rows.
    QCOMPARE((QList<int>{ui->comboBox_2->currentIndex(), ui->comboBox_3->currentIndex(),
                         ui->comboBox_4->currentIndex(), ui->comboBox_5->currentIndex(),
                         ui->comboBox_6->currentIndex()}),
             indexes);
}

// The port is restored by its text, with case, and only from the list the
// window found.
void TestSettings::portByText()
{
    // A window with no settings file reports the ports present on this machine, which may be none.
    QStringList ports;
    {
        TestFolder folder;
        prepare(folder);
        auto window = makeWindow();
        for (int i = 0; i < window->ui->comboBox->count(); ++i)
            ports.append(window->ui->comboBox->itemText(i));
    }

    struct Case
    {
        QString element;
        int index;
    };
    // A text the list lacks gives -1 whatever its index. An index without text gives entry 0, or
    // -1 when there are no ports.
    QList<Case> cases = {{"<Port text=\"NoSuchPort\" index=\"0\"/>", -1},
                         {"<Port index=\"1\"/>", ports.isEmpty() ? -1 : 0}};
    if (!ports.isEmpty()) {
        const int last = int(ports.size()) - 1;
        // The last port, given by its exact text, must select the last index even though its index
        // attribute says 0.
        cases.append({QStringLiteral("<Port text=\"%1\" index=\"0\"/>").arg(ports.last()), last});
        // A lower-case spelling of a name with capitals must not match.
        if (ports.last().toLower() != ports.last())
            cases.append({QStringLiteral("<Port text=\"%1\"/>").arg(ports.last().toLower()), -1});
    }
    for (const Case &c : cases) {
        TestFolder folder;
        prepare(folder, settingsXml(QString(), c.element));
        auto window = makeWindow();
        // Each case starts with a fresh folder and window, and the element is printed when the
        // case fails.
        QVERIFY2(window->ui->comboBox->currentIndex() == c.index, qPrintable(c.element));
    }
    // The skip comes after the miss cases have run, so a machine with no ports reports that the
    // matching cases went unchecked.
    if (ports.isEmpty())
        QSKIP("the port list is empty here; only the misses were checked");
}

// The serial lists are saved when the port is opened or closed, not when
// they change.
void TestSettings::serialSavedOnOpenAndClose()
{
    // The pty gives a device path that the port can be opened on.
    PtyPair pty;
    QVERIFY(pty.isOpen());
    TestFolder folder;
    prepare(folder);
    {
        auto window = makeWindow();
        // Index 2 is 9600 in the baud list and Even in the parity list, as the checks after
        // opening show.
        window->ui->comboBox_2->setCurrentIndex(2);
        window->ui->comboBox_4->setCurrentIndex(2);
        // Opening through the form writes the serial section, including the pty path as the Port
        // text.
        QVERIFY(openPortThroughForm(window.get(), pty.slavePath()));
        QDomElement serial = savedElement(folder, "serial");
        QCOMPARE(serial.firstChildElement("Port").attribute("text"), pty.slavePath());
        QCOMPARE(serial.firstChildElement("BaudRate").attribute("text"), QStringLiteral("9600"));
        QCOMPARE(serial.firstChildElement("BaudRate").attribute("index"), QStringLiteral("2"));
        QCOMPARE(serial.firstChildElement("Parity").attribute("text"), QStringLiteral("Even"));

        window->ui->pushButton_2->click();
        window->ui->comboBox_5->setCurrentIndex(1);
        // After the click, changing Stopbits to index 1 leaves index 0 on disk, which shows that
        // list changes alone do not save.
        QCOMPARE(savedElement(folder, "serial/Stopbits").attribute("index"), QStringLiteral("0"));
    }
    // A new start reads the values written at opening: baud and parity at 2, and Stopbits still at
    // 0.
    auto window = makeWindow();
    QCOMPARE(window->ui->comboBox_2->currentIndex(), 2);
    QCOMPARE(window->ui->comboBox_4->currentIndex(), 2);
    QCOMPARE(window->ui->comboBox_5->currentIndex(), 0);
    // A port the list does not hold (a pty is not listed) comes back as none.
    QCOMPARE(window->ui->comboBox->currentIndex(), window->ui->comboBox->findText(pty.slavePath()));
}

void TestSettings::typeAndModelByText_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("model");

    // Models are matched by text without regard to case, and their index is ignored: "rw6539"
    // picks RW6539 at index 5, and "KM5569" gives index 2 despite index 4.
    QTest::newRow("model in lower case") << "<CurrentModel text=\"rw6539\" index=\"0\"/>"
                                         << "DTU" << 5;
    QTest::newRow("model by text, not index") << "<CurrentModel text=\"KM5569\" index=\"4\"/>"
                                              << "DTU" << 2;
    // An unknown model leaves none chosen (-1), while a model entry without text leaves entry 0.
    QTest::newRow("model gone") << "<CurrentModel text=\"KM9999\" index=\"1\"/>"
                                << "DTU" << -1;
    QTest::newRow("model without text") << "<CurrentModel index=\"3\"/>"
                                        << "DTU" << 0;
    // The type also matches without regard to case, unlike the port. A type the list lacks leaves
    // no type, checked as empty text.
    QTest::newRow("type in lower case")
        << "<CurrentType text=\"dtu\"/><CurrentModel text=\"KM5539\"/>"
        << "DTU" << 1;
    QTest::newRow("type gone") << "<CurrentType text=\"ZigBee\" index=\"1\"/>"
                               << "" << -1;
    // An empty CurrentType keeps DTU but chooses no model.
    QTest::newRow("type without text") << "<CurrentType/>"
                                       << "DTU" << -1;
}

void TestSettings::typeAndModelByText()
{
    QFETCH(QString, other);
    QFETCH(QString, type);
    QFETCH(int, model);

    TestFolder folder;
    prepare(folder, otherXml(other));
    auto window = makeWindow();
    QCOMPARE(window->ui->comboBox_7->currentText(), type);
    // With no type chosen, the model list is not checked.
    if (!type.isEmpty()) {
        QCOMPARE(window->ui->comboBox_8->count(), 6);
        QCOMPARE(window->ui->comboBox_8->currentIndex(), model);
    }
}

// Another root name, elements and attributes of no meaning to the program:
// all of it stays through saves of every section.
void TestSettings::unknownContentSurvivesSaves()
{
    TestFolder folder;
    // The root is "settings" here rather than "root", and each section carries entries the program
    // does not read beside ones it does.
    prepare(folder,
            settingsXml("<Theme name=\"dark\"/><BatchMode check=\"0\" note=\"keep\"/>"
                        "<Style><Aqua check=\"1\"/></Style>",
                        "<Port text=\"\"/><Modem vendor=\"x\"><Init>ATZ</Init></Modem>",
                        "<SendAddCR check=\"1\"/><Macro slot=\"1\">AT+CSQ</Macro>", "settings"));
    QFile::copy(QStringLiteral("Config/config.xml"), QStringLiteral("original.xml"));
    {
        // Something the program knows nothing about, beside the sections.
        QDomDocument doc;
        doc.setContent(folder.readFile("Config/config.xml"));
        // The window element goes before all sections, as the first child of the root.
        QDomElement extra = doc.createElement("window");
        extra.setAttribute("x", "10");
        doc.documentElement().insertBefore(extra, doc.documentElement().firstChild());
        folder.writeFile("Config/config.xml", doc.toByteArray());
    }
    auto window = makeWindow();
    // The unfamiliar root name does not stop the other section from being read.
    QVERIFY(window->ui->checkBox_5->isChecked());

    // These steps save every section: a tab switch, a keystroke, the language list and a style,
    // then explicit serial and full saves.
    window->ui->tabWidget->setCurrentIndex(0);
    QTest::keyClicks(window->ui->textEdit_3, "AT");
    window->ui->comboBox_9->setCurrentIndex(1);
    window->ui->actionWindows->trigger();
    QVERIFY(window->saveConfigXml(configFileName, &window->configDoc, sectionSerial));
    QVERIFY(window->saveConfigXml(configFileName, &window->configDoc, sectionConfigAll));

    const QDomElement root = savedSettings(folder).documentElement();
    // The saved root is renamed "root", while unknown children keep their places: window first,
    // then the sections in their file order.
    QCOMPARE(root.tagName(), QStringLiteral("root"));
    QCOMPARE(childNames(root), (QStringList{"window", "tools", "serial", "other"}));
    QCOMPARE(root.firstChildElement("window").attribute("x"), QStringLiteral("10"));
    const QDomElement tools = root.firstChildElement("tools");
    // Theme stays before BatchMode, and BatchMode keeps its note attribute although its check is
    // rewritten.
    QCOMPARE(childNames(tools), (QStringList{"Theme", "BatchMode", "Style", "Language"}));
    QCOMPARE(tools.firstChildElement("Theme").attribute("name"), QStringLiteral("dark"));
    QCOMPARE(tools.firstChildElement("BatchMode").attribute("note"), QStringLiteral("keep"));
    // Aqua stays the first Style entry, and the known styles follow it.
    QCOMPARE(childNames(tools.firstChildElement("Style")).first(), QStringLiteral("Aqua"));
    const QDomElement modem = root.firstChildElement("serial").firstChildElement("Modem");
    QCOMPARE(modem.attribute("vendor"), QStringLiteral("x"));
    QCOMPARE(modem.firstChildElement("Init").text(), QStringLiteral("ATZ"));
    const QDomElement other = root.firstChildElement("other");
    // Macro stays next to SendAddCR. SendData, absent from the file, is added later in the section
    // with the typed "AT".
    QCOMPARE(childNames(other).mid(0, 2), (QStringList{"SendAddCR", "Macro"}));
    QCOMPARE(other.firstChildElement("Macro").text(), QStringLiteral("AT+CSQ"));
    QCOMPARE(other.firstChildElement("SendData").attribute("text"), QStringLiteral("AT"));
    QCOMPARE(tools.firstChildElement("Style").firstChildElement("Windows").attribute("check"),
             QStringLiteral("1"));
}

void TestSettings::brokenFiles_data()
{
    // loadError tells whether a "Load Error" box is expected, and sendAddCr whether SendAddCR ends
    // up ticked.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loadError");
    QTest::addColumn<bool>("sendAddCr");

    QTest::newRow("empty") << QByteArray() << true << false;
    QTest::newRow("not XML") << QByteArray("port=COM3\nbaud=9600\n") << true << false;
    // A file broken after a complete other section still shows the box, and the tick read before
    // the break is applied.
    QTest::newRow("broken after a section")
        << QByteArray("<root><other><SendAddCR check=\"1\"/></other><tools><Style") << true << true;
    QTest::newRow("root only") << QByteArray("<root/>") << false << false;
    // Sections holding text instead of the expected elements are read without a box.
    // <SendAddCR>1</SendAddCR> ticks nothing because it has no check attribute.
    QTest::newRow("sections of no use")
        << QByteArray("<root><tools>text</tools><serial/><other><SendAddCR>1</SendAddCR></other>"
                      "</root>")
        << false << false;
}

// Bad content gives its box, at most, and start-up goes on; the next save
// writes a well-formed file from what was read.
void TestSettings::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loadError);
    QFETCH(bool, sendAddCr);

    TestFolder folder;
    prepare(folder);
    // Written here rather than through prepare, which would skip the null array of the "empty"
    // row.
    folder.writeFile("Config/config.xml", content);
    BoxAnswerer answerer;
    auto window = makeWindow();
    // Start-up leaves the bad file as it was; it is replaced only at the next save.
    QCOMPARE(folder.readFile("Config/config.xml"), content);
    if (loadError) {
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().title, QStringLiteral("Load Error"));
        // The message is the path, a colon, the parser's text, " at line", the line number with no
        // space before it, and "!". The regex is static so it is built once for all rows.
        static const QRegularExpression text(QStringLiteral("^Config/config.xml:.+ at line\\d+!$"));
        QVERIFY2(text.match(answerer.boxes.first().text).hasMatch(),
                 qPrintable(answerer.boxes.first().text));
    } else {
        QVERIFY(answerer.boxes.isEmpty());
    }
    // Bad content leaves the default language, Chinese.
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    QCOMPARE(window->ui->checkBox_5->isChecked(), sendAddCr);
    QVERIFY(window->startupLoaded);

    // The tick triggers a save. The result must parse and have the root "root", whatever was on
    // disk before.
    window->ui->checkBox_6->setChecked(true);
    QDomDocument saved;
    QVERIFY(saved.setContent(folder.readFile("Config/config.xml")));
    QCOMPARE(saved.documentElement().tagName(), QStringLiteral("root"));
    QCOMPARE(savedElement(folder, "other/SendAddLF").attribute("check"), QStringLiteral("1"));
}

// Config/ is a plain file here (root may write into any folder): nothing can
// be saved, the writer says so, and the window goes on with its values.
void TestSettings::unwritableConfigFolder()
{
    TestFolder folder;
    folder.addAllBundledModels();
    // A plain file named Config stands where the folder would be, so Config/config.xml can neither
    // be read nor written.
    folder.writeFile("Config", "not a folder");
    BoxAnswerer answerer;
    auto window = makeWindow();
    // Start-up shows no box for a settings file that cannot exist.
    QVERIFY(answerer.boxes.isEmpty());

    window->ui->checkBox_5->setChecked(true);
    QTest::keyClicks(window->ui->textEdit_3, "AT");
    window->ui->comboBox_9->setCurrentIndex(1);
    // The full save fails and leaves the plain file's bytes alone.
    QCOMPARE(window->saveConfigXml(configFileName, &window->configDoc, sectionConfigAll), false);
    QCOMPARE(folder.readFile("Config"), QByteArray("not a folder"));
    // The in-memory document still holds the new values, and the English choice from the list
    // applies to this run.
    const QDomElement other = window->configDoc.documentElement().firstChildElement("other");
    QCOMPARE(other.firstChildElement("SendAddCR").attribute("check"), QStringLiteral("1"));
    QCOMPARE(other.firstChildElement("SendData").attribute("text"), QStringLiteral("AT"));
    QCOMPARE(currentLanguage, QStringLiteral("English"));
}

void TestSettings::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");
    const auto deep = [](int depth) {
        return "<root><other><SendAddCR check=\"1\"/>" + QByteArray("<n>").repeated(depth) +
               QByteArray("</n>").repeated(depth) + "</other></root>";
    };
    QTest::newRow("5,000 levels") << "file" << deep(5000)
                                  << "nested deeper than 256 levels at line1!";
    QTest::newRow("100,000 levels")
        << "file" << deep(100000) << "nested deeper than 256 levels at line1!";
    // A named pipe stands in place of the file, and the content column is unused.
    QTest::newRow("pipe") << "pipe" << QByteArray() << "not a regular file!";
    QByteArray large = otherXml("<SendAddCR check=\"1\"/><SendData text=\"AT\"/>");
    // kMaxXmlFileSize copies of 'A' go into the SendData text just before "AT", so the file
    // exceeds the limit by the whole rest of the document. The message quotes the limit.
    large.insert(large.indexOf("AT\""), QByteArray(kMaxXmlFileSize, 'A'));
    QTest::newRow("larger than any settings file")
        << "file" << large << QStringLiteral("larger than %1 bytes!").arg(kMaxXmlFileSize);
}

// A settings file that no run of ours wrote is refused before it is parsed:
// the "Load Error" box, a start with the defaults, and a first save that
// writes a sound file in its place, or, for a pipe, its "Save Error" box.
void TestSettings::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    TestFolder folder;
    prepare(folder);
    // Held only for the pipe row and kept alive to the end of the test, so the pipe stays in place
    // through start-up and the save.
    std::unique_ptr<WaitingFifo> fifo;
    if (kind == QLatin1String("pipe")) {
        fifo = std::make_unique<WaitingFifo>(folder.path() + QStringLiteral("/Config/config.xml"));
        QVERIFY(fifo->isMade());
    } else {
        folder.writeFile("Config/config.xml", content);
    }
    BoxAnswerer answerer;
    auto window = makeWindow();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Load Error"));
    QCOMPARE(answerer.boxes.first().text, "Config/config.xml:" + refusal);
    // wasOpened staying false shows that the pipe was refused without being opened.
    if (fifo)
        QVERIFY(!fifo->wasOpened());
    // A null configDoc shows that nothing was parsed, not even the SendAddCR tick at the top of
    // the deep files.
    QVERIFY(window->configDoc.isNull());
    QVERIFY(!window->ui->checkBox_5->isChecked());
    QVERIFY(window->ui->textEdit_3->toPlainText().isEmpty());
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));

    // The tick makes a save, the first write after the refusal.
    window->ui->checkBox_6->setChecked(true);
    if (fifo) {
        // Nor is a pipe written through or replaced: the save says why.
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(answerer.boxes.last().title, QStringLiteral("Save Error"));
        QCOMPARE(answerer.boxes.last().text,
                 QStringLiteral("Config/config.xml:not a regular file!"));
        QVERIFY(!fifo->wasOpened());
        // The pipe is left in place: the path exists but is not a regular file.
        QVERIFY(QFileInfo("Config/config.xml").exists());
        QVERIFY(!QFileInfo("Config/config.xml").isFile());
        return;
    }
    // In the other rows, a regular file holding only the other section replaces the refused one,
    // with no further box.
    QVERIFY(QFileInfo("Config/config.xml").isFile());
    QCOMPARE(childNames(savedSettings(folder).documentElement()), QStringList{"other"});
    QCOMPARE(savedElement(folder, "other/SendAddLF").attribute("check"), QStringLiteral("1"));
    QCOMPARE(answerer.boxes.size(), 1);
}

// A working folder without Config/: the first save makes the folder, and the
// next start finds what was saved.
void TestSettings::missingConfigFolder()
{
    TestFolder folder;
    folder.addAllBundledModels();
    {
        auto window = makeWindow();
        // Start-up without Config/ does not create the folder.
        QVERIFY(!folder.exists("Config"));
        // The first save creates Config/ and the file inside it.
        window->ui->checkBox_5->setChecked(true);
        QVERIFY(folder.exists("Config/config.xml"));
    }
    // The second window reads the tick back.
    auto window = makeWindow();
    QVERIFY(window->ui->checkBox_5->isChecked());
}

// The Send Area comes back as typed, markup included; an interval the field's
// validator refuses does not come back; the LoopSend box never comes back.
void TestSettings::sendAreaAndInterval()
{
    // Markup, an entity, Chinese, blank lines and spaces must all come back exactly as plain text.
    const QString text = QStringLiteral("<b>AT+VER?</b>\n&amp; 中文\n\n  41 54 0D 0A");
    TestFolder folder;
    prepare(folder);
    {
        auto window = makeWindow();
        // Each change saves at once, as savingControls shows, so closing the window needs no
        // further save.
        window->ui->checkBox_2->setChecked(true);
        window->ui->textEdit_3->setPlainText(text);
        window->ui->lineEdit_2->setText(QStringLiteral("250"));
    }
    {
        auto window = makeWindow();
        QCOMPARE(window->ui->textEdit_3->toPlainText(), text);
        QCOMPARE(window->ui->lineEdit_2->text(), QStringLiteral("250"));
        QVERIFY(!window->ui->checkBox_2->isChecked());
    }

    // In a hand-written file the text is taken as it stands even with Send as HEX ticked, and the
    // interval "5x" is refused.
    folder.writeFile("Config/config.xml",
                     otherXml("<SendAsHEX check=\"1\"/><LoopSend interval=\"5x\"/>"
                              "<SendData text=\"41 54\"/>"));
    auto window = makeWindow();
    QVERIFY(window->ui->checkBox_3->isChecked());
    QCOMPARE(window->ui->textEdit_3->toPlainText(), QStringLiteral("41 54"));
    QCOMPARE(window->ui->lineEdit_2->text(), QString());
}

// "48 69 1A" as hex, then "Send as HEX" unticked: the Send Area holds "Hi"
// and Ctrl+Z. With every other control character beside it, the text comes
// back exactly at the next start, and so does every other setting.
void TestSettings::controlCharactersThroughRestart()
{
    TestFolder folder;
    prepare(folder);
    BoxAnswerer answerer;
    QString controls;
    // Characters 0x01 to 0x1F, 31 in all, including tab and newline.
    for (ushort c = 0x01; c < 0x20; ++c)
        controls += QChar(c);
    QString typed;
    {
        auto window = makeWindow();
        MainWindowForm *ui = window->ui;
        // These changes set values in every section. The serial lists need the explicit serial
        // save, because list changes alone do not save.
        ui->comboBox_9->setCurrentIndex(1);
        ui->actionWindows->trigger();
        ui->actionBatch_Mode->trigger();
        ui->comboBox_8->setCurrentIndex(ui->comboBox_8->findText("KM5939"));
        ui->comboBox_2->setCurrentIndex(4);
        ui->checkBox_5->setChecked(true);
        ui->lineEdit_2->setText(QStringLiteral("250"));
        QVERIFY(window->saveConfigXml(configFileName, &window->configDoc, sectionSerial));
        ui->checkBox_3->setChecked(true);
        ui->textEdit_3->setPlainText(QStringLiteral("48 69 1A"));
        ui->checkBox_3->setChecked(false);
        QCOMPARE(ui->textEdit_3->toPlainText(), QStringLiteral("Hi\x1a"));
        ui->textEdit_3->moveCursor(QTextCursor::End);
        // Appends a space, the control characters and a literal backslash-u0041, which must come
        // back as those six characters and not as a decoded letter.
        ui->textEdit_3->insertPlainText(QStringLiteral(" ") + controls +
                                        QStringLiteral(" \\u0041"));
        typed = ui->textEdit_3->toPlainText();
    }
    // The last control character survived the insert.
    QVERIFY(typed.contains(QChar(0x1f)));
    // The style applied by the first start stays on the application, so it is set back to Fusion;
    // the second start then has to apply Windows itself.
    QApplication::setStyle(QStringLiteral("Fusion"));
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(ui->textEdit_3->toPlainText(), typed);
    QCOMPARE(currentLanguage, QStringLiteral("English"));
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QCOMPARE(window->batchMode, 1);
    QCOMPARE(ui->comboBox_8->currentText(), QStringLiteral("KM5939"));
    QCOMPARE(ui->comboBox_2->currentIndex(), 4);
    QVERIFY(ui->checkBox_5->isChecked());
    QVERIFY(!ui->checkBox_3->isChecked());
    QCOMPARE(ui->lineEdit_2->text(), QStringLiteral("250"));
}

void TestSettings::sendAreaFileForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("escaped");
    // A literal backslash-r, backslash-n and Chinese need no escaping, so they are stored as typed
    // and with no mark.
    QTest::newRow("plain text as before") << "AT+VER?\\r\\n 中文"
                                          << "AT+VER?\\r\\n 中文" << false;
    QTest::newRow("Ctrl+Z") << "Hi\x1a"
                            << "Hi\\u001a" << true;
    QTest::newRow("Ctrl+Z and a backslash") << "\\\x1a"
                                            << "\\\\\\u001a" << true;
}

// A text an XML file can hold is stored as it stands, as ever; only a text
// with control characters gets the escaped form and its mark.
void TestSettings::sendAreaFileForm()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, escaped);
    TestFolder folder;
    prepare(folder);
    BoxAnswerer answerer;
    auto window = makeWindow();
    // A text with a control character is set first, so the file holds the escaped mark before the
    // row's text. The plain row then shows the mark removed again.
    window->ui->textEdit_3->setPlainText(QStringLiteral("Hi\x01"));
    window->ui->textEdit_3->setPlainText(text);
    // Both setPlainText calls save, and the file holds the second text.
    const QDomElement sendData = savedElement(folder, "other/SendData");
    QCOMPARE(sendData.attribute("text"), stored);
    QCOMPARE(sendData.hasAttribute("escaped"), escaped);
    if (escaped)
        QCOMPARE(sendData.attribute("escaped"), QStringLiteral("1"));
    QVERIFY(answerer.boxes.isEmpty());
}

// Files written before: a backslash sequence without the mark stays as it
// is. A text far longer than anyone sends is neither applied nor kept.
void TestSettings::overlongSendAreaText()
{
    // 256 × 1024 = 262,144 characters, the longest Send Area text the settings keep.
    const int limit = 256 * 1024;
    BoxAnswerer answerer;
    TestFolder folder;
    // An old file's backslash sequence without the escaped mark (a, backslash-u001a, two
    // backslashes) comes back as those same characters.
    prepare(folder, otherXml("<SendData text=\"a\\u001a\\\\\"/>"));
    {
        auto window = makeWindow();
        QCOMPARE(window->ui->textEdit_3->toPlainText(), QStringLiteral("a\\u001a\\\\"));
    }
    const QString longest(limit, QLatin1Char('A'));
    folder.writeFile("Config/config.xml",
                     otherXml("<SendAddCR check=\"1\"/><SendData text=\"" + longest + "\"/>"));
    {
        auto window = makeWindow();
        // A text exactly at the limit is applied.
        QCOMPARE(window->ui->textEdit_3->toPlainText().size(), limit);
    }
    folder.writeFile("Config/config.xml",
                     otherXml("<SendAddCR check=\"1\"/><SendData text=\"" + longest + "B\"/>"));
    // One character over the limit, the text is dropped while the rest of the section still
    // applies, and the Log in textEdit reports the limit.
    auto window = makeWindow();
    QVERIFY(window->ui->textEdit_3->toPlainText().isEmpty());
    QVERIFY(window->ui->checkBox_5->isChecked());
    QVERIFY2(window->ui->textEdit->toPlainText().contains(
                 QStringLiteral("Send Area text is longer than %1 characters").arg(limit)),
             qPrintable(window->ui->textEdit->toPlainText()));

    // Setting the overlong text saves SendData with empty text, and going back to the limit stores
    // all of it.
    window->ui->textEdit_3->setPlainText(longest + QLatin1Char('B'));
    QCOMPARE(savedElement(folder, "other/SendData").attribute("text"), QString());
    window->ui->textEdit_3->setPlainText(longest);
    QCOMPARE(savedElement(folder, "other/SendData").attribute("text").size(), limit);
}

// A Send Area text longer than the settings keep is stored empty, and the Log
// says so at the save where it first grows past the length, not at every
// keystroke after.
void TestSettings::overlongSendAreaTextIsToldAtTheSave()
{
    const int limit = 256 * 1024;
    const QString told =
        QStringLiteral("The Send Area text is longer than %1 characters and is not kept")
            .arg(limit);
    TestFolder folder;
    prepare(folder);
    BoxAnswerer answerer;
    auto window = makeWindow();
    QTextEdit *sendArea = window->ui->textEdit_3;
    // Counts how many times the message appears in the Log.
    const auto toldTimes = [&window, &told] {
        return window->ui->textEdit->toPlainText().count(told);
    };

    // A text exactly at the limit is kept with no message.
    sendArea->setPlainText(QString(limit, QLatin1Char('A')));
    QCOMPARE(toldTimes(), 0);
    sendArea->moveCursor(QTextCursor::End);
    // One character past the limit gives one message, and empty text is stored.
    sendArea->insertPlainText(QStringLiteral("B"));
    QCOMPARE(toldTimes(), 1);
    QCOMPARE(savedElement(folder, "other/SendData").attribute("text"), QString());
    // Further growth and an unrelated save add no second message.
    sendArea->insertPlainText(QStringLiteral("C"));
    window->ui->checkBox_5->setChecked(true);
    QCOMPARE(toldTimes(), 1);

    // Going back under the limit stores the text, so the next overflow counts as new and is
    // reported again.
    sendArea->setPlainText(QStringLiteral("AT"));
    QCOMPARE(savedElement(folder, "other/SendData").attribute("text"), QStringLiteral("AT"));
    sendArea->setPlainText(QString(limit + 1, QLatin1Char('A')));
    QCOMPARE(toldTimes(), 2);
    // The message goes to the Log, not to a box.
    QVERIFY(answerer.boxes.isEmpty());
}

void TestSettings::longestSendAreaTextComesBack_data()
{
    QTest::addColumn<QChar>("character");
    QTest::newRow("quotation marks") << QChar('"');
    QTest::newRow("control characters") << QChar(0x01);
    QTest::newRow("Chinese") << QChar(0x4E2D);
}

// The longest text the settings keep, of characters that take the most room
// in the file, is written within what the loader takes and comes back.
void TestSettings::longestSendAreaTextComesBack()
{
    QFETCH(QChar, character);
    // 262,144 copies of the character, the length the settings keep.
    const QString text(256 * 1024, character);
    TestFolder folder;
    prepare(folder);
    BoxAnswerer answerer;
    {
        auto window = makeWindow();
        // The save happens on this set, before the window closes.
        window->ui->textEdit_3->setPlainText(text);
    }
    auto window = makeWindow();
    // The second start reads the text back whole and without a box, so the written file stayed
    // within what the loader accepts.
    QCOMPARE(window->ui->textEdit_3->toPlainText(), text);
    QVERIFY(answerer.boxes.isEmpty());
}

void TestSettings::batchModeSlots()
{
    TestFolder folder;
    prepare(folder, settingsXml("<BatchMode check=\"1\"/>"));
    auto window = makeWindow();
    QVERIFY(window->ui->actionBatch_Mode->isChecked());
    QCOMPARE(window->batchMode, 1);
    // Loading with batch mode on also sets busy to 1.
    QCOMPARE(window->busy, 1);

    // The button's slot leaves the enabling as it was...
    window->portOpened = 1;
    // portOpened is set directly, so no real port is needed. The button's slot switches batchMode
    // each way.
    QVERIFY(call(window.get(), "on_batchModeBtn_clicked", false));
    QCOMPARE(window->batchMode, 0);
    QVERIFY(call(window.get(), "on_batchModeBtn_clicked", true));
    QCOMPARE(window->batchMode, 1);
    // pushButton_7 stays disabled through both button calls.
    QVERIFY(!window->ui->pushButton_7->isEnabled());
    // ...the action's re-applies it: in batch mode the open port decides.
    QVERIFY(call(window.get(), "on_actionBatch_Mode_triggered", true));
    QVERIFY(window->ui->pushButton_7->isEnabled());
    // Re-applying through the action leaves busy unchanged.
    QCOMPARE(window->busy, 1);
    // Triggering the checked action unticks it: batch mode goes off, pushButton_7 is disabled and
    // the tools section is saved with check 0.
    window->ui->actionBatch_Mode->trigger();
    QCOMPARE(window->batchMode, 0);
    QVERIFY(!window->ui->pushButton_7->isEnabled());
    QCOMPARE(savedElement(folder, "tools/BatchMode").attribute("check"), QStringLiteral("0"));
}

// What a user sets comes back at the next start.
void TestSettings::choicesComeBackAtNextStart()
{
    TestFolder folder;
    prepare(folder);
    {
        auto window = makeWindow();
        MainWindowForm *ui = window->ui;
        // Index 1 of the language list is English.
        ui->comboBox_9->setCurrentIndex(1);
        ui->actionWindowsXP->trigger(); // unchecks it
        ui->actionWindows->trigger();
        // findText gives the model's index in the DTU list.
        ui->comboBox_8->setCurrentIndex(ui->comboBox_8->findText("KM5939"));
        ui->comboBox_2->setCurrentIndex(4);
        ui->checkBox_4->setChecked(true);
        ui->checkBox_6->setChecked(true);
        ui->actionBatch_Mode->trigger();
        // The serial lists are saved explicitly, because changing them does not save.
        QVERIFY(window->saveConfigXml(configFileName, &window->configDoc, sectionSerial));
    }
    // The style is set back to Fusion so the second start has to apply Windows itself.
    QApplication::setStyle(QStringLiteral("Fusion"));
    {
        auto window = makeWindow();
        const MainWindowForm *ui = window->ui;
        QCOMPARE(currentLanguage, QStringLiteral("English"));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
        QCOMPARE(ui->comboBox_8->currentText(), QStringLiteral("KM5939"));
        QCOMPARE(ui->comboBox_2->currentIndex(), 4);
        QVERIFY(ui->checkBox_4->isChecked());
        QVERIFY(ui->checkBox_6->isChecked());
        // Receive as HEX stays unticked because it was not changed.
        QVERIFY(!ui->checkBox->isChecked());
        QVERIFY(ui->actionBatch_Mode->isChecked());
        QCOMPARE(window->batchMode, 1);
        // Chinese chosen in the list is what the next start brings.
        window->ui->comboBox_9->setCurrentIndex(0);
    }
    // The third start shows that the Chinese choice from the list was saved, and both action marks
    // follow it.
    auto window = makeWindow();
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    QVERIFY(window->ui->actionChinese->isChecked());
    QVERIFY(!window->ui->actionEnglish->isChecked());
    QCOMPARE(window->ui->comboBox_8->currentText(), QStringLiteral("KM5939"));
}

// QTEST_MAIN creates the QApplication the windows need and runs the private slots. The moc include
// below supplies the meta-objects of both classes declared here.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
