#ifndef FACTORYDOCUMENT_H
#define FACTORYDOCUMENT_H

#include <QDomDocument>
#include <QString>

#include <functional>

struct XmlSize;

// What the factory is asked to write: the group range, the Node Level and the
// number of pages; fieldText gives the text a page (from 0, in tab order) has
// for a key ("NodeName", "editor", a cell key) and a group number, as typed or
// expanded by expandPattern, so that the texts of two groups differ only in
// the numbers put in.
struct FactoryRequest
{
    int startGroup = 0;
    int endGroup = 0;
    int nodeLevel = 0;
    int pages = 0;
    std::function<QString(int page, const QString &key, int n)> fieldText;
};

// Builds into the cleared doc the definition file of request with the groups
// first to last only. A node name that is no element name stops it: false,
// with doc cleared again.
bool buildFactoryDocument(QDomDocument *doc, const FactoryRequest &request, int first, int last);

// The size of the file the writer would write for request, as its limits
// count it, found without building more than two groups: the other groups
// differ from the second only in the numbers their texts hold. Counting
// stops once a limit is passed, so a size past one is a part of the whole.
XmlSize factoryFileSize(const FactoryRequest &request);

#endif // FACTORYDOCUMENT_H
