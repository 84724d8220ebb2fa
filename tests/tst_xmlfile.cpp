/*
 * Qt Test cases for the XML loading, saving, size, character and escape helpers, and for the
 * window code that calls them. Each `_data` slot fills rows that the slot of the same name fetches
 * and checks. Each file test first makes a `TestFolder`, then names files inside it by relative
 * paths. It also makes a `BoxAnswerer`, which records every message box so the test can compare
 * its title and text instead of waiting on a dialog. Saves that need another user or a file size
 * limit run inside `exitCodeOf`, and the test reads their result from the exit code.
 */
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"
#include "xmlfile.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Builds depth opening `<a>` tags followed by depth closing ones, all on one line. For example,
// `nested(3)` is `<a><a><a></a></a></a>`, 7 bytes per level.
QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

// A document of depth elements, each inside the one before.
QDomDocument nestedDocument(int depth)
{
    QDomDocument doc;
    QDomNode parent = doc.appendChild(doc.createElement(QStringLiteral("n")));
    // The first element is made before the loop, so the loop adds depth - 1 more: 257 gives 257
    // elements, and a depth of 0 or 1 gives one.
    for (int i = 1; i < depth; ++i)
        parent = parent.appendChild(doc.createElement(QStringLiteral("n")));
    return doc;
}

// A document of rows elements, each with a value that says what it is.
QDomDocument rowsDocument(int rows, const QString &value)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    for (int i = 0; i < rows; ++i) {
        QDomElement row = doc.createElement(QStringLiteral("row"));
        row.setAttribute(QStringLiteral("value"),
                         QStringLiteral("%1 value of row %2").arg(value).arg(i));
        root.appendChild(row);
    }
    return doc;
}

} // namespace

// QTest runs these private slots in the order they are declared. Each `_data` slot feeds the table
// of the slot without the suffix.
class TestXmlFile : public QObject
{
    Q_OBJECT

private slots:
    void pickLanguage_data();
    void pickLanguage();
    void loadBrokenFiles_data();
    void loadBrokenFiles();
    void loadMissingFileIsSilent();
    void loadRefusals_data();
    void loadRefusals();
    void contentSize_data();
    void contentSize();
    void writesBackWhatItLoads();
    void nonXmlCharacters_data();
    void nonXmlCharacters();
    void escapedText_data();
    void escapedText();
    void escapedTextTakesEveryUnit();
    void saveRefusals_data();
    void saveRefusals();
    void saveKeepsWhatXmlHolds();
    void saveReplacesWholeFile_data();
    void saveReplacesWholeFile();
    void saveRoundTrip();
    void saveConvertsLatin1Declaration();
    void saveNullDocumentWritesEmptyFile();
    void saveFailures_data();
    void saveFailures();
    void saveRefusesWhatIsNoFile_data();
    void saveRefusesWhatIsNoFile();
    void documentTypeForEveryCaller_data();
    void documentTypeForEveryCaller();
    void childElementCreatesOnce();
    void findOrCreateSearchesDescendants();
};

void TestXmlFile::pickLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // English takes the part before the first bar and Chinese the part after it, with the language
    // name matched in any case.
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
    // An empty selected part gives an empty result, with no fall-back to the other language's
    // part.
    QTest::newRow("chinese empty middle") << "Chinese"
                                          << "A||C"
                                          << "";
    QTest::newRow("english empty first") << "English"
                                         << "|B"
                                         << "";
    QTest::newRow("chinese empty last") << "Chinese"
                                        << "A|"
                                        << "";
    // A text without a bar is the same for both languages.
    QTest::newRow("english no bar") << "English"
                                    << "A"
                                    << "A";
    QTest::newRow("chinese no bar") << "Chinese"
                                    << "A"
                                    << "A";
    // Any other language, the empty one included, gets the whole text with its bars.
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
    // Four kinds of content that cannot be parsed: nothing, a cut-off attribute, plain words, and
    // two top-level elements.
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
    // A file that exists but does not parse must give false and exactly one "Load Error" box,
    // whose text starts with the file name and a colon.
    QVERIFY(!loadXmlDocument("broken.xml", &doc));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Load Error"));
    QVERIFY2(answerer.boxes.first().text.startsWith("broken.xml:"),
             qPrintable(answerer.boxes.first().text));
    // No blank may stand between "line" and its number, the same form as "at line1!" in the
    // refusal rows.
    QVERIFY(answerer.boxes.first().text.contains(QRegularExpression(" at line\\d+!$")));
    // A failed load must leave the file's bytes as they were.
    QCOMPARE(folder.readFile("broken.xml"), content);
}

void TestXmlFile::loadMissingFileIsSilent()
{
    TestFolder folder;
    BoxAnswerer answerer;
    QDomDocument doc;
    // Seeded with `<keep/>`, so the test can see that the failed load did not touch the document.
    doc.setContent(QStringLiteral("<keep/>"));
    // A missing file gives false without any box, unlike a broken one.
    QVERIFY(!loadXmlDocument("missing.xml", &doc));
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("keep"));
}

