#ifndef XMLFILE_H
#define XMLFILE_H

#include <QDomDocument>
#include <QString>

// Reads and parses fileName into doc. A file that cannot be opened gives false
// silently; a parse error shows the "Load Error" box and gives false.
bool loadXmlDocument(const QString &fileName, QDomDocument *doc);

// Writes doc as UTF-8 with an indent of 4, replacing fileName only once the
// whole text has been written.
bool saveXmlDocument(const QString &fileName, QDomDocument &doc);

// The document element, named "root": created when the document has none,
// renamed (content kept) when it has another name.
QDomElement ensureRootElement(QDomDocument *doc);

// The first element named tag below node, or a new one appended to node.
QDomElement findOrCreateElementByTag(QDomDocument *doc, QDomNode &node, const QString &tag);

// The half of an "English|Chinese" text for a language ("English" or "Chinese",
// any case); any other language gives the text unchanged.
QString pickLanguageText(const QString &language, const QString &text);

#endif // XMLFILE_H
