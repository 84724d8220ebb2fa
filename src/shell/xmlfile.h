#ifndef XMLFILE_H
#define XMLFILE_H

#include <QByteArrayView>
#include <QDomDocument>
#include <QString>

// Limits far above any file the program reads or writes (the largest model
// file has some 210 KB and nests five levels, a factory file up to 101).
// The size limit counts what a file holds besides the layout between its
// tags: the writer lays a document out anew, so a file indented otherwise, or
// not at all, still fits once written back. The whole file, layout included,
// may be four times that.
inline constexpr qint64 kMaxXmlFileSize = 4 * 1024 * 1024;
inline constexpr qint64 kMaxXmlFileBytes = 4 * kMaxXmlFileSize;
inline constexpr int kMaxXmlDepth = 256;

// What the loader makes of a file.
enum class XmlLoad {
    Loaded,
    CannotOpen, // missing or unreadable: nothing was shown
    LoadError,  // refused or not well-formed: the "Load Error" box was shown
};

// Reads and parses fileName into doc. A file that cannot be opened gives
// CannotOpen silently. A parse error, and a file refused before parsing (no
// regular file, larger or nested deeper than the limits, a document type
// declaration, which no file of ours has and whose entities would expand past
// the limits), show the "Load Error" box and give LoadError; a refused file
// leaves doc untouched.
XmlLoad loadXmlFile(const QString &fileName, QDomDocument *doc);

// loadXmlFile, loaded or not.
bool loadXmlDocument(const QString &fileName, QDomDocument *doc);

// Writes doc as UTF-8 with an indent of 4, replacing fileName only once the
// whole text has been written; where the folder takes no new file, the file
// is written in place, and a write that fails part way puts the old bytes
// back. A document the loader would refuse or fail to parse (a character XML
// 1.0 cannot hold, a document type declaration, the limits above), and a
// target that exists but is no regular file (a pipe, a device, a folder, a
// link to one), are not written: the "Save Error" box says what is wrong and
// the file stays as it was.
bool saveXmlDocument(const QString &fileName, QDomDocument &doc);

// The size of text without the layout between its tags: every run of blanks,
// tabs and line breaks that follows a ">" (or starts the text) and ends at a
// "<" (or ends the text) is left out.
qsizetype xmlContentSize(QByteArrayView text);

// A written text as the limits above count it: its content (xmlContentSize)
// and the whole file as a text-mode file on Windows holds it, with CR LF
// line ends.
struct XmlSize
{
    qint64 content = 0;
    qint64 bytes = 0;
};
XmlSize xmlTextSize(QByteArrayView text);

// Why the writer refuses a text of that size ("it would be larger than ...
// bytes"), or an empty string.
QString xmlSizeProblem(const XmlSize &size);

// The text the writer writes for doc (the file form: its declaration, an
// indent of 4), before it is encoded as UTF-8.
QString xmlWrittenText(const QDomDocument &doc);

// The writer's "Save Error" box for a document that is not written.
void showSaveError(const QString &fileName, const QString &problem);

// The index of the first character of text that an XML 1.0 file cannot hold
// (control characters other than tab, LF and CR, U+FFFE, U+FFFF, a lone
// surrogate), or -1.
qsizetype firstNonXmlCharacter(const QString &text);

// How messages name a character: "U+001A".
QString characterCode(QChar c);

// A form of text that an XML file can hold, which xmlUnescapedText turns back
// exactly: each character XML 1.0 cannot hold becomes a backslash followed by
// "u" and four hex digits ("u001a" for 0x1A), a backslash becomes two. Other
// backslashes that xmlUnescapedText meets stand as written.
QString xmlEscapedText(const QString &text);
QString xmlUnescapedText(const QString &text);

// The document element, named "root": created when the document has none,
// renamed (content kept) when it has another name.
QDomElement ensureRootElement(QDomDocument *doc);

// The first element named tag below node, or a new one appended to node.
QDomElement findOrCreateElementByTag(QDomDocument *doc, QDomNode &node, const QString &tag);

// The half of an "English|Chinese" text for a language ("English" or "Chinese",
// any case); any other language gives the text unchanged.
QString pickLanguageText(const QString &language, const QString &text);

#endif // XMLFILE_H
