#include "factorypattern.h"

#include "xmlfile.h"

#include <QStringView>

#include <vector>

namespace {

// The number as printf's "%0<width>d" or "%0<width>X" writes it. The value is
// 64-bit so that n - 1 and n + 1 cannot overflow; hexadecimal shows the low
// 32 bits, which is the two's complement of a negative int.
QString formatNumber(qint64 value, bool hex, int width)
{
    const bool negative = !hex && value < 0;
    const QString digits = hex ? QString::number(quint32(value), 16).toUpper()
                               : QString::number(negative ? -value : value);
    QString result;
    if (negative)
        result += QLatin1Char('-');
    const qsizetype padding = width - digits.size() - result.size();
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

// A text of a written row and how often the row holds it: the node name
// opens and closes it.
struct RowText
{
    const char *key;
    int times;
};

std::vector<RowText> rowTexts()
{
    std::vector<RowText> texts = {{"NodeName", 2}, {"editor", 1}};
    for (const char *key : factoryCellKeys)
        texts.push_back({key, 1});
    return texts;
}

XmlSize writtenSize(const FactoryRequest &request, int first, int last)
{
    QDomDocument doc;
    buildFactoryDocument(&doc, request, first, last);
    return xmlTextSize(xmlWrittenText(doc).toUtf8());
}

bool withinLimits(const XmlSize &size)
{
    return size.content <= kMaxXmlFileSize && size.bytes <= kMaxXmlFileBytes;
}

} // namespace

QString expandPattern(const QString &text, int n)
{
    const QStringView rest(text);
    const qsizetype size = rest.size();
    QString result;
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype percent = rest.indexOf(QLatin1Char('%'), pos);
        if (percent < 0) {
            result += rest.mid(pos);
            break;
        }
        result += rest.mid(pos, percent - pos);
        pos = percent + 1;

        int width = 0;
        if (pos < size && rest[pos] >= QLatin1Char('1') && rest[pos] <= QLatin1Char('3')) {
            width = rest[pos].unicode() - u'0';
            ++pos;
        }
        if (pos >= size)
            break;

        char16_t letter = rest[pos].unicode();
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
        ++pos;
        result += formatNumber(qint64(n) + offset, hex, width);
    }
    return result;
}

bool isXmlElementName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const bool first = i == 0;
        char32_t c = name.at(i).unicode();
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

bool buildFactoryDocument(QDomDocument *doc, const FactoryRequest &request, int first, int last)
{
    // A null parent stands for the document itself: a cleared document is a
    // null node until its first element is created.
    QDomElement innermost;
    const auto append = [doc, &innermost](const QDomElement &element) {
        if (innermost.isNull())
            doc->appendChild(element);
        else
            innermost.appendChild(element);
    };

    for (int k = 0; k < request.nodeLevel; ++k) {
        const QDomElement level = doc->createElement(QStringLiteral("NodeLevel%1").arg(k));
        append(level);
        innermost = level;
    }

    for (int n = first; n <= last; ++n) {
        for (int page = 0; page < request.pages; ++page) {
            const QString name = request.fieldText(page, QStringLiteral("NodeName"), n);
            if (!isXmlElementName(name)) {
                doc->clear();
                return false;
            }
            QDomElement row = doc->createElement(name);
            append(row);
            row.setAttribute(QStringLiteral("editor"),
                             request.fieldText(page, QStringLiteral("editor"), n));
            for (const char *key : factoryCellKeys) {
                QDomElement cell = doc->createElement(QLatin1String(key));
                cell.setAttribute(QStringLiteral("value"),
                                  request.fieldText(page, QLatin1String(key), n));
                row.appendChild(cell);
            }
        }
    }
    return true;
}

XmlSize factoryFileSize(const FactoryRequest &request)
{
    const int start = request.startGroup;
    const int end = request.endGroup;
    if (end - qint64(start) < 2)
        return writtenSize(request, start, end);

    // A group's rows differ from those of the second group only in the
    // lengths of their numbers: the layout around them is the same, and a
    // number (digits, a minus sign, hex letters, one byte each in UTF-8)
    // needs no escape and changes none for its neighbours.
    const XmlSize first = writtenSize(request, start, start);
    XmlSize size = writtenSize(request, start, start + 1);
    const XmlSize group = {size.content - first.content, size.bytes - first.bytes};
    const std::vector<RowText> texts = rowTexts();
    std::vector<qsizetype> second;
    for (int page = 0; page < request.pages; ++page) {
        for (const RowText &text : texts)
            second.push_back(request.fieldText(page, QLatin1String(text.key), start + 1).size());
    }
    for (int n = start + 2; n <= end && withinLimits(size); ++n) {
        qint64 longer = 0;
        auto length = second.cbegin();
        for (int page = 0; page < request.pages; ++page) {
            for (const RowText &text : texts)
                longer += text.times *
                          (request.fieldText(page, QLatin1String(text.key), n).size() - *length++);
        }
        size.content += group.content + longer;
        size.bytes += group.bytes + longer;
    }
    return size;
}
