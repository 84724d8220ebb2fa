/*
 * Qt Test cases that drive MainWindow's catalogue loading. Most tests write Model/module.xml into
 * a fresh TestFolder, clear window->moduleDoc and then call loadModuleXml or the type combo's
 * slot. They then check moduleList, checkGroups, the model combo and the factory action.
 * BoxAnswerer records message boxes, so load errors can be checked without a dialog. The reload
 * helper shows the order the loader needs: write the file, clear the document, then load, because
 * a document that is already loaded is reused without reading the file again.
 */
#include "catalogue.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

namespace {

// Wraps the type-section content in root and type elements and appends rest. The default rest is a
// check section with an empty module, so the check step finds its module; e.g. catalogue("<DTU/>")
// gives "<root><type><DTU/></type><check><module/></check></root>".
QByteArray catalogue(const QByteArray &types, const QByteArray &rest = "<check><module/></check>")
{
    return "<root><type>" + types + "</type>" + rest + "</root>";
}

// Names of the parsed ModuleInfo entries in list order, compared both with expected lists and with
// the model combo's items.
QStringList modelNames(const MainWindow &window)
{
    QStringList names;
    for (const ModuleInfo *info : window.moduleList)
        names.append(info->name);
    return names;
}

// Text of every combo entry in index order.
QStringList listItems(QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<MainWindow> window;

    QComboBox *typeList() const
    {
        return window->findChild<QComboBox *>(QStringLiteral("comboBox_7"));
    }
    QComboBox *modelList() const
    {
        return window->findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    }

    // Replaces the catalogue on disk and applies it afresh.
    bool reload(const QByteArray &content, const QString &section = sectionModuleAll)
    {
        folder->writeFile(QStringLiteral("Model/module.xml"), content);
        // Without this, the loader would reuse the document already in memory and never see the
        // new file (see loadedCatalogueIsNotReadAgain).
        window->moduleDoc.clear();
        return window->loadModuleXml(moduleFileName, &window->moduleDoc, section);
    }

    void runTypeSlot()
    {
        // Calls the type combo's slot by name through the meta-object, as if index 0 had been
        // chosen; the slot refills the model combo and reads the file again only when moduleDoc is
        // null.
        QMetaObject::invokeMethod(window.get(), "on_comboBox_7_currentIndexChanged", Q_ARG(int, 0));
    }

private slots:
    // Each test gets its own folder holding the bundled catalogue and tree; the window is made
    // last, after those files are in place.
    void init()
    {
        folder = std::make_unique<TestFolder>();
        folder->addBundled(QStringLiteral("Model/module.xml"));
        folder->addBundled(QStringLiteral("Model/tree.xml"));
        answerer = std::make_unique<BoxAnswerer>();
        window = makeWindow();
    }

    void cleanup()
    {
        // Torn down in the reverse order of init.
        window.reset();
        answerer.reset();
        folder.reset();
    }

    void bundledCatalogue()
    {
        QCOMPARE(modelNames(*window),
                 QStringList({"KM5539S", "KM5539", "KM5569", "KM5639", "KM5939", "RW6539"}));
        QCOMPARE(listItems(modelList()), modelNames(*window));
        QSet<QString> numbers;
        for (const ModuleInfo *info : window->moduleList)
            numbers.insert(
                QStringLiteral("%1.%2.%3").arg(info->type).arg(info->model).arg(info->version));
        // Six distinct type.model.version strings mean that no two of the six bundled models share
        // a triple.
        QCOMPARE(numbers.size(), 6);

        QVERIFY(!window->checkGroups.isEmpty());
        const CheckGroup *group = window->checkGroups.first();
        QCOMPARE(group->items.size(), 3);
        QCOMPARE(group->items.at(0)->name, QStringLiteral("check module type"));
        QCOMPARE(group->items.at(1)->name, QStringLiteral("check card"));
        QCOMPARE(group->items.at(2)->name, QStringLiteral("check signal"));
        QCOMPARE(group->items.at(2)->value, QStringLiteral("10~31"));
        QCOMPARE(group->items.at(2)->command, QStringLiteral("AT+CSQ\r\n"));
        // Check item ids are read as hexadecimal (checkItems reads "1A" as 26), unlike the decimal
        // numbers of the modules.
        QCOMPARE(group->items.at(0)->id, 0x1A);
        QCOMPARE(group->items.at(0)->kind, int(NoCommand));
        QVERIFY(
            !window->findChild<QAction *>(QStringLiteral("actionParameter_Factory"))->isVisible());
    }

    void brokenCatalogues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("parseError");
        QTest::addColumn<QStringList>("models");
        // The models from the bundled catalogue loaded at start; a load that fails before its type
        // step leaves moduleList as it was.
        const QStringList unchanged = {"KM5539S", "KM5539", "KM5569", "KM5639", "KM5939", "RW6539"};
        QTest::newRow("empty file") << QByteArray() << true << unchanged;
        QTest::newRow("not XML") << QByteArray("<root><type>") << true << unchanged;
        QTest::newRow("no type section")
            << QByteArray("<root><check><module/></check></root>") << false << unchanged;
        QTest::newRow("no DTU element")
            << catalogue("<ZigBee><module name='Z1'/></ZigBee>") << false << unchanged;
        // The type element is looked up by exact name, so "dtu" does not match and the type step
        // finds nothing.
        QTest::newRow("type name differs in case")
            << catalogue("<dtu><module name='Z1'/></dtu>") << false << unchanged;
        // The type step has run when the check step fails.
        QTest::newRow("no check section")
            << catalogue("<DTU><module name='A'/></DTU>", "") << false << QStringList{"A"};
    }

