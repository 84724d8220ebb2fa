#include "dataview.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr ViewBound kAll{INT_MAX, INT_MAX};

// The user state of a block that continues the line before it.
constexpr int kContinuedLine = 1;

// The characters that end a line of the document when inserted as text
// (Qt's frame marks among them).
bool isLineBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator || ch == QChar(0xFDD0) ||
           ch == QChar(0xFDD1);
}

// A scroll bar that repaints only when what it shows changes. A stream
// changes the range and the value at every frame, mostly without moving the
// slider by a pixel once the text is long, and a repaint of the bar (with
// every widget behind it) costs more than the new lines do. Qt's styles draw
// the bar from the slider's place alone; hover, press and enabling repaint it
// through their own events.
class QuietScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    // A frame first grows the range, which moves the slider off the end, and
    // then scrolls back to the end: held, the bar repaints once at release,
    // and only if the slider ends up elsewhere than it was shown.
    void hold() { held = true; }
    void release()
    {
        held = false;
        if (std::exchange(changedWhileHeld, false))
            repaintIfMoved(SliderValueChange);
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (held && change != SliderOrientationChange)
            changedWhileHeld = true;
        else
            repaintIfMoved(change);
    }

private:
    void repaintIfMoved(SliderChange change)
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, this);
        const bool empty = minimum() == maximum();
        if (change == SliderOrientationChange || slider != shownSlider || empty != shownEmpty) {
            shownSlider = slider;
            shownEmpty = empty;
            QScrollBar::sliderChange(change);
        }
    }

    QRect shownSlider;
    bool shownEmpty = true;
    bool held = false;
    bool changedWhileHeld = false;
};

// Holds the view's scroll bar for the time of a frame's drawing.
class ScrollBarHold
{
public:
    explicit ScrollBarHold(QScrollBar *bar) : bar(dynamic_cast<QuietScrollBar *>(bar))
    {
        if (this->bar)
            this->bar->hold();
    }
    ~ScrollBarHold()
    {
        if (bar)
            bar->release();
    }
    ScrollBarHold(const ScrollBarHold &) = delete;
    ScrollBarHold &operator=(const ScrollBarHold &) = delete;

private:
    QuietScrollBar *bar;
};

// Qt shapes a line's text when it lays the line out, and again whenever it
// paints the line or places the cursor in it, unless the line's layout keeps
// its glyphs. The newest lines, which a stream shows, keep them; the lines
// before them give them back, so that the history holds no more than it
// would without. changedBlock is the line this frame's text went into
// (below 0 when a cut took it).
void keepGlyphsOfNewestLines(QTextDocument *doc, int changedBlock)
{
    const int firstKept = qMax(0, doc->blockCount() - kGlyphLines);
    for (QTextBlock block = doc->findBlockByNumber(std::max({firstKept, changedBlock, 0}));
         block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    // The lines that kept glyphs until now end at the changed one.
    for (QTextBlock block = doc->findBlockByNumber(qMin(firstKept, changedBlock + 1) - 1);
         block.isValid() && block.layout()->cacheEnabled(); block = block.previous()) {
        block.layout()->setCacheEnabled(false);
        // A block's layout takes its text from the block: this only drops the
        // glyphs and lines, and the block is laid out again when next shown.
        block.layout()->setText(QString());
    }
}

// The plain text of doc between the positions from and to, without the
// breaks of continued lines.
QString receivedText(const QTextDocument *doc, int from, int to)
{
    // toPlainText gives one character for every position of the document.
    const QString plain = doc->toPlainText();
    QString text;
    text.reserve(to - from);
    int at = from;
    for (QTextBlock block = doc->findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.userState() != kContinuedLine)
            continue;
        const int lineBreak = block.position() - 1;
        text += QStringView(plain).mid(at, lineBreak - at);
        at = lineBreak + 1;
    }
    text += QStringView(plain).mid(at, to - at);
    return text;
}

} // namespace

bool dropOldestText(QTextDocument *doc, const ViewBound &bound)
{
    const int characters = doc->characterCount();
    const int lines = doc->blockCount();
    if (characters <= bound.maxCharacters && lines <= bound.maxLines)
        return false;

    int cut = 0;
    const int keptLines = bound.maxLines / 4 * 3;
    if (lines > keptLines)
        cut = doc->findBlockByNumber(lines - keptLines).position();
    const int keptCharacters = bound.maxCharacters / 4 * 3;
    if (characters - cut > keptCharacters) {
        cut = characters - keptCharacters;
        // On to the next line of the document (a continued line's next part
        // too) when that is near; a long line, which may hold nearly all of
        // the bound, is cut inside.
        const QTextBlock next = doc->findBlock(cut).next();
        if (next.isValid() && next.position() - cut <= kLongestLine)
            cut = next.position();
        else if (doc->characterAt(cut).isLowSurrogate())
            ++cut;
    }
    QTextCursor cursor(doc);
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // What the first line continued is gone.
    QTextBlock first = doc->firstBlock();
    if (first.userState() == kContinuedLine)
        first.setUserState(-1);
    return true;
}

