/*
 * Declares the three cell delegates, each keeping in public fields the editor settings it copies
 * into every editor it creates.
 */
#ifndef CELLDELEGATES_H
#define CELLDELEGATES_H

#include <QStyledItemDelegate>

// The cell editors of the parameter tables. Each reads the cell's display text
// (the raw value of the editable cell) and writes text back with Qt::EditRole.

class SpinBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    SpinBoxDelegate(int minimum, int maximum, QObject *parent);
    ~SpinBoxDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Range copied into each new spin box; cell values beyond it are clamped when loaded into the
    // editor.
    int minimum;
    int maximum;
};

class ComboBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ComboBoxDelegate(const QString &itemsText, const QString &modeText, bool isEditable,
                     QObject *parent);
    ~ComboBoxDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Comma-separated item texts, split by comboItems each time an editor is made or a value
    // stored.
    QString itemsText;
    // Compared case-insensitively with "index" to choose whether cells store positions or texts.
    QString modeText;
    // Whether the editor accepts typed text, which also changes how values are loaded and stored.
    bool isEditable;

private:
    // True for index mode; read anew on every call, so a change to modeText takes effect at the
    // next load or store.
    bool indexMode() const;
};

class LineEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    LineEditDelegate(int maxLength, const QString &inputMask, QObject *parent);
    ~LineEditDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Passed to QLineEdit::setMaxLength and setInputMask for every new editor.
    int maxLength;
    QString inputMask;
};

#endif // CELLDELEGATES_H
