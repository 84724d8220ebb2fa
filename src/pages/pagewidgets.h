#ifndef PAGEWIDGETS_H
#define PAGEWIDGETS_H

#include <QDomElement>

#include <optional>

class MyTableView;
class QTabWidget;
class QWidget;
class XmlNodeModel;

// The widget that holds a tab widget's pages; pages made as its children are
// not moved (and polished again) when they become tabs.
QWidget *tabPageHolder(QTabWidget *tabs);

// Real model files give 9 to 11 columns. A bound far above that keeps a tiny
// file from building tables of millions of columns.
constexpr int kMaxTableCount = 1000;

// A count attribute of a model or channel section: `missing` when the
// attribute is absent, 0 for a text that is no number; nothing (the file is
// refused) for a number below 0 or above kMaxTableCount, however many digits
// it has.
std::optional<int> countAttribute(const QDomElement &element, const QString &name, int missing);

// The `columncount` and `display` of a model or channel section.
struct TableCounts
{
    int columnCount = 0;
    int columnDisplay = 0;
};

// Both counts of a section, by countAttribute (9 columns and display 0 when
// missing); nothing when either is refused.
std::optional<TableCounts> tableCounts(const QDomElement &section);

struct BuiltTable
{
    XmlNodeModel *model = nullptr;
    MyTableView *view = nullptr;
};

// The model and view of one table, made inside holder (which gets the item
// sheet first; see MyTableView::itemStyleSheet). With display 0 every
// untitled column but the first is hidden.
BuiltTable buildTable(const QDomElement &table, const TableCounts &counts, QWidget *holder);

#endif // PAGEWIDGETS_H
