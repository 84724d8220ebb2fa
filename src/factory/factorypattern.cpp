/*
 * Expands factory patterns into the text of each group and checks whether a generated node name
 * can serve as an XML element name. expandPattern scans for each "%", copies the text between
 * placeholders, and hands formatNumber the optional width, the offset and the base chosen by the
 * letter. isXmlElementName turns surrogate pairs into code points. It tests the first code point
 * against the start-character ranges and the others against the wider name-character ranges.
 */
#include "factorypattern.h"

#include <QStringView>

namespace {

// The number as printf's "%0<width>d" or "%0<width>X" writes it. The value is
// 64-bit so that n - 1 and n + 1 cannot overflow; hexadecimal shows the low
// 32 bits, which is the two's complement of a negative int.
QString formatNumber(qint64 value, bool hex, int width)
{
    const bool negative = !hex && value < 0;
    // For decimal the magnitude is printed and the sign added separately. Negating is in range
    // because value is always an int plus or minus one.
    const QString digits = hex ? QString::number(quint32(value), 16).toUpper()
                               : QString::number(negative ? -value : value);
    QString result;
    if (negative)
        result += QLatin1Char('-');
    // The sign comes before the zero padding and counts toward the width: -5 with width 3 gives
    // "-05" (padding 3 - 1 - 1 = 1).
    const qsizetype padding = width - digits.size() - result.size();
    // A width smaller than the digits never truncates: 255 in hex with width 1 stays "FF".
    if (padding > 0)
        result += QString(padding, QLatin1Char('0'));
    result += digits;
    return result;
}

bool isNameStartChar(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

QString expandPattern(const QString &text, int n)
{
    const QStringView rest(text);
    const qsizetype size = rest.size();
    QString result;
    qsizetype pos = 0;
    // pos only moves forward. Each pass copies the literal text up to the next "%", then consumes
    // at most one width digit and one letter.
    while (pos < size) {
        const qsizetype percent = rest.indexOf(QLatin1Char('%'), pos);
        if (percent < 0) {
            result += rest.mid(pos);
            break;
        }
        result += rest.mid(pos, percent - pos);
        pos = percent + 1;

        int width = 0;
        // Only 1, 2 or 3 count as a width. Another digit stays as the character after "%", and the
        // switch then treats it as no placeholder, so "%5d" gives "5d".
        if (pos < size && rest[pos] >= QLatin1Char('1') && rest[pos] <= QLatin1Char('3')) {
            width = rest[pos].unicode() - u'0';
            ++pos;
        }
        // A "%" or "%2" at the very end of the text yields nothing.
        if (pos >= size)
            break;

        char16_t letter = rest[pos].unicode();
        // Folding to lower case makes "%D" and "%d" the same placeholder.
        if (letter >= u'A' && letter <= u'Z')
            letter += u'a' - u'A';
        int offset = 0;
        bool hex = false;
        switch (letter) {
        case u'c':
            offset = -1;
            break;
        case u'd':
            break;
        case u'e':
            offset = 1;
            break;
        case u'g':
            offset = -1;
            hex = true;
            break;
        case u'h':
            hex = true;
            break;
        case u'i':
            offset = 1;
            hex = true;
            break;
        default:
            // Not a placeholder: the character starts the rest of the text.
            continue;
        }
        // Only a recognised letter is consumed. With n = 9, "%2h" gives "09" and "%i" gives "A".
        ++pos;
        // The offset is added in 64 bits, so n + 1 at the int maximum does not wrap.
        result += formatNumber(qint64(n) + offset, hex, width);
    }
    return result;
}

bool isXmlElementName(const QString &name)
{
    // An empty name fails at once, because the loop below would accept it.
    if (name.isEmpty())
        return false;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        // first is fixed before the surrogate step, so a pair at the start is tested as a start
        // character.
        const bool first = i == 0;
        char32_t c = name.at(i).unicode();
        // A high surrogate must be followed by a low one. The pair is combined into one code point
        // and i skips the second unit, so supplementary characters are checked whole.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= size || !name.at(i + 1).isLowSurrogate())
                return false;
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        if (!(first ? isNameStartChar(c) : isNameChar(c)))
            return false;
    }
    return true;
}
