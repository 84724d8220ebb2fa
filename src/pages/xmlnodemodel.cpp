/*
 * Shows one DOM element as a Qt table and writes edits back into the same nodes. Rows are the
 * element's child nodes and cells are each row's children, found by position through nthChild.
 * rows() lists the row nodes once and keeps that list until refresh() resets the model. flags()
 * decides which cells are checkable and editable, and data() and setData() go by those flags. The
 * tag-based accessors change nodes without any signal, so the caller must call refresh()
 * afterwards. Header titles come from the element's "column" attribute.
 */
#include "xmlnodemodel.h"

#include "editorspec.h"
#include "mainwindow.h"
#include "rowtags.h"
#include "xmlfile.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QSize>

namespace {

const QString valueAttribute = QStringLiteral("value");

// Walks siblings instead of childNodes(), which builds a node list per call.
QDomNode nthChild(const QDomNode &parent, int n)
{
    // A negative n, or an n past the last child, gives a null node. For example, n = 2 walks
    // firstChild, then two siblings, and lands on the third child.
    if (n < 0)
        return QDomNode();
    QDomNode node = parent.firstChild();
    while (!node.isNull() && n-- > 0)
        node = node.nextSibling();
    return node;
}

// A vertical gradient that is transparent at the top and reaches the given grey at y = 30. data()
// uses it for columns 1 to 3.
QBrush columnBrush(int grey)
{
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 30));
    gradient.setColorAt(0.0, Qt::transparent);
    gradient.setColorAt(1.0, QColor(grey, grey, grey));
    return QBrush(gradient);
}

// Looks for the title of one "number=title" item of a header list.
bool headerItemTitle(const QString &item, int section, QString *title)
{
    // For section 3, the item "3=Value" gives "Value". An item with no '=' or with a key that is
    // not a number gives false, and title is not changed.
    const int equals = item.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    bool ok = false;
    const int key = item.left(equals).toInt(&ok);
    if (!ok || key != section)
        return false;
    *title = item.mid(equals + 1);
    return true;
}

} // namespace

// The column count is fixed here and does not depend on how many cells the rows actually hold.
XmlNodeModel::XmlNodeModel(const QDomElement &element, int columnCount, QObject *parent)
    : QAbstractTableModel(parent), element(element), fixedColumnCount(columnCount)
{
}

XmlNodeModel::~XmlNodeModel() = default;

const QList<QDomNode> &XmlNodeModel::rows() const
{
    // The list is rebuilt on the first call after refresh(). It is mutable so that const readers
    // can fill it.
    if (!rowIndexValid) {
        rowIndex.clear();
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
            rowIndex.append(node);
        rowIndexValid = true;
    }
    return rowIndex;
}

int XmlNodeModel::childCount() const
{
    return int(rows().size());
}

QDomNode XmlNodeModel::rowNode(int row) const
{
    const QList<QDomNode> &all = rows();
    // Any row out of range gives a null node. Readers built on it then see empty attribute
    // strings.
    if (row < 0 || row >= all.size())
        return QDomNode();
    return all.at(row);
}

QDomNode XmlNodeModel::cellNode(int row, int column) const
{
    return nthChild(rowNode(row), column);
}

// A table has no children below its cells, whatever the element holds.
int XmlNodeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return childCount();
}

int XmlNodeModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return fixedColumnCount;
}

Qt::ItemFlags XmlNodeModel::flags(const QModelIndex &index) const
{
    // A cell is editable only in the column that editorColumn takes from the row's "editor"
    // attribute. Column 0 is always checkable, even when the row has no cell there.
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const QDomElement row = rowNode(index.row()).toElement();
    if (row.hasAttribute(QStringLiteral("editor")) &&
        editorColumn(row.attribute(QStringLiteral("editor"))) == index.column())
        result |= Qt::ItemIsEditable;
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant XmlNodeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();

    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (index.column() == 1)
            return columnBrush(0x99);
        if (index.column() == 2)
            return columnBrush(0xAA);
        if (index.column() == 3)
            return columnBrush(0xBB);
        break;
    case Qt::SizeHintRole:
        // Editable cells ask for a width of 120.
        if (flags(index) & Qt::ItemIsEditable)
            return QSize(120, 0);
        break;
    case Qt::CheckStateRole:
        if (flags(index) & Qt::ItemIsUserCheckable) {
            const QDomElement cell = cellNode(index.row(), index.column()).toElement();
            // Returns the attribute text as it is stored (for example "2"), or 0 when the cell or
            // its value is missing.
            if (cell.isNull() || !cell.hasAttribute(valueAttribute))
                return 0;
            return cell.attribute(valueAttribute);
        }
        break;
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        if (index.row() >= childCount())
            break;
        const Qt::ItemFlags cellFlags = flags(index);
        // The check column shows only its box and has no text.
        if (cellFlags & Qt::ItemIsUserCheckable)
            break;
        const QDomElement cell = cellNode(index.row(), index.column()).toElement();
        if (cell.isNull() || !cell.hasAttribute(valueAttribute))
            break;
        const QString text = cell.attribute(valueAttribute);
        // The editor starts from this text, so the editable cell stays raw.
        if (cellFlags & Qt::ItemIsEditable)
            return text;
        return pickLanguageText(currentLanguage, text);
    }
    default:
        break;
    }
    return QVariant();
}

