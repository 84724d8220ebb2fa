// The Log and Data views: the bound on their history, and the Data view's
// text that waits for the next screen frame.
#include "dataview.h"
#include "framepacer.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include <climits>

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
    void leadingSpan_data();
    void leadingSpan();
    void dropOldestPieces_data();
    void dropOldestPieces();
    void frameDrawsAtMostItsBudget_data();
    void frameDrawsAtMostItsBudget();
    void framesCatchUpWhenTheStreamPauses();
    void slowStepLeavesTheNextFrameToTheRest();
    void editsActOnTheWaitingText();
    void dataClearDropsTheWaitingText();
    void longStreamKeepsTheNewestText_data();
    void longStreamKeepsTheNewestText();
    void logViewBound();
    void logViewCutInsideALongLine();
    void screenShowsWhatAFreshPaintShows();
    void onlyTheNewestLinesKeepTheirGlyphs();
    void scrolledBackViewShowsItsText();
    void countLabelFollowsItsFont();
    void longLinesKeepTheirTextAndEdits_data();
    void longLinesKeepTheirTextAndEdits();
    void longLineShowsItsRowsAsBefore();
    void cutInsideALongLineKeepsTheBound_data();
    void cutInsideALongLineKeepsTheBound();
    void editsAfterACutAtAContinuation();
    void copyGivesTheTextAsReceived_data();
    void copyGivesTheTextAsReceived();
    void viewShowsItsLastLineWhenLaidOut_data();
    void viewShowsItsLastLineWhenLaidOut();

private:
    QPlainTextEdit *data() const { return window->ui->textEdit_2; }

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
    // A line longer than a line of the document keeps its newest part: 1536
    // characters stay, not only the short line after it.
    const QString x(3000, u'x');
    QTest::newRow("characters, inside a long line")
        << x + "\nab" << 2048 << 100 << x.right(1532) + "\nab";
    // Less than a line of the document before a line start: on to it.
    const QString z(1200, u'z');
    QTest::newRow("characters, a short way before a line start")
        << QString(1000, u'x') + u'\n' + QString(1000, u'y') + u'\n' + z << 2048 << 100 << z;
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

    QPlainTextEdit reference;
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

void TestViews::leadingSpan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("lineBreaks");

    QTest::newRow("all of it") << "ab\ncd" << 100 << 100 << 5 << 1;
    QTest::newRow("ends after the last line break allowed") << "a\nb\nc\n" << 100 << 2 << 4 << 2;
    QTest::newRow("CR LF one line break") << "a\r\nb\rc" << 100 << 100 << 6 << 2;
    // A cut between CR and LF would make two line breaks of one.
    QTest::newRow("CR LF not parted") << "ab\r\ncd" << 3 << 100 << 4 << 1;
    QTest::newRow("surrogate pair not parted")
        << QStringLiteral("ab\U0001F600cd") << 3 << 100 << 4 << 0;
    QTest::newRow("paragraph separator")
        << QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b") << 100 << 100 << 3
        << 1;
    QTest::newRow("no characters") << "abc" << 0 << 100 << 0 << 0;
}

void TestViews::leadingSpan()
{
    QFETCH(QString, text);
    QFETCH(int, maxCharacters);
    QFETCH(int, maxLines);
    QFETCH(int, characters);
    QFETCH(int, lineBreaks);

    const TextSpan span = ::leadingSpan(text, ViewBound{maxCharacters, maxLines});
    QCOMPARE(span.characters, characters);
    QCOMPARE(span.lineBreaks, lineBreaks);
}

