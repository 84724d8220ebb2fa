/*
 * Sets up the end-to-end setting: a window from makeWindow, a LogRecorder on its log view, and a
 * ScriptedDtu that loads a bundled Model file and answers on the master end of the pty. The window
 * later opens the slave end through its own form. The row helpers walk the window's parameter
 * models and compare each row with the device's stored values.
 */
#include "dtusession.h"

#include "mainwindow.h"
#include "mainwindowform.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QPushButton>

DtuSession::DtuSession(const QString &deviceModel)
{
    folder.addAllBundledModels();
    window = makeWindow();
    log = new LogRecorder(window->ui->textEdit);
    // A Model file that is missing or fails to parse is fatal, because every later comparison
    // depends on the device's command set.
    if (!dtu.loadModelFile(QStringLiteral(TUNEVANE_SOURCE_DIR "/data/Model/") + deviceModel +
                           QStringLiteral(".xml")))
        qFatal("no Model file %s", qPrintable(deviceModel));
    // attach, unlike openDevice, does not set ownsFd, so the master descriptor stays with the
    // PtyPair and is not closed by the DTU.
    dtu.attach(pty.masterFd());
}

DtuSession::~DtuSession()
{
    // This runs only while the window still holds a port, before the members are torn down.
    if (window->serialPort)
        window->ui->pushButton_2->click();
}

void DtuSession::selectModel(const QString &model)
{
    QComboBox *models = window->ui->comboBox_8;
    // findText gives -1 for a name that is not in the list, so an unknown name also clears the
    // selection.
    models->setCurrentIndex(model.isEmpty() ? -1 : models->findText(model));
}

QString DtuSession::currentModel() const
{
    return window->ui->comboBox_8->currentText();
}

bool DtuSession::open()
{
    return openPortThroughForm(window.get(), pty.slavePath());
}

bool DtuSession::waitForLog(const QString &line, int timeoutMs)
{
    // Pumping the event loop lets both the window and the DTU run while LogRecorder collects whole
    // lines.
    return PtyPair::pumpUntil([&] { return log->has(line); }, timeoutMs);
}

bool DtuSession::pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    return PtyPair::pumpUntil(done, timeoutMs);
}

QStringList DtuSession::rowsDifferingFromDevice() const
{
    QStringList differing;
    for (const XmlNodeModel *model : std::as_const(window->parameterModels)) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString command = model->childValue(row, QStringLiteral("command"));
            if (command.isEmpty())
                continue;
            const QString value = model->childValue(row, QStringLiteral("value"));
            // parameter gives an empty string for a command the device does not know, so such a
            // row with a non-empty value is reported as differing.
            if (value != dtu.parameter(command))
                differing.append(command + QStringLiteral(": ") + value + QStringLiteral(" / ") +
                                 dtu.parameter(command));
        }
    }
    return differing;
}

int DtuSession::commandRows() const
{
    int rows = 0;
    for (const XmlNodeModel *model : std::as_const(window->parameterModels))
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->childValue(row, QStringLiteral("command")).isEmpty())
                ++rows;
    return rows;
}

int DtuSession::checkedRows() const
{
    int rows = 0;
    for (const XmlNodeModel *model : std::as_const(window->parameterModels))
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->isRowChecked(row))
                ++rows;
    return rows;
}