    void brokenCatalogues()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, parseError);
        answerer->boxes.clear();
        // Every broken row makes the load return false and leaves moduleDoc null, so the next load
        // reads the file again.
        QVERIFY(!reload(content));
        QVERIFY(window->moduleDoc.isNull());
        QTEST(modelNames(*window), "models");
        // Only unparsable XML raises a box, titled "Load Error"; missing sections or types fail
        // without one.
        QCOMPARE(answerer->boxes.size(), parseError ? 1 : 0);
        if (parseError)
            QCOMPARE(answerer->boxes.first().title, QStringLiteral("Load Error"));
    }

    void modelEntries()
    {
        // Comments count as entries; numbers are decimal.
        QVERIFY(reload(catalogue("<DTU><module name='A' type='1' model='2' version='3'/><!-- x -->"
                                 "<module name='B' type='0x10' model='1A' version=''/></DTU>")));
        // The comment node between A and B gives an entry with an empty name.
        QCOMPARE(modelNames(*window), QStringList({"A", "", "B"}));
        const ModuleInfo *a = window->moduleList.at(0);
        QCOMPARE(QList<int>({a->type, a->model, a->version}), QList<int>({1, 2, 3}));
        for (int i : {1, 2}) {
            const ModuleInfo *info = window->moduleList.at(i);
            // "0x10", "1A" and "" do not parse as decimal, so all three fields become 0, as they
            // do for the comment entry.
            QCOMPARE(QList<int>({info->type, info->model, info->version}), QList<int>({0, 0, 0}));
        }
        // A null document makes the slot read the file again; the combo then shows the same three
        // entries with the first one selected.
        window->moduleDoc.clear();
        runTypeSlot();
        QCOMPARE(listItems(modelList()), QStringList({"A", "", "B"}));
        QCOMPARE(modelList()->currentIndex(), 0);
    }

    // A type element with no modules empties both moduleList and the model combo.
    void typeWithoutModelsEmptiesTheList()
    {
        folder->writeFile(QStringLiteral("Model/module.xml"), catalogue("<DTU/>"));
        window->moduleDoc.clear();
        runTypeSlot();
        QVERIFY(window->moduleList.isEmpty());
        QCOMPARE(modelList()->count(), 0);
    }

    void emptyTypeListTakesTheFirstType()
    {
        folder->writeFile(
            QStringLiteral("Model/module.xml"),
            catalogue("<ZigBee><module name='Z1'/></ZigBee><DTU><module name='D1'/></DTU>"));
        window->moduleDoc.clear();
        // Clearing the type combo fires its slot with no current type, and the models then come
        // from the first type element in the file, ZigBee.
        typeList()->clear();
        QCOMPARE(listItems(modelList()), QStringList({"Z1"}));
        // Adding DTU makes it the current type, so the slot lists DTU's module instead.
        typeList()->addItem(QStringLiteral("DTU"));
        QCOMPARE(listItems(modelList()), QStringList({"D1"}));
    }

    void checkItems()
    {
        QVERIFY(reload(catalogue("<DTU/>", R"(<check><module>
            <group name="G1"><item><name value="check card"/><value value="READY"/><id value="1A"/>
                <timeout value="3000"/><timewait value="x"/><ackok value="OK"/></item>
              <item/><!-- c --></group>
            <group/></module></check>)")));
        QCOMPARE(window->checkGroups.size(), 2);
        const CheckGroup *group = window->checkGroups.first();
        QCOMPARE(group->name, QStringLiteral("G1"));
        QCOMPARE(group->items.size(), 3);
        const CommandRecord *item = group->items.at(0);
        // With no command element, the command is still "\r\n".
        QCOMPARE(item->command, QStringLiteral("\r\n"));
        QCOMPARE(item->id, 26);
        QCOMPARE(item->timeout, 3000);
        // The timewait value "x" is not a number, so it becomes 0.
        QCOMPARE(item->timewait, 0);
        QCOMPARE(item->ackok, QStringLiteral("OK"));
        // The empty item and the comment node both count as items with default fields.
        for (const CommandRecord *empty : {group->items.at(1), group->items.at(2)}) {
            QCOMPARE(empty->name, QString());
            QCOMPARE(empty->command, QStringLiteral("\r\n"));
            QCOMPARE(empty->check + empty->timewait + empty->id + empty->type, 0);
            // No number: the one-shot commands' time-out, which does run down.
            QCOMPARE(empty->timeout, 3000);
            QCOMPARE(empty->kind, int(NoCommand));
        }
        // A group with no name attribute and no items is still kept, as the second group.
        QCOMPARE(window->checkGroups.at(1)->name, QString());
        QVERIFY(window->checkGroups.at(1)->items.isEmpty());
    }

    void missingModuleIsAddedInMemory()
    {
        QVERIFY(reload(catalogue("<DTU/>", "<check/><logo/>")));
        // The module added in memory has no groups, so no check groups are made.
        QVERIFY(window->checkGroups.isEmpty());
        const QDomElement root = window->moduleDoc.documentElement();
        QVERIFY(!root.firstChildElement(QStringLiteral("check"))
                     .firstChildElement(QStringLiteral("module"))
                     .isNull());
        QVERIFY(!root.firstChildElement(QStringLiteral("logo"))
                     .firstChildElement(QStringLiteral("name"))
                     .isNull());
        // Nothing was written back.
        QVERIFY(!folder->readFile(QStringLiteral("Model/module.xml")).contains("module/"));
    }

    // Only display='2' shows the factory action; '0', letters, a missing attribute, a missing
    // element or a missing debug section all hide it.
    void factoryAction_data()
    {
        QTest::addColumn<QByteArray>("debug");
        QTest::addColumn<bool>("visible");
        QTest::newRow("2") << QByteArray("<debug><ParameterFactory display='2'/></debug>") << true;
        QTest::newRow("0") << QByteArray("<debug><ParameterFactory display='0'/></debug>") << false;
        QTest::newRow("letters") << QByteArray("<debug><ParameterFactory display='on'/></debug>")
                                 << false;
        QTest::newRow("no display") << QByteArray("<debug><ParameterFactory/></debug>") << false;
        QTest::newRow("no element") << QByteArray("<debug/>") << false;
        QTest::newRow("no debug") << QByteArray() << false;
    }

    void factoryAction()
    {
        QFETCH(QByteArray, debug);
        QFETCH(bool, visible);
        auto *action = window->findChild<QAction *>(QStringLiteral("actionParameter_Factory"));
        // Starting from the opposite state proves that the load set the visibility rather than
        // leaving it as it was.
        action->setVisible(!visible);
        QVERIFY(reload(catalogue("<DTU/>", "<check/>" + debug)));
        QCOMPARE(action->isVisible(), visible);
    }

    void selectorsCompareCaseSensitively()
    {
        const QStringList before = modelNames(*window);
        // A section string that does not equal a known selector still loads, but it runs no type
        // step, so the models stay as they were.
        QVERIFY(reload(catalogue("<DTU><module name='A'/></DTU>"), QStringLiteral("ModuleAll")));
        QCOMPARE(modelNames(*window), before);
        // moduleDoc is not cleared, so sectionType builds the models from the document already
        // loaded.
        QVERIFY(window->loadModuleXml(moduleFileName, &window->moduleDoc, sectionType));
        QCOMPARE(modelNames(*window), QStringList({"A"}));
    }

    void loadedCatalogueIsNotReadAgain()
    {
        // With the file gone, both the slot and the next load still succeed from the document in
        // memory.
        QVERIFY(QFile::remove(QStringLiteral("Model/module.xml")));
        runTypeSlot();
        QCOMPARE(modelList()->count(), 6);
        QVERIFY(window->loadModuleXml(moduleFileName, &window->moduleDoc, sectionModuleAll));
        // A failure clears the document; the next call looks for the file.
        window->moduleDoc.clear();
        QVERIFY(!window->loadModuleXml(moduleFileName, &window->moduleDoc, sectionModuleAll));
    }

    void writer()
    {
        // The root element's name does not matter for loading.
        QVERIFY(
            reload("<catalogue><type><DTU><module name='A'/></DTU></type><check/></catalogue>"));
        QVERIFY(window->saveModuleXml(QStringLiteral("Model/out.xml"), &window->moduleDoc,
                                      sectionModuleAll));
        QDomDocument written;
        QVERIFY(written.setContent(folder->readFile(QStringLiteral("Model/out.xml"))));
        // The saved file's root is written as root, whatever the loaded root was called.
        QCOMPARE(written.documentElement().tagName(), QStringLiteral("root"));
        QCOMPARE(written.documentElement()
                     .firstChildElement(QStringLiteral("type"))
                     .firstChildElement(QStringLiteral("DTU"))
                     .firstChildElement()
                     .attribute(QStringLiteral("name")),
                 QStringLiteral("A"));

        // With startupLoaded false, saving fails and no file is created.
        window->startupLoaded = false;
        QVERIFY(!window->saveModuleXml(QStringLiteral("Model/out2.xml"), &window->moduleDoc,
                                       sectionModuleAll));
        QVERIFY(!folder->exists(QStringLiteral("Model/out2.xml")));
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