void TestXmlFile::loadRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // The box text after "candidate.xml:", empty when the file loads.
    QTest::addColumn<QString>("refusal");
    // The size limit as decimal text, for the expected message of the row just past it.
    const QString limit = QString::number(kMaxXmlFileSize);
    // Kind says what is made under the name: the bundled model, a file with the row's content, a
    // folder or a pipe. The content column is used only for "file".
    QTest::newRow("model file") << "model" << QByteArray() << QString();
    QTest::newRow("256 levels") << "file" << nested(256) << QString();
    QTest::newRow("257 levels") << "file" << nested(257)
                                << "nested deeper than 256 levels at line1!";
    QTest::newRow("5,000 levels") << "file" << nested(5000)
                                  << "nested deeper than 256 levels at line1!";
    QTest::newRow("100,000 levels")
        << "file" << nested(100000) << "nested deeper than 256 levels at line1!";
    QTest::newRow("deep before a parse error") << "file" << QByteArray("<a>\n").repeated(300)
                                               << "nested deeper than 256 levels at line257!";
    // Wraps size - 7 copies of c in `<a>` and `</a>`, whose 7 bytes bring the total to exactly
    // size. For example, 10 with 'x' gives `<a>xxx</a>`.
    const auto filled = [](qint64 size, char c) {
        return "<a>" + QByteArray(size - 7, c) + "</a>";
    };
    // With 'x' the filler is text content, so the content size equals the file size: at
    // `kMaxXmlFileSize` the file loads, and one byte more is refused.
    QTest::newRow("at the size limit") << "file" << filled(kMaxXmlFileSize, 'x') << QString();
    QTest::newRow("one byte more")
        << "file" << filled(kMaxXmlFileSize + 1, 'x') << "larger than " + limit + " bytes!";
    // The blanks and line breaks between tags are layout, which the writer
    // makes anew: they count only towards the whole file.
    QTest::newRow("layout past the size limit")
        << "file" << filled(kMaxXmlFileSize + 1, '\n') << QString();
    // Blank filler counts only against `kMaxXmlFileBytes`, the whole-file limit: exactly that many
    // bytes load, and one more is refused with that number in the text.
    QTest::newRow("whole file at its limit")
        << "file" << filled(kMaxXmlFileBytes, ' ') << QString();
    QTest::newRow("whole file one byte more")
        << "file" << filled(kMaxXmlFileBytes + 1, ' ')
        << QStringLiteral("larger than %1 bytes!").arg(kMaxXmlFileBytes);
    const QByteArray declaration = "<?xml version=\"1.0\"?>\n";
    QTest::newRow("document type alone") << "file" << declaration + "<!DOCTYPE a>\n<a/>"
                                         << "holds a document type declaration at line2!";
    QTest::newRow("internal entity")
        << "file" << declaration + "<!DOCTYPE a [<!ENTITY e \"e\">]>\n<a v=\"&e;\">&e;</a>"
        << "holds a document type declaration at line2!";
    QTest::newRow("external entity")
        << "file" << declaration + "<!DOCTYPE a [\n<!ENTITY u SYSTEM \"u.txt\">\n]>\n<a>&u;</a>"
        << "holds a document type declaration at line4!";
    // 60 KB that would expand to 10 MB.
    QTest::newRow("entity past the size limit")
        << "file"
        << "<!DOCTYPE a [<!ENTITY k \"" + QByteArray(1000, 'k') + "\">]><a>" +
               QByteArray("&k;").repeated(10000) + "</a>"
        << "holds a document type declaration at line1!";
    // A folder and a pipe are refused as not regular files before anything is read.
    QTest::newRow("folder") << "folder" << QByteArray() << "not a regular file!";
    QTest::newRow("pipe") << "pipe" << QByteArray() << "not a regular file!";
}

