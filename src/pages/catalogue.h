#ifndef CATALOGUE_H
#define CATALOGUE_H

#include "commandrecord.h"

#include <QList>
#include <QString>

// One model of a device type in Model/module.xml.
class ModuleInfo
{
public:
    ModuleInfo() = default;
    ~ModuleInfo() = default;
    ModuleInfo(const ModuleInfo &) = delete;
    ModuleInfo &operator=(const ModuleInfo &) = delete;

    QString name;
    int type = 0;
    int model = 0;
    int version = 0;
};

// One module-check group of Model/module.xml. The window owns the group and,
// through it, the items.
class CheckGroup
{
public:
    QString name;
    QList<CommandRecord *> items;
};

// Frees every group with its items, last to first, and empties the list.
void deleteCheckGroups(QList<CheckGroup *> &groups);

#endif // CATALOGUE_H
