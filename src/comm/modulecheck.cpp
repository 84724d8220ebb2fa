/*
 * Judges one reply line of the module check against an item's expected value. checkItemKind turns
 * an item name into a kind, and checkLinePasses picks the rule by that kind. Type and card lines
 * pass by blank-free substring match, signal lines through signalWithinRanges, and the Other kind
 * never passes.
 */
#include "modulecheck.h"

#include <QStringList>

namespace {

// A range without '~' names a number no signal line carries.
constexpr int kLoneRangeBound = 65535;

// Only the space character is dropped; tabs and other whitespace stay.
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

CheckItemKind checkItemKind(const QString &name)
{
    auto is = [&name](const char *text) {
        return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    if (is("check module type"))
        return CheckItemKind::ModuleType;
    if (is("check card"))
        return CheckItemKind::Card;
    if (is("check signal"))
        return CheckItemKind::Signal;
    return CheckItemKind::Other;
}

bool checkLinePasses(CheckItemKind kind, const QString &line, const QString &value)
{
    switch (kind) {
    case CheckItemKind::ModuleType:
    case CheckItemKind::Card:
        return withoutBlanks(line).contains(withoutBlanks(value), Qt::CaseInsensitive);
    case CheckItemKind::Signal:
        return signalWithinRanges(line, value);
    case CheckItemKind::Other:
        break;
    }
    return false;
}

bool signalWithinRanges(const QString &line, const QString &ranges)
{
    const QString text = withoutBlanks(line);
    // A line without a ':' or a later ',' fails; in "CSQ:7,0" the colon is at 3 and the comma at
    // 5, so mid(4, 1) gives 7.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const qsizetype comma = text.indexOf(QLatin1Char(','), colon + 1);
    if (comma < 0)
        return false;
    bool ok = false;
    const int number = text.mid(colon + 1, comma - colon - 1).toInt(&ok, 10);
    if (!ok)
        return false;

    const QStringList list = withoutBlanks(ranges).split(QLatin1Char(';'));
    for (const QString &range : list) {
        int low = kLoneRangeBound;
        int high = kLoneRangeBound;
        // Both bounds stay kLoneRangeBound unless '~' is found; a half that is not a number reads
        // as 0.
        const qsizetype tilde = range.indexOf(QLatin1Char('~'));
        if (tilde >= 0) {
            low = range.left(tilde).toInt();
            high = range.mid(tilde + 1).toInt();
        }
        if (number >= low && number <= high)
            return true;
    }
    return false;
}
