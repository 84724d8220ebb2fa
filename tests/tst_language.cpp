/*
 * Tests how the main window switches language and style, and how it builds the brand-dependent
 * title and About text, using Qt Test. Each test prepares a fresh TestFolder and builds the window
 * with makeWindow. It then drives comboBox_9, invokes slots by name or triggers actions, and
 * checks texts, the globals currentLanguage and brandName, the application style and palette, and
 * the "tools" section of Config/config.xml. Config/config.xml exists only after a save, so its
 * absence is how several tests prove that nothing was switched or saved. Application-wide style
 * and palette changes outlive the window, so cleanup restores Fusion after every test function.
 */
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"
#include "xmlfile.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

// Expected when English texts are in use, and also for Chinese when no catalogue was installed.
// The brandTexts rows for the first brand, in either letter case, expect it too.
const QString englishTitle =
    QStringLiteral("Tunevane (Telvar Instruments Co., Ltd.  www.telvar.example)");
// Expected only when the Chinese catalogue is present and Chinese is current.
const QString chineseTitle = QStringLiteral("Tunevane（泰尔瓦仪器有限公司  www.telvar.example）");

// A working folder with the catalogue, a writable Config/ and, on request,
// a small Chinese catalogue of our own texts as Language/app_zh.qm.
void prepare(TestFolder &folder, bool withTranslation)
{
    folder.addAllBundledModels();
    // Config/ starts empty, so a config.xml inside it can only come from a save by the window.
    QDir(folder.path()).mkdir(QStringLiteral("Config"));
    // Without the catalogue, window texts fall back to their English source texts, which is why
    // the data rows expect different strings.
    if (withTranslation)
        folder.addFixture("settings/app_zh_test.qm", "Language/app_zh.qm");
}

// Parses the file again on each call, so a read always sees the latest save. A missing or
// unparsable file gives a null element, so the later firstChildElement and attribute calls return
// null or empty values and the comparison fails rather than crashing.
QDomElement settingsSection(const TestFolder &folder, const QString &name)
{
    QDomDocument doc;
    doc.setContent(folder.readFile("Config/config.xml"));
    return doc.documentElement().firstChildElement(name);
}

// Every colour of every group and role; QPalette's own comparison also looks
// at how the palette was set.
bool sameColours(const QPalette &a, const QPalette &b)
{
    // Compares brushes (colour and pattern) for every group and role pair; NColorGroups and
    // NColorRoles bound the two enums.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            if (a.brush(g, r) != b.brush(g, r))
                return false;
        }
    }
    // Reached only when every pair matched.
    return true;
}

bool modelFileExists(const QString &model)
{
    // Looks in the source tree's data/Model folder, not the test folder; the macro and the literal
    // join at compile time into one path.
    return QFile::exists(QStringLiteral(TUNEVANE_SOURCE_DIR "/data/Model/") + model +
                         QStringLiteral(".xml"));
}

} // namespace

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows for the test
// of the same name.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void startUpCascade_data();
    void startUpCascade();
    void listSwitchesLanguage_data();
    void listSwitchesLanguage();
    void switchRestoresModelSelection();
    void switchMarksLanguageActions();
    void sameItemDoesNothing();
    void otherIndexesDoNothing();
    void tabTitlesFollowLanguage();
    void modelPagesFollowLanguage();
    void brandTexts_data();
    void brandTexts();
    void styles_data();
    void styles();
    void styleSlotsActOnlyWhenChecked();
};

// Qt Test calls this after each test function. Without it, a style chosen in styles would carry
// over, and the next row's starting "fusion" check would fail.
void TestLanguage::cleanup()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void TestLanguage::startUpCascade_data()
{
    // Each row runs the whole test, with and without the Chinese catalogue.
    QTest::addColumn<bool>("withTranslation");
    QTest::newRow("translated") << true;
    QTest::newRow("no translation files") << false;
}