// A file the builder should not get gives the "Load Error" box before it is
// read: the document stays as it was, the file too.
void TestXmlFile::loadRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    TestFolder folder;
    const QString name = QStringLiteral("candidate.xml");
    // Made only for the pipe kind. The test asks it through `isMade` and `wasOpened`.
    std::unique_ptr<WaitingFifo> fifo;
    if (kind == QLatin1String("model")) {
        // The bundled model is copied in and renamed to the candidate name, giving a real model
        // file that must load without a box.
        folder.addBundled(QStringLiteral("Model/RW6539.xml"));
        QVERIFY(QFile::rename(QStringLiteral("Model/RW6539.xml"), name));
    } else if (kind == QLatin1String("file")) {
        folder.writeFile(name, content);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(name));
    } else {
        // The pipe takes an absolute path, built from the folder's path.
        fifo = std::make_unique<WaitingFifo>(folder.path() + QLatin1Char('/') + name);
        QVERIFY(fifo->isMade());
    }
    BoxAnswerer answerer;
    QDomDocument doc;
    doc.setContent(QStringLiteral("<keep/>"));

    const bool loaded = loadXmlDocument(name, &doc);

    // An empty refusal means the load must succeed, replace the seeded document and show no box.
    if (refusal.isEmpty()) {
        QVERIFY(loaded);
        QVERIFY(answerer.boxes.isEmpty());
        QVERIFY(doc.documentElement().tagName() != QLatin1String("keep"));
        return;
    }
    QVERIFY(!loaded);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Load Error"));
    // The whole box text is compared, so each refusal in the rows must match the loader's wording
    // after "candidate.xml:" exactly.
    QCOMPARE(answerer.boxes.first().text, name + QLatin1Char(':') + refusal);
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("keep"));
    // The pipe must never have been opened, since opening a pipe to read waits for a writer. A
    // refused regular file must still hold its bytes.
    if (fifo)
        QVERIFY(!fifo->wasOpened());
    else if (kind == QLatin1String("file"))
        QCOMPARE(folder.readFile(name), content);
}

void TestXmlFile::contentSize_data()
{
    // The expected counts show that `xmlContentSize` drops blank-only runs before the first tag
    // and between tags. Attribute values keep their blanks, and so do text runs that hold any
    // other character.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("one element") << QByteArray("<a/>") << 4;
    // What remains is `<a>`, `<b/>` and `</a>`, so 3 + 4 + 4 = 11; the line breaks, blanks and tab
    // between them are dropped.
    QTest::newRow("indented") << QByteArray("<a>\n    <b/>\r\n\t</a>\n") << 11;
    QTest::newRow("blanks before the first tag") << QByteArray(" \n<a/>") << 4;
    QTest::newRow("text keeps its blanks") << QByteArray("<a> x </a>") << 10;
    // A run of only blanks between tags counts nothing, so `<a> </a>` counts as `<a></a>`, 7
    // bytes.
    QTest::newRow("blank text between tags") << QByteArray("<a> </a>") << 7;
    QTest::newRow("blanks in an attribute") << QByteArray("<a v=\" \n \"/>") << 12;
    // The x, the line break and the two blanks form one text run that holds a non-blank character,
    // so all 15 bytes count.
    QTest::newRow("blanks after a text") << QByteArray("<a>x\n  <b/></a>") << 15;
    // The declaration is 21 bytes and `<a/>` is 4, giving 25; the line breaks after each are
    // dropped.
    QTest::newRow("between tags of a declaration")
        << QByteArray("<?xml version=\"1.0\"?>\n<a/>\n") << 25;
}

void TestXmlFile::contentSize()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QCOMPARE(xmlContentSize(text), qsizetype(size));
}

// A model file of 12,000 rows without indentation holds 3 MB; written with
// the writer's indentation it has more than 4 MiB. What the loader took the
// writer writes back, and the loader takes that again.
void TestXmlFile::writesBackWhatItLoads()
{
    TestFolder folder;
    const QByteArray file = longPageModel("KM5639", 12000);
    // The generated file must stay under the content limit so that the first load is accepted.
    QVERIFY(file.size() < kMaxXmlFileSize);
    folder.writeFile(QStringLiteral("model.xml"), file);
    BoxAnswerer answerer;
    QDomDocument doc;
    QVERIFY(loadXmlDocument(QStringLiteral("model.xml"), &doc));
    QVERIFY(saveXmlDocument(QStringLiteral("model.xml"), doc));
    QVERIFY(answerer.boxes.isEmpty());
    const QByteArray written = folder.readFile(QStringLiteral("model.xml"));
    // Once saved, the file is past `kMaxXmlFileSize`, yet the second load must still pass, because
    // indentation does not count toward that limit.
    QVERIFY(written.size() > kMaxXmlFileSize);
    // Twelve blanks before a row: the writer indents four per level, as `saveRoundTrip` also
    // expects.
    QVERIFY(written.contains("\n            <row editor="));
    QDomDocument again;
    QVERIFY(loadXmlDocument(QStringLiteral("model.xml"), &again));
    QCOMPARE(again.elementsByTagName(QStringLiteral("row")).size(), 12000);
    QVERIFY(answerer.boxes.isEmpty());
}

void TestXmlFile::nonXmlCharacters_data()
{
    // Each row gives the index of the first UTF-16 unit an XML file cannot hold, or -1 when there
    // is none. Tab, LF, CR, DEL, U+FFFD and a paired surrogate are all accepted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("tab, LF, CR") << QStringLiteral("a\tb\nc\rd") << -1;
    QTest::newRow("Chinese and DEL") << QStringLiteral("中文\x7f") << -1;
    QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600b") << -1;
    QTest::newRow("U+FFFD") << QString(QChar(0xFFFD)) << -1;
    // One row for each control below U+0020 other than tab, LF and CR. "ok" comes before it, so
    // the index is always 2.
    for (ushort c = 0; c < 0x20; ++c) {
        if (c != 0x09 && c != 0x0A && c != 0x0D)
            QTest::addRow("U+%04X", c) << QStringLiteral("ok") + QChar(c) << 2;
    }
    QTest::newRow("U+FFFE") << QStringLiteral("x") + QChar(0xFFFE) << 1;
    QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << 0;
    // A surrogate without its partner is refused wherever it stands, even as the last unit.
    QTest::newRow("lone high surrogate") << QStringLiteral("x") + QChar(0xD83D) + "y" << 1;
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << 0;
    QTest::newRow("high surrogate at the end") << QStringLiteral("xy") + QChar(0xD83D) << 2;
}

