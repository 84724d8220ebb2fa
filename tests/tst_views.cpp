// The Log and Data views: the bound on their history, and the Data view's
// text that waits for the next screen frame.
#include "dataview.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

class TestViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dropOldestText_data();
    void dropOldestText();
    void waitingTextDrawnAsInsertedOneByOne_data();
    void waitingTextDrawnAsInsertedOneByOne();
    void editsActOnTheWaitingText();
    void dataClearDropsTheWaitingText();
    void longStreamKeepsTheNewestText_data();
    void longStreamKeepsTheNewestText();
    void logViewBound();

private:
    QTextEdit *data() const { return window->ui->textEdit_2; }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<MainWindow> window;
};

void TestViews::init()
{
    folder = std::make_unique<TestFolder>();
    folder->addBundled(QStringLiteral("Model/module.xml"));
    answerer = std::make_unique<BoxAnswerer>();
    window = makeWindow();
}

void TestViews::cleanup()
{
    window.reset();
    answerer.reset();
    folder.reset();
}

void TestViews::dropOldestText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("kept");

    QTest::newRow("within the bound") << "ab\ncd" << 6 << 2 << "ab\ncd";
    // Eight lines of a bound of four: three quarters, three lines, stay.
    QTest::newRow("lines") << "1\n2\n3\n4\n5\n6\n7\n8" << 100 << 4 << "6\n7\n8";
    // 21 characters (the document's own end counts) of a bound of 16: 12 stay,
    // cut at the start of the line after the cut.
    QTest::newRow("characters, cut at a line start")
        << "aaaa\nbbbb\ncccc\ndddd" << 16 << 100 << "cccc\ndddd";
    QTest::newRow("characters, one line") << "0123456789abcdefghij" << 16 << 100 << "9abcdefghij";
    // The cut would fall between the halves of a surrogate pair.
    QTest::newRow("no half character")
        << QStringLiteral("01234567\U0001F600abcdefghij") << 16 << 100 << "abcdefghij";
}

void TestViews::dropOldestText()
{
    QFETCH(QString, text);
    QFETCH(int, maxCharacters);
    QFETCH(int, maxLines);
    QFETCH(QString, kept);

    QTextDocument doc;
    doc.setPlainText(text);
    const bool dropped = ::dropOldestText(&doc, ViewBound{maxCharacters, maxLines});
    QCOMPARE(doc.toPlainText(), kept);
    QCOMPARE(dropped, kept != text);
}

void TestViews::waitingTextDrawnAsInsertedOneByOne_data()
{
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("plain") << QStringList{"AB", "CD"};
    // A CR and an LF inserted apart make two line breaks, together one.
    QTest::newRow("CR, then LF") << QStringList{"OK\r", "\nnext"};
    QTest::newRow("CR LF together") << QStringList{"OK\r\n", "next"};
    QTest::newRow("LF, then CR") << QStringList{"a\n", "\rb", "\r", "\r\n"};
    QTest::newRow("surrogate halves apart")
        << QStringList{QStringLiteral("x") + QChar(0xD83D), QChar(0xDE00) + QStringLiteral("y")};
    QTest::newRow("empty pieces") << QStringList{"", "a", "", "b"};
}

void TestViews::waitingTextDrawnAsInsertedOneByOne()
{
    QFETCH(QStringList, pieces);

    QTextEdit reference;
    for (const QString &piece : pieces) {
        reference.moveCursor(QTextCursor::End);
        reference.insertPlainText(piece);
        window->appendData(piece);
    }
    drawPending(window.get());
    QCOMPARE(data()->toPlainText(), reference.toPlainText());
    QCOMPARE(data()->document()->blockCount(), reference.document()->blockCount());
    QVERIFY(data()->textCursor().atEnd());
}

