#include "mainwindow.h"

#include "channeltree.h"
#include "mainwindowform.h"
#include "mytableview.h"
#include "pagewidgets.h"
#include "rowtags.h"
#include "xmlfile.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// showSelectedImage relies on the multichannel page being the thirteenth tab.
constexpr int kMultichannelTabIndex = 12;

// Channel rows get these values when their tables are built; each pattern found
// in the row's name overwrites what an earlier one wrote.
struct ChannelDefault
{
    const char *pattern;
    const char *value;
};

constexpr ChannelDefault kChannelDefaults[] = {
    {"PropertyEnable", "0"},
    {"SerialPort", "0"},
    {"Series Rate", "115200"},
    {"SlaveId", "1"},
    {"RegisterAddress", "0"},
    {"RegisterCount", "1"},
    {"OperateType", "3"},
    {"WriteFuncCode", "1"},
    {"DataFormat", "0"},
    {"DataType", "0"},
    {"Default value", "<NONE>"},
    {"PollingTime", "5000"},
    {"decimals", "0"},
    {"BaseValue", "0.0"},
    {"Scalling", "1"},
    {"Trigger", "0"},
    {"monitoring factor", "a12345"},
};

} // namespace

QString channelDefaultValue(const QString &rowName)
{
    QString value;
    for (const ChannelDefault &entry : kChannelDefaults) {
        if (rowName.contains(QLatin1String(entry.pattern)))
            value = QLatin1String(entry.value);
    }
    return value;
}

bool MainWindow::readTreeIndexFile(const QString &fileName)
{
    // Read at every model load: through the one loader, so a pipe, a deep or
    // a huge file, or one with entities, is refused with its "Load Error".
    QDomDocument doc;
    switch (loadXmlFile(fileName, &doc)) {
    case XmlLoad::CannotOpen:
        QMessageBox::critical(this, tr("Error"), tr("Cannot read file %1").arg(fileName),
                              QMessageBox::Ok);
        return false;
    case XmlLoad::LoadError:
        return false;
    case XmlLoad::Loaded:
        break;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("treeindex")) {
        QMessageBox::critical(this, tr("Error"), tr("Not a treeindex file"), QMessageBox::Ok);
        return false;
    }
    parseTreeIndex(root);
    return true;
}

void MainWindow::parseTreeIndex(const QDomElement &root)
{
    for (QDomElement child = root.firstChildElement(QStringLiteral("allpass")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("allpass")))
        addTreeEntry(child, channelTree->invisibleRootItem());
}

void MainWindow::addTreeEntry(const QDomElement &element, QTreeWidgetItem *parent)
{
    // Level by level rather than by recursion, which goes as deep as the file
    // nests; each item still gets its children in document order.
    struct Entry
    {
        QDomElement element;
        QTreeWidgetItem *parent;
    };
    QList<Entry> entries{{element, parent}};
    for (qsizetype next = 0; next < entries.size(); ++next) {
        const Entry entry = entries.at(next);
        auto *item = new QTreeWidgetItem(entry.parent);
        item->setText(
            0, pickLanguageText(currentLanguage, entry.element.attribute(QStringLiteral("term"))));
        for (QDomElement child = entry.element.firstChildElement(QStringLiteral("entry"));
             !child.isNull(); child = child.nextSiblingElement(QStringLiteral("entry")))
            entries.append({child, item});
    }
}

void MainWindow::showSelectedImage(QTreeWidgetItem *item, int)
{
    const QString fileName =
        QStringLiteral("Model/") + ui->comboBox_8->currentText() + QStringLiteral(".xml");
    if (!item || !item->parent())
        return;
    const int index = item->parent()->indexOfChild(item);
    ui->tabWidget_3->setCurrentIndex(kMultichannelTabIndex);
    loadPassPage(fileName, &modelDoc, sectionModelAll, index, lastPage, lastPageLayout);
}

bool MainWindow::loadPassPage(const QString &fileName, QDomDocument *doc, const QString &,
                              int index, QWidget *page, QGridLayout *layout)
{
    passIndex = index;
    const QString sectionName = QStringLiteral("pass") + tr("%1").arg(passIndex);

    auto fail = [&] {
        doc->clear();
        buildChannelTabs(QDomElement(), page, layout, 1);
        return false;
    };

    if (doc->isNull() && !loadXmlDocument(fileName, doc))
        return fail();
    const QDomElement root = doc->documentElement();
    if (root.isNull())
        return fail();

    if (index == -1) {
        // Right after a page build: the tables of channel 0, without tabs.
        const QDomElement first = root.firstChildElement(QStringLiteral("pass0"));
        if (!tableCounts(first))
            return fail();
        passIndex = 0;
        buildChannelTabs(first, page, layout, -1);
        return true;
    }

    const QDomElement section = root.firstChildElement(sectionName);
    if (section.isNull() || !tableCounts(section))
        return fail();
    // Its tab pages, their tables and models, and the tables without a tab.
    delete channelTabs;
    channelTabs = nullptr;
    channelModels.clear();
    buildChannelTabs(section, page, layout, 1);
    if (portOpened)
        loadChannels();
    return true;
}

void MainWindow::buildChannelTabs(const QDomElement &element, QWidget *page, QGridLayout *layout,
                                  int mode)
{
    // Made inside the page, like the parameter pages (see tabPageHolder).
    channelTabs = new QTabWidget(page ? page : this);
    QWidget *tableHolder = tabPageHolder(channelTabs);
    bool placed = false;
    // Counts out of bounds are refused before a build; should one come here
    // all the same, the tables get no columns.
    const TableCounts counts = tableCounts(element).value_or(TableCounts{});
    channelModels.clear();
    channelModelsPass = passIndex;

    // Tables without a tab belong to the tab widget, hidden, and go with it.
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement table = node.toElement();
        const bool shown = table.attribute(QStringLiteral("display")) != QLatin1String("No");
        auto *tableWidget = new QWidget(shown && mode != -1 ? tableHolder : channelTabs);
        if (!shown || mode == -1)
            tableWidget->hide();
        const BuiltTable built = buildTable(table, counts, tableWidget);
        channelModels.append(built.model);

        if (!shown)
            continue;

        auto *tableLayout = new QGridLayout(tableWidget);
        tableLayout->addWidget(built.view);
        tableLayout->setContentsMargins(0, 0, 0, 0);
        const QString title =
            pickLanguageText(currentLanguage, table.attribute(QStringLiteral("name")));
        if (mode != -1)
            channelTabs->addTab(tableWidget, title);
        if (layout && page && channelTree) {
            layout->addWidget(channelTree, 0, 0, 1, 1);
            layout->addWidget(channelTabs, 0, 1, 1, 1);
            page->setLayout(layout);
            placed = true;
        }
    }
    // A tab widget that no page shows stays hidden and is freed with its owner.
    if (!placed)
        channelTabs->hide();

    if (!importInProgress) {
        for (XmlNodeModel *model : std::as_const(channelModels)) {
            model->refresh();
            for (int row = 0; row < model->rowCount(); ++row) {
                model->setChildValue(row, valueTag(), QString());
                const QString name = model->childValue(row, nameTag());
                const QString value = channelDefaultValue(name);
                if (!value.isEmpty())
                    model->setChildValue(row, valueTag(), value);
            }
        }
    }
    refreshChannelTables();
}
