#ifndef MYTABLEVIEW_H
#define MYTABLEVIEW_H

#include <QAbstractItemDelegate>
#include <QTableView>

// The view of one parameter or channel table over an XmlNodeModel. Just before
// a cell opens for editing it installs the delegate that the row's "editor"
// attribute names.
class MyTableView : public QTableView
{
    Q_OBJECT

public:
    explicit MyTableView(QWidget *parent);
    ~MyTableView() override;

    // The sheet that gives unselected cells their white background. A
    // container that carries it before its views are made passes it on to
    // them, and the views then skip restyling every part of themselves.
    static QString itemStyleSheet();

    void setSelectionModel(QItemSelectionModel *selectionModel) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

protected slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};

#endif // MYTABLEVIEW_H