void TestViews::editsActOnTheWaitingText()
{
    window->appendData(QStringLiteral("XY"));
    drawPending(window.get());
    // Z and the BS wait for the frame; the edit still sees them after XY.
    window->appendData(QStringLiteral("Z\b"));
    window->dataView->removeBeforeLast(2);
    QCOMPARE(data()->toPlainText(), QStringLiteral("X\b"));

    // An edit past the start of the text deletes nothing more.
    window->dataView->removeBeforeLast(5);
    QCOMPARE(data()->toPlainText(), QStringLiteral("\b"));
}

void TestViews::dataClearDropsTheWaitingText()
{
    window->appendData(QStringLiteral("shown"));
    drawPending(window.get());
    window->appendData(QStringLiteral("waiting"));
    window->ui->pushButton_3->click();
    drawPending(window.get());
    QCOMPARE(data()->toPlainText(), QString());
    // Clearing does not bring the undo history back, which would keep every
    // text the bound drops.
    QVERIFY(!data()->document()->isUndoRedoEnabled());
    QVERIFY(!window->ui->textEdit->document()->isUndoRedoEnabled());
}

void TestViews::longStreamKeepsTheNewestText_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("lineBreaks");

    // The window's own bound, with short lines.
    QTest::newRow("the Data view, short lines") << true << true;
    // Qt lays out a line whole at every insertion, so a line of megabytes takes
    // minutes: the stream without line breaks runs against a small bound.
    QTest::newRow("small bound, no line break") << false << false;
    QTest::newRow("small bound, short lines") << false << true;
}

void TestViews::longStreamKeepsTheNewestText()
{
    QFETCH(bool, window);
    QFETCH(bool, lineBreaks);

    QTextEdit plainView;
    const ViewBound bound = window ? kViewBound : ViewBound{16 * 1024, 500};
    DataView *owner = window ? this->window->dataView : new DataView(&plainView, bound);
    QTextEdit *view = window ? data() : &plainView;

    // Three times the bound, in pieces as the tick appends them; every piece
    // different, so that the kept text shows which pieces it came from.
    const qsizetype total =
        lineBreaks ? qsizetype(bound.maxLines) * 3 * 8 : qsizetype(bound.maxCharacters) * 3;
    QString stream;
    stream.reserve(total);
    for (int n = 0; stream.size() < total; ++n)
        stream += lineBreaks ? QStringLiteral("%1\n").arg(n, 7, 10, QLatin1Char('0'))
                             : QStringLiteral("<%1>").arg(n, 8, 10, QLatin1Char('0'));
    constexpr qsizetype kPiece = 512;
    for (qsizetype at = 0; at < stream.size(); at += kPiece) {
        owner->append(stream.mid(at, kPiece));
        if (at % (kPiece * 16) == 0)
            owner->draw();
    }
    owner->draw();

    QTextDocument *doc = view->document();
    QVERIFY(doc->characterCount() <= bound.maxCharacters);
    QVERIFY(doc->blockCount() <= bound.maxLines);
    const QString kept = doc->toPlainText();
    // At least three quarters of the bound, and all of it the newest text.
    if (lineBreaks)
        QVERIFY(doc->blockCount() >= bound.maxLines / 4 * 3);
    else
        QVERIFY(doc->characterCount() >= bound.maxCharacters / 4 * 3);
    QVERIFY(stream.endsWith(kept));
    if (lineBreaks)
        QCOMPARE(stream.at(stream.size() - kept.size() - 1), QLatin1Char('\n'));
}

void TestViews::logViewBound()
{
    const int lines = kViewBound.maxLines + kViewBound.maxLines / 2;
    for (int i = 0; i < lines; ++i)
        window->appendLog(QString::number(i));
    QTextDocument *doc = window->ui->textEdit->document();
    QVERIFY(doc->blockCount() <= kViewBound.maxLines);
    QVERIFY(doc->blockCount() >= kViewBound.maxLines / 4 * 3);
    // The newest lines stay, each ending with its line break.
    QVERIFY(window->ui->textEdit->toPlainText().endsWith(
        QStringLiteral("%1\n%2\n").arg(lines - 2).arg(lines - 1)));
    QVERIFY(window->ui->textEdit->textCursor().atEnd());
}

QTEST_MAIN(TestViews)
#include "tst_views.moc"
