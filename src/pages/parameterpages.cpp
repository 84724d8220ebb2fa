#include "mainwindow.h"

#include "catalogue.h"
#include "mainwindowform.h"
#include "mytableview.h"
#include "pagewidgets.h"
#include "xmlfile.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr int kDefaultColumnCount = 9;
constexpr int kTreeMinimumWidth = 130;
constexpr int kTreeMaximumWidth = 110;
constexpr int kDefaultWriteByteInt = 10;
constexpr int kDefaultPressTimeInt = 200;
constexpr int kDefaultMaxRetry = 3;

const QString multichannelTitle = QStringLiteral("HJ212 Multichannel Configuration");
const QString multichannelTitleChinese = QStringLiteral("HJ212多通道配置");

// A number attribute with a default for a missing attribute; a text that is no
// number gives 0.
int numberAttribute(const QDomElement &element, const QString &name, int missing)
{
    if (!element.hasAttribute(name))
        return missing;
    return element.attribute(name).toInt();
}

// The "value" of the first child node called name below other, or 0.
int otherValue(const QDomElement &other, const QString &name)
{
    return other.namedItem(name).toElement().attribute(QStringLiteral("value")).toInt();
}

int nonZeroOr(int value, int fallback)
{
    return value != 0 ? value : fallback;
}

} // namespace

// Pages are made inside the widget that holds a tab widget's pages: moving a
// built page into the window's style-sheeted tree would polish every one of
// its widgets again, which dominates a page build.
QWidget *tabPageHolder(QTabWidget *tabs)
{
    auto *stack = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return stack ? static_cast<QWidget *>(stack) : tabs;
}

namespace {

} // namespace

bool MainWindow::loadModelXml(const QString &fileName, QDomDocument *doc, const QString &section)
{
    auto fail = [this, doc] {
        doc->clear();
        QDomElement none;
        ReLoadTabWidget(none, *ui->tabWidget_3);
        return false;
    };

    if (doc->isNull() && !loadXmlDocument(fileName, doc))
        return fail();
    const QDomElement root = doc->documentElement();
    if (root.isNull())
        return fail();

    if (section == sectionModelAll || section == sectionModel) {
        // A handle of our own: the re-selection below may reload *doc, and the
        // pages are built from this file's element all the same.
        QDomElement model = root.firstChildElement(sectionModel);
        if (model.isNull())
            return fail();
        const QString name = model.attribute(QStringLiteral("name"));
        QComboBox *models = ui->comboBox_8;
        if (name.compare(models->currentText(), Qt::CaseInsensitive) != 0) {
            const int entry = models->findText(name, Qt::MatchFixedString);
            // The list's slot reloads Model/<name>.xml into modelDoc; this file
            // stays the document, so that the tables, the channel pages and
            // export all work on the one set of nodes.
            const QDomDocument loaded = *doc;
            models->setCurrentIndex(entry);
            if (entry < 0)
                return fail();
            *doc = loaded;
        }
        ReLoadTabWidget(model, *ui->tabWidget_3);
        for (const ModuleInfo *info : std::as_const(moduleList)) {
            if (info->name == name) {
                moduleType = info->type;
                moduleModel = info->model;
                moduleVersion = info->version;
                break;
            }
        }
    }

    if (section == sectionModelAll || section == sectionModelOther) {
        const QDomElement other = root.firstChildElement(sectionModelOther);
        if (other.isNull())
            return fail();
        startWait = otherValue(other, QStringLiteral("StartWait"));
        writeByteInt =
            nonZeroOr(otherValue(other, QStringLiteral("WriteByteInt")), kDefaultWriteByteInt);
        pressTimeInt =
            nonZeroOr(otherValue(other, QStringLiteral("PressTimeInt")), kDefaultPressTimeInt);
        maxRetry = nonZeroOr(otherValue(other, QStringLiteral("MaxRetry")), kDefaultMaxRetry);
    }
    return true;
}

