/*
 * Loads the module catalogue file into the main window's module list and check groups, and writes
 * it back. loadModuleXml reads the file only while the document is null. It then refills the parts
 * that section names: the module list for the type chosen in comboBox_7, the check groups with
 * their command records, the logo entry, and whether the Parameter Factory action shows. Changing
 * the type reloads everything and refills comboBox_8 with the module names.
 */
#include "catalogue.h"

#include "atprotocol.h"
#include "fixedcommand.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "rowtags.h"
#include "xmlfile.h"

#include <QAction>
#include <QComboBox>

void deleteCheckGroups(QList<CheckGroup *> &groups)
{
    // The list owns its groups and their items on the heap. Each item is freed before its group,
    // and the list ends empty.
    while (!groups.isEmpty()) {
        CheckGroup *group = groups.takeLast();
        while (!group->items.isEmpty())
            delete group->items.takeLast();
        delete group;
    }
}

namespace {

int attributeNumber(const QDomNode &node, const QString &name)
{
    // A missing or non-numeric attribute gives 0.
    return node.toElement().attribute(name).toInt();
}

// The attribute "value" of the item's first child node called name.
QString itemField(const QDomNode &item, const QString &name)
{
    return item.namedItem(name).toElement().attribute(QStringLiteral("value"));
}

} // namespace

bool MainWindow::loadModuleXml(const QString &fileName, QDomDocument *doc, const QString &section)
{
    // Any failure clears doc, so the next call reads the file again instead of reusing a
    // half-checked document.
    auto fail = [doc] {
        doc->clear();
        return false;
    };

    // A loaded document is kept and reused; only a null one is read from fileName.
    if (doc->isNull() && !loadXmlDocument(fileName, doc))
        return fail();
    QDomElement root = doc->documentElement();
    if (root.isNull())
        return fail();

    if (section == sectionModuleAll || section == sectionType) {
        const QDomElement typeSection = root.firstChildElement(sectionType);
        if (typeSection.isNull())
            return fail();
        // An empty type name falls back to the first element under the type section.
        const QString typeName = ui->comboBox_7->itemText(ui->comboBox_7->currentIndex());
        const QDomElement typeElement = typeName.isEmpty()
                                            ? typeSection.firstChildElement()
                                            : typeSection.firstChildElement(typeName);
        if (typeElement.isNull())
            return fail();
        // The old list is freed only after the new type element is found, so a failure above keeps
        // the previous modules.
        qDeleteAll(moduleList);
        moduleList.clear();
        // Each child node, element or not, becomes a ModuleInfo; a non-element gives an empty name
        // and zeros.
        for (QDomNode node = typeElement.firstChild(); !node.isNull(); node = node.nextSibling()) {
            auto *info = new ModuleInfo;
            info->name = node.toElement().attribute(QStringLiteral("name"));
            info->type = attributeNumber(node, QStringLiteral("type"));
            info->model = attributeNumber(node, QStringLiteral("model"));
            info->version = attributeNumber(node, QStringLiteral("version"));
            moduleList.append(info);
        }
    }

    if (section == sectionModuleAll || section == sectionCheck) {
        QDomElement checkSection = root.firstChildElement(sectionCheck);
        if (checkSection.isNull())
            return fail();
        const QDomElement module = childElement(doc, checkSection, QStringLiteral("module"));
        // Unlike the module list, the old groups are freed before the new ones are read.
        deleteCheckGroups(checkGroups);
        for (QDomNode groupNode = module.firstChild(); !groupNode.isNull();
             groupNode = groupNode.nextSibling()) {
            auto *group = new CheckGroup;
            group->name = groupNode.toElement().attribute(QStringLiteral("name"));
            for (QDomNode item = groupNode.firstChild(); !item.isNull();
                 item = item.nextSibling()) {
                auto *record = new CommandRecord;
                clearCommandRecord(*record);
                record->check = itemField(item, checkTag()).toInt();
                record->name = itemField(item, nameTag());
                record->value = itemField(item, valueTag());
                record->description = itemField(item, descriptionTag());
                // A CR LF ending is appended to every command as it is read.
                record->command = itemField(item, commandTag()) + QStringLiteral("\r\n");
                // Counts that could never run down would hold the check for good.
                record->timeout = tickCount(itemField(item, timeoutTag()), kFixedCommandTimeout);
                record->timewait = tickCount(itemField(item, timewaitTag()));
                record->ackok = itemField(item, ackokTag());
                record->ackerror = itemField(item, ackerrorTag());
                // The id is read as hexadecimal, so "1A" gives 26; the other numbers are decimal.
                record->id = itemField(item, idTag()).toInt(nullptr, 16);
                record->type = itemField(item, typeTag()).toInt();
                record->kind = NoCommand;
                group->items.append(record);
            }
            checkGroups.append(group);
        }
    }

    if (section == sectionModuleAll || section == sectionLogo) {
        // Without a logo section the element would be made and dropped.
        QDomElement logo = root.firstChildElement(sectionLogo);
        if (!logo.isNull())
            childElement(doc, logo, QStringLiteral("name"));
    }

    if (section == sectionModuleAll || section == sectionDebug) {
        QDomElement debug = root.firstChildElement(sectionDebug);
        const QDomElement factory =
            debug.isNull() ? QDomElement()
                           : childElement(doc, debug, QStringLiteral("ParameterFactory"));
        // A missing debug section or ParameterFactory element gives the default "0", which hides
        // the action.
        const int display =
            factory.attribute(QStringLiteral("display"), QStringLiteral("0")).toInt();
        ui->actionParameter_Factory->setVisible(display != 0);
    }

    return true;
}

bool MainWindow::saveModuleXml(const QString &fileName, QDomDocument *doc, const QString &section)
{
    // Nothing is written before the startup load has finished, so an early call cannot overwrite
    // the file with a partial document.
    if (!startupLoaded)
        return false;
    ensureRootElement(doc);
    // Nothing edits the catalogue in memory beyond the loader's own additions,
    // so every section is written as it stands.
    Q_UNUSED(section)
    saveXmlDocument(fileName, *doc);
    return true;
}

void MainWindow::on_comboBox_7_currentIndexChanged(int)
{
    // Reloads the whole catalogue to reread the module list for the newly chosen type.
    loadModuleXml(moduleFileName, &moduleDoc, sectionModuleAll);
    QStringList names;
    for (const ModuleInfo *info : moduleList)
        names.append(info->name);
    ui->comboBox_8->clear();
    // Inserting at count() after clear() appends, so comboBox_8 lists the modules in file order.
    ui->comboBox_8->insertItems(ui->comboBox_8->count(), names);
    // The "other" section of the configuration is saved after each type change.
    saveConfigXml(configFileName, &configDoc, sectionOther);
}