void TestViews::dropOldestPieces_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("within the bound")
        << QStringList{"ab\n", "cd"} << 100 << 4 << QStringList{"ab\n", "cd"};
    // As the view is cut: eight lines of a bound of four leave three.
    QTest::newRow("lines") << QStringList{"1\n2\n3\n", "4\n5\n6", "\n7\n8"} << 100 << 4
                           << QStringList{"6", "\n7\n8"};
    // A CR and the LF of the next piece stay apart: two line breaks.
    QTest::newRow("CR, then LF") << QStringList{"1\n2\n3\r", "\n4"} << 100 << 4
                                 << QStringList{"3\r", "\n4"};
    QTest::newRow("CR LF together")
        << QStringList{"1\r\n2\r\n3\r\n4\r\n5"} << 100 << 4 << QStringList{"3\r\n4\r\n5"};
    // Twelve characters may stay: the cut goes on to the next line start.
    QTest::newRow("characters, cut at a line start")
        << QStringList{"aaaa\nbb", "bb\ncccc\ndddd"} << 16 << 100 << QStringList{"cccc\ndddd"};
    QTest::newRow("characters, one line")
        << QStringList{"0123456789", "abcdefghij"} << 16 << 100 << QStringList{"89", "abcdefghij"};
    QTest::newRow("no half character")
        << QStringList{QStringLiteral("0123456\U0001F600abcdefghijk")} << 16 << 100
        << QStringList{"abcdefghijk"};
    QTest::newRow("no half character, pieces apart")
        << QStringList{QStringLiteral("0123456") + QChar(0xD83D),
                       QChar(0xDE00) + QStringLiteral("abcdefghijk")}
        << 16 << 100 << QStringList{"abcdefghijk"};
    // A line longer than a line of the document: 3072 characters stay, not
    // only the short lines after it.
    const QString x(4000, u'x');
    QTest::newRow("characters, inside a long line")
        << QStringList{x, "\nab\ncd"} << 4096 << 100 << QStringList{x.right(3066), "\nab\ncd"};
    // Less than a line of the document before a line start: on to it.
    const QString z(2500, u'z');
    QTest::newRow("characters, a short way before a line start")
        << QStringList{QString(1000, u'x') + u'\n' + QString(1000, u'y'), u'\n' + z} << 4096 << 100
        << QStringList{z};
    const QString y(3068, u'y');
    QTest::newRow("no half character, inside a long line")
        << QStringList{QString(1100, u'x') + QChar(0xD83D), QChar(0xDE00) + y + "\nab"} << 4096
        << 100 << QStringList{y + "\nab"};
}

void TestViews::dropOldestPieces()
{
    QFETCH(QStringList, pieces);
    QFETCH(int, maxCharacters);
    QFETCH(int, maxLines);
    QFETCH(QStringList, kept);

    const TextSpan span = ::dropOldestPieces(pieces, ViewBound{maxCharacters, maxLines});
    QCOMPARE(pieces, kept);
    // What stays is counted as the waiting text counts it, piece by piece.
    TextSpan counted;
    for (const QString &piece : std::as_const(kept)) {
        counted.characters += piece.size();
        counted.lineBreaks += ::leadingSpan(piece, ViewBound{INT_MAX, INT_MAX}).lineBreaks;
    }
    QCOMPARE(span.characters, counted.characters);
    QCOMPARE(span.lineBreaks, counted.lineBreaks);
}

void TestViews::frameDrawsAtMostItsBudget_data()
{
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("short lines") << QStringList{"a\nb\nc\nd\n", "e\nf\ng\nh\ni\nj\n"};
    QTest::newRow("one long line") << QStringList{"0123456789abcdefghij", "klmnopqrstuvwxyz"};
    QTest::newRow("CR LF at the budget's end") << QStringList{"abcdef\r\ngh\r\n\r", "\nij"};
    QTest::newRow("surrogate pair at the budget's end")
        << QStringList{QStringLiteral("abcdef\U0001F600gh"), QStringLiteral("\U0001F600")};
}

void TestViews::frameDrawsAtMostItsBudget()
{
    QFETCH(QStringList, pieces);

    const ViewBound budget{7, 3};
    QPlainTextEdit reference;
    QPlainTextEdit view;
    DataView owner(&view, kViewBound, budget);
    for (const QString &piece : pieces) {
        reference.moveCursor(QTextCursor::End);
        reference.insertPlainText(piece);
        owner.append(piece);
    }
    const QString all = reference.toPlainText();
    int lines = 1;
    int characters = 0;
    for (int frames = 0; owner.hasPending(); ++frames) {
        QVERIFY(frames < all.size());
        owner.drawFrame();
        const QString shown = view.toPlainText();
        // In order, nothing left out, and no more than the budget per frame
        // (one more character when a pair would be parted).
        QVERIFY2(all.startsWith(shown), qPrintable(shown));
        QVERIFY(view.document()->blockCount() - lines <= budget.maxLines);
        QVERIFY(shown.size() - characters <= budget.maxCharacters + 1);
        lines = view.document()->blockCount();
        characters = int(shown.size());
    }
    QCOMPARE(view.toPlainText(), all);
    QCOMPARE(view.document()->blockCount(), reference.document()->blockCount());
}

