#ifndef PAGEWIDGETS_H
#define PAGEWIDGETS_H

class QTabWidget;
class QWidget;

// The widget that holds a tab widget's pages; pages made as its children are
// not moved (and polished again) when they become tabs.
QWidget *tabPageHolder(QTabWidget *tabs);

#endif // PAGEWIDGETS_H
