/*
 * Three item delegates give a table cell a spin box, a combo box or a line edit, each built from
 * the settings passed to the delegate's constructor. For each edit the view creates the editor,
 * loads it from the cell's display text and fits it over the cell rectangle. On commit the
 * delegate writes the editor's value back as text under Qt::EditRole. The combo box delegate
 * splits its item text anew for every editor and, by its mode text, stores either an item's text
 * or its position.
 */
#include "celldelegates.h"

#include "editorspec.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Editors start from the text the cell displays, not from its edit data, so every delegate
// converts from a string.
QString cellText(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString();
}

} // namespace

// The editor arguments are checked by type: the view swaps delegates between
// edits, and an editor must never reach a delegate of another kind.

SpinBoxDelegate::SpinBoxDelegate(int minimum, int maximum, QObject *parent)
    : QStyledItemDelegate(parent), minimum(minimum), maximum(maximum)
{
}

SpinBoxDelegate::~SpinBoxDelegate() = default;

QWidget *SpinBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &) const
{
    auto *spinBox = new QSpinBox(parent);
    spinBox->setMinimum(minimum);
    spinBox->setMaximum(maximum);
    return spinBox;
}

void SpinBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // A cell whose text is not a number gives toInt's 0, which the spin box raises to its minimum
    // when that is above 0.
    if (auto *spinBox = qobject_cast<QSpinBox *>(editor))
        spinBox->setValue(cellText(index).toInt());
}

void SpinBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const
{
    auto *spinBox = qobject_cast<QSpinBox *>(editor);
    if (!spinBox)
        return;
    // Digits typed but not yet committed by Return or a focus change are taken into value() here,
    // so leaving a cell by a click keeps what was typed.
    spinBox->interpretText();
    model->setData(index, QString::number(spinBox->value()), Qt::EditRole);
}

void SpinBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

ComboBoxDelegate::ComboBoxDelegate(const QString &itemsText, const QString &modeText,
                                   bool isEditable, QObject *parent)
    : QStyledItemDelegate(parent), itemsText(itemsText), modeText(modeText), isEditable(isEditable)
{
}

ComboBoxDelegate::~ComboBoxDelegate() = default;

bool ComboBoxDelegate::indexMode() const
{
    // Any mode other than "index", in any letter case and including an empty one, makes the cells
    // hold item texts.
    return modeText.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0;
}

QWidget *ComboBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    auto *comboBox = new QComboBox(parent);
    comboBox->setEditable(isEditable);
    comboBox->clear();
    for (const QString &item : comboItems(itemsText))
        comboBox->addItem(item);
    return comboBox;
}

void ComboBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *comboBox = qobject_cast<QComboBox *>(editor);
    if (!comboBox)
        return;
    const QString text = cellText(index);
    int current = -1;
    if (!indexMode()) {
        // Text mode: a cell text that matches no item exactly gives -1.
        current = comboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    } else {
        bool number = false;
        current = text.toInt(&number);
        // In index mode a fixed box takes the number as it is, while an editable one drops numbers
        // outside the items; with items "Off,On" a cell "7" gives -1 and, below, its own text "7"
        // in the box.
        if (comboBox->isEditable() && (!number || current < 0 || current >= comboBox->count()))
            current = -1;
    }
    comboBox->setCurrentIndex(current);
    // No item current clears the text: a box one can type into shows the
    // cell's own, so that opening and closing the cell keeps its value.
    if (current < 0 && comboBox->isEditable())
        comboBox->setEditText(text);
}

void ComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *comboBox = qobject_cast<QComboBox *>(editor);
    if (!comboBox)
        return;
    QString value;
    if (!comboBox->isEditable()) {
        // A fixed box stores the chosen position, e.g. "1" for "On" among "Off,On", or else the
        // chosen item's text.
        value = indexMode() ? QString::number(comboBox->currentIndex())
                            : comboBox->itemText(comboBox->currentIndex());
    } else {
        // Typed text becomes the current item only on Return; a click elsewhere
        // leaves the old one current, so the text itself is what was chosen.
        const QString text = comboBox->currentText();
        value = text;
        if (indexMode()) {
            // The cell's own text, shown because it names no item, stays.
            const qsizetype position = comboItems(itemsText).indexOf(text);
            // Trace with items "Off,On": typed "On" stores "1"; an unchanged cell text "7" stays
            // "7"; newly typed "x" stores "-1".
            if (position >= 0 || text != cellText(index))
                value = QString::number(position);
        }
    }
    model->setData(index, value, Qt::EditRole);
}

void ComboBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

LineEditDelegate::LineEditDelegate(int maxLength, const QString &inputMask, QObject *parent)
    : QStyledItemDelegate(parent), maxLength(maxLength), inputMask(inputMask)
{
}

LineEditDelegate::~LineEditDelegate() = default;

QWidget *LineEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    auto *lineEdit = new QLineEdit(parent);
    // The limit and mask apply before setEditorData fills in the cell text, so that text may be
    // cut or reshaped by them.
    lineEdit->setMaxLength(maxLength);
    lineEdit->setInputMask(inputMask);
    return lineEdit;
}

void LineEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        lineEdit->setText(cellText(index));
}

void LineEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, lineEdit->text(), Qt::EditRole);
}

void LineEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