void TestViews::framesCatchUpWhenTheStreamPauses()
{
    QString stream;
    for (int n = 0; n < kFrameBudget.maxLines * 3; ++n)
        stream += QStringLiteral("%1\r\n").arg(n);
    // A frame after the last one is drawn at once.
    QTest::qWait(FramePacer::kFrameMs + 4);
    window->appendData(stream);
    // The first frame is drawn at once, and no more than its budget.
    QVERIFY(data()->document()->blockCount() <= kFrameBudget.maxLines + 1);
    QVERIFY(window->dataView->hasPending());
    // The next frames follow on their own.
    QTRY_VERIFY(!window->dataView->hasPending());
    QCOMPARE(data()->document()->blockCount(), kFrameBudget.maxLines * 3 + 1);
    QVERIFY(
        data()->toPlainText().endsWith(QStringLiteral("%1\n").arg(kFrameBudget.maxLines * 3 - 1)));
}

void TestViews::slowStepLeavesTheNextFrameToTheRest()
{
    // A step longer than a frame that asks for more (a stream the view has
    // not caught up with) must not run again before the event loop has had
    // a frame's time: the poll tick runs there.
    int runs = 0;
    FramePacer *pacer = nullptr;
    FramePacer slow(
        [&] {
            ++runs;
            QThread::msleep(FramePacer::kFrameMs + 4);
            if (runs < 3)
                pacer->request();
        },
        nullptr);
    pacer = &slow;
    slow.request();
    QCOMPARE(runs, 1);
    QVERIFY(slow.isRequested());
    slow.flush();
    QCOMPARE(runs, 2);
    QTRY_COMPARE(runs, 3);
    QVERIFY(!slow.isRequested());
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
    QTest::addColumn<bool>("outrunsTheFrames");

    // The window's own bound, with short lines.
    QTest::newRow("the Data view, short lines") << true << true << false;
    // Qt lays out a line whole at every insertion, so a line of megabytes takes
    // minutes: the stream without line breaks runs against a small bound.
    QTest::newRow("small bound, no line break") << false << false << false;
    QTest::newRow("small bound, short lines") << false << true << false;
    // One frame for each piece, each frame drawing a quarter of a piece: the
    // waiting text passes the bound again and again.
    QTest::newRow("frames outrun, no line break") << false << false << true;
    QTest::newRow("frames outrun, short lines") << false << true << true;
}

