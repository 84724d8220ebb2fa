#include "xmlfile.h"

#include "mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>

bool loadXmlDocument(const QString &fileName, QDomDocument *doc)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    if (doc->setContent(&file, true, &errorMessage, &errorLine, &errorColumn)) {
        file.close();
        return true;
    }
    QMessageBox::about(
        nullptr, QCoreApplication::translate("main", "Load Error"),
        QStringLiteral("%1:%2 at line%3!").arg(fileName, errorMessage, QString::number(errorLine)));
    file.close();
    return false;
}

bool saveXmlDocument(const QString &fileName, QDomDocument &doc)
{
    // QSaveFile keeps the old file until the new text is complete, so a failed
    // write never leaves a truncated file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    doc.save(stream, 4, QDomNode::EncodingFromTextStream);
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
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
