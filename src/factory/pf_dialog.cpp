/*
 * Runs the parameter factory dialog, which gathers a group range, a Node Level and one template
 * page per tab, and saves the generated definition file. Before asking for a file name, the Save
 * button runs definitionProblem, which checks the row count, the estimated file size, every node
 * name and the characters of the first group's fields. writeXml then rechecks the row count and
 * size and builds from request(), which reads each tab's fields through
 * PF_Dialog_Element::fieldText. The doc member keeps the last built document.
 */
#include "pf_dialog.h"

#include "factorydocument.h"
#include "factorypattern.h"
#include "pf_dialog_element.h"
#include "ui_pf_dialog.h"
#include "xmlfile.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

PF_Dialog::PF_Dialog(QWidget *parent) : QDialog(parent), ui(new Ui_PF_Dialog)
{
    ui->setupUi(this);
    // Calls the slot directly so the dialog opens with as many pages as spinBox_3 shows.
    on_spinBox_3_valueChanged(ui->spinBox_3->value());
}

PF_Dialog::~PF_Dialog()
{
    delete ui;
}

void PF_Dialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // Tab titles are set in code, not in the form, so retranslateUi leaves them and they are
        // retitled here.
        retitlePages();
    }
}

void PF_Dialog::on_pushButton_2_clicked()
{
    close();
}