void TestViews::longStreamKeepsTheNewestText()
{
    QFETCH(bool, window);
    QFETCH(bool, lineBreaks);
    QFETCH(bool, outrunsTheFrames);

    constexpr qsizetype kPiece = 512;
    QPlainTextEdit plainView;
    const ViewBound bound = window ? kViewBound : ViewBound{16 * 1024, 500};
    const ViewBound budget{kPiece / 4, kPiece / 8 / 4};
    DataView *owner = window
                          ? this->window->dataView
                          : new DataView(&plainView, bound, outrunsTheFrames ? budget : kViewBound);
    QPlainTextEdit *view = window ? data() : &plainView;

    // Three times the bound, in pieces as the tick appends them; every piece
    // different, so that the kept text shows which pieces it came from.
    const qsizetype total =
        lineBreaks ? qsizetype(bound.maxLines) * 3 * 8 : qsizetype(bound.maxCharacters) * 3;
    QString stream;
    stream.reserve(total);
    for (int n = 0; stream.size() < total; ++n)
        stream += lineBreaks ? QStringLiteral("%1\n").arg(n, 7, 10, QLatin1Char('0'))
                             : QStringLiteral("<%1>").arg(n, 8, 10, QLatin1Char('0'));
    for (qsizetype at = 0; at < stream.size(); at += kPiece) {
        owner->append(stream.mid(at, kPiece));
        // What waits stays within the bound too.
        QVERIFY(owner->pendingCharacters() <= bound.maxCharacters);
        QVERIFY(owner->pendingLineBreaks() < bound.maxLines);
        if (outrunsTheFrames)
            owner->drawFrame();
        else if (at % (kPiece * 16) == 0)
            owner->draw();
    }
    while (owner->hasPending())
        owner->drawFrame();

    QTextDocument *doc = view->document();
    QVERIFY(doc->characterCount() <= bound.maxCharacters);
    QVERIFY(doc->blockCount() <= bound.maxLines);
    const QString kept = owner->text();
    // At least three quarters of the bound, and all of it the newest text;
    // a cut may go on to the next line of the document when that is near.
    if (lineBreaks)
        QVERIFY(doc->blockCount() >= bound.maxLines / 4 * 3);
    else
        QVERIFY(doc->characterCount() >= bound.maxCharacters / 4 * 3 - kLongestLine);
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

void TestViews::logViewCutInsideALongLine()
{
    // A long Log line, then short ones past the bound: the newest part of the
    // long line stays with them.
    const int longLine = kViewBound.maxCharacters / 4 + 64 * 1024;
    window->appendLog(QString(longLine, u'x'));
    const QString filler(500, u'-');
    QString last;
    for (qsizetype total = longLine + 1; total <= kViewBound.maxCharacters;
         total += last.size() + 1) {
        last = QString::number(total) + filler;
        window->appendLog(last);
    }
    QTextDocument *doc = window->ui->textEdit->document();
    QVERIFY(doc->characterCount() <= kViewBound.maxCharacters);
    QVERIFY(doc->characterCount() >= kViewBound.maxCharacters / 4 * 3 - kLongestLine);
    const QString kept = window->ui->textEdit->toPlainText();
    QVERIFY(kept.startsWith(u'x'));
    QVERIFY(kept.endsWith(u'\n' + last + u'\n'));
}

void TestViews::screenShowsWhatAFreshPaintShows()
{
    // A stream repaints only the new lines of the Data view, its scroll bar
    // when the slider moves and the count label: what is on the screen after
    // many such frames must be what painting the window afresh gives.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList pieces{QStringLiteral("first line\r\n"), QStringLiteral("a line cut "),
                       QStringLiteral("in two\r\n"), QString(400, QLatin1Char('w')) + "\r\n"};
    for (int n = 0; n < 80; ++n)
        pieces << QStringLiteral("line %1 of the stream\r\n").arg(n);
    pieces << QStringLiteral("a tail") << QStringLiteral(" that grows") << QStringLiteral("\r")
           << QStringLiteral("\nlast");
    for (const QString &piece : std::as_const(pieces)) {
        window->receivedByteCount += piece.size();
        window->appendData(piece);
        window->updateStatusBarSoon();
        // Each piece in a frame of its own.
        QTest::qWait(FramePacer::kFrameMs + 2);
    }
    QTRY_VERIFY(!window->dataView->hasPending());
    QTRY_COMPARE(window->receiveCountLabel->text(),
                 QStringLiteral("Receive:%1 bytes").arg(window->receivedByteCount));
    QTest::qWait(FramePacer::kFrameMs * 2);

    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    const QImage fresh = window->grab().toImage();
    QCOMPARE(screen.size(), fresh.size());
    QCOMPARE(screen.convertToFormat(QImage::Format_RGB32),
             fresh.convertToFormat(QImage::Format_RGB32));
}

