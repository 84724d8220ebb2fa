/*
 * Exports the model document to an XML file the user picks, and imports it from one, through
 * toolbar buttons and menu actions that act only in Configuration mode. All four share one file
 * dialog that proposes "<model>_value" after the selected model's name; the buttons open it on the
 * desktop and the actions in the current folder. The import button also sets importInProgress,
 * which makes buildChannelTabs keep the imported channel values instead of writing defaults. After
 * loading, it marks every parameter row and saves the parameters.
 */
#include "mainwindow.h"
#include "mainwindowform.h"
#include "xmlfile.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

enum class Transfer { Export, Import };

struct FileChoice
{
    // True when the dialog was accepted, even if it returned no file name.
    bool accepted = false;
    QString fileName; // null when nothing was chosen
};

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// The one dialog of export and import; it proposes <model>_value.xml in folder.
FileChoice chooseParameterFile(Transfer transfer, const QString &title, const QString &folder,
                               const QString &nameFilter, const QString &model)
{
    // No parent widget is given, so the dialog is not tied to the main window.
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    const bool exporting = transfer == Transfer::Export;
    dialog.setAcceptMode(exporting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(exporting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(title);
    dialog.setDirectory(folder);
    // On save, a name typed without a suffix gets ".xml", so the proposed name becomes
    // <model>_value.xml.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setViewMode(QFileDialog::List);
    dialog.setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    dialog.setNameFilters({nameFilter});
    dialog.selectFile(model + QStringLiteral("_value"));

    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.accepted = true;
    const QStringList files = dialog.selectedFiles();
    // An empty first selection also leaves fileName null, which callers test to decide whether to
    // go on.
    if (!files.isEmpty() && !files.first().isEmpty())
        choice.fileName = files.first();
    return choice;
}

void exportParameters(MainWindow &window, const QString &fileName)
{
    window.appendLog(MainWindow::tr(">>>Export Parameter..."));
    if (window.saveModelXml(fileName, &window.modelDoc, sectionModelAll))
        window.appendLog(MainWindow::tr("Export Parameter: Success!"));
    else
        window.appendLog(MainWindow::tr("Export Parameter: Failed!"));
}

void importParameters(MainWindow &window, const QString &fileName)
{
    window.modelDoc.clear();
    const bool ok = window.loadModelXml(fileName, &window.modelDoc, sectionModelAll);
    window.appendLog(MainWindow::tr(">>>Import Parameter..."));
    window.appendLog(ok ? MainWindow::tr("Import Parameter: Success!")
                        : MainWindow::tr("Import Parameter: Failed!"));
}

QString parameterFileFilter()
{
    return MainWindow::tr("Extensible Markup Language(*.xml)");
}

} // namespace

void MainWindow::on_exportBtn_clicked()
{
    if (workMode != Configuration)
        return;
    const FileChoice choice =
        chooseParameterFile(Transfer::Export, tr("Export"), desktopFolder(), parameterFileFilter(),
                            ui->comboBox_8->currentText());
    if (!choice.fileName.isNull())
        exportParameters(*this, choice.fileName);
}

void MainWindow::on_actionExport_triggered()
{
    if (workMode != Configuration)
        return;
    const FileChoice choice =
        chooseParameterFile(Transfer::Export, tr("Export"), QStringLiteral("./"),
                            parameterFileFilter(), ui->comboBox_8->currentText());
    if (!choice.fileName.isNull())
        exportParameters(*this, choice.fileName);
}

void MainWindow::on_importBtn_clicked()
{
    if (workMode != Configuration)
        return;
    // Set before the dialog so that, if the import goes on, the channel pages built afterwards
    // keep the imported values; it is cleared again below when no file was chosen.
    importInProgress = true;
    const FileChoice choice =
        chooseParameterFile(Transfer::Import, tr("Import"), desktopFolder(), parameterFileFilter(),
                            ui->comboBox_8->currentText());
    if (choice.accepted)
        appendLog(tr("click"));
    if (choice.fileName.isNull()) {
        // Nothing was imported: later channel pages and Saves behave as before.
        importInProgress = false;
        return;
    }
    importParameters(*this, choice.fileName);

    // The whole imported set goes to the device.
    for (XmlNodeModel *model : std::as_const(parameterModels)) {
        for (int row = 0; row < model->rowCount(); ++row)
            model->setRowChecked(row, 2);
    }
    refreshParameterTables();
    saveParameters();
}

void MainWindow::on_actionImport_triggered()
{
    if (workMode != Configuration)
        return;
    const FileChoice choice =
        chooseParameterFile(Transfer::Import, tr("Import"), QStringLiteral("./"),
                            parameterFileFilter(), ui->comboBox_8->currentText());
    // Unlike the button, the menu action neither sets importInProgress nor marks or saves the rows
    // after loading.
    if (!choice.fileName.isNull())
        importParameters(*this, choice.fileName);
}

bool MainWindow::saveModelXml(const QString &fileName, QDomDocument *doc, const QString &)
{
    // Without a model document there is no parameter set: writing it would
    // replace the chosen file with an empty one.
    if (!startupLoaded || doc->documentElement().isNull())
        return false;
    return saveXmlDocument(fileName, *doc);
}
