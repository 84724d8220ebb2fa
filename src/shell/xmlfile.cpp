#include "xmlfile.h"

#include "mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

void showLoadError(const QString &fileName, const QString &reason, int line)
{
    const QString text =
        line > 0 ? QStringLiteral("%1:%2 at line%3!").arg(fileName, reason, QString::number(line))
                 : QStringLiteral("%1:%2!").arg(fileName, reason);
    QMessageBox::about(nullptr, QCoreApplication::translate("main", "Load Error"), text);
}

// Why the document builder must not get content, with the line, or an empty
// reason. Elements nested deeper than any file of ours: the builder slows down
// with the square of the nesting and overflows the stack on deep files. A
// document type declaration: its entities expand past the size limit, and an
// external one is written back as a reference the next read cannot resolve.
// The check stops at the declaration, before any entity is expanded. A parse
// error ends it too: the builder reports that.
struct Refusal
{
    QString reason;
    int line = 0;
};

Refusal structureRefusal(const QByteArray &content)
{
    QXmlStreamReader reader(content);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return {QCoreApplication::translate("main", "holds a document type declaration"),
                    int(reader.lineNumber())};
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxXmlDepth)
                return {QCoreApplication::translate("main", "nested deeper than %1 levels")
                            .arg(kMaxXmlDepth),
                        int(reader.lineNumber())};
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return {};
}

QString largerThan(qint64 limit)
{
    return QCoreApplication::translate("main", "larger than %1 bytes").arg(limit);
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One step of an element path: the tag, with the element's name attribute
// or, among siblings of the same tag, its place (from 1).
QString pathStep(const QDomElement &element)
{
    const QString tag = element.tagName();
    if (element.hasAttribute(QStringLiteral("name")))
        return QStringLiteral("%1[%2]").arg(tag, element.attribute(QStringLiteral("name")));
    int place = 1;
    for (QDomElement e = element.previousSiblingElement(tag); !e.isNull();
         e = e.previousSiblingElement(tag))
        ++place;
    if (place == 1 && element.nextSiblingElement(tag).isNull())
        return tag;
    return QStringLiteral("%1[%2]").arg(tag).arg(place);
}

// Where element stands, from the document element down: "root/other/SendData",
// "root/model[KM5539]/page[Serial Port]/row[3]/value".
QString elementPath(QDomNode element)
{
    QStringList steps;
    for (; element.isElement(); element = element.parentNode())
        steps.prepend(pathStep(element.toElement()));
    return steps.join(QLatin1Char('/'));
}

QString documentTypeProblem()
{
    return QCoreApplication::translate("main", "it would hold a document type declaration");
}

QString characterProblem(QChar c, const QString &where)
{
    return QCoreApplication::translate("main",
                                       "%1 holds the character %2, which an XML file cannot hold")
        .arg(where, characterCode(c));
}

// The path is built only for the problem found: building it for every node
// counts the earlier siblings of each, and a page of many rows took minutes.
QString nodeProblem(const QDomNode &node)
{
    if (node.isElement()) {
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            const QString value = attribute.value();
            const qsizetype at = firstNonXmlCharacter(value);
            if (at >= 0)
                return characterProblem(
                    value.at(at), QCoreApplication::translate("main", "the attribute \"%1\" of %2")
                                      .arg(attribute.name(), elementPath(node)));
        }
        return QString();
    }
    // Text, CDATA, comments and processing instructions.
    const QString value = node.nodeValue();
    const qsizetype at = firstNonXmlCharacter(value);
    if (at < 0)
        return QString();
    return characterProblem(
        value.at(at),
        QCoreApplication::translate("main", "the text in %1").arg(elementPath(node.parentNode())));
}

// Why the reader could not read doc back once written, or an empty string:
// a tree nested deeper than the loader takes (the walk keeps its own depth:
// Qt's writer recurses, and a deep tree must be refused before it gets there),
// a document type or an entity reference, which the loader refuses, or, when
// characters is set, a node holding a character XML cannot hold.
QString unwritableContent(const QDomDocument &doc, bool characters)
{
    if (!doc.doctype().name().isEmpty())
        return documentTypeProblem();
    int ancestors = 0; // elements above node
    QDomNode node = doc.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && ancestors + 1 > kMaxXmlDepth)
            return QCoreApplication::translate("main", "it would nest deeper than %1 levels")
                .arg(kMaxXmlDepth);
        if (node.isEntityReference())
            return documentTypeProblem();
        if (characters) {
            const QString problem = nodeProblem(node);
            if (!problem.isEmpty())
                return problem;
        }
        const QDomNode child = node.firstChild();
        if (!child.isNull()) {
            ancestors += node.isElement() ? 1 : 0;
            node = child;
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull()) {
            node = node.parentNode();
            ancestors -= node.isElement() ? 1 : 0;
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
    return QString();
}

