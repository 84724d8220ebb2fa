#ifndef EDITORSPEC_H
#define EDITORSPEC_H

#include <QString>
#include <QStringList>

enum EditorKind { ComboBoxEditor = 0, SpinBoxEditor = 1, LineEditEditor = 2 };

// The settings of a row's "editor" attribute, e.g. "2.SpinBox:1~65535;" or
// "2.ComboBox:list=Off,On;mode=index;". Fields that no item sets keep the
// defaults below.
struct EditorSpec
{
    // False when the attribute holds no ':'; the view then keeps its delegate.
    bool installsDelegate = false;
    EditorKind kind = LineEditEditor;
    // Combo box.
    QString list;
    QString mode;
    bool editable = false;
    // Spin box.
    int minimum = 0;
    int maximum = 65535;
    // Line edit.
    int maxLength = 32767;
    QString inputMask;
};

// Parses the whole "editor" grammar. Pure: any text gives a result.
EditorSpec parseEditorSpec(const QString &editor);

// The column number before the first '.', or -1 when there is none.
int editorColumn(const QString &editor);

// Combo items of a list text: every ',' separates two items, empty ones kept.
QStringList comboItems(const QString &list);

// The "list" entry whose "list-int" entry reads as value, or empty.
QString lookupListText(const QString &editor, int value);

#endif // EDITORSPEC_H