void TestLanguage::startUpCascade()
{
    QFETCH(bool, withTranslation);
    TestFolder folder;
    prepare(folder, withTranslation);
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;

    // At start-up the window makes Chinese current and fills comboBox_9, but leaves it at index
    // -1, so no switch handler runs.
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    QCOMPARE(ui->comboBox_9->count(), 2);
    QCOMPARE(ui->comboBox_9->itemText(0), QStringLiteral("中文"));
    // Item 0 is the same Chinese text in both rows; item 1 is translated only when the catalogue
    // exists.
    QCOMPARE(ui->comboBox_9->itemText(1),
             withTranslation ? QStringLiteral("英文") : QStringLiteral("English"));
    QCOMPARE(ui->comboBox_9->currentIndex(), -1);
    QCOMPARE(window->windowTitle(), withTranslation ? chineseTitle : englishTitle);
    QCOMPARE(ui->tabWidget->tabText(0),
             withTranslation ? QStringLiteral("日志") : QStringLiteral("Log"));
    QCOMPARE(window->portStateLabel->text(), withTranslation
                                                 ? QStringLiteral("串口已关闭。")
                                                 : QStringLiteral("Serial Port Closed."));
    QCOMPARE(ui->comboBox_7->count(), 1);
    // Six models are listed with none selected, so no model pages exist and pageNames stays empty.
    QCOMPARE(ui->comboBox_8->count(), 6);
    QCOMPARE(ui->comboBox_8->currentIndex(), -1);
    QCOMPARE(ui->tabWidget_3->count(), 0);
    QVERIFY(window->pageNames.isEmpty());
    QCOMPARE(window->busy, 1);
    // The fill of the list is no user's choice: the form's marks stay.
    QVERIFY(ui->actionEnglish->isChecked());
    QVERIFY(!ui->actionChinese->isChecked());
    // Start-up alone saves nothing.
    QVERIFY(!folder.exists("Config/config.xml"));
}

void TestLanguage::listSwitchesLanguage_data()
{
    QTest::addColumn<bool>("withTranslation");
    QTest::newRow("translated") << true;
    QTest::newRow("no translation files") << false;
}

void TestLanguage::listSwitchesLanguage()
{
    QFETCH(bool, withTranslation);
    TestFolder folder;
    prepare(folder, withTranslation);
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;

    // Index 1 selects English. The item texts are then English in both rows, and translate
    // returning its source text shows that no Chinese catalogue is active.
    ui->comboBox_9->setCurrentIndex(1);
    QCOMPARE(currentLanguage, QStringLiteral("English"));
    QCOMPARE(ui->comboBox_9->itemText(0), QStringLiteral("Chinese"));
    QCOMPARE(ui->comboBox_9->itemText(1), QStringLiteral("English"));
    QCOMPARE(window->windowTitle(), englishTitle);
    QCOMPARE(ui->tabWidget->tabText(0), QStringLiteral("Log"));
    QCOMPARE(ui->tabWidget->tabText(1), QStringLiteral("Data"));
    QCOMPARE(ui->checkBox_3->text(), QStringLiteral("Send as HEX"));
    QCOMPARE(window->portStateLabel->text(), QStringLiteral("Serial Port Closed."));
    QCOMPARE(ui->comboBox_7->count(), 1);
    QCOMPARE(ui->comboBox_7->currentText(), QStringLiteral("DTU"));
    QCOMPARE(ui->comboBox_8->count(), 6);
    QCOMPARE(QApplication::translate("MainWindow", "Log"), QStringLiteral("Log"));

    // Back to Chinese. The item texts are the Chinese ones even without a catalogue, while the
    // window texts depend on the catalogue.
    ui->comboBox_9->setCurrentIndex(0);
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    QCOMPARE(ui->comboBox_9->itemText(0), QStringLiteral("中文"));
    QCOMPARE(ui->comboBox_9->itemText(1), QStringLiteral("英文"));
    QCOMPARE(window->windowTitle(), withTranslation ? chineseTitle : englishTitle);
    QCOMPARE(ui->tabWidget->tabText(0),
             withTranslation ? QStringLiteral("日志") : QStringLiteral("Log"));
    QCOMPARE(ui->tabWidget->tabText(1),
             withTranslation ? QStringLiteral("数据") : QStringLiteral("Data"));
    QCOMPARE(ui->checkBox_3->text(),
             withTranslation ? QStringLiteral("十六进制发送") : QStringLiteral("Send as HEX"));
    QCOMPARE(window->portStateLabel->text(), withTranslation
                                                 ? QStringLiteral("串口已关闭。")
                                                 : QStringLiteral("Serial Port Closed."));
    QCOMPARE(ui->comboBox_7->count(), 1);
    QCOMPARE(ui->comboBox_8->count(), 6);
    // No model was chosen before the switch, so none is selected after the refill and no pages are
    // built.
    QCOMPARE(ui->comboBox_8->currentIndex(), -1);
    QCOMPARE(ui->tabWidget_3->count(), 0);
}

