#ifndef EXPORTIMPORT_H
#define EXPORTIMPORT_H

#include <QString>

// Whether a chosen import file may be handed to the document parser: a
// regular file of a parameter file's size and nesting. Files that cannot be
// opened or do not parse pass, for the loader to report.
bool isImportableFile(const QString &fileName);

#endif // EXPORTIMPORT_H
