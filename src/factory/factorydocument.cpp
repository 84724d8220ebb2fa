#include "factorydocument.h"

#include "factorypattern.h"
#include "xmlfile.h"

#include <vector>

namespace {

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

} // namespace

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
    for (int n = start + 2; n <= end && xmlSizeProblem(size).isEmpty(); ++n) {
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