void PF_Dialog::on_pushButton_clicked()
{
    // Refuse before asking for a file name: no name would make the file valid.
    const QString problem = definitionProblem();
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Save"), problem);
        return;
    }

    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(tr("Save"));
    // Starts in the working directory with "debug" as the suggested name; setDefaultSuffix adds
    // ".xml" when the user types no suffix.
    dialog.setDirectory(QStringLiteral("./"));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setViewMode(QFileDialog::List);
    dialog.setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    dialog.setNameFilter(tr("Extensible Markup Language(*.xml)"));
    dialog.selectFile(QStringLiteral("debug"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    // A cancelled or empty choice saves nothing.
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // writeXml rebuilds doc from the current settings and reports a size refusal from inside
    // itself.
    writeXml(files.first(), doc);
}

void PF_Dialog::on_spinBox_3_valueChanged(int n)
{
    // Old pages are deleted last first, so each index still names a page. Their typed templates
    // are lost, and each new page starts empty.
    for (int i = ui->tabWidget->count() - 1; i >= 0; --i)
        delete ui->tabWidget->widget(i);
    ui->tabWidget->clear();
    for (int i = 0; i < n; ++i)
        ui->tabWidget->addTab(new PF_Dialog_Element(this, 0, 0), QString());
    retitlePages();
}

void PF_Dialog::retitlePages()
{
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        ui->tabWidget->setTabText(i, tr("Element_%1").arg(i + 1));
}

QString PF_Dialog::rowCountProblem() const
{
    // Without a NodeLevel element the rows are the file's top-level elements,
    // and a well-formed file has exactly one.
    if (ui->spinBox_4->value() != 0)
        return QString();
    const int start = ui->spinBox->value();
    const int end = ui->spinBox_2->value();
    // Computed in 64 bits, since a wide range times several pages can pass the int range. An empty
    // range counts as 0 rows and is refused too. For example, group 1 to 1 with one tab gives 1
    // row and passes, while two tabs give 2 and are refused.
    const qint64 rows = start <= end ? qint64(end - start + 1) * ui->tabWidget->count() : 0;
    if (rows == 1)
        return QString();
    return tr("With Node Level 0 the generated row is the whole file, so exactly one row "
              "element can be written, not %1. Set Node Level to 1 or more, or generate "
              "a single row.")
        .arg(rows);
}

QString PF_Dialog::nameProblem(const QString &name, int page, int n) const
{
    if (isXmlElementName(name))
        return QString();
    // Names the page by its tab title and the group number so the user can find the bad template.
    return tr("The Node Name \"%1\" (%2, group %3) is not a valid XML element name. A name "
              "starts with a letter or \"_\" and holds no blanks, colons or other signs "
              "besides \"-\", \".\" and \"_\".")
        .arg(name, ui->tabWidget->tabText(page), QString::number(n));
}

QString PF_Dialog::textProblem() const
{
    // A pattern adds only digits and a minus sign to its text, so the first
    // group shows every character that a field gives.
    const int n = ui->spinBox->value();
    // An empty range generates nothing, so there is nothing to check.
    if (n > ui->spinBox_2->value())
        return QString();
    for (int page = 0; page < ui->tabWidget->count(); ++page) {
        const auto *element = qobject_cast<PF_Dialog_Element *>(ui->tabWidget->widget(page));
        // Gives the message for the first character in the field that an XML file cannot hold, or
        // an empty string.
        const auto problem = [&](const char *key) {
            const QString text = element->fieldText(QLatin1String(key), n);
            const qsizetype at = firstNonXmlCharacter(text);
            if (at < 0)
                return QString();
            return tr("The %1 field (%2) holds the character %3, which an XML file cannot "
                      "hold. Remove it from the field.")
                .arg(QLatin1String(key), ui->tabWidget->tabText(page), characterCode(text.at(at)));
        };
        // Fields are checked in row order, editor first, and only a page's first problem is kept;
        // once one is found, later keys are skipped.
        QString found = problem("editor");
        for (const char *key : factoryCellKeys) {
            if (found.isEmpty())
                found = problem(key);
        }
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString PF_Dialog::definitionProblem() const
{
    const QString rows = rowCountProblem();
    if (!rows.isEmpty())
        return rows;
    // Too large to be written: the writer's box says so once the file is
    // named. Its names are not walked: the largest holds millions.
    if (!xmlSizeProblem(factoryFileSize(request())).isEmpty())
        return QString();
    const int end = ui->spinBox_2->value();
    // Reached only when the size is within the writer's limits, which bounds how many names this
    // walk expands.
    for (int n = ui->spinBox->value(); n <= end; ++n) {
        for (int page = 0; page < ui->tabWidget->count(); ++page) {
            const auto *element = qobject_cast<PF_Dialog_Element *>(ui->tabWidget->widget(page));
            const QString problem =
                nameProblem(element->fieldText(QStringLiteral("NodeName"), n), page, n);
            if (!problem.isEmpty())
                return problem;
        }
    }
    // Runs last, so a bad node name is reported before a bad character in another field.
    return textProblem();
}

FactoryRequest PF_Dialog::request() const
{
    FactoryRequest request;
    request.startGroup = ui->spinBox->value();
    request.endGroup = ui->spinBox_2->value();
    request.nodeLevel = ui->spinBox_4->value();
    request.pages = ui->tabWidget->count();
    const QTabWidget *pages = ui->tabWidget;
    // The lambda holds the tab widget by pointer and reads the fields when called. It sees the
    // pages as they are at that moment and must not be used once the dialog is gone.
    request.fieldText = [pages](int page, const QString &key, int n) {
        return qobject_cast<const PF_Dialog_Element *>(pages->widget(page))->fieldText(key, n);
    };
    return request;
}

bool PF_Dialog::writeXml(const QString &fileName, QDomDocument &doc)
{
    // Cleared first so a refusal leaves doc empty rather than holding the previous build;
    // buildFactoryDocument also expects a cleared doc.
    doc.clear();
    if (!rowCountProblem().isEmpty())
        return false;
    // The writer refuses what passes its limits only once it has the whole
    // document, and the largest requests took gigabytes to build.
    const FactoryRequest request = this->request();
    if (const QString problem = xmlSizeProblem(factoryFileSize(request)); !problem.isEmpty()) {
        showSaveError(fileName, problem);
        return false;
    }
    // A node name that is no element name returns false here with doc cleared; for the Save
    // button, definitionProblem reports it earlier.
    if (!buildFactoryDocument(&doc, request, request.startGroup, request.endGroup))
        return false;
    return saveXmlDocument(fileName, doc);
}
