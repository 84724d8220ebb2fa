#include "dataview.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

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
        const QTextBlock next = doc->findBlock(cut).next();
        if (next.isValid())
            cut = next.position();
        else if (doc->characterAt(cut).isLowSurrogate())
            ++cut;
    }
    QTextCursor cursor(doc);
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return true;
}

DataView::DataView(QTextEdit *view, const ViewBound &bound)
    : QObject(view), view(view), bound(bound)
{
    // Undo would keep every dropped text; the view is read-only anyway.
    view->document()->setUndoRedoEnabled(false);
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
}

void DataView::draw()
{
    if (pending.isEmpty())
        return;
    QTextDocument *doc = view->document();
    QTextCursor cursor(doc);
    // One edit block: one layout and one textChanged for all of it.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString &text : std::as_const(pending))
        cursor.insertText(text);
    pending.clear();
    dropOldestText(doc, bound);
    cursor.endEditBlock();
    view->moveCursor(QTextCursor::End);
}

void DataView::removeBeforeLast(int count)
{
    draw();
    for (int i = 0; i < count; ++i) {
        view->moveCursor(QTextCursor::End);
        view->moveCursor(QTextCursor::Left);
        view->textCursor().deletePreviousChar();
    }
}

void DataView::clear()
{
    pending.clear();
    view->clear();
}