void TestViews::onlyTheNewestLinesKeepTheirGlyphs()
{
    // Frames of every size, a burst far past the kept lines among them, and
    // cuts of the bound: whatever the history, only its newest lines keep
    // their glyphs, so that memory follows the bound as before.
    QPlainTextEdit view;
    view.resize(400, 300);
    DataView dataView(&view, ViewBound{1 << 20, 1200});
    int n = 0;
    for (const int lines : {1, 3, kGlyphLines + 44, 2, 1000, 5, 0, 40, 700, 1}) {
        QString text;
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("line %1\r\n").arg(n++);
        text += QStringLiteral("part");
        dataView.append(text);
        dataView.draw();
        const QTextDocument *doc = view.document();
        const int firstKept = qMax(0, doc->blockCount() - kGlyphLines);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            if (block.layout()->cacheEnabled() != (block.blockNumber() >= firstKept))
                QFAIL(qPrintable(QStringLiteral("after %1 lines: block %2 of %3")
                                     .arg(n)
                                     .arg(block.blockNumber())
                                     .arg(doc->blockCount())));
        }
    }
}

void TestViews::scrolledBackViewShowsItsText()
{
    // Older lines give their glyphs back and are laid out again when shown:
    // scrolled back, the view shows what the same text given at once shows.
    // (The glyphs go with setText on the block's layout, which Qt lays out
    // from the block's own text; this fails should that ever change.)
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (int frame = 0; frame < 120; ++frame) {
        QString text;
        for (int i = 0; i < 5; ++i)
            text += QStringLiteral("frame %1, line %2 of the stream\r\n").arg(frame).arg(i);
        window->appendData(text);
        window->flushDrawing();
        QCoreApplication::processEvents();
    }
    QScrollBar *bar = data()->verticalScrollBar();
    QList<QImage> streamed;
    const QList<int> places{0, bar->maximum() / 3, bar->maximum() - kGlyphLines / 2};
    for (const int place : places) {
        bar->setValue(place);
        streamed << data()->viewport()->grab().toImage();
    }
    data()->setPlainText(data()->toPlainText());
    for (qsizetype i = 0; i < places.size(); ++i) {
        bar->setValue(places[i]);
        QCOMPARE(data()->viewport()->grab().toImage(), streamed[i]);
    }
}

void TestViews::countLabelFollowsItsFont()
{
    // A new count that changes only digits leaves the label where it is; a
    // new font lays the status bar out again.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QLabel *label = window->receiveCountLabel;
    window->receivedByteCount = 5;
    window->updateStatusBar();
    QTest::qWait(FramePacer::kFrameMs * 2);
    const int height = label->height();
    label->setStyleSheet(QStringLiteral("font: 30pt"));
    window->receivedByteCount = 6;
    window->updateStatusBar();
    QTRY_VERIFY(label->height() > height);
    QVERIFY(label->height() >= label->sizeHint().height());
    QCOMPARE(label->text(), QStringLiteral("Receive:6 bytes"));
}

void TestViews::longLinesKeepTheirTextAndEdits_data()
{
    QTest::addColumn<bool>("shown");
    // Shown, a line is continued from the start of its last row; a view never
    // shown has no width to wrap at and continues it at its end.
    QTest::newRow("shown") << true;
    QTest::newRow("never shown") << false;
}

