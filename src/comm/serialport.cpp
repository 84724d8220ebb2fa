#include "serialport.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <utility>

#ifndef Q_OS_WIN
#include <cerrno>
#include <poll.h>
#endif

namespace {

// Whether an error the port reported means that the device has gone away.
// QtSerialPort reports a write that would block (the line is full, EAGAIN)
// as ResourceError, like a vanished device; it keeps those bytes and writes
// them once the line drains. Only a hung-up line is a loss.
bool deviceGone(QSerialPort *port, QSerialPort::SerialPortError error)
{
#ifdef Q_OS_WIN
    // Overlapped writes never would block here: the error is the device's.
    Q_UNUSED(port);
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
#else
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError)
        return false;
    pollfd line{};
    line.fd = int(port->handle());
    line.events = POLLIN;
    int ready = 0;
    do {
        ready = poll(&line, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#endif
}

QSerialPort::Parity toQt(SerialPort::Parity parity)
{
    switch (parity) {
    case SerialPort::ParityOdd:
        return QSerialPort::OddParity;
    case SerialPort::ParityEven:
        return QSerialPort::EvenParity;
    case SerialPort::ParityMark:
        return QSerialPort::MarkParity;
    case SerialPort::ParitySpace:
        return QSerialPort::SpaceParity;
    case SerialPort::ParityNone:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(SerialPort::StopBits stopBits)
{
    switch (stopBits) {
    case SerialPort::StopOneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case SerialPort::StopTwo:
        return QSerialPort::TwoStop;
    case SerialPort::StopOne:
        break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl toQt(SerialPort::FlowControl flowControl)
{
    switch (flowControl) {
    case SerialPort::FlowHardware:
        return QSerialPort::HardwareControl;
    case SerialPort::FlowXonXoff:
        return QSerialPort::SoftwareControl;
    case SerialPort::FlowOff:
        break;
    }
    return QSerialPort::NoFlowControl;
}

template <typename Value, int N>
bool lookUp(const QString &text, const std::pair<const char *, Value> (&table)[N],
            Qt::CaseSensitivity cs, Value *value)
{
    for (const auto &entry : table) {
        if (text.compare(QLatin1String(entry.first), cs) == 0) {
            *value = entry.second;
            return true;
        }
    }
    return false;
}

} // namespace

SerialPort::SerialPort(const QString &deviceName, QueryMode mode, QObject *parent)
    : QObject(parent), port(new QSerialPort(this)), device(deviceName), mode(mode)
{
    port->setPortName(deviceName);
    // Queued: the port reports from inside its own notifier, which must not
    // close it under its feet.
    connect(
        port, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) { deviceFailed(error); }, Qt::QueuedConnection);
}

SerialPort::~SerialPort() = default;

QStringList SerialPort::availablePortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

bool SerialPort::open(QIODevice::OpenMode openMode)
{
    if (portState != Closed)
        return false;
    if (!port->open(openMode))
        return false;
    portState = Open;
    return true;
}

void SerialPort::close()
{
    if (portState == Open)
        droppedTotal += port->bytesToWrite();
    port->close();
    portState = Closed;
}

bool SerialPort::isOpen() const
{
    return port->isOpen();
}

bool SerialPort::takeLossReport()
{
    if (portState != Lost || lossReported)
        return false;
    lossReported = true;
    return true;
}

bool SerialPort::setBaudRate(qint32 baudRate)
{
    return port->setBaudRate(baudRate);
}

qint32 SerialPort::baudRate() const
{
    return port->baudRate();
}

bool SerialPort::setDataBits(int dataBits)
{
    return port->setDataBits(static_cast<QSerialPort::DataBits>(dataBits));
}

bool SerialPort::setParity(Parity parity)
{
    return port->setParity(toQt(parity));
}

bool SerialPort::setStopBits(StopBits stopBits)
{
    return port->setStopBits(toQt(stopBits));
}

bool SerialPort::setFlowControl(FlowControl flowControl)
{
    return port->setFlowControl(toQt(flowControl));
}

qint64 SerialPort::bytesAvailable() const
{
    return portState == Open ? port->bytesAvailable() : 0;
}

QByteArray SerialPort::readAvailable()
{
    // An empty buffer is not handed to QSerialPort: its read of nothing
    // re-arms the read notification that a failed device has turned off.
    if (portState != Open || port->bytesAvailable() <= 0)
        return QByteArray();
    return port->readAll();
}

bool SerialPort::isWritable() const
{
    return portState == Open && port->isWritable();
}

qint64 SerialPort::bytesToWrite() const
{
    return portState == Open ? port->bytesToWrite() : 0;
}

qint64 SerialPort::write(const QByteArray &data)
{
    if (portState != Open)
        return -1;
    const qint64 written = port->write(data);
    if (written > 0)
        queuedTotal += written;
    // Out now, as a polled port's write would be; what the line cannot take
    // yet stays queued, counted in bytesToWrite(), and goes out as it drains.
    port->flush();
    return written;
}

qint64 SerialPort::takeWritten()
{
    const qint64 written = queuedTotal - droppedTotal - bytesToWrite();
    const qint64 taken = written - takenTotal;
    takenTotal = written;
    return taken;
}

void SerialPort::deviceFailed(int error)
{
    if (portState != Open)
        return;
    if (!deviceGone(port, static_cast<QSerialPort::SerialPortError>(error))) {
        // A full line: the bytes stay queued. The port keeps no error state.
        if (error == QSerialPort::NoError)
            return;
        port->clearError();
        // A read that found nothing (another program reading the same tty
        // took the bytes) can turn QtSerialPort's read notification off. Any
        // read of the port turns it on again: the tick reads a buffer that
        // holds bytes, an empty one is peeked at here.
        char none = 0;
        if (port->bytesAvailable() == 0)
            port->peek(&none, 1);
        return;
    }
    // A hung-up device reports again on every read notification: closing the
    // port stops them. What was still queued never reaches the device.
    portState = Lost;
    unwritten = port->bytesToWrite();
    droppedTotal += unwritten;
    port->close();
}

QString deviceNameForPort(const QString &port)
{
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\") + port;
#else
    if (port.contains(QLatin1Char('/')))
        return QFileInfo(port).absoluteFilePath();
    return QStringLiteral("/dev/") + port;
#endif
}

bool portSettingsFromTexts(const QString &baudRate, const QString &dataBits, const QString &parity,
                           const QString &stopBits, const QString &flowControl,
                           PortSettings *settings)
{
    static const std::pair<const char *, qint32> baudRates[] = {
        {"50", 50},         {"75", 75},        {"110", 110},     {"134", 134},
        {"150", 150},       {"200", 200},      {"300", 300},     {"600", 600},
        {"1200", 1200},     {"1800", 1800},    {"2400", 2400},   {"4800", 4800},
        {"9600", 9600},     {"14400", 14400},  {"19200", 19200}, {"38400", 38400},
        {"56000", 56000},   {"57600", 57600},  {"76800", 76800}, {"115200", 115200},
        {"128000", 128000}, {"256000", 256000}};
    static const std::pair<const char *, int> dataBitCounts[] = {
        {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};
    static const std::pair<const char *, SerialPort::Parity> parities[] = {
        {"None", SerialPort::ParityNone},
        {"Odd", SerialPort::ParityOdd},
        {"Even", SerialPort::ParityEven},
        {"Mark", SerialPort::ParityMark},
        {"Space", SerialPort::ParitySpace}};
    static const std::pair<const char *, SerialPort::StopBits> stopBitCounts[] = {
        {"1", SerialPort::StopOne},
        {"1.5", SerialPort::StopOneAndHalf},
        {"2", SerialPort::StopTwo}};
    static const std::pair<const char *, SerialPort::FlowControl> flowControls[] = {
        {"None", SerialPort::FlowOff},
        {"Hardware", SerialPort::FlowHardware},
        {"XonXoff", SerialPort::FlowXonXoff}};

    PortSettings result;
    if (!lookUp(baudRate, baudRates, Qt::CaseSensitive, &result.baudRate) ||
        !lookUp(dataBits, dataBitCounts, Qt::CaseSensitive, &result.dataBits) ||
        !lookUp(parity, parities, Qt::CaseInsensitive, &result.parity) ||
        !lookUp(stopBits, stopBitCounts, Qt::CaseSensitive, &result.stopBits) ||
        !lookUp(flowControl, flowControls, Qt::CaseInsensitive, &result.flowControl))
        return false;
    *settings = result;
    return true;
}

long portTimeoutMs(const QString &baudRate)
{
    const long baud = baudRate.toLong();
    if (baud <= 0)
        return 1;
    const long timeout = 12000 / baud + 1;
    return timeout > 0 ? timeout : 1;
}