// Whether an XML 1.0 file can hold the UTF-16 unit c on its own; surrogates
// stand only in pairs.
bool isXmlUnit(char16_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c < 0xD800) ||
           (c >= 0xE000 && c <= 0xFFFD);
}

bool isSurrogatePairAt(const QString &text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Writes text over the existing file fileName, for a folder that takes no new
// file. Truncating first would lose the old content to a write that fails
// part way (a full disk, a file size limit): the new text goes over the old
// one, whose overwritten bytes are kept to be put back, and the file is cut
// to the new length only once all of it is there.
bool writeInPlace(const QString &fileName, const QByteArray &text)
{
#ifdef Q_OS_WIN
    // Binary mode, so that the old bytes read back as they are; the line ends
    // are those of a text-mode file.
    const QByteArray bytes = QByteArray(text).replace("\n", "\r\n");
#else
    const QByteArray &bytes = text;
#endif
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return false;
    const qint64 oldSize = file.size();
    const QByteArray old = file.read(bytes.size());
    if (old.size() != qMin(oldSize, qint64(bytes.size())))
        return false;
    if (file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size()))
        return true;
    // The old bytes fit where they stood. Should this fail as well, there is
    // nothing more to try: the save has failed either way.
    if (file.seek(0) && file.write(old) == old.size())
        file.resize(oldSize);
    return false;
}

} // namespace

qsizetype firstNonXmlCharacter(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (isSurrogatePairAt(text, i))
            ++i;
        else if (!isXmlUnit(text.at(i).unicode()))
            return i;
    }
    return -1;
}

QString characterCode(QChar c)
{
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString xmlEscapedText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (isSurrogatePairAt(text, i)) {
            escaped += c;
            escaped += text.at(++i);
        } else if (c == QLatin1Char('\\')) {
            escaped += QLatin1String("\\\\");
        } else if (!isXmlUnit(c.unicode())) {
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString xmlUnescapedText(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < size ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && next == QLatin1Char('\\')) {
            plain += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\') && next == QLatin1Char('u') && i + 5 < size) {
            bool ok = true;
            ushort code = 0;
            for (qsizetype k = i + 2; k < i + 6 && ok; ++k) {
                const int digit = hexDigitValue(text.at(k));
                ok = digit >= 0;
                code = ushort(code * 16 + digit);
            }
            if (ok) {
                plain += QChar(code);
                i += 5;
                continue;
            }
        }
        // Anything else stands as written.
        plain += c;
    }
    return plain;
}

qsizetype xmlContentSize(QByteArrayView text)
{
    const qsizetype size = text.size();
    qsizetype layout = 0;
    bool afterTag = true;
    for (qsizetype i = 0; i < size;) {
        if (!isXmlSpace(text[i])) {
            afterTag = text[i] == '>';
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < size && isXmlSpace(text[i]))
            ++i;
        if (afterTag && (i == size || text[i] == '<'))
            layout += i - start;
        afterTag = false;
    }
    return size - layout;
}

XmlLoad loadXmlFile(const QString &fileName, QDomDocument *doc)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return XmlLoad::CannotOpen;
    // A device or a pipe has no size to judge and may never end; opening a
    // pipe alone waits for a writer.
    if (!info.isFile()) {
        showLoadError(fileName, QCoreApplication::translate("main", "not a regular file"), 0);
        return XmlLoad::LoadError;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return XmlLoad::CannotOpen;
    // One byte more than allowed tells a file that grew past the limit.
    const QByteArray content = file.read(kMaxXmlFileBytes + 1);
    file.close();
    if (content.size() > kMaxXmlFileBytes) {
        showLoadError(fileName, largerThan(kMaxXmlFileBytes), 0);
        return XmlLoad::LoadError;
    }
    if (xmlContentSize(content) > kMaxXmlFileSize) {
        showLoadError(fileName, largerThan(kMaxXmlFileSize), 0);
        return XmlLoad::LoadError;
    }
    if (const Refusal refusal = structureRefusal(content); !refusal.reason.isEmpty()) {
        showLoadError(fileName, refusal.reason, refusal.line);
        return XmlLoad::LoadError;
    }

    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    if (doc->setContent(content, true, &errorMessage, &errorLine, &errorColumn))
        return XmlLoad::Loaded;
    showLoadError(fileName, errorMessage, errorLine);
    return XmlLoad::LoadError;
}