void TestXmlFile::nonXmlCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(firstNonXmlCharacter(text), qsizetype(index));
}

void TestXmlFile::escapedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // Text an XML file can hold passes unchanged, including tab, CR, LF, Chinese and a surrogate
    // pair.
    QTest::newRow("plain") << "AT+VER?\t\r\n 中文"
                           << "AT+VER?\t\r\n 中文";
    // A unit the file cannot hold becomes a backslash, u and four lower-case hex digits.
    QTest::newRow("Ctrl+Z") << "Hi\x1a"
                            << "Hi\\u001a";
    QTest::newRow("NUL and U+FFFF") << QString(QChar(0)) + QChar(0xFFFF) << "\\u0000\\uffff";
    QTest::newRow("backslashes") << "\\u0041\\"
                                 << "\\\\u0041\\\\";
    QTest::newRow("surrogate pair") << "\U0001F600"
                                    << "\U0001F600";
    QTest::newRow("lone surrogates") << QString(QChar(0xDE00)) + QChar(0xD83D) << "\\ude00\\ud83d";
}

void TestXmlFile::escapedText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // Every row is checked both ways, so `xmlUnescapedText` must undo `xmlEscapedText` exactly.
    QCOMPARE(xmlEscapedText(text), escaped);
    QCOMPARE(xmlUnescapedText(escaped), text);
}

// Every UTF-16 unit, beside backslashes and the forms they take, comes back
// exactly from a text an XML file can hold. Hand-made forms that the escape
// never writes stand as written.
void TestXmlFile::escapedTextTakesEveryUnit()
{
    QString all;
    // Every one of the 65,536 units is followed by a backslash and "u00", so each also stands
    // right before text that looks like the start of an escape.
    for (uint c = 0; c <= 0xFFFF; ++c)
        all += QChar(char16_t(c)) + QStringLiteral("\\u00");
    const QString escaped = xmlEscapedText(all);
    // The escaped result must hold nothing an XML file refuses, and must unescape back to the
    // exact input.
    QCOMPARE(firstNonXmlCharacter(escaped), qsizetype(-1));
    QCOMPARE(xmlUnescapedText(escaped), all);
    // Forms the escape never writes stay as written: \x, fewer than four hex digits, a non-hex
    // digit or sign, and a trailing backslash.
    for (const QString &kept : {QStringLiteral("\\x41"), QStringLiteral("\\u12"),
                                QStringLiteral("\\u12G4 \\u+123"), QStringLiteral("a\\")})
        QCOMPARE(xmlUnescapedText(kept), kept);
    // The unescape reads upper- and lower-case hex alike.
    QCOMPARE(xmlUnescapedText(QStringLiteral("\\u00E9\\u00e9")), QStringLiteral("éé"));
}

