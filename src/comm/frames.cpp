// The framed read-all and write-all exchange of the window: the slots hand
// the bytes to the codecs of frames.h and move the records in and out of the
// parameter rows.

#include "frames.h"

#include "atprotocol.h"
#include "catalogue.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "rowtags.h"
#include "xmlnodemodel.h"

namespace {

constexpr int SaveAllTimeout = 40000;
constexpr int SaveAllTimeWait = 222;

struct RowRef
{
    XmlNodeModel *model = nullptr;
    int row = -1;
};

// How findRow reads a row's type cell: the base it is read in, or not at all.
constexpr int TypeNotCompared = 0;
constexpr int TypeInHex = 16;
constexpr int TypeInDecimal = 10;

// The first parameter row with the record's id (the cell holds it in
// hexadecimal) and, unless typeBase is TypeNotCompared, its type read in that
// base. A row without a readable id is no parameter of the framed exchange.
RowRef findRow(const QList<XmlNodeModel *> &models, int id, int type, int typeBase)
{
    for (XmlNodeModel *model : models) {
        const int rows = model->rowCount(QModelIndex());
        for (int row = 0; row < rows; ++row) {
            bool ok = false;
            if (model->childValue(row, idTag()).toInt(&ok, 16) != id || !ok)
                continue;
            if (typeBase != TypeNotCompared) {
                const int rowType = model->childValue(row, typeTag()).toInt(&ok, typeBase);
                if (rowType != type || !ok)
                    continue;
            }
            return {model, row};
        }
    }
    return {};
}

QString checkMessage(FrameCheck check, bool acknowledgement)
{
    switch (check) {
    case FrameCheck::BadHead:
        return acknowledgement ? MainWindow::tr("Ack packet head error!")
                               : MainWindow::tr("Packet head error!");
    case FrameCheck::BadTail:
        return acknowledgement ? MainWindow::tr("Ack packet tail error!")
                               : MainWindow::tr("Packet tail error!");
    case FrameCheck::BadChecksum:
        return acknowledgement ? MainWindow::tr("Ack packet crc error!")
                               : MainWindow::tr("Packet crc error!");
    case FrameCheck::BadLength:
        return acknowledgement ? MainWindow::tr("Ack packet length error!")
                               : MainWindow::tr("Packet length error!");
    case FrameCheck::Ok:
    case FrameCheck::TooShort:
        break;
    }
    return QString();
}

// A frame from another model of the catalogue switches the Model list to it,
// which rebuilds the pages before the records are stored.
void followFrameModel(MainWindow &window, const FrameIdentity &identity)
{
    if (identity.type == window.moduleType && identity.model == window.moduleModel &&
        identity.version == window.moduleVersion)
        return;
    for (const ModuleInfo *info : std::as_const(window.moduleList)) {
        if (info->type != identity.type || info->model != identity.model ||
            info->version != identity.version)
            continue;
        const int index = window.ui->comboBox_8->findText(info->name, Qt::MatchFixedString);
        if (index >= 0)
            window.ui->comboBox_8->setCurrentIndex(index);
        return;
    }
}

// The steps every received frame goes through; false when the frame is not
// to be read.
bool receiveFrame(MainWindow &window, QByteArray &buffer, FrameFamily family, bool acknowledgement)
{
    if (window.multipleOperate != 1)
        return false;
    const FrameCheck check = unpackFrame(buffer, family);
    if (check == FrameCheck::TooShort)
        return false;
    if (check != FrameCheck::Ok) {
        window.appendLog(checkMessage(check, acknowledgement));
        return false;
    }
    followFrameModel(window, frameIdentity(buffer));
    return true;
}

// Parameter 41 is shown, and written, in decimal only for this brand.
bool decimalForHexShownId()
{
    return brandName.compare(QLatin1String("Kemo"), Qt::CaseInsensitive) == 0;
}

void reportRowError(MainWindow &window, const RowRef &row)
{
    if (row.model)
        window.appendLog(row.model->childValue(row.row, nameTag()) + MainWindow::tr("Error!"));
}

// Stores the records; the braced reader matches the type cell as hexadecimal
// when it stores and as decimal when it reports an overrun.
void storeRecords(MainWindow &window, const ReadAllRecords &read, int storeTypeBase)
{
    for (const FrameRecord &record : read.records) {
        const RowRef row = findRow(window.parameterModels, record.id, record.type, storeTypeBase);
        if (row.model)
            row.model->setChildValue(row.row, valueTag(), record.value);
    }
    if (read.overrun)
        reportRowError(window, findRow(window.parameterModels, read.overrunRecord.id,
                                       read.overrunRecord.type, TypeInDecimal));
}

} // namespace

uint MainWindow::GetCRC(QByteArray &data, int start, int stop)
{
    return frameChecksum(data, start, stop);
}

void MainWindow::RecvCharacterEscape(QByteArray &data)
{
    data = markedUnescape(data);
}