bool loadXmlDocument(const QString &fileName, QDomDocument *doc)
{
    return loadXmlFile(fileName, doc) == XmlLoad::Loaded;
}

XmlSize xmlTextSize(QByteArrayView text)
{
    return {xmlContentSize(text), text.size() + text.count('\n')};
}

QString xmlSizeProblem(const XmlSize &size)
{
    const auto tooLarge = [](qint64 limit) {
        return QCoreApplication::translate("main", "it would be larger than %1 bytes").arg(limit);
    };
    if (size.content > kMaxXmlFileSize)
        return tooLarge(kMaxXmlFileSize);
    if (size.bytes > kMaxXmlFileBytes)
        return tooLarge(kMaxXmlFileBytes);
    return QString();
}

QString xmlWrittenText(const QDomDocument &doc)
{
    QString written;
    QTextStream stream(&written, QIODevice::WriteOnly);
    stream.setEncoding(QStringConverter::Utf8);
    doc.save(stream, 4, QDomNode::EncodingFromTextStream);
    stream.flush();
    return written;
}

void showSaveError(const QString &fileName, const QString &problem)
{
    QMessageBox::warning(nullptr, QCoreApplication::translate("main", "Save Error"),
                         QStringLiteral("%1:%2!").arg(fileName, problem));
}

bool saveXmlDocument(const QString &fileName, QDomDocument &doc)
{
    // Writing through a pipe waits for a reader, and replacing a device (or
    // what a link names) puts a plain file where it stood.
    const QFileInfo target(fileName);
    QString problem = target.exists() && !target.isFile()
                          ? QCoreApplication::translate("main", "not a regular file")
                          : unwritableContent(doc, false);
    QByteArray text;
    if (problem.isEmpty()) {
        // Qt writes every character of the document as it stands, so the
        // written text shows at once whether one that XML cannot hold is
        // there; only then is the document walked to say where.
        const QString written = xmlWrittenText(doc);
        if (const qsizetype at = firstNonXmlCharacter(written); at >= 0) {
            problem = unwritableContent(doc, true);
            if (problem.isEmpty()) // a name, which nothing of ours makes so
                problem = characterProblem(written.at(at),
                                           QCoreApplication::translate("main", "the document"));
        } else {
            text = written.toUtf8();
            problem = xmlSizeProblem(xmlTextSize(text));
        }
    }
    if (!problem.isEmpty()) {
        showSaveError(fileName, problem);
        return false;
    }

    // QSaveFile keeps the old file until the new text is complete, so a failed
    // write never leaves a truncated file behind. Where the folder takes no
    // new file (a shared install) the file itself is written in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return writeInPlace(fileName, text);
    // A text shorter than the write buffer reaches the file only at the flush,
    // and commit() replaces the old file even when that flush stops part way.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QDomElement ensureRootElement(QDomDocument *doc)
{
    QDomElement root = doc->documentElement();
    if (root.isNull()) {
        root = doc->createElement(QStringLiteral("root"));
        doc->appendChild(root);
    } else if (root.tagName() != QLatin1String("root")) {
        root.setTagName(QStringLiteral("root"));
    }
    return root;
}

QDomElement findOrCreateElementByTag(QDomDocument *doc, QDomNode &node, const QString &tag)
{
    const QDomNodeList found = node.isDocument() ? node.toDocument().elementsByTagName(tag)
                                                 : node.toElement().elementsByTagName(tag);
    if (!found.isEmpty())
        return found.at(0).toElement();
    QDomElement element = doc->createElement(tag);
    node.appendChild(element);
    return element;
}

QString pickLanguageText(const QString &language, const QString &text)
{
    int n = 0;
    if (language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0)
        n = 1;
    else if (language.compare(QLatin1String("Chinese"), Qt::CaseInsensitive) == 0)
        n = 2;

    QString result = text;
    while (n > 0) {
        const int bar = result.indexOf(QLatin1Char('|'));
        if (bar < 0)
            break;
        --n;
        if (n == 0)
            result = result.left(bar);
        else
            result = result.mid(bar + 1);
    }
    return result;
}

QDomElement MainWindow::childElement(QDomDocument *doc, QDomNode &parent, const QString &name)
{
    const QDomNode existing = parent.namedItem(name);
    if (existing.isNull()) {
        QDomElement element = doc->createElement(name);
        parent.appendChild(element);
        return element;
    }
    return existing.toElement();
}
