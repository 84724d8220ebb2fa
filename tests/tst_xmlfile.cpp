#include "mainwindow.h"
#include "testsupport.h"
#include "xmlfile.h"

#include <QFile>
#include <QTest>

class TestXmlFile : public QObject
{
    Q_OBJECT

private slots:
    void pickLanguage_data();
    void pickLanguage();
    void loadBrokenFiles_data();
    void loadBrokenFiles();
    void loadMissingFileIsSilent();
    void saveRoundTrip();
    void saveConvertsLatin1Declaration();
    void saveNullDocumentWritesEmptyFile();
    void saveFailures_data();
    void saveFailures();
    void childElementCreatesOnce();
    void findOrCreateSearchesDescendants();
};

void TestXmlFile::pickLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("english") << "English"
                             << "A|B"
                             << "A";
    QTest::newRow("chinese") << "Chinese"
                             << "A|B"
                             << "B";
    QTest::newRow("chinese lower case") << "chinese"
                                        << "A|B"
                                        << "B";
    QTest::newRow("english capitals") << "ENGLISH"
                                      << "A|B"
                                      << "A";
    QTest::newRow("english of three") << "English"
                                      << "A|B|C"
                                      << "A";
    QTest::newRow("chinese of three") << "Chinese"
                                      << "A|B|C"
                                      << "B";
    QTest::newRow("chinese empty middle") << "Chinese"
                                          << "A||C"
                                          << "";
    QTest::newRow("english empty first") << "English"
                                         << "|B"
                                         << "";
    QTest::newRow("chinese empty last") << "Chinese"
                                        << "A|"
                                        << "";
    QTest::newRow("english no bar") << "English"
                                    << "A"
                                    << "A";
    QTest::newRow("chinese no bar") << "Chinese"
                                    << "A"
                                    << "A";
    QTest::newRow("other language") << "French"
                                    << "A|B"
                                    << "A|B";
    QTest::newRow("empty language") << ""
                                    << "A|B"
                                    << "A|B";
}

void TestXmlFile::pickLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(pickLanguageText(language, text), result);
}

void TestXmlFile::loadBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?>\n<root><model name=\"KM");
    QTest::newRow("not xml") << QByteArray("just some words\n");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
}

void TestXmlFile::loadBrokenFiles()
{
    QFETCH(QByteArray, content);
    TestFolder folder;
    folder.writeFile("broken.xml", content);
    BoxAnswerer answerer;
    QDomDocument doc;
    QVERIFY(!loadXmlDocument("broken.xml", &doc));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Load Error"));
    QVERIFY2(answerer.boxes.first().text.startsWith("broken.xml:"),
             qPrintable(answerer.boxes.first().text));
    QVERIFY(answerer.boxes.first().text.contains(QRegularExpression(" at line\\d+!$")));
    QCOMPARE(folder.readFile("broken.xml"), content);
}

void TestXmlFile::loadMissingFileIsSilent()
{
    TestFolder folder;
    BoxAnswerer answerer;
    QDomDocument doc;
    doc.setContent(QStringLiteral("<keep/>"));
    QVERIFY(!loadXmlDocument("missing.xml", &doc));
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("keep"));
}

void TestXmlFile::saveRoundTrip()
{
    TestFolder folder;
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<root><a value=\"中文|x\"><b/></a></root>")));
    QVERIFY(saveXmlDocument("out.xml", doc));
    const QByteArray written = folder.readFile("out.xml");
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n    <a"));
    QVERIFY(written.contains("\n        <b/>\n"));
    QDomDocument again;
    QVERIFY(loadXmlDocument("out.xml", &again));
    QCOMPARE(again.documentElement().firstChildElement("a").attribute("value"),
             QStringLiteral("中文|x"));
    QVERIFY(!again.documentElement().firstChildElement("a").firstChildElement("b").isNull());
}

void TestXmlFile::saveConvertsLatin1Declaration()
{
    TestFolder folder;
    folder.writeFile("latin.xml", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                             "<root name=\"caf\xe9\"/>\n"));
    QDomDocument doc;
    QVERIFY(loadXmlDocument("latin.xml", &doc));
    QVERIFY(saveXmlDocument("latin.xml", doc));
    const QByteArray written = folder.readFile("latin.xml");
    QCOMPARE(written.count("<?xml"), 1);
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    QVERIFY(written.contains("caf\xc3\xa9"));
}

void TestXmlFile::saveNullDocumentWritesEmptyFile()
{
    TestFolder folder;
    QDomDocument doc;
    QVERIFY(saveXmlDocument("empty.xml", doc));
    QVERIFY(folder.exists("empty.xml"));
    QCOMPARE(folder.readFile("empty.xml"), QByteArray());
}

void TestXmlFile::saveFailures_data()
{
    QTest::addColumn<QString>("target");
    // Running as root ignores read-only folders, so make the path itself impossible.
    QTest::newRow("path through a regular file") << "blocker/out.xml";
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("missing folder") << "nowhere/out.xml";
}

void TestXmlFile::saveFailures()
{
    QFETCH(QString, target);
    TestFolder folder;
    folder.writeFile("blocker", "x");
    QDir(folder.path()).mkdir("folder");
    folder.writeFile("folder/keep.txt", "keep");
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root/>"));
    QVERIFY(!saveXmlDocument(target, doc));
    QCOMPARE(folder.readFile("blocker"), QByteArray("x"));
    QCOMPARE(folder.readFile("folder/keep.txt"), QByteArray("keep"));
}

void TestXmlFile::childElementCreatesOnce()
{
    TestFolder folder;
    folder.addAllBundledModels();
    BoxAnswerer answerer;
    auto window = makeWindow();
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root><other/><tools x=\"1\"/></root>"));
    QDomElement root = doc.documentElement();
    QDomElement first = window->childElement(&doc, root, "serial");
    QDomElement second = window->childElement(&doc, root, "serial");
    QCOMPARE(first, second);
    QCOMPARE(root.elementsByTagName("serial").size(), 1);
    QCOMPARE(root.lastChild().toElement().tagName(), QStringLiteral("serial"));
    QDomElement tools = window->childElement(&doc, root, "tools");
    QCOMPARE(tools.attribute("x"), QStringLiteral("1"));
    QCOMPARE(root.firstChild().toElement().tagName(), QStringLiteral("other"));
}

void TestXmlFile::findOrCreateSearchesDescendants()
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root><a><deep n=\"1\"/></a><deep n=\"2\"/></root>"));
    QDomElement root = doc.documentElement();
    QCOMPARE(findOrCreateElementByTag(&doc, root, "deep").attribute("n"), QStringLiteral("1"));
    QDomElement made = findOrCreateElementByTag(&doc, root, "fresh");
    QCOMPARE(made.parentNode().toElement(), root);
    QCOMPARE(findOrCreateElementByTag(&doc, root, "fresh"), made);
}

QTEST_MAIN(TestXmlFile)
#include "tst_xmlfile.moc"
