// The grammar of a row's "editor" attribute.
#include "editorspec.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString editor = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const EditorSpec spec = parseEditorSpec(editor);
    // A delegate is installed exactly when the attribute text contains a colon, whatever else it
    // holds.
    FUZZ_CHECK(spec.installsDelegate == editor.contains(QLatin1Char(':')));
    FUZZ_CHECK(spec.kind == ComboBoxEditor || spec.kind == SpinBoxEditor ||
               spec.kind == LineEditEditor);
    // Text without a dot names no column, so editorColumn must give -1 for it.
    FUZZ_CHECK(!editor.contains(QLatin1Char('.')) ? editorColumn(editor) == -1 : true);

    const QStringList items = comboItems(spec.list);
    // The list splits at commas, so "a,b,c" with two commas gives three items; an empty list is
    // exempt.
    FUZZ_CHECK(items.size() == spec.list.count(QLatin1Char(',')) + 1 || spec.list.isEmpty());

    // The results go unchecked; the lookups only have to return, even for negative and boundary
    // values.
    for (int value : {-1, 0, 1, 2, 65535})
        lookupListText(editor, value);
    return 0;
}
