#ifndef XMLNODEMODEL_H
#define XMLNODEMODEL_H

#include <QAbstractTableModel>
#include <QDomElement>

// A table over one XML element: each child node is a row, each child node of
// a row a cell whose text is its attribute "value". Nothing is cached; every
// read and write goes to the document's nodes, so the document is always the
// current parameter set. Column 0 is the row's check cell ("0" or "2").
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

    QDomElement element;
    int fixedColumnCount;
};

#endif // XMLNODEMODEL_H
