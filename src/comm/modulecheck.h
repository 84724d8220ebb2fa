#ifndef MODULECHECK_H
#define MODULECHECK_H

#include <QString>

// The module check walks the catalogue's check groups: each item names what
// it checks and holds the expected text or the ranges of a number.

enum class CheckItemKind { Other, ModuleType, Card, Signal };

// "check module type", "check card" or "check signal", ignoring case.
CheckItemKind checkItemKind(const QString &name);

// Whether one reply line answers the item within its expected value. Blanks
// are removed from both first. A module type or a card passes when the line
// contains the value, ignoring case; a signal when its number lies in one of
// the value's ranges.
bool checkLinePasses(CheckItemKind kind, const QString &line, const QString &value);

// The number of a line such as "+CSQ: 20,99" (after its first ':' and before
// the next ',') within any of the ranges "10~31;40~50", ends included. A
// range without '~' stands for 65535 to 65535.
bool signalWithinRanges(const QString &line, const QString &ranges);

#endif // MODULECHECK_H