void TestXmlFile::saveRefusals_data()
{
    QTest::addColumn<QDomDocument>("doc");
    QTest::addColumn<QString>("problem");

    QDomDocument attribute;
    attribute.setContent(QStringLiteral("<root><other><SendData/></other></root>"));
    // The attribute sits two levels down, so the message names it with the path
    // root/other/SendData.
    attribute.documentElement().firstChildElement().firstChildElement().setAttribute(
        "text", QStringLiteral("Hi") + QChar(0x1A));
    QTest::newRow("control character in an attribute")
        << attribute
        << "the attribute \"text\" of root/other/SendData holds the character U+001A, which "
           "an XML file cannot hold!";

    QDomDocument text;
    text.setContent(QStringLiteral("<root><a/></root>"));
    // The text node goes into `<a>`, and the message names that element as root/a.
    text.documentElement().firstChild().appendChild(
        text.createTextNode(QStringLiteral("x") + QChar(0xFFFF)));
    QTest::newRow("U+FFFF in a text")
        << text << "the text in root/a holds the character U+FFFF, which an XML file cannot hold!";

    QDomDocument comment;
    comment.setContent(QStringLiteral("<root/>"));
    // A comment is reported as "the text in" its parent element, the same wording as a text node.
    comment.documentElement().appendChild(comment.createComment(QString(QChar(0x01))));
    QTest::newRow("control character in a comment")
        << comment << "the text in root holds the character U+0001, which an XML file cannot hold!";

    QDomDocument name;
    name.setContent(QStringLiteral("<root/>"));
    // A bad character in an element name is reported against "the document", with no path.
    name.documentElement().appendChild(name.createElement(QStringLiteral("a") + QChar(0x1A)));
    QTest::newRow("control character in a name")
        << name << "the document holds the character U+001A, which an XML file cannot hold!";

    QDomImplementation implementation;
    // A document made with a document type is refused, because writing it would produce a DOCTYPE
    // the loader refuses.
    const QDomDocument typed = implementation.createDocument(
        QString(), QStringLiteral("root"),
        implementation.createDocumentType(QStringLiteral("root"), QString(),
                                          QStringLiteral("root.dtd")));
    QTest::newRow("document type") << typed << "it would hold a document type declaration!";

    QDomDocument reference;
    reference.setContent(QStringLiteral("<root/>"));
    // An entity reference needs a DOCTYPE to mean anything, so it gets the same refusal as a
    // document type.
    reference.documentElement().appendChild(reference.createEntityReference(QStringLiteral("u")));
    QTest::newRow("entity reference") << reference << "it would hold a document type declaration!";

    QTest::newRow("257 levels") << nestedDocument(257) << "it would nest deeper than 256 levels!";

    QDomDocument large;
    large.setContent(QStringLiteral("<root/>"));
    // One attribute of `kMaxXmlFileSize` characters, plus the element around it, already puts the
    // content over that limit.
    large.documentElement().setAttribute("v", QString(kMaxXmlFileSize, QLatin1Char('x')));
    QTest::newRow("larger than the loader takes")
        << large << QStringLiteral("it would be larger than %1 bytes!").arg(kMaxXmlFileSize);

    // Small content, but the indentation of 255 levels on every line of it.
    QDomDocument wide = nestedDocument(kMaxXmlDepth - 1);
    // Walks down to the last of the `kMaxXmlDepth - 1` nested elements, so each child added below
    // it sits at the deepest level the loader takes.
    QDomElement innermost = wide.documentElement();
    while (!innermost.firstChildElement().isNull())
        innermost = innermost.firstChildElement();
    // Each empty child is written on its own line behind about four blanks per level, at least 4 *
    // kMaxXmlDepth bytes. Adding one child per that many bytes until past `kMaxXmlFileBytes`
    // pushes the whole file over the limit, while its content stays small.
    for (qint64 laidOut = 0; laidOut <= kMaxXmlFileBytes; laidOut += 4 * kMaxXmlDepth)
        innermost.appendChild(wide.createElement(QStringLiteral("n")));
    QTest::newRow("whole file larger than the loader takes")
        << wide << QStringLiteral("it would be larger than %1 bytes!").arg(kMaxXmlFileBytes);
}

// What the loader would refuse or fail to parse is not written: the box says
// why, and the file keeps what it held.
void TestXmlFile::saveRefusals()
{
    QFETCH(QDomDocument, doc);
    QFETCH(QString, problem);
    TestFolder folder;
    // The target already holds `<old/>`, which must survive the refused save byte for byte.
    folder.writeFile("out.xml", "<old/>");
    BoxAnswerer answerer;
    QVERIFY(!saveXmlDocument("out.xml", doc));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Save Error"));
    QCOMPARE(answerer.boxes.first().text, "out.xml:" + problem);
    QCOMPARE(folder.readFile("out.xml"), QByteArray("<old/>"));
    // The folder must hold only out.xml, so a refused save leaves no other file behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"out.xml"});
}

// Tab, LF and CR in attributes, characters beyond the BMP and the deepest
// document the loader takes come back exactly.
void TestXmlFile::saveKeepsWhatXmlHolds()
{
    TestFolder folder;
    BoxAnswerer answerer;
    // Tab, LF and CR, a character beyond the BMP, and the five characters XML escapes must all
    // come back unchanged.
    const QString value = QStringLiteral("a\tb\nc\rd \U0001F600 <&>\"'");
    QDomDocument doc = nestedDocument(kMaxXmlDepth);
    doc.documentElement().setAttribute("v", value);
    QVERIFY(saveXmlDocument("out.xml", doc));
    QDomDocument again;
    QVERIFY(loadXmlDocument("out.xml", &again));
    QCOMPARE(again.documentElement().attribute("v"), value);
    // All `kMaxXmlDepth` nested elements must come back after the save and load.
    QCOMPARE(again.elementsByTagName("n").size(), kMaxXmlDepth);
    QVERIFY(answerer.boxes.isEmpty());
}