void MainWindow::ReLoadTabWidget(QDomElement &modelElement, QTabWidget &tabs)
{
    const QString fileName =
        QStringLiteral("Model/") + ui->comboBox_8->currentText() + QStringLiteral(".xml");

    on_pushButton_3_clicked();
    on_pushButton_4_clicked();
    if (modelElement.hasAttribute(QStringLiteral("text")))
        appendLog(
            pickLanguageText(currentLanguage, modelElement.attribute(QStringLiteral("text"))));

    const int columnCount =
        numberAttribute(modelElement, QStringLiteral("columncount"), kDefaultColumnCount);
    const int columnDisplay = numberAttribute(modelElement, QStringLiteral("display"), 0);

    // A tree that no page took stayed with the window; a tree on the
    // multichannel page goes with that page.
    if (channelTree && (!channelTree->parentWidget() || channelTree->parentWidget() == this))
        delete channelTree;
    channelTree = nullptr;
    // Every page of the previous build is the parent of its model, the pages
    // without a tab included; the channel tables go with the multichannel page.
    for (int i = parameterModels.size() - 1; i >= 0; --i)
        delete parameterModels.at(i)->parent();
    tabs.clear();
    lastPage = nullptr;
    lastPageLayout = nullptr;
    channelModels.clear();
    channelTabs = nullptr;

    const QDomNodeList pages = modelElement.childNodes();
    parameterModels.clear();
    pageNames.clear();

    channelTree = new QTreeWidget;
    connect(channelTree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::showSelectedImage);
    readTreeIndexFile(QStringLiteral("Model/tree.xml"));
    channelTree->setHeaderLabels({tr("Multichannel Config")});
    channelTree->setMinimumWidth(kTreeMinimumWidth);
    channelTree->setMaximumWidth(kTreeMaximumWidth);

    QWidget *pageHolder = tabPageHolder(&tabs);
    for (int i = 0; i < pages.size(); ++i) {
        const QDomElement pageElement = pages.at(i).toElement();
        // A page without a tab stays with the window, hidden, until the next build.
        const bool tabbed = pageElement.attribute(QStringLiteral("display")) != QLatin1String("No");
        auto *page = new QWidget(tabbed ? pageHolder : this);
        if (!tabbed)
            page->hide();
        // Before its views are made: see MyTableView::itemStyleSheet.
        page->setStyleSheet(MyTableView::itemStyleSheet());
        lastPage = page;
        auto *model = new XmlNodeModel(pageElement, columnCount, page);
        parameterModels.append(model);
        auto *view = new MyTableView(pageElement, page);
        QItemSelectionModel *oldSelection = view->selectionModel();
        view->setModel(model);
        delete oldSelection;

        if (columnDisplay == 0) {
            for (int c = 1; c < model->columnCount(); ++c) {
                if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
                    view->setColumnHidden(c, true);
            }
        }

        if (!tabbed)
            continue;

        auto *layout = new QGridLayout(page);
        lastPageLayout = layout;
        const QString name = pageElement.attribute(QStringLiteral("name"));
        pageNames.append(name);
        const QString title = pickLanguageText(currentLanguage, name);
        tabs.addTab(page, title);

        if (title == multichannelTitle || title == multichannelTitleChinese) {
            delete view;
            loadPassPage(fileName, &modelDoc, sectionModelAll, -1, lastPage, lastPageLayout);
        } else {
            layout->addWidget(view);
            layout->setContentsMargins(0, 0, 0, 0);
            page->setLayout(layout);
        }
    }

    // Without a multichannel page the tree is never shown; the window keeps
    // it until the next build.
    if (!channelTree->parentWidget()) {
        channelTree->setParent(this);
        channelTree->hide();
    }

    refreshParameterTables();
}

void MainWindow::on_comboBox_8_currentIndexChanged(const QString &model)
{
    const QString fileName = QStringLiteral("Model/") + model + QStringLiteral(".xml");
    modelDoc.clear();
    if (!loadModelXml(fileName, &modelDoc, sectionModelAll) && !model.isEmpty())
        appendLog(fileName + tr(": File Error!"));
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::checkAll(int state)
{
    for (XmlNodeModel *model : std::as_const(parameterModels))
        model->setAllRowChecks(state);
    refreshParameterTables();
}

void MainWindow::on_checkBox_7_toggled(bool checked)
{
    checkAll(checked ? 2 : 0);
}

void MainWindow::refreshParameterTables()
{
    for (XmlNodeModel *model : std::as_const(parameterModels)) {
        if (model->rowCount() > 0)
            model->refresh();
    }
}

void MainWindow::refreshChannelTables()
{
    for (XmlNodeModel *model : std::as_const(channelModels)) {
        if (model->rowCount() > 0)
            model->refresh();
    }
}
