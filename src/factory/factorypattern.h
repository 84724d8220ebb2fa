#ifndef FACTORYPATTERN_H
#define FACTORYPATTERN_H

#include <QString>

// Expands the numbered placeholders of a factory pattern with the group
// number n: "%" + optional width 1-3 + letter; c/d/e give n-1/n/n+1 in
// decimal, g/h/i the same in upper-case hexadecimal (either case). A "%"
// that is not followed by a letter vanishes, with its width digit.
QString expandPattern(const QString &text, int n);

// True when name can stand as an element name in any XML reader, namespace-
// aware ones included (an NCName: no colon, no leading digit, "-" or ".").
bool isXmlElementName(const QString &name);

// The cells of a generated row, in the order of a model file's columns.
inline constexpr const char *factoryCellKeys[] = {
    "check", "name", "value", "description", "command", "timeout", "timewait", "ackok", "ackerror"};

#endif // FACTORYPATTERN_H