void TestXmlFile::saveReplacesWholeFile_data()
{
    QTest::addColumn<bool>("shared"); // the folder takes no new file
    QTest::addColumn<int>("oldRows");
    QTest::addColumn<int>("newRows");
    QTest::addColumn<int>("sizeLimit"); // the largest file the save may write; 0: no limit
    // The new text is both longer and shorter than the old one, so no tail of the old file may
    // remain after an in-place write.
    QTest::newRow("shared folder, longer than the old file") << true << 2 << 50 << 0;
    QTest::newRow("shared folder, shorter than the old file") << true << 50 << 2 << 0;
    // A full disk, as a file size limit: the new text stops part way.
    QTest::newRow("shared folder, write fails part way") << true << 10 << 400 << 4096;
    // Without the shared flag the folder takes new files. With 400 or 4000 rows the new text is
    // over the 4096-byte limit, which the test checks before saving.
    QTest::newRow("short text, write fails part way") << false << 10 << 400 << 4096;
    QTest::newRow("long text, write fails part way") << false << 10 << 4000 << 4096;
}

// The file holds the whole new text or, when the write fails, the old one as
// it was. In a shared install the file may be written but its folder takes no
// new file (so no temporary one): the save writes the file in place. Root
// writes into any folder, so there that save runs in a child process as
// "nobody".
void TestXmlFile::saveReplacesWholeFile()
{
    QFETCH(bool, shared);
    QFETCH(int, oldRows);
    QFETCH(int, newRows);
    QFETCH(int, sizeLimit);
    TestFolder folder;
    // The target lives in its own subfolder, so only that folder's permissions need changing for
    // the shared rows.
    QDir(folder.path()).mkdir("shared");
    // The old file is itself writer output, so the old and new texts differ only in their rows.
    const QByteArray old = xmlWrittenText(rowsDocument(oldRows, "old")).toUtf8();
    folder.writeFile("shared/out.xml", old);
    QDomDocument doc = rowsDocument(newRows, "new");
    // The same document saved in the open folder gives the exact bytes a successful save must
    // produce.
    QVERIFY(saveXmlDocument("expected.xml", doc));
    const QByteArray expected = folder.readFile("expected.xml");
    if (sizeLimit > 0)
        QVERIFY(old.size() < sizeLimit && expected.size() > sizeLimit);
    if (shared) {
        // The top folder gives others read and enter rights, so that "nobody" can reach the shared
        // subfolder.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
        // Others may write out.xml, but the shared folder below has no write bit for anyone, so a
        // user other than root can change the file yet add nothing beside it.
        QVERIFY(QFile::setPermissions("shared/out.xml", QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ReadOther | QFile::WriteOther));
        QVERIFY(QFile::setPermissions("shared", QFile::ReadOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
    }
    // Runs through `exitCodeOf`, which reads the exit code: 0 means saved and 1 means the save
    // returned false. 2 means the folder took a new file, 3 that the user could not be switched,
    // and 4 that the limit could not be set.
    const auto save = [&doc, shared, sizeLimit] {
        // Proof that the folder takes no new file, for whoever runs this.
        QFile probe(QStringLiteral("shared/probe"));
        // If the probe opens, the folder is not shared as the row needs, so the child quits with 2
        // instead of testing an ordinary save.
        if (shared && probe.open(QIODevice::WriteOnly))
            _exit(2);
        if (sizeLimit > 0) {
            // A write past the limit then fails with EFBIG instead of a signal.
            const rlimit limit = {rlim_t(sizeLimit), rlim_t(sizeLimit)};
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(4);
        }
        _exit(saveXmlDocument(QStringLiteral("shared/out.xml"), doc) ? 0 : 1);
    };
    int result = 0;
    // Root ignores the missing write bit, so the save runs as "nobody". The group is dropped
    // before the user, since a process that has given up root can no longer change its group.
    if (shared && geteuid() == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            QSKIP("running as root, and there is no user \"nobody\" to run the save as");
        result = exitCodeOf([&save, nobody] {
            if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                _exit(3);
            save();
        });
    } else {
        result = exitCodeOf(save);
    }
    // Gives the owner write access back on the shared folder, so its files can be read and removed
    // afterwards.
    QFile::setPermissions("shared", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only the rows with a size limit fail. There the old text must be intact and the save must
    // have returned false.
    const bool written = sizeLimit == 0;
    const QByteArray now = folder.readFile("shared/out.xml");
    QCOMPARE(now.size(), (written ? expected : old).size());
    QCOMPARE(now, written ? expected : old);
    QCOMPARE(result, written ? 0 : 1);
    // Hidden files are listed too, so no temporary file of any name may be left in the shared
    // folder.
    QCOMPARE(QDir(folder.path() + "/shared").entryList(QDir::Files | QDir::Hidden),
             QStringList{"out.xml"});
}

void TestXmlFile::saveRoundTrip()
{
    TestFolder folder;
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<root><a value=\"中文|x\"><b/></a></root>")));
    QVERIFY(saveXmlDocument("out.xml", doc));
    const QByteArray written = folder.readFile("out.xml");
    // The written file starts with a UTF-8 declaration and indents four blanks per level.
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
    // A Latin-1 file holding é as the single byte 0xE9.
    folder.writeFile("latin.xml", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                             "<root name=\"caf\xe9\"/>\n"));
    QDomDocument doc;
    QVERIFY(loadXmlDocument("latin.xml", &doc));
    QVERIFY(saveXmlDocument("latin.xml", doc));
    const QByteArray written = folder.readFile("latin.xml");
    // After loading and saving there must be one declaration, now saying UTF-8, and é as its two
    // UTF-8 bytes.
    QCOMPARE(written.count("<?xml"), 1);
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    QVERIFY(written.contains("caf\xc3\xa9"));
}

