#ifndef TERMINALKEYS_H
#define TERMINALKEYS_H

class QPlainTextEdit;
class QWidget;

// Typing into the read-only Data view goes to the window's key handler, which
// sends it. Left alone, the view keeps some typed keys for itself (Space
// scrolls a page); its copy and select-all shortcuts and Tab stay with it.
void forwardTypedKeys(QPlainTextEdit *dataView, QWidget *window);

#endif // TERMINALKEYS_H