bool XmlNodeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;

    if (role == Qt::CheckStateRole) {
        // Only column 0 accepts a check state.
        if (!(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        QDomElement cell = cellNode(index.row(), index.column()).toElement();
        // The number, whatever form the state arrives in: a Qt::CheckState
        // value would otherwise be written as its name ("Checked").
        cell.setAttribute(valueAttribute, QString::number(value.toInt()));
        return true;
    }

    if (role == Qt::EditRole) {
        if (index.row() >= childCount() || index.column() >= fixedColumnCount)
            return false;
        QDomElement cell = cellNode(index.row(), index.column()).toElement();
        if (cell.isNull())
            return false;
        // For an editable cell, DisplayRole gives the raw text, so the comparison is against the
        // stored value.
        const QString oldText = data(index, Qt::DisplayRole).toString();
        const QString newText = value.toString();
        // The value is written even when it has not changed, but only a change emits a signal and
        // ticks the row.
        cell.setAttribute(valueAttribute, newText);
        if (newText != oldText) {
            // An edited row is ticked, so that the next Save sends it.
            QDomElement first = rowNode(index.row()).firstChild().toElement();
            first.setAttribute(valueAttribute, QStringLiteral("2"));
            emit dataChanged(index, index);
            // Resets the whole model, so every view reloads its cells from the nodes.
            refresh();
        }
        return true;
    }
    return false;
}

QVariant XmlNodeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= fixedColumnCount)
        return QVariant();

    QString list = element.attribute(QStringLiteral("column"));
    QString title;
    // Each pass takes the item before the next ';' and drops it from list. For section 2 with
    // "0=Check;1=Name;2=Value", the loop rejects the first two items, and the tail "2=Value" is
    // matched after the loop. The first matching item wins.
    for (int semicolon = list.indexOf(QLatin1Char(';')); semicolon >= 0;
         semicolon = list.indexOf(QLatin1Char(';'))) {
        const QString item = list.left(semicolon);
        list = list.mid(semicolon + 1);
        if (headerItemTitle(item, section, &title))
            return pickLanguageText(currentLanguage, title);
    }
    if (headerItemTitle(list, section, &title))
        return pickLanguageText(currentLanguage, title);
    return QVariant();
}

void XmlNodeModel::refresh()
{
    // Clearing the row list between the reset calls makes the next rows() rescan the element, so
    // that added or removed nodes show.
    beginResetModel();
    rowIndexValid = false;
    rowIndex.clear();
    endResetModel();
}

bool XmlNodeModel::setAllRowChecks(int state)
{
    const QString text = QString::number(state);
    // Writes the first child of each row without checking its tag. A row whose first child is not
    // an element is skipped. No signal is sent.
    for (const QDomNode &row : rows()) {
        QDomElement first = row.firstChild().toElement();
        if (!first.isNull())
            first.setAttribute(valueAttribute, text);
    }
    return true;
}

QString XmlNodeModel::rowAttribute(int row, const QString &name) const
{
    return rowNode(row).toElement().attribute(name);
}

QString XmlNodeModel::childIndex(int row, const QString &tag) const
{
    // Takes the first child named tag and returns its "index" attribute, or an empty string if
    // there is none.
    return rowNode(row).namedItem(tag).toElement().attribute(QStringLiteral("index"));
}

QString XmlNodeModel::childValue(int row, const QString &tag) const
{
    return rowNode(row).namedItem(tag).toElement().attribute(valueAttribute);
}

bool XmlNodeModel::setChildValue(int row, const QString &tag, const QString &value)
{
    const QDomNode node = rowNode(row);
    if (node.isNull())
        return false;
    QDomElement cell = node.namedItem(tag).toElement();
    // Only an existing value attribute is overwritten. The result is true even when the tag or the
    // attribute is missing; it is false only for a row out of range.
    if (cell.hasAttribute(valueAttribute))
        cell.setAttribute(valueAttribute, value);
    return true;
}

bool XmlNodeModel::isRowChecked(int row) const
{
    // "2" counts as checked. Text that is not a number converts to 0, which counts as unchecked.
    return childValue(row, checkTag()).toInt() != 0;
}

bool XmlNodeModel::setRowChecked(int row, int state)
{
    const QDomNode node = rowNode(row);
    if (node.isNull())
        return false;
    QDomElement cell = node.namedItem(checkTag()).toElement();
    // Uses the cell tagged "check", whereas setAllRowChecks writes the first child.
    if (cell.hasAttribute(valueAttribute))
        cell.setAttribute(valueAttribute, QString::number(state));
    return true;
}
