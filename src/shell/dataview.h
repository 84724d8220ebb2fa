#ifndef DATAVIEW_H
#define DATAVIEW_H

#include <QObject>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextEdit;

// How much history a text view keeps: the newest characters (line breaks
// included) and lines, whichever limit is reached first.
struct ViewBound
{
    int maxCharacters;
    int maxLines;
};

// The bound of the Log and Data views: 4 Mi characters or 50000 lines.
inline constexpr ViewBound kViewBound{4 * 1024 * 1024, 50000};

// Once doc holds more than bound allows, its oldest text goes, down to three
// quarters of the bound, so that the cost of the cut (Qt lays out the whole
// document again) comes once per quarter of the bound and not with every
// line. A cut for the characters ends at the next line start when the cut
// line is not the last one. Returns whether anything was dropped.
bool dropOldestText(QTextDocument *doc, const ViewBound &bound);

// The Data view and the received text not drawn into it yet. Text waits here
// until draw(), so that a stream costs one insertion and one layout per
// screen frame instead of one per tick. Every change of the view's text goes
// through this owner: the edits at the end first draw what waits, and so act
// on the text in the order it arrived.
class DataView : public QObject
{
public:
    // Becomes a child of view; keeps the view's history within bound.
    explicit DataView(QTextEdit *view, const ViewBound &bound = kViewBound);

    void append(const QString &text);
    bool hasPending() const { return !pending.isEmpty(); }
    // Inserts the waiting text at the end of the view, as if each append had
    // been inserted on its own, and drops the oldest text past the bound.
    void draw();
    // count times: the character before the last one is deleted (the view's
    // cursor moved to the end and one to the left, the previous character
    // deleted), as the engine's back-space and echo erase edit the view.
    void removeBeforeLast(int count);
    // Drops the waiting text and empties the view.
    void clear();

private:
    QTextEdit *view;
    ViewBound bound;
    // One insertion each; texts are joined wherever that gives the same
    // document (a CR at the end of one and an LF at the start of the next
    // would otherwise make one line break of two).
    QStringList pending;
};

#endif // DATAVIEW_H