TextSpan leadingSpan(QStringView text, const ViewBound &amount)
{
    TextSpan span;
    qsizetype &at = span.characters;
    while (at < text.size() && at < amount.maxCharacters && span.lineBreaks < amount.maxLines) {
        const QChar ch = text[at];
        const bool pair =
            at + 1 < text.size() && ((ch == u'\r' && text[at + 1] == u'\n') ||
                                     (ch.isHighSurrogate() && text[at + 1].isLowSurrogate()));
        if (isLineBreak(ch))
            ++span.lineBreaks;
        at += pair ? 2 : 1;
    }
    return span;
}

TextSpan dropOldestPieces(QStringList &pieces, const ViewBound &bound)
{
    const qsizetype keptLines = bound.maxLines / 4 * 3;
    const qsizetype keptCharacters = bound.maxCharacters / 4 * 3;
    // From the newest character back. The kept text starts after a line
    // break when that is near the cut, otherwise inside the line.
    TextSpan after;
    qsizetype lineStartPiece = -1;
    qsizetype lineStartAt = 0;
    TextSpan afterLineStart;
    qsizetype cutPiece = -1;
    qsizetype cutAt = 0;
    bool insideLine = false;
    TextSpan kept;
    for (qsizetype p = pieces.size() - 1; p >= 0 && cutPiece < 0; --p) {
        const QString &piece = pieces.at(p);
        for (qsizetype i = piece.size() - 1; i >= 0; --i) {
            const QChar ch = piece.at(i);
            if (isLineBreak(ch) &&
                !(ch == u'\r' && i + 1 < piece.size() && piece.at(i + 1) == u'\n')) {
                lineStartPiece = p;
                lineStartAt = i + 1;
                afterLineStart = after;
                if (++after.lineBreaks >= keptLines) {
                    cutPiece = p;
                    cutAt = i + 1;
                    kept = afterLineStart;
                    break;
                }
            }
            if (++after.characters > keptCharacters) {
                if (lineStartPiece >= 0 &&
                    keptCharacters - afterLineStart.characters <= kLongestLine) {
                    cutPiece = lineStartPiece;
                    cutAt = lineStartAt;
                    kept = afterLineStart;
                } else {
                    cutPiece = p;
                    cutAt = i + 1;
                    insideLine = true;
                    kept = TextSpan{keptCharacters, after.lineBreaks};
                }
                break;
            }
        }
    }
    if (cutPiece < 0)
        return after;
    pieces.erase(pieces.begin(), pieces.begin() + cutPiece);
    pieces.first().remove(0, cutAt);
    if (pieces.first().isEmpty())
        pieces.removeFirst();
    // Never the second half of a character alone.
    if (insideLine && !pieces.isEmpty() && pieces.first().at(0).isLowSurrogate()) {
        pieces.first().remove(0, 1);
        if (pieces.first().isEmpty())
            pieces.removeFirst();
        --kept.characters;
    }
    return kept;
}

DataView::DataView(QPlainTextEdit *view, const ViewBound &bound, const ViewBound &frameBudget)
    : QObject(view), view(view), bound(bound), frameBudget(frameBudget)
{
    // Undo would keep every dropped text; the view is read-only anyway.
    view->document()->setUndoRedoEnabled(false);
    view->setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
}

void DataView::append(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!pending.isEmpty() &&
        !(pending.last().endsWith(QLatin1Char('\r')) && text.startsWith(QLatin1Char('\n'))))
        pending.last() += text;
    else
        pending.append(text);
    waitingCharacters += text.size();
    waitingLineBreaks += leadingSpan(text, kAll).lineBreaks;
    if (waitingLineBreaks >= bound.maxLines || waitingCharacters > bound.maxCharacters) {
        const TextSpan kept = dropOldestPieces(pending, bound);
        waitingCharacters = kept.characters;
        waitingLineBreaks = kept.lineBreaks;
        emptyViewFirst = true;
    }
}

void DataView::draw()
{
    drawAtMost(kAll);
}

void DataView::drawFrame()
{
    drawAtMost(frameBudget);
}

