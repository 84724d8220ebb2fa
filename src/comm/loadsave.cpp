#include "mainwindow.h"

#include "atprotocol.h"
#include "mainwindowform.h"
#include "rowtags.h"
#include "xmlnodemodel.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

// ZigBee commands that only one direction may send.
constexpr const char *kWriteOnlyCommands[] = {"fc01916458", "fc019106", "fc01919e46"};
constexpr const char *kReadOnlyCommands[] = {"fc0092a1b37d", "fc009104c4d4", "fc009108a8b8"};

// Off-screen channel tables built for a Save after an import.
constexpr const char kOffscreenChannelTabs[] = "offscreenChannelTabs";
// Channel pages that a Save after an import of an RW6539 file sends.
constexpr int kImportedChannelPages = 20;

template <size_t N> bool isOneOf(const QString &command, const char *const (&commands)[N])
{
    for (const char *candidate : commands)
        if (command == QLatin1String(candidate))
            return true;
    return false;
}

// A channel row's value as the device takes it: the serial port (the second
// row) counts from 1 on the wire.
QString channelWireValue(const XmlNodeModel *model, int row)
{
    const QString value = model->childValue(row, valueTag());
    if (row == 1 && model->childValue(row, nameTag()).contains(QLatin1String("SerialPort")))
        return QString::number(value.toInt() + 1);
    return value;
}

// Queues a row's line. A row whose cells would break the line (a CR or LF in
// its command or value, or a channel value holding the channel line's ',' or
// ';') gets none and is reported instead, so nothing of it reaches the device.
void queueRowLine(MainWindow &window, const QByteArray &line, const XmlNodeModel *model, int row)
{
    if (line.isEmpty())
        window.appendLog(model->childValue(row, nameTag()) + MainWindow::tr(" ERROR!"));
    else
        window.commandQueue += line;
}

// The channel rows of a pass page in the order their values go on the line.
struct ChannelLine
{
    QStringList values;
    QList<QPair<const XmlNodeModel *, int>> rows;

    void add(const XmlNodeModel *model, int row)
    {
        values.append(channelWireValue(model, row));
        rows.append({model, row});
    }
};

// Queues the set line of a pass page. When a value would not stay one field of
// it (a line break, a ',' or a ';') the page gets none, and the rows holding
// such values are reported: a part of the page would set the wrong fields.
// Returns the line queued, or an empty one.
QByteArray queueChannelLine(MainWindow &window, int passIndex, const ChannelLine &channels)
{
    const QByteArray line = channelSetLine(passIndex, channels.values);
    if (!line.isEmpty()) {
        window.commandQueue += line;
        return line;
    }
    for (qsizetype i = 0; i < channels.values.size(); ++i)
        if (breaksChannelField(channels.values.at(i)))
            queueRowLine(window, QByteArray(), channels.rows.at(i).first,
                         channels.rows.at(i).second);
    return line;
}

} // namespace

void MainWindow::on_pushButton_7_clicked()
{
    if (workMode == Communication)
        return;
    transferMode = TransferRead;
    operationStep = StepIdle;
    setBusy(1);
    resetCommandEngine();
    zigbeeCommand.clear();

    if (multipleOperate == 0) {
        for (XmlNodeModel *model : std::as_const(parameterModels)) {
            // Outside batch mode a Load reads every row.
            if (batchMode != 1)
                model->setAllRowChecks(2);
            const int rows = model->rowCount(QModelIndex());
            for (int row = 0; row < rows; ++row) {
                const QString command = model->childValue(row, commandTag());
                if (isOneOf(command, kWriteOnlyCommands))
                    model->setRowChecked(row, 0);
                else if (model->isRowChecked(row))
                    queueRowLine(*this, queryLine(command), model, row);
            }
        }
    } else {
        for (XmlNodeModel *model : std::as_const(parameterModels))
            model->setAllRowChecks(0);
    }
    refreshParameterTables();

    if (!commandQueue.isEmpty()) {
        pendingOperation = LoadOperation;
        appendLog(tr(">>>Load Parameter,Please Wait..."));
    } else {
        setBusy(0);
        appendLog(tr("ERROR: Please select parameter!"));
    }
}

void MainWindow::on_pushButton_6_clicked()
{
    transferMode = TransferWrite;
    saveParameters();
}