void TestXmlFile::saveNullDocumentWritesEmptyFile()
{
    TestFolder folder;
    // A default `QDomDocument` is null. Saving it must succeed and leave a file of zero bytes.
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
    // The parent folder does not exist, so the file cannot be created.
    QTest::newRow("missing folder") << "nowhere/out.xml";
}

void TestXmlFile::saveFailures()
{
    QFETCH(QString, target);
    TestFolder folder;
    // blocker is a regular file, so a path through it fails even for root. folder/keep.txt shows
    // that nothing else in the folder is touched.
    folder.writeFile("blocker", "x");
    QDir(folder.path()).mkdir("folder");
    folder.writeFile("folder/keep.txt", "keep");
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root/>"));
    QVERIFY(!saveXmlDocument(target, doc));
    QCOMPARE(folder.readFile("blocker"), QByteArray("x"));
    QCOMPARE(folder.readFile("folder/keep.txt"), QByteArray("keep"));
}

void TestXmlFile::saveRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("link");
    // Six rows: a pipe, a folder and a character device, each named directly and through a
    // symbolic link.
    for (const bool link : {false, true}) {
        for (const char *kind : {"pipe", "folder", "character device"})
            QTest::addRow("%s%s", link ? "link to a " : "", kind) << kind << link;
    }
}

// A target that is there but no regular file is neither written through nor
// replaced: the save says so and leaves it as it was.
void TestXmlFile::saveRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, link);
    TestFolder folder;
    // An absolute path in the file system's encoding, for the POSIX calls below.
    const QByteArray node = QFile::encodeName(folder.path() + QStringLiteral("/node"));
    int reader = -1;
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(mkfifo(node.constData(), 0644), 0);
        // A reader, so that a writer going through the pipe does not wait.
        reader = open(node.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("node")));
        folder.writeFile(QStringLiteral("node/keep.txt"), "keep");
    } else if (mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("no character device can be made here");
    }
    // The link holds the relative name node, which lies in the same folder as the link.
    const QString target = link ? QStringLiteral("link.xml") : QStringLiteral("node");
    if (link)
        QVERIFY(QFile::link(QStringLiteral("node"), target));
    // `lstat` describes the node itself, not where a link points, so the same inode and mode
    // afterwards show it was neither replaced nor changed in type.
    struct stat before = {};
    QCOMPARE(lstat(node.constData(), &before), 0);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root/>"));
    BoxAnswerer answerer;

    QVERIFY(!saveXmlDocument(target, doc));

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Save Error"));
    QCOMPARE(answerer.boxes.first().text, target + QStringLiteral(":not a regular file!"));
    struct stat after = {};
    QCOMPARE(lstat(node.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // The link must still point at node, so the save did not replace the link with a file either.
    if (link)
        QCOMPARE(QFileInfo(target).symLinkTarget(),
                 QFileInfo(QStringLiteral("node")).absoluteFilePath());
    // With `O_NONBLOCK`, a read of 0 means the pipe is empty and no writer holds it open, so the
    // save wrote nothing through it.
    if (reader >= 0) {
        char byte = 0;
        QCOMPARE(read(reader, &byte, 1), ssize_t(0));
        close(reader);
    }
    // The folder and the file inside it must be left as they were.
    if (kind == QLatin1String("folder"))
        QCOMPARE(folder.readFile(QStringLiteral("node/keep.txt")), QByteArray("keep"));
}

void TestXmlFile::documentTypeForEveryCaller_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("settings") << "Config/config.xml";
    QTest::newRow("catalogue") << "Model/module.xml";
    QTest::newRow("model") << "Model/KM5939.xml";
    QTest::newRow("tree") << "Model/tree.xml";
    // The import file is named by an absolute path, the form a file dialog answers with.
    QTest::newRow("import") << "import.xml";
}