void DataView::drawAtMost(ViewBound amount)
{
    if (pending.isEmpty() && !emptyViewFirst)
        return;
    QTextDocument *doc = view->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // Qt's plain-text layout asks for the whole viewport to be repainted at
    // every change of the line count. Text added at the end changes only the
    // last line and what follows it, and the scroll to the end moves the rest
    // by copy: the layout's requests are held back here and the changed part
    // is asked for below. A cut or an emptied view repaints everything.
    bool wholeView = emptyViewFirst;
    QSignalBlocker quiet(layout);
    const ScrollBarHold holdBar(view->verticalScrollBar());
    QTextCursor cursor(doc);
    // One edit block: one layout and one textChanged for all of it.
    cursor.beginEditBlock();
    if (!emptyViewFirst)
        continueLongLastLine(cursor);
    // Appending leaves everything before the last line's start as it was.
    const int changedFrom = doc->lastBlock().position();
    int changedBlock = doc->blockCount() - 1;
    if (std::exchange(emptyViewFirst, false)) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        changedBlock = 0;
    }
    cursor.movePosition(QTextCursor::End);
    while (!pending.isEmpty() && amount.maxCharacters > 0 && amount.maxLines > 0) {
        QString &piece = pending.first();
        const TextSpan span = leadingSpan(piece, amount);
        if (span.characters == piece.size()) {
            cursor.insertText(piece);
            pending.removeFirst();
        } else {
            cursor.insertText(piece.left(span.characters));
            piece.remove(0, span.characters);
        }
        amount.maxCharacters -= int(span.characters);
        amount.maxLines -= int(span.lineBreaks);
        waitingCharacters -= span.characters;
        waitingLineBreaks -= span.lineBreaks;
    }
    const int linesBeforeCut = doc->blockCount();
    if (dropOldestText(doc, bound)) {
        wholeView = true;
        changedBlock -= linesBeforeCut - doc->blockCount();
    }
    keepGlyphsOfNewestLines(doc, changedBlock);
    cursor.endEditBlock();
    quiet.unblock();
    // The scroll bars follow the new size before the scroll to the end.
    emit layout->documentSizeChanged(layout->documentSize());
    view->moveCursor(QTextCursor::End);
    QWidget *viewport = view->viewport();
    if (wholeView) {
        viewport->update();
        return;
    }
    QTextCursor changed(doc);
    changed.setPosition(changedFrom);
    const int top = view->cursorRect(changed).top();
    if (top < viewport->height())
        viewport->update(0, qMax(top, 0), viewport->width(), viewport->height() - qMax(top, 0));
}

void DataView::continueLongLastLine(QTextCursor &cursor)
{
    QTextDocument *doc = view->document();
    const QTextBlock last = doc->lastBlock();
    if (last.length() <= kLongestLine)
        return;
    // Laid out where the view has not done it since the last change (the
    // view hidden, or an edit just made).
    const QTextLayout *rows = last.layout();
    if (rows->lineCount() == 0)
        doc->documentLayout()->blockBoundingRect(last);
    // In one row (a view never shown has no width to wrap at) the line is
    // continued at its end.
    const int rowStart =
        rows->lineCount() > 1 ? rows->lineAt(rows->lineCount() - 1).textStart() : last.length() - 1;
    cursor.setPosition(last.position() + rowStart);
    // The continuation keeps the direction of the line it continues.
    QTextBlockFormat format = last.blockFormat();
    format.setLayoutDirection(last.textDirection());
    cursor.insertBlock(format);
    cursor.block().setUserState(kContinuedLine);
}

void DataView::joinShortLastContinuation()
{
    // The edits at the end act on the character before the last one: with
    // fewer than two characters in a continued last line, that character, or
    // both, are in the line before it.
    QTextBlock last = view->document()->lastBlock();
    while (last.userState() == kContinuedLine && last.length() - 1 < 2) {
        QTextCursor cursor(last);
        cursor.deletePreviousChar();
        last = view->document()->lastBlock();
    }
}

void DataView::removeBeforeLast(int count)
{
    draw();
    for (int i = 0; i < count; ++i) {
        joinShortLastContinuation();
        view->moveCursor(QTextCursor::End);
        view->moveCursor(QTextCursor::Left);
        view->textCursor().deletePreviousChar();
    }
}

QString DataView::text() const
{
    const QTextDocument *doc = view->document();
    return receivedText(doc, 0, doc->characterCount() - 1);
}

void DataView::clear()
{
    pending.clear();
    waitingCharacters = 0;
    waitingLineBreaks = 0;
    emptyViewFirst = false;
    view->clear();
}

void TailTextEdit::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    showLastLineAtEnd();
}

void TailTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    showLastLineAtEnd();
}

void TailTextEdit::showLastLineAtEnd()
{
    if (textCursor().atEnd())
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QMimeData *DataTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto *mime = new QMimeData;
    mime->setText(receivedText(document(), selection.selectionStart(), selection.selectionEnd()));
    return mime;
}
