#ifndef SCRIPTEDZIGBEE_H
#define SCRIPTEDZIGBEE_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <termios.h>

class QSocketNotifier;
class QTimer;

// A ZigBee module played on the device end of a pseudo-terminal (the master
// of a PtyPair). It takes the module's binary commands (the command bytes and
// their sum modulo 256), answers the baud-rate probe and keeps a value for
// every command of its set: a read is answered with the module's reply, a
// write changes the value and is acknowledged. It listens at one line speed:
// frames that come in while the port stands at another are taken in but not
// answered. As on a real line, a reply leaves only once the frame it answers
// could have come in at the port's speed; an instant module answers as soon
// as the frame's bytes are in. Paced, it hands its replies to the line one
// byte at a time, at that speed, so that a reply spans the window's ticks as
// it does on a real line. It can also misbehave in the ordinary ways a module
// does (late, twice, with a stray byte), but it keeps to the order of its
// frames: what it sends for one frame goes out before what it sends for the
// next. Test code, not a feature of the program.
class ScriptedZigbee : public QObject
{
    Q_OBJECT

public:
    explicit ScriptedZigbee(QObject *parent = nullptr);
    ~ScriptedZigbee() override;

    // The device end, a descriptor the module reads and writes (not owned).
    bool attach(int fd);

    // The line speed the module listens at (B9600...); B0 answers nothing.
    void setRate(speed_t rate) { listenRate = rate; }
    // Replies go out at the port's line rate (ten bits a byte), never more
    // than one byte in one pass of the event loop; otherwise in one write.
    void setPaced(bool on) { paced = on; }
    // As on a pseudo-terminal, or a USB module that ignores the rate: a frame
    // is in as soon as its bytes are, and a reply leaves at once (paced, a
    // byte a pass of the event loop).
    void setInstant(bool on) { instant = on; }

    // How every reply goes wrong, the baud-rate probe's answer included.
    enum class Fault {
        None,
        AnswersTwice, // the reply twice, back to back
        StrayBefore,  // StrayByte right ahead of the reply
        StrayAfter,   // StrayByte right behind the reply
        RepeatsLater, // the reply again, LaterMs after its last byte
        StrayLater    // StrayByte on its own, LaterMs after the reply
    };
    static constexpr char StrayByte = 0x5A;
    static constexpr int LaterMs = 40;
    void setFault(Fault how) { fault = how; }
    // One StrayByte on its own, that long after the next reply to the command.
    void strayAfterReplyTo(const QByteArray &command, int milliseconds)
    {
        strayCommand = command;
        strayGapNs = milliseconds * 1000000LL;
    }
    // A late module: every reply leaves this long after its frame came in.
    void setReplyDelay(int milliseconds) { replyDelayNs = milliseconds * 1000000LL; }

    // The module's value of a command, as the window shows it after a read
    // ("12AB", "-56", "Coordinator"; "TRANS", "9600", "Odd" for the
    // write-only commands). Empty for a command outside the set.
    QString value(const QByteArray &command) const;
    // Sets a value as a write would; false when the text does not fit.
    bool setValue(const QByteArray &command, const QString &text);
    // The commands of the set, reads and writes.
    static QList<QByteArray> commands();
    static bool isReadable(const QByteArray &command);
    static bool isWritable(const QByteArray &command);

    // Every frame taken in, checksum included, in order.
    QList<QByteArray> frames() const { return taken; }
    // Frames of one command: its read (the command bytes) or its write.
    int readsOf(const QByteArray &command) const;
    int writesOf(const QByteArray &command) const;
    int probes() const { return probeCount; }
    // Probes that came in at the listening rate and were answered.
    int answeredProbes() const { return answeredProbeCount; }
    // Bytes that belonged to no frame.
    QByteArray stray() const { return strayBytes; }
    void clearHistory();

private:
    struct Pattern
    {
        QByteArray command; // the row command the frame belongs to
        QByteArray prefix;
        int valueBytes = 0;
        QByteArray suffix;
        bool write = false;
    };

    void readAvailable();
    void takeFrames();
    void handle(const Pattern &pattern, const QByteArray &frame);
    bool listening() const;
    void send(const QByteArray &command, const QByteArray &bytes);
    void write(const QByteArray &bytes);
    void sendDue();
    qint64 byteTime() const;
    static const QList<Pattern> &patterns();

    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    speed_t listenRate = B9600;

    bool paced = false;
    bool instant = false;
    Fault fault = Fault::None;
    qint64 replyDelayNs = 0;
    QTimer *paceTimer = nullptr;
    QElapsedTimer paceClock;
    QByteArray strayCommand;
    qint64 strayGapNs = 0;
    // Replies not yet on the line, each with the time its first byte may
    // start (once its frame has come in, and the delay) and the quiet it
    // leaves after what went out before it.
    struct Outgoing
    {
        QByteArray bytes;
        qint64 notBeforeNs = 0;
        qint64 gapNs = 0;
    };
    QList<Outgoing> outgoing;
    // When the last byte in has come in and the last byte out has gone out.
    qint64 lineInDoneNs = 0;
    qint64 lineOutDoneNs = 0;

    QByteArray pending;
    QList<QByteArray> taken;
    QMap<QByteArray, int> reads;
    QMap<QByteArray, int> writes;
    int probeCount = 0;
    int answeredProbeCount = 0;
    QByteArray strayBytes;

    // The module's state, as the bytes its replies carry.
    QByteArray panId = QByteArray::fromHex("5a17");
    char power = char(0xC8);
    bool coordinator = false;
    QByteArray key = QByteArray::fromHex("3c4d");
    char channel = char(0x0B);
    QByteArray shortAddress = QByteArray::fromHex("beef");
    QByteArray mac = QByteArray::fromHex("0011223344556677");
    char mode = 0x00;
    QByteArray rateCode = QByteArray::fromHex("01f6");
    char parity = 0x01;
};

#endif // SCRIPTEDZIGBEE_H