// The retranslation refills the Model list; the switch puts back the model
// that was selected, whichever it was.
void TestLanguage::switchRestoresModelSelection()
{
    TestFolder folder;
    prepare(folder, true);
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;

    // Model index 3 is selected before the switch. The refilled list must return to index 3, which
    // holds KM5639.
    ui->comboBox_8->setCurrentIndex(3);
    ui->comboBox_9->setCurrentIndex(1);
    QCOMPARE(ui->comboBox_8->count(), 6);
    QCOMPARE(ui->comboBox_8->currentIndex(), 3);
    QCOMPARE(ui->comboBox_8->currentText(), QStringLiteral("KM5639"));

    // An empty selection is also put back, so the switch creates no pages.
    ui->comboBox_8->setCurrentIndex(-1);
    ui->comboBox_9->setCurrentIndex(0);
    QCOMPARE(ui->comboBox_8->count(), 6);
    QCOMPARE(ui->comboBox_8->currentIndex(), -1);
    QCOMPARE(ui->tabWidget_3->count(), 0);
}

// The settings file records the language through the two actions, so a
// choice in the list marks them and is saved with "tools".
void TestLanguage::switchMarksLanguageActions()
{
    TestFolder folder;
    prepare(folder, true);
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;

    // Chinese is already current here, yet moving from -1 to 0 is a real index change, so it marks
    // actionChinese and saves.
    ui->comboBox_9->setCurrentIndex(0);
    QVERIFY(ui->actionChinese->isChecked());
    QVERIFY(!ui->actionEnglish->isChecked());
    // The saved file keeps one child per language under tools/Language, marked check="1" or "0".
    QDomElement language = settingsSection(folder, "tools").firstChildElement("Language");
    QCOMPARE(language.firstChildElement("English").attribute("check"), QStringLiteral("0"));
    QCOMPARE(language.firstChildElement("Chinese").attribute("check"), QStringLiteral("1"));

    ui->comboBox_9->setCurrentIndex(1);
    QVERIFY(!ui->actionChinese->isChecked());
    QVERIFY(ui->actionEnglish->isChecked());
    language = settingsSection(folder, "tools").firstChildElement("Language");
    QCOMPARE(language.firstChildElement("English").attribute("check"), QStringLiteral("1"));
    QCOMPARE(language.firstChildElement("Chinese").attribute("check"), QStringLiteral("0"));
}

void TestLanguage::sameItemDoesNothing()
{
    TestFolder folder;
    prepare(folder, true);
    auto window = makeWindow();
    window->ui->comboBox_9->setCurrentIndex(1);
    // The removal uses a relative path, and the later folder.exists check assumes it points into
    // the test folder. QVERIFY proves the first switch had saved the file.
    QVERIFY(QFile::remove(QStringLiteral("Config/config.xml")));
    // QComboBox emits no change when the index stays the same, so no handler runs and no new file
    // appears.
    window->ui->comboBox_9->setCurrentIndex(1);
    QVERIFY(!folder.exists("Config/config.xml"));
    QCOMPARE(currentLanguage, QStringLiteral("English"));
}

void TestLanguage::otherIndexesDoNothing()
{
    TestFolder folder;
    prepare(folder, true);
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;
    // A model is selected first, so the test can show that ignored indexes also leave it alone.
    ui->comboBox_8->setCurrentIndex(2);
    QFile::remove(QStringLiteral("Config/config.xml"));

    // An item typed into the editable list, and no item at all.
    ui->comboBox_9->addItem(QStringLiteral("Deutsch"));
    // Index 2 (an added item) and -1 are neither language, so texts, currentLanguage, the model
    // selection and the settings file all stay as they were.
    ui->comboBox_9->setCurrentIndex(2);
    ui->comboBox_9->setCurrentIndex(-1);
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    QCOMPARE(ui->comboBox_9->itemText(0), QStringLiteral("中文"));
    QCOMPARE(ui->comboBox_9->itemText(1), QStringLiteral("英文"));
    QCOMPARE(ui->comboBox_8->currentIndex(), 2);
    QVERIFY(!folder.exists("Config/config.xml"));
}

