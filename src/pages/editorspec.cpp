/*
 * Parses the "editor" attribute text of a table row: a head such as "2.SpinBox" before the first
 * ':', then ';'-separated items after it. parseEditorSpec picks the editor kind from the head and
 * hands each item to the helper for that kind. editorColumn reads the column number before the
 * dot. lookupListText maps a number to the text at the same position of the "list-int" and "list"
 * items.
 */
#include "editorspec.h"

namespace {

// The value of a keyed item: everything after its first '=', as written.
bool itemValue(const QString &item, QString *value)
{
    // Only the first '=' splits, so "list=a=b" gives "a=b"; an item without '=' sets nothing.
    const int equals = item.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    *value = item.mid(equals + 1);
    return true;
}

void applyComboItem(const QString &item, EditorSpec &spec)
{
    const QString key = item.toLower();
    QString value;
    // The first key found decides, so "list-int=..." or "mode=list" is a list item.
    if (key.contains(QLatin1String("list"))) {
        if (itemValue(item, &value))
            spec.list = value;
    } else if (key.contains(QLatin1String("mode"))) {
        if (itemValue(item, &value))
            spec.mode = value;
    } else if (key.contains(QLatin1String("editable"))) {
        // Any text that does not read as a non-zero integer, such as "yes", leaves the box fixed.
        if (itemValue(item, &value))
            spec.editable = value.toInt() != 0;
    }
}

void applySpinItem(const QString &item, EditorSpec &spec)
{
    // Each bound is set only if its side reads as an integer: "~10" keeps the minimum and sets the
    // maximum to 10.
    const int tilde = item.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        return;
    bool ok = false;
    const int minimum = item.left(tilde).toInt(&ok);
    if (ok)
        spec.minimum = minimum;
    const int maximum = item.mid(tilde + 1).toInt(&ok);
    if (ok)
        spec.maximum = maximum;
}

void applyLineEditItem(const QString &item, EditorSpec &spec)
{
    const QString key = item.toLower();
    QString value;
    if (key.contains(QLatin1String("maxlength"))) {
        bool ok = false;
        // A missing '=' or a non-numeric value leaves the default length.
        const int length = itemValue(item, &value) ? value.toInt(&ok) : 0;
        if (ok)
            spec.maxLength = length;
    } else if (key.contains(QLatin1String("inputmask"))) {
        if (itemValue(item, &value))
            spec.inputMask = value;
    }
}

} // namespace

EditorSpec parseEditorSpec(const QString &editor)
{
    EditorSpec spec;
    const int colon = editor.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return spec;
    spec.installsDelegate = true;

    const QString head = editor.left(colon);
    const int dot = head.indexOf(QLatin1Char('.'));
    // The kind follows the first '.' of the head, or is the whole head, in any letter case, and an
    // unknown kind falls back to a line edit; e.g. "2.SpinBox:1~65535;" gives items "1~65535" and
    // "", so minimum 1 and maximum 65535.
    const QString kind = (dot < 0 ? head : head.mid(dot + 1)).toLower();
    if (kind == QLatin1String("combobox"))
        spec.kind = ComboBoxEditor;
    else if (kind == QLatin1String("spinbox"))
        spec.kind = SpinBoxEditor;
    else
        spec.kind = LineEditEditor;

    // The text after the last ';' is an item too; an empty item sets nothing.
    const QStringList items = editor.mid(colon + 1).split(QLatin1Char(';'));
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        switch (spec.kind) {
        case ComboBoxEditor:
            applyComboItem(item, spec);
            break;
        case SpinBoxEditor:
            applySpinItem(item, spec);
            break;
        case LineEditEditor:
            applyLineEditItem(item, spec);
            break;
        }
    }
    return spec;
}

int editorColumn(const QString &editor)
{
    const int dot = editor.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    bool ok = false;
    // "2.SpinBox:..." gives 2; "SpinBox:..." and "x.y" give -1.
    const int column = editor.left(dot).toInt(&ok);
    return ok ? column : -1;
}

QStringList comboItems(const QString &list)
{
    return list.split(QLatin1Char(','));
}

QString lookupListText(const QString &editor, int value)
{
    const int colon = editor.indexOf(QLatin1Char(':'));
    // Without a ':' indexOf gives -1, so the whole text is scanned.
    QString rest = editor.mid(colon + 1);
    QString numbers;
    QString texts;
    // Only items closed by ';' count here.
    for (int semicolon = rest.indexOf(QLatin1Char(';')); semicolon >= 0;
         semicolon = rest.indexOf(QLatin1Char(';'))) {
        const QString item = rest.left(semicolon);
        rest = rest.mid(semicolon + 1);
        const QString key = item.toLower();
        QString itemText;
        if (!itemValue(item, &itemText))
            itemText.clear();
        if (key.contains(QLatin1String("list-int")))
            numbers = itemText;
        else if (key.contains(QLatin1String("list")))
            texts = itemText;
    }
    const QStringList numberItems = numbers.split(QLatin1Char(','));
    const QStringList textItems = texts.split(QLatin1Char(','));
    // Example: "2.ComboBox:list-int=1,5;list=Low,High;" with value 5 reads numbers 1,5 and texts
    // Low,High and returns "High"; "list-int" is tested first because it also contains "list".
    // Extra entries of the longer list are ignored.
    for (int i = 0; i < numberItems.size() && i < textItems.size(); ++i) {
        bool ok = false;
        if (numberItems.at(i).toInt(&ok) == value && ok)
            return textItems.at(i);
    }
    return QString();
}
