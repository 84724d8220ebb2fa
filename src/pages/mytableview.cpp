#include "mytableview.h"

#include "celldelegates.h"
#include "editorspec.h"
#include "xmlnodemodel.h"

#include <QHeaderView>

MyTableView::MyTableView(QWidget *parent) : QTableView(parent)
{
    verticalHeader()->setVisible(false);
    horizontalHeader()->setVisible(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // The view's parts are styled by now, so a sheet of its own restyles each
    // of them; from a container that carries the same sheet the rules come
    // without that.
    if (!parent || parent->styleSheet() != itemStyleSheet())
        setStyleSheet(itemStyleSheet());
}

QString MyTableView::itemStyleSheet()
{
    return QStringLiteral("QTableView::item:!selected{background: "
                          "white;}QTableView::column:hover{background: black;}");
}

MyTableView::~MyTableView()
{
    delete itemDelegate();
}

// The item view's own implementation, so that the headers keep their selection
// models; the columns are sized to their contents once, when a model arrives.
void MyTableView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QAbstractItemView::setSelectionModel(selectionModel);
    horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
}

void MyTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
}

void MyTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

void MyTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
}

bool MyTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const auto *rows = qobject_cast<const XmlNodeModel *>(model());
    if ((trigger != DoubleClicked && trigger != SelectedClicked) || !rows ||
        !(rows->flags(index) & Qt::ItemIsEditable))
        return QAbstractItemView::edit(index, trigger, event);

    const EditorSpec spec =
        parseEditorSpec(rows->rowAttribute(index.row(), QStringLiteral("editor")));
    if (!spec.installsDelegate)
        return QAbstractItemView::edit(index, trigger, event);

    // One delegate serves the whole view; only the edited row's cell uses it.
    delete itemDelegateForIndex(index);
    QAbstractItemDelegate *delegate = nullptr;
    switch (spec.kind) {
    case ComboBoxEditor:
        delegate = new ComboBoxDelegate(spec.list, spec.mode, spec.editable, this);
        break;
    case SpinBoxEditor:
        delegate = new SpinBoxDelegate(spec.minimum, spec.maximum, this);
        break;
    case LineEditEditor:
        delegate = new LineEditDelegate(spec.maxLength, spec.inputMask, this);
        break;
    }
    setItemDelegate(delegate);
    return QAbstractItemView::edit(index, trigger, event);
}