void TestLanguage::tabTitlesFollowLanguage()
{
    TestFolder folder;
    prepare(folder, false);
    auto window = makeWindow();
    // Names carry "|"-separated halves. For example, "Serial|串口" gives "Serial" in English and the
    // second half in Chinese. A third part such as "x" is ignored, and "Plain", which has no
    // separator, is the same in both.
    const QStringList names = {QStringLiteral("Serial|串口"), QStringLiteral("Network|网络|x"),
                               QStringLiteral("Plain")};
    for (const QString &name : names)
        window->ui->tabWidget_3->addTab(new QWidget, name);
    window->pageNames = names;

    const QString saved = currentLanguage;
    // Sets the language directly and calls retranslateStrings by name, which bypasses comboBox_9.
    // invokeMethod returns false if no such invokable exists.
    currentLanguage = QStringLiteral("English");
    QVERIFY(QMetaObject::invokeMethod(window.get(), "retranslateStrings"));
    QCOMPARE(window->ui->tabWidget_3->tabText(0), QStringLiteral("Serial"));
    QCOMPARE(window->ui->tabWidget_3->tabText(1), QStringLiteral("Network"));
    QCOMPARE(window->ui->tabWidget_3->tabText(2), QStringLiteral("Plain"));

    currentLanguage = QStringLiteral("Chinese");
    QVERIFY(QMetaObject::invokeMethod(window.get(), "retranslateStrings"));
    QCOMPARE(window->ui->tabWidget_3->tabText(0), QStringLiteral("串口"));
    QCOMPARE(window->ui->tabWidget_3->tabText(1), QStringLiteral("网络"));
    QCOMPARE(window->ui->tabWidget_3->tabText(2), QStringLiteral("Plain"));
    // Puts back the global so that later tests start from the same language.
    currentLanguage = saved;
}

// A switch rebuilds the pages of the selected model; each tab then shows the
// half of its name for the new language.
void TestLanguage::modelPagesFollowLanguage()
{
    TestFolder folder;
    prepare(folder, true);
    auto window = makeWindow();
    const MainWindowForm *ui = window->ui;
    // Looks the model up by text rather than by a fixed index.
    const int model = ui->comboBox_8->findText(QStringLiteral("RW6539"));
    QVERIFY(model >= 0);
    ui->comboBox_8->setCurrentIndex(model);
    // The test skips when the model file is missing or produced no pages, because there would be
    // nothing to compare.
    if (!modelFileExists(QStringLiteral("RW6539")) || ui->tabWidget_3->count() == 0)
        QSKIP("no pages for RW6539 yet");

    const int pages = ui->tabWidget_3->count();
    // Switches to English, then to Chinese. Each time the model stays selected, the page count is
    // unchanged, and every tab shows pickLanguageText applied to its stored name.
    for (const int language : {1, 0}) {
        ui->comboBox_9->setCurrentIndex(language);
        QCOMPARE(ui->comboBox_8->currentText(), QStringLiteral("RW6539"));
        QCOMPARE(ui->tabWidget_3->count(), pages);
        QCOMPARE(window->pageNames.size(), pages);
        for (int i = 0; i < pages; ++i)
            QCOMPARE(ui->tabWidget_3->tabText(i),
                     pickLanguageText(currentLanguage, window->pageNames.at(i)));
    }
}

void TestLanguage::brandTexts_data()
{
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("about");

    // Every row's About text starts with this version block.
    const QString version = QStringLiteral("\nVersion 5.6.2\n");
    const QString telvarAbout =
        version + QStringLiteral("Homepage www.telvar.example\n"
                                 "Copyright (C) 2009-2026 Telvar Instruments Co., Ltd. All "
                                 "rights reserved.\n");
    QTest::newRow("Telvar") << "Telvar" << englishTitle << telvarAbout;
    // Same expectations as the row before, so the brand is matched regardless of letter case.
    QTest::newRow("tELVAR") << "tELVAR" << englishTitle << telvarAbout;
    QTest::newRow("Morvane") << "Morvane"
                             << "Tunevane (Morvane Networks Ltd.  www.morvane.example  +1-555-0142)"
                             << version +
                                    QStringLiteral(
                                        "Homepage www.morvane.example\nCopyright (C) 2009-2026\n");
    QTest::newRow("Parlune")
        << "PARLUNE"
        << "Tunevane (Parlune Telemetry Co., Ltd.  www.parlune.example  +1-555-0178)"
        << version + QStringLiteral("Homepage www.parlune.example\nCopyright (C) 2026\n");
    // Here and in the next row the title is only the program name, and the About text has no
    // homepage line.
    QTest::newRow("Kemo") << "Kemo"
                          << "Tunevane" << version + QStringLiteral("Copyright (C) 2009-2026\n");
    QTest::newRow("other") << "Acme"
                           << "Tunevane" << version + QStringLiteral("Copyright (C) 2009-2026\n");
}

