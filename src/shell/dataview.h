#ifndef DATAVIEW_H
#define DATAVIEW_H

#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>

class QMimeData;
class QTextCursor;
class QTextDocument;

// An amount of text: characters (line breaks included) and lines. As a view's
// bound, the newest text it keeps, whichever limit is reached first.
struct ViewBound
{
    int maxCharacters;
    int maxLines;
};

// The bound of the Log and Data views: 4 Mi characters or 50000 lines.
inline constexpr ViewBound kViewBound{4 * 1024 * 1024, 50000};

// What one screen frame draws into the Data view at most. Qt takes a few
// microseconds to insert a line, so a stream faster than this lets the view
// fall behind the counts rather than the poll tick fall behind the stream.
inline constexpr ViewBound kFrameBudget{64 * 1024, 1000};

// The newest lines of the Data view whose layouts keep their glyphs, so that
// painting them does not shape their text again: more than any screen shows.
inline constexpr int kGlyphLines = 256;

// Qt lays a line of the document out whole whenever text is added to it, so
// a stream without line breaks (hex without "Receive add LF") would cost more
// with every frame. A last line longer than this is continued in a new line
// of the document from the start of its last row on: the rows stay as they
// were, and what a frame lays out stays short.
inline constexpr int kLongestLine = 1024;

// Once doc holds more than bound allows, its oldest text goes, down to three
// quarters of the bound, so that the fixed cost of a cut (the document's
// layout is told of the change, some 0.1 ms) comes once per quarter of the
// bound and not with every line. A cut for the characters goes on to the
// start of the document's next line (a continued line's next part too) when
// that is at most kLongestLine characters on, and is inside the line
// otherwise: a long line does not take the history with it. Returns whether
// anything was dropped.
bool dropOldestText(QTextDocument *doc, const ViewBound &bound);

// The length and line breaks of the longest start of text within amount,
// ended where inserting it and then the rest gives the same document as
// inserting text at once: never between a CR and its LF, nor inside a
// surrogate pair. A line break ends the document's line as Qt counts them
// (CR LF is one).
struct TextSpan
{
    qsizetype characters = 0;
    qsizetype lineBreaks = 0;
};
TextSpan leadingSpan(QStringView text, const ViewBound &amount);

// Drops the oldest of pieces (texts to be inserted one after the other) down
// to three quarters of bound, as dropOldestText cuts a document. Returns the
// characters and line breaks of what stays (as leadingSpan counts each piece).
TextSpan dropOldestPieces(QStringList &pieces, const ViewBound &bound);

// The Data view and the received text not drawn into it yet. Text waits here
// until it is drawn, so that a stream costs one insertion and one layout per
// screen frame instead of one per tick. Every change of the view's text goes
// through this owner: the edits at the end first draw what waits, and so act
// on the text in the order it arrived.
class DataView : public QObject
{
public:
    // Becomes a child of view; keeps the view's history within bound.
    explicit DataView(QPlainTextEdit *view, const ViewBound &bound = kViewBound,
                      const ViewBound &frameBudget = kFrameBudget);

    // Waiting text past the bound would all be dropped on drawing together
    // with the whole view: it is dropped at once, and the view emptied when
    // the rest is drawn.
    void append(const QString &text);
    bool hasPending() const { return !pending.isEmpty(); }
    qsizetype pendingCharacters() const { return waitingCharacters; }
    qsizetype pendingLineBreaks() const { return waitingLineBreaks; }
    // Inserts the waiting text at the end of the view, as if each append had
    // been inserted on its own, and drops the oldest text past the bound.
    void draw();
    // The same for at most one frame's budget of the waiting text.
    void drawFrame();
    // count times: the character before the last one is deleted (the view's
    // cursor moved to the end and one to the left, the previous character
    // deleted), as the engine's back-space and echo erase edit the view.
    void removeBeforeLast(int count);
    // Drops the waiting text and empties the view.
    void clear();
    // The view's text as plain text, without the breaks of continued lines.
    QString text() const;

private:
    void drawAtMost(ViewBound amount);
    void continueLongLastLine(QTextCursor &cursor);
    void joinShortLastContinuation();

    QPlainTextEdit *view;
    ViewBound bound;
    ViewBound frameBudget;
    // One insertion each; texts are joined wherever that gives the same
    // document (a CR at the end of one and an LF at the start of the next
    // would otherwise make one line break of two).
    QStringList pending;
    qsizetype waitingCharacters = 0;
    qsizetype waitingLineBreaks = 0;
    bool emptyViewFirst = false;
};

// The widget of the Log and Data views. While its cursor stands at the end
// of its text, where every change of the text puts it, it shows its last line
// whenever it is laid out: Qt keeps the top line instead, and a page hidden
// until now is laid out only when shown, so a scroll to the end made while it
// was hidden was made against a size it no longer has.
class TailTextEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLastLineAtEnd();
};

// The Data view's widget: a copy or a drag of it gives the text as received,
// without the breaks of continued lines (the view's own copy would keep
// them, as line breaks that never came).
class DataTextEdit : public TailTextEdit
{
public:
    using TailTextEdit::TailTextEdit;

protected:
    QMimeData *createMimeDataFromSelection() const override;
};

#endif // DATAVIEW_H
