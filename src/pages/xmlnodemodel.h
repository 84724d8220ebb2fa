#ifndef XMLNODEMODEL_H
#define XMLNODEMODEL_H

#include <QAbstractTableModel>
#include <QDomElement>

// A table over one XML element: each child node is a row, each child node of
// a row a cell whose text is its attribute "value". Every read and write goes
// to the document's nodes, so the document is always the current parameter
// set; only the list of row nodes is kept, and it is taken again at every
// reset. Column 0 is the row's check cell ("0" or "2").
class XmlNodeModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    XmlNodeModel(const QDomElement &element, int columnCount, QObject *parent);
    ~XmlNodeModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Row accessors: cells by tag. They neither signal nor reset; call refresh().
    void refresh();
    bool setAllRowChecks(int state);
    QString rowAttribute(int row, const QString &name) const;
    QString childIndex(int row, const QString &tag) const;
    QString childValue(int row, const QString &tag) const;
    bool setChildValue(int row, const QString &tag, const QString &value);
    bool isRowChecked(int row) const;
    bool setRowChecked(int row, int state);

private:
    QDomNode rowNode(int row) const;
    QDomNode cellNode(int row, int column) const;
    int childCount() const;
    const QList<QDomNode> &rows() const;

    QDomElement element;
    int fixedColumnCount;
    // The row nodes in document order, taken on first use after a reset: a
    // view asks for every cell, and walking the siblings each time made a
    // long page cost the square of its rows.
    mutable QList<QDomNode> rowIndex;
    mutable bool rowIndexValid = false;
};

#endif // XMLNODEMODEL_H