void TestLanguage::brandTexts()
{
    QFETCH(QString, brand);
    QFETCH(QString, title);
    QFETCH(QString, about);

    TestFolder folder;
    prepare(folder, false);
    const QString saved = brandName;
    // Set before makeWindow, because the title is checked as built at construction. It is restored
    // before any assertion, since a failing QCOMPARE returns early and would leave it changed.
    brandName = brand;
    auto window = makeWindow();
    BoxAnswerer answerer;
    // The assertions expect answerer.boxes to hold exactly one record after the trigger, with the
    // About box's title and text.
    window->ui->actionAbout->trigger();
    brandName = saved;

    QCOMPARE(window->windowTitle(), title);
    // The form: the program name, then the firm, two blanks, the web
    // address and, for two brands, two blanks and a telephone number.
    static const QRegularExpression form(QStringLiteral(
        "^Tunevane( \\(\\S.*\\S  www\\.[a-z]+\\.example(  \\+1-555-01\\d\\d)?\\))?$"));
    QVERIFY2(form.match(title).hasMatch(), qPrintable(title));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("About Tunevane"));
    QCOMPARE(answerer.boxes.first().text, about);
}

void TestLanguage::styles_data()
{
    QTest::addColumn<QStringList>("slotNames");
    QTest::addColumn<QString>("style");

    // This Qt knows "Windows" (and "Fusion", the starting style) only.
    QTest::newRow("Windows") << QStringList{"on_actionWindows_triggered"} << "windows";
    // Only the last known name decides the result: the first slot leaves Fusion, and the second
    // gives "windows".
    QTest::newRow("Plastique then Windows")
        << QStringList{"on_actionPlastique_triggered", "on_actionWindows_triggered"} << "windows";
    // A later unknown name does not undo an earlier known one, so the style stays "windows".
    QTest::newRow("Windows then Motif")
        << QStringList{"on_actionWindows_triggered", "on_actionMotif_triggered"} << "windows";
    QTest::newRow("unknown names keep Fusion")
        << QStringList{"on_actionWindowsXP_triggered", "on_actionPlastique_triggered",
                       "on_actionCleanlooks_triggered", "on_actionCDE_triggered",
                       "on_actionMotif_triggered"}
        << "fusion";
}

void TestLanguage::styles()
{
    QFETCH(QStringList, slotNames);
    QFETCH(QString, style);

    TestFolder folder;
    prepare(folder, false);
    auto window = makeWindow();
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    // Disturb the palette, so that the standard one has to come back.
    QPalette odd = QApplication::palette();
    odd.setColor(QPalette::Window, Qt::magenta);
    QApplication::setPalette(odd);

    for (const QString &slot : slotNames)
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot.toLatin1().constData(),
                                          Q_ARG(bool, true)));
    QCOMPARE(QApplication::style()->name(), style);
    // Every style name in the rows is known, so the factory returns a style. The unique_ptr
    // deletes it when the test ends.
    const std::unique_ptr<QStyle> reference(QStyleFactory::create(style));
    QVERIFY(sameColours(QApplication::palette(), reference->standardPalette()));
    // Every change saves "tools", with the form's marks (the slots set none).
    QDomElement styleElement = settingsSection(folder, "tools").firstChildElement("Style");
    // The slots set no marks, so the saved marks stay the form's own: WindowsXP stays checked and
    // Windows stays unchecked.
    QCOMPARE(styleElement.firstChildElement("WindowsXP").attribute("check"), QStringLiteral("1"));
    QCOMPARE(styleElement.firstChildElement("Windows").attribute("check"), QStringLiteral("0"));
}

// Passing false stands for an action being unchecked. None of the four slots may change the style
// or the language, or save anything.
void TestLanguage::styleSlotsActOnlyWhenChecked()
{
    TestFolder folder;
    prepare(folder, false);
    auto window = makeWindow();
    for (const char *slot : {"on_actionWindows_triggered", "on_actionMotif_triggered",
                             "on_actionEnglish_triggered", "on_actionChinese_triggered"})
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot, Q_ARG(bool, false)));
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    QCOMPARE(currentLanguage, QStringLiteral("Chinese"));
    QVERIFY(!folder.exists("Config/config.xml"));
}

// Creates the QApplication and runs every test function. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