void MainWindow::saveParameters()
{
    if (workMode == Communication)
        return;
    operationStep = StepIdle;
    setBusy(1);
    resetCommandEngine();

    if (multipleOperate == 0) {
        for (XmlNodeModel *model : std::as_const(parameterModels)) {
            const int rows = model->rowCount(QModelIndex());
            for (int row = 0; row < rows; ++row) {
                const QString command = model->childValue(row, commandTag());
                if (isOneOf(command, kReadOnlyCommands))
                    model->setRowChecked(row, 0);
                else if (model->isRowChecked(row))
                    queueRowLine(*this, setLine(command, model->childValue(row, valueTag())), model,
                                 row);
            }
        }

        if (!importInProgress) {
            // One line carries the whole pass page; the check cells only decide
            // whether it is sent. Tables built for another page, such as the
            // off-screen ones of an import's Save, would overwrite the channel
            // that the line numbers.
            ChannelLine channels;
            bool anyChecked = false;
            for (XmlNodeModel *model : std::as_const(channelModels)) {
                const int rows = model->rowCount(QModelIndex());
                for (int row = 0; row < rows; ++row) {
                    if (isOneOf(model->childValue(row, commandTag()), kReadOnlyCommands)) {
                        model->setRowChecked(row, 0);
                        continue;
                    }
                    if (model->isRowChecked(row))
                        anyChecked = true;
                    channels.add(model, row);
                }
            }
            if (anyChecked && channelTablesShown())
                queueChannelLine(*this, passIndex, channels);
        } else if (ui->comboBox_8->currentText() == QLatin1String("RW6539")) {
            for (int index = 0; index < kImportedChannelPages; ++index)
                buildChannelCommand(index, &modelDoc, QStringLiteral("tree"));
        }
        importInProgress = false;
    }

    if (!commandQueue.isEmpty()) {
        pendingOperation = SaveOperation;
        appendLog(tr(">>>Save Parameter,Please Wait..."));
    } else {
        setBusy(0);
        appendLog(tr("ERROR: Please select parameter!"));
    }
}

void MainWindow::loadChannels()
{
    if (workMode == Communication && portOpened != 0)
        return;
    // Starting here would reset the engine under the operation that runs and
    // let the channel query's completion stand for it: a step, or a Load or
    // Save with lines still to go, whatever the busy state says.
    if (busy || operationStep != StepIdle || (pendingOperation != NoOperation && engineHasWork())) {
        appendLog(tr("Channel Parameter: Busy, try again when the operation has ended!"));
        return;
    }
    operationStep = StepIdle;
    setBusy(1);
    resetCommandEngine();
    commandQueue += "AT+CHANNEL?\r\n";
    refreshChannelTables();
    pendingOperation = LoadOperation;
    appendLog(tr(">>>Load Parameter,Please Wait..."));
}

bool MainWindow::buildChannelCommand(int index, QDomDocument *doc, const QString &section)
{
    // The tables are built off screen, in a hidden tab widget that the window
    // owns; the previous off-screen builds go once channelModels lets go of them.
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QLatin1String(kOffscreenChannelTabs));
    tabs->hide();
    channelTabs = tabs;

    const QDomElement root = doc->documentElement();
    if (root.isNull())
        return false;
    if (section != QLatin1String("tree") && section != QLatin1String("pass0"))
        return true;

    const QString pass = tr("%1").arg(index);
    const QDomElement page = root.firstChildElement(QStringLiteral("pass") + pass);

    const QList<QTabWidget *> builds = findChildren<QTabWidget *>(
        QLatin1String(kOffscreenChannelTabs), Qt::FindDirectChildrenOnly);
    for (QTabWidget *build : builds)
        if (build != tabs)
            delete build;
    channelModels.clear();
    channelModelsPass = -1;
    for (QDomNode node = page.firstChild(); !node.isNull(); node = node.nextSibling()) {
        auto *table = new QWidget(tabs);
        channelModels.append(new XmlNodeModel(node.toElement(), 9, table));
    }

    ChannelLine channels;
    for (XmlNodeModel *model : std::as_const(channelModels)) {
        const int rows = model->rowCount(QModelIndex());
        for (int row = 0; row < rows; ++row)
            channels.add(model, row);
    }
    const QByteArray line = queueChannelLine(*this, index, channels);
    if (!line.isEmpty())
        appendLog(QString::fromLocal8Bit(line));
    return true;
}