void TestViews::longLinesKeepTheirTextAndEdits()
{
    // Hex text streamed in chunks of every size, sometimes with a line break,
    // and the engine's edits at the end between them: the view's text is
    // what the same text and edits give in one string, where "the character
    // before the last one" goes; and no line the frames lay out grows long.
    QFETCH(bool, shown);
    QPlainTextEdit view;
    view.resize(200, 120);
    if (shown) {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    DataView dataView(&view);
    QString expected;
    QRandomGenerator generator(15);
    for (int step = 0; step < 300; ++step) {
        if (generator.bounded(4) == 0) {
            const int count = 1 + generator.bounded(12);
            dataView.removeBeforeLast(count);
            for (int i = 0; i < count && expected.size() >= 2; ++i)
                expected.remove(expected.size() - 2, 1);
        } else {
            QString chunk;
            const int bytes = 1 + generator.bounded(500);
            for (int i = 0; i < bytes; ++i)
                chunk += QString::number(generator.bounded(256), 16).rightJustified(2, u'0') + u' ';
            if (generator.bounded(10) == 0)
                chunk += u'\n';
            expected += chunk;
            dataView.append(chunk);
            dataView.draw();
        }
        QCOMPARE(dataView.text(), expected);
        QVERIFY(view.document()->lastBlock().length() <= kLongestLine + 1501);
    }
    QVERIFY(view.document()->blockCount() > 20);
}

void TestViews::longLineShowsItsRowsAsBefore()
{
    // A line continued in a new line of the document from the start of its
    // last row shows the rows the whole line shows.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QString sent;
    for (int frame = 0; frame < 40; ++frame) {
        QString piece;
        for (int i = 0; i < 200; ++i)
            piece += QString::number((frame * 200 + i) % 256, 16).rightJustified(2, u'0') + u' ';
        sent += piece;
        window->appendData(piece);
        window->flushDrawing();
        QCoreApplication::processEvents();
    }
    QVERIFY(data()->document()->blockCount() > 1);
    QCOMPARE(window->dataView->text(), sent);
    const QImage continued = data()->viewport()->grab().toImage();
    data()->setPlainText(sent);
    QCOMPARE(data()->document()->blockCount(), 1);
    QCOMPARE(data()->viewport()->grab().toImage(), continued);
}

void TestViews::cutInsideALongLineKeepsTheBound_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("drawn");

    // A long "Receive as HEX" session without "Receive add LF", then "Receive
    // add LF" checked: its short lines take the text past the bound.
    QTest::newRow("drawn, never shown") << false << true;
    QTest::newRow("drawn, shown") << true << true;
    // All of it still waiting for the frames.
    QTest::newRow("waiting") << false << false;
}

void TestViews::cutInsideALongLineKeepsTheBound()
{
    QFETCH(bool, shown);
    QFETCH(bool, drawn);

    QPlainTextEdit view;
    view.resize(400, 200);
    if (shown) {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    DataView dataView(&view);
    QString stream;
    stream.reserve(kViewBound.maxCharacters + 1024);
    const auto receive = [&](const QString &text) {
        stream += text;
        dataView.append(text);
        if (drawn)
            dataView.draw();
    };
    QString hex;
    for (int byte = 0; byte < 256; ++byte)
        hex += QString::number(byte, 16).toUpper().rightJustified(2, u'0') + u' ';
    // Frames of a fast stream, each one different.
    for (int n = 0; stream.size() < kViewBound.maxCharacters - 16 * 1024; ++n)
        receive(QString::number(n, 16).toUpper().rightJustified(6, u'0') + u' ' + hex.repeated(4));
    // Continued, when drawn.
    QVERIFY(!drawn || view.document()->blockCount() > 1);
    for (int n = 0; stream.size() <= kViewBound.maxCharacters + 64; n += 8) {
        QString lines;
        for (int i = n; i < n + 8; ++i)
            lines += QStringLiteral("%1 \n").arg(i, 8, 16, QLatin1Char('0'));
        receive(lines);
    }
    while (dataView.hasPending())
        dataView.drawFrame();

    QVERIFY(view.document()->characterCount() <= kViewBound.maxCharacters);
    const QString kept = dataView.text();
    QVERIFY(stream.endsWith(kept));
    // Three quarters of the bound, less what lay before a near line start.
    QVERIFY2(kept.size() >= kViewBound.maxCharacters / 4 * 3 - kLongestLine,
             qPrintable(QString::number(kept.size())));

    // The edits at the end act on what stays.
    QString edited = kept;
    dataView.removeBeforeLast(3);
    for (int i = 0; i < 3; ++i)
        edited.remove(edited.size() - 2, 1);
    QCOMPARE(dataView.text(), edited);

    if (shown) {
        // Scrolled back to the cut, the view shows what the same text given
        // at once shows.
        QCoreApplication::processEvents();
        view.verticalScrollBar()->setValue(0);
        const QImage cut = view.viewport()->grab().toImage();
        view.setPlainText(view.toPlainText());
        view.verticalScrollBar()->setValue(0);
        QCOMPARE(view.viewport()->grab().toImage(), cut);
    }
}

void TestViews::editsAfterACutAtAContinuation()
{
    // The cut leaves only the part that continued a long line; the edits at
    // the end then take that part down to its last character and on.
    QPlainTextEdit view;
    DataView dataView(&view, ViewBound{1200, 100});
    dataView.append(QString(1100, u'x'));
    dataView.draw();
    const QString part = QStringLiteral("0123456789").repeated(20);
    dataView.append(part);
    dataView.draw();
    QCOMPARE(dataView.text(), part);
    dataView.removeBeforeLast(int(part.size()));
    QCOMPARE(dataView.text(), QStringLiteral("9"));
}

void TestViews::copyGivesTheTextAsReceived_data()
{
    QTest::addColumn<QStringList>("pieces");
    // The first line of the document that continues the one before it.
    QTest::addColumn<int>("continuedLine");

    QStringList hex;
    for (int frame = 0; frame < 16; ++frame) {
        QString piece;
        for (int i = 0; i < 230; ++i)
            piece += QString::number((frame * 230 + i) % 256, 16).rightJustified(2, u'0') + u' ';
        hex << piece;
    }
    QTest::newRow("hex without line breaks") << hex << 1;
    const QString base64 = QByteArray(2760, 'q').toBase64();
    QTest::newRow("a long line among short ones")
        << QStringList{"first\r\n", base64.left(1000), base64.mid(1000, 1500), base64.mid(2500),
                       "\r\nlast"}
        << 2;
}

void TestViews::copyGivesTheTextAsReceived()
{
    QFETCH(QStringList, pieces);
    QFETCH(int, continuedLine);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QPlainTextEdit reference;
    for (const QString &piece : std::as_const(pieces)) {
        reference.moveCursor(QTextCursor::End);
        reference.insertPlainText(piece);
        window->appendData(piece);
        window->flushDrawing();
        QCoreApplication::processEvents();
    }
    const QString shown = reference.toPlainText();
    QTextDocument *doc = data()->document();
    QVERIFY(doc->blockCount() > reference.document()->blockCount());

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QTest::keyClick(data(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), shown);

    // A part across the break before a continued line: the lines before it
    // are the received ones, so its place in the text is its place here.
    const int start = doc->findBlockByNumber(continuedLine).position() - 10;
    QTextCursor part(doc);
    part.setPosition(start);
    part.setPosition(start + 20, QTextCursor::KeepAnchor);
    data()->setTextCursor(part);
    QTest::keyClick(data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), shown.mid(start, 19));
}