// Every file the program reads goes through the one loader: with a document
// type declaration it gives the "Load Error" box, and is not used.
void TestXmlFile::documentTypeForEveryCaller()
{
    QFETCH(QString, file);
    TestFolder folder;
    folder.addAllBundledModels();
    QDir(folder.path()).mkdir(QStringLiteral("Config"));
    // The settings row gets a small config whose SendAddCR check uses &on;. Every other row starts
    // from the bundled KM5939 model, and the module and tree rows then switch to their own bundled
    // files.
    QByteArray content =
        file.startsWith(QLatin1String("Config/"))
            ? QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><other>"
                         "<SendAddCR check=\"&on;\"/></other></root>\n")
            : folder.readFile(QStringLiteral("Model/KM5939.xml"));
    if (file == QLatin1String("Model/module.xml") || file == QLatin1String("Model/tree.xml"))
        content = folder.readFile(file);
    QVERIFY(content.startsWith("<?xml"));
    content.insert(content.indexOf('\n') + 1, "<!DOCTYPE root [<!ENTITY on \"1\">]>\n");
    const QString name =
        file == QLatin1String("import.xml") ? folder.path() + QStringLiteral("/import.xml") : file;
    BoxAnswerer answerer;
    // The settings file is broken before `makeWindow`, so the window meets it while starting. The
    // others are broken only after the window has started without any box.
    if (file.startsWith(QLatin1String("Config/")))
        folder.writeFile(file, content);
    auto window = makeWindow();
    if (!file.startsWith(QLatin1String("Config/"))) {
        QVERIFY(answerer.boxes.isEmpty());
        folder.writeFile(file, content);
    }
    if (file == QLatin1String("Model/module.xml")) {
        // `moduleDoc` is cleared first, and `loadModuleXml` must then return false for the broken
        // catalogue.
        window->moduleDoc.clear();
        QVERIFY(!window->loadModuleXml(moduleFileName, &window->moduleDoc, sectionModuleAll));
    } else if (file == QLatin1String("Model/tree.xml")) {
        // The tree is read at every model load.
        window->ui->comboBox_8->setCurrentIndex(window->ui->comboBox_8->findText("KM5939"));
        // Choosing the model also reads the tree; refused, the tree leaves the channel tree with
        // no items.
        QCOMPARE(window->channelTree->topLevelItemCount(), 0);
    } else if (file == QLatin1String("Model/KM5939.xml")) {
        window->ui->comboBox_8->setCurrentIndex(window->ui->comboBox_8->findText("KM5939"));
        // With the model file refused, the window shows no tabs.
        QCOMPARE(window->ui->tabWidget_3->count(), 0);
    } else if (file == QLatin1String("import.xml")) {
        // The file dialog is answered with the broken file before the import action runs.
        answerer.queueFile(name);
        window->ui->actionImport->trigger();
        QVERIFY2(window->ui->textEdit->toPlainText().contains("Import Parameter: Failed!"),
                 qPrintable(window->ui->textEdit->toPlainText()));
    } else {
        // With the settings refused, `checkBox_5` stays unchecked.
        QVERIFY(!window->ui->checkBox_5->isChecked());
    }
    QStringList loadErrors;
    // Other boxes may come up along the way, so only "Load Error" boxes are counted: exactly one,
    // naming the file.
    for (const BoxAnswerer::Box &box : std::as_const(answerer.boxes)) {
        if (box.title == QLatin1String("Load Error"))
            loadErrors.append(box.text);
    }
    QCOMPARE(loadErrors, QStringList{name + ":holds a document type declaration at line2!"});
}

void TestXmlFile::childElementCreatesOnce()
{
    TestFolder folder;
    folder.addAllBundledModels();
    BoxAnswerer answerer;
    // A window is made because `childElement` is its member. The bundled models let it start
    // without a box.
    auto window = makeWindow();
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root><other/><tools x=\"1\"/></root>"));
    QDomElement root = doc.documentElement();
    // Asking twice for a missing child must create it once, append it as the last child, and
    // return the same element the second time.
    QDomElement first = window->childElement(&doc, root, "serial");
    QDomElement second = window->childElement(&doc, root, "serial");
    QCOMPARE(first, second);
    QCOMPARE(root.elementsByTagName("serial").size(), 1);
    QCOMPARE(root.lastChild().toElement().tagName(), QStringLiteral("serial"));
    // An existing child comes back with its attributes, and the other children keep their order.
    QDomElement tools = window->childElement(&doc, root, "tools");
    QCOMPARE(tools.attribute("x"), QStringLiteral("1"));
    QCOMPARE(root.firstChild().toElement().tagName(), QStringLiteral("other"));
}

void TestXmlFile::findOrCreateSearchesDescendants()
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<root><a><deep n=\"1\"/></a><deep n=\"2\"/></root>"));
    QDomElement root = doc.documentElement();
    // The search reaches descendants, not only children, and takes the first in document order:
    // the one inside `<a>` with n 1, before the direct child with n 2.
    QCOMPARE(findOrCreateElementByTag(&doc, root, "deep").attribute("n"), QStringLiteral("1"));
    // A missing tag is created as a direct child of root, and the next call finds it instead of
    // making another.
    QDomElement made = findOrCreateElementByTag(&doc, root, "fresh");
    QCOMPARE(made.parentNode().toElement(), root);
    QCOMPARE(findOrCreateElementByTag(&doc, root, "fresh"), made);
}

// `QTEST_MAIN` supplies `main`, which makes the application object and runs every slot of
// `TestXmlFile`.
QTEST_MAIN(TestXmlFile)
#include "tst_xmlfile.moc"
