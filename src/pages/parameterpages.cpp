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

// The "value" of the first child node called name below other, or 0.
int otherValue(const QDomElement &other, const QString &name)
{
    return other.namedItem(name).toElement().attribute(QStringLiteral("value")).toInt();
}

int nonZeroOr(int value, int fallback)
{
    return value != 0 ? value : fallback;
}

// Digits with an optional sign: a number, however large.
bool isDecimalNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    const int start =
        trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (start >= trimmed.size())
        return false;
    for (int i = start; i < trimmed.size(); ++i) {
        if (trimmed.at(i) < QLatin1Char('0') || trimmed.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The model element and every channel section of a model file give counts
// that the builds can take.
bool countsAcceptable(const QDomElement &root, const QDomElement &model)
{
    if (!tableCounts(model))
        return false;
    for (QDomElement section = root.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        if (section.tagName().startsWith(QLatin1String("pass")) && !tableCounts(section))
            return false;
    }
    return true;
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

std::optional<int> countAttribute(const QDomElement &element, const QString &name, int missing)
{
    if (!element.hasAttribute(name))
        return missing;
    const QString text = element.attribute(name);
    bool ok = false;
    const int count = text.toInt(&ok);
    if (!ok)
        return isDecimalNumber(text) ? std::nullopt : std::optional<int>(0);
    if (count < 0 || count > kMaxTableCount)
        return std::nullopt;
    return count;
}

std::optional<TableCounts> tableCounts(const QDomElement &section)
{
    const std::optional<int> columns =
        countAttribute(section, QStringLiteral("columncount"), kDefaultColumnCount);
    const std::optional<int> display = countAttribute(section, QStringLiteral("display"), 0);
    if (!columns || !display)
        return std::nullopt;
    return TableCounts{*columns, *display};
}

BuiltTable buildTable(const QDomElement &table, const TableCounts &counts, QWidget *holder)
{
    // Before the view is made: see MyTableView::itemStyleSheet.
    holder->setStyleSheet(MyTableView::itemStyleSheet());
    BuiltTable built;
    built.model = new XmlNodeModel(table, counts.columnCount, holder);
    built.view = new MyTableView(holder);
    QItemSelectionModel *oldSelection = built.view->selectionModel();
    built.view->setModel(built.model);
    delete oldSelection;

    if (counts.columnDisplay == 0) {
        for (int c = 1; c < counts.columnCount; ++c) {
            if (built.model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
                built.view->setColumnHidden(c, true);
        }
    }
    return built;
}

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
        if (model.isNull() || !countsAcceptable(root, model))
            return fail();
        const QString name = model.attribute(QStringLiteral("name"));
        QComboBox *models = ui->comboBox_8;
        if (name.compare(models->currentText(), Qt::CaseInsensitive) != 0) {
            // One hop only: two files naming each other would re-select for ever.
            if (modelReselecting) {
                modelHopRefused = true;
                return fail();
            }
            const int entry = models->findText(name, Qt::MatchFixedString);
            // The list's slot reloads Model/<name>.xml into modelDoc; this file
            // stays the document, so that the tables, the channel pages and
            // export all work on the one set of nodes.
            const QDomDocument loaded = *doc;
            modelReselecting = true;
            modelHopRefused = false;
            models->setCurrentIndex(entry);
            modelReselecting = false;
            if (entry < 0 || modelHopRefused) {
                modelHopRefused = false;
                return fail();
            }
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
        // The wake-up cycle counts this down to 0: below 0 it would never
        // send its next wake string.
        pressTimeInt = nonZeroOr(qMax(otherValue(other, QStringLiteral("PressTimeInt")), 0),
                                 kDefaultPressTimeInt);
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

    // The loader refuses counts out of bounds; should one come here all the
    // same, the tables get no columns.
    const TableCounts counts = tableCounts(modelElement).value_or(TableCounts{});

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
    channelModelsPass = -1;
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
        lastPage = page;
        const BuiltTable built = buildTable(pageElement, counts, page);
        parameterModels.append(built.model);
        MyTableView *view = built.view;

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