void TestViews::viewShowsItsLastLineWhenLaidOut_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("smaller");

    // The window opens on the Data tab: the Log page is laid out only when
    // its tab is first clicked.
    QTest::newRow("Log, first shown") << 0 << false << true << false;
    // A hidden page keeps its size until it is shown again.
    QTest::newRow("Log, window made smaller while hidden") << 0 << true << true << true;
    QTest::newRow("Data, window made smaller while hidden") << 1 << true << true << true;
    QTest::newRow("Data, window made smaller while showing") << 1 << true << false << true;
}

void TestViews::viewShowsItsLastLineWhenLaidOut()
{
    QFETCH(int, tab);
    QFETCH(bool, shownBefore);
    QFETCH(bool, hidden);
    QFETCH(bool, smaller);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTabWidget *tabs = window->ui->tabWidget;
    if (shownBefore) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    tabs->setCurrentIndex(hidden ? 1 - tab : tab);
    for (int n = 0; n < 60; ++n) {
        const QString line = QStringLiteral("line %1 of a view that outgrows its page").arg(n);
        if (tab == 0) {
            window->appendLog(line);
        } else {
            window->appendData(line + QStringLiteral("\r\n"));
            window->flushDrawing();
        }
    }
    if (smaller) {
        window->resize(window->width() - 200, window->height() - 200);
        QCoreApplication::processEvents();
    }
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    QCOMPARE(tabs->currentIndex(), tab);
    QCoreApplication::processEvents();

    const QPlainTextEdit *view = tab == 0 ? window->ui->textEdit : data();
    const QScrollBar *scroll = view->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
}

QTEST_MAIN(TestViews)
#include "tst_views.moc"