void MainWindow::SendCharacterEscape(QByteArray &data)
{
    data = markedEscape(data);
}

void MainWindow::VRxx52_RecvCharacterEscape(QByteArray &data)
{
    data = bracedUnescape(data);
}

void MainWindow::VRxx52_SendCharacterEscape(QByteArray &data)
{
    data = bracedEscape(data);
}

bool MainWindow::VRxx52_LoadAll_Pro(QByteArray &buffer)
{
    if (!receiveFrame(*this, buffer, FrameFamily::Braced, false))
        return false;
    storeRecords(*this, parseBracedReadAll(buffer, decimalForHexShownId()), TypeInHex);
    refreshParameterTables();
    buffer.clear();
    return true;
}

void MainWindow::VRxx52_on_saveAll_clicked_fun()
{
    if (workMode != Configuration)
        return;
    operationStep = StepIdle;
    setBusy(1);
    resetCommandEngine();

    if (multipleOperate == 0) {
        for (XmlNodeModel *model : std::as_const(parameterModels)) {
            const int rows = model->rowCount(QModelIndex());
            for (int row = 0; row < rows; ++row) {
                if (!model->isRowChecked(row))
                    continue;
                commandQueue += setLine(model->childValue(row, commandTag()),
                                        model->childValue(row, valueTag()));
            }
        }
    } else if (multipleOperate == 1) {
        QByteArray payload;
        for (XmlNodeModel *model : std::as_const(parameterModels)) {
            const int rows = model->rowCount(QModelIndex());
            for (int row = 0; row < rows; ++row) {
                if (!model->isRowChecked(row))
                    continue;
                const WriteAllRow record = {model->childValue(row, idTag()),
                                            model->childValue(row, typeTag()),
                                            model->childValue(row, valueTag())};
                if (!appendWriteAllRecord(payload, record, decimalForHexShownId())) {
                    // A wrapped length would mislead the device about every
                    // record after it.
                    appendLog(tr("ERROR: the value of %1 is longer than %2 bytes, nothing sent!")
                                  .arg(model->childValue(row, nameTag()))
                                  .arg(MaxRecordTextBytes));
                    setBusy(0);
                    return;
                }
            }
        }
        if (!payload.isEmpty()) {
            const QByteArray frame =
                bracedEscape(buildBracedFrame(moduleType, moduleModel, moduleVersion, payload));
            operationStep = StepBinarySave;
            clearCommandRecord(currentCommand);
            currentCommand.check = 0;
            currentCommand.name = tr("Save Parameter");
            currentCommand.command = QStringLiteral("AT+SAVEALL");
            currentCommand.timeout = SaveAllTimeout;
            currentCommand.timewait = SaveAllTimeWait;
            currentCommand.ackok = QStringLiteral("OK");
            currentCommand.ackerror = QStringLiteral("ERROR_NULL");
            currentCommand.kind = FixedCommand;
            saveFrameBuffer.clear();
            // The step machine sends the whole queue at once; the record's
            // command names the exchange and is not sent itself.
            commandQueue.append(frame + "\r\n");
        }
    }

    if (commandQueue.isEmpty()) {
        setBusy(0);
        appendLog(tr("ERROR: Please select parameter!"));
    } else {
        pendingOperation = SaveOperation;
        appendLog(tr(">>>Save Parameter,Please Wait..."));
    }
}

bool MainWindow::VRxx52_SaveAll_Pro(QByteArray &buffer)
{
    if (!receiveFrame(*this, buffer, FrameFamily::Braced, true))
        return false;
    const WriteAllAck ack = parseWriteAllAck(buffer);
    switch (ack.status) {
    case 1:
        appendLog(tr("Packet crc error!"));
        return false;
    case 2:
        appendLog(tr("Packet length error!"));
        return false;
    case 3:
    case 4:
        appendLog(tr("Packet head or packet tail or model error!"));
        break;
    default:
        break;
    }
    for (const AckResult &result : ack.results) {
        if (result.result != 0)
            reportRowError(*this, findRow(parameterModels, result.id, 0, TypeNotCompared));
    }
    buffer.clear();
    return true;
}

bool MainWindow::zigbee_LoadAll_Pro(QByteArray &buffer)
{
    if (!receiveFrame(*this, buffer, FrameFamily::Marked, false))
        return false;
    storeRecords(*this, parseMarkedReadAll(buffer), TypeInDecimal);
    refreshParameterTables();
    buffer.clear();
    return true;
}

bool MainWindow::LoadAll_Pro(QByteArray &buffer)
{
    if (multipleOperate != 1)
        return false;
    refreshParameterTables();
    buffer.clear();
    return true;
}

bool MainWindow::SaveAll_Pro(QByteArray &buffer)
{
    if (multipleOperate != 1)
        return false;
    buffer.clear();
    return true;
}
