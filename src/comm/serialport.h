#ifndef SERIALPORT_H
#define SERIALPORT_H

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>

class QSerialPort;

// The program's one serial port. It is read and written only by the poll
// tick: the tick asks for the byte count, takes what has arrived and hands
// whole buffers to write. Nothing else in the program touches QtSerialPort.
//
// A write the line cannot take at once (the device reads slowly, or not for a
// while) is queued and goes out as the line drains; bytesToWrite() counts it,
// and takeWritten() tells what the line has taken.
//
// A device that goes away while the port is open (a USB adapter pulled, the
// far end of a pseudo-terminal closed) puts the port in the Lost state: the
// port closes itself so that no read notification keeps firing, isLost()
// reports it, and the owner's close() and delete end it as usual. A full line
// is no loss, nor another program that reads the same tty for a moment:
// reading goes on once it has stopped.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    enum QueryMode { Polling, EventDriven };
    enum Parity { ParityNone, ParityOdd, ParityEven, ParityMark, ParitySpace };
    enum StopBits { StopOne, StopOneAndHalf, StopTwo };
    enum FlowControl { FlowOff, FlowHardware, FlowXonXoff };
    enum State { Closed, Open, Lost };

    SerialPort(const QString &deviceName, QueryMode mode, QObject *parent = nullptr);
    ~SerialPort() override;

    // The names the system reports ("ttyUSB0", "COM3"), in its order.
    static QStringList availablePortNames();

    QString deviceName() const { return device; }
    QueryMode queryMode() const { return mode; }
    State state() const { return portState; }

    bool open(QIODevice::OpenMode openMode);
    void close();
    bool isOpen() const;
    bool isLost() const { return portState == Lost; }
    // True once, when first asked after the device went away: the loss is
    // reported and what ran on the port ended only once.
    bool takeLossReport();

    bool setBaudRate(qint32 baudRate);
    qint32 baudRate() const;
    bool setDataBits(int dataBits);
    bool setParity(Parity parity);
    bool setStopBits(StopBits stopBits);
    bool setFlowControl(FlowControl flowControl);
    // Kept as a setting: reads and writes never block, so nothing waits on it.
    void setTimeout(long milliseconds) { timeoutMs = milliseconds; }
    long timeout() const { return timeoutMs; }

    qint64 bytesAvailable() const;
    // Every byte that has arrived, at once; none when the port is not open.
    QByteArray readAvailable();
    bool isWritable() const;
    qint64 bytesToWrite() const;
    // Queues the bytes and writes what the line takes now; the number queued,
    // or -1 when the port is not open.
    qint64 write(const QByteArray &data);
    // The bytes the line has taken since last asked. What a close or the
    // device's loss leaves queued never goes out and is never counted.
    qint64 takeWritten();
    // The bytes still queued when the device went away, never written.
    qint64 unwrittenAtLoss() const { return unwritten; }

private:
    void deviceFailed(int error);

    QSerialPort *port;
    QString device;
    QueryMode mode;
    State portState = Closed;
    long timeoutMs = 0;
    qint64 unwritten = 0;
    qint64 queuedTotal = 0;
    qint64 droppedTotal = 0;
    qint64 takenTotal = 0;
    bool lossReported = false;
};

// The device to open for a name of the Port list. A bare name is a device of
// the system's device folder; on Linux a name holding a "/" is a path as typed.
QString deviceNameForPort(const QString &port);

// The port settings that the texts of the setting lists select.
struct PortSettings
{
    qint32 baudRate = 0;
    int dataBits = 8;
    SerialPort::Parity parity = SerialPort::ParityNone;
    SerialPort::StopBits stopBits = SerialPort::StopOne;
    SerialPort::FlowControl flowControl = SerialPort::FlowOff;
};

// Reads the five setting texts; false when any of them is not one of the
// accepted texts (baud rate, data bits and stop bits exactly, parity and flow
// control ignoring case).
bool portSettingsFromTexts(const QString &baudRate, const QString &dataBits, const QString &parity,
                           const QString &stopBits, const QString &flowControl,
                           PortSettings *settings);

// The port time-out for a baud-rate text: about one character time of twelve
// bits, in whole milliseconds, at least 1.
long portTimeoutMs(const QString &baudRate);

#endif // SERIALPORT_H
