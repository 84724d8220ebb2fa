#ifndef ZIGBEE_H
#define ZIGBEE_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// ZigBee modules take short binary commands: the command's hex text read as
// bytes, followed by their sum modulo 256. The engine speaks AT lines, so the
// outgoing lines are turned into these frames and the module's binary replies
// back into reply lines.

// The frame itself (the bytes and their checksum) is takeHexFrame of
// terminal.h; the window's sendZigbeeFrame writes it for every command.

// A dispatched write line "AT+" + command + "=" + value + CR split into its
// command and value, and the hex text of the module's write command (empty
// when the command or the value has no write frame).
struct ZigbeeWrite
{
    QByteArray command;
    QByteArray rawValue;
    QByteArray hexText;
};
ZigbeeWrite zigbeeWriteCommand(const QByteArray &line);

// The rates of the baud-rate scan, in the order they are tried.
QStringList zigbeeBaudRates();
// The rate the last probe went out at when the scan stands at scanIndex; empty
// when no probe has gone out yet.
QString zigbeeProbedRate(int scanIndex);

// What the receive buffer holds so far, seen with the state of the exchange.
struct ZigbeeReplyState
{
    bool communicationMode = false;
    bool zigbeeType = false;
    int transferMode = 0;
    QByteArray command;
    // The value of the last write, without CR.
    QByteArray value;
    bool scanActive = false;
};

enum class ZigbeeReply {
    Unchanged,
    // The buffer is replaced by a reply line.
    ReadValue,
    // The buffer is replaced by "ok" + CR.
    WriteAcknowledged,
    // The module answered the baud-rate probe.
    ProbeAnswered
};

struct ZigbeeDecision
{
    ZigbeeReply reply = ZigbeeReply::Unchanged;
    QByteArray line;
};

// Judges the bytes of one burst as the reply the state awaits. A reply made
// of the module's own bytes alone (an address, a key, a signed byte) carries
// no mark of where it starts, so only a burst of exactly its length is that
// reply; a reply of a known form (a role name, a fixed acknowledgement, the
// written value echoed, the probe's answer) is found wherever it starts.
ZigbeeDecision zigbeeDecide(const QByteArray &rx, const ZigbeeReplyState &state);

// Adds a received byte to the bytes a reply is looked for in. A burst holds
// a reply (eight bytes at most), a second copy and stray bytes around them;
// past that the bytes no longer grow, one byte more than that, and nothing is
// recognised in them any more.
void zigbeeCollectReplyByte(QByteArray &reply, char byte);
constexpr qsizetype ZigbeeLongestBurst = 3 * 8;

// While a ZigBee Load or Save or the baud-rate scan runs, every byte
// received is part of a binary reply: the decoder takes it, and the engine's
// line reader, which would act on its CR and BS bytes, never sees it.
bool zigbeeExchangeOwnsBytes(const ZigbeeReplyState &state);

// Nanoseconds a byte takes on the line at the rate (a start, eight data and a
// stop bit; the fewest a frame of the scan's settings has); 0 for no rate.
qint64 zigbeeByteTimeNs(qint32 baudRate);
// Poll ticks without a byte after which a burst has ended at the rate.
int zigbeeQuietTicks(qint32 baudRate);

// Replies carry no mark of the frame they answer. The bytes received are
// taken in bursts, each judged as a whole once the line has gone quiet after
// it. The module answers its frames in order, each once at most and as late
// as it likes, so every frame sent stays owed until a reply is told to be its
// own or one of a later frame: a burst can be the reply of any frame owed
// that had gone out when it began. It settles the request the engine awaits
// only when every such frame that it fits asks what that request asks;
// otherwise it is dropped, never settled in another row.
class ZigbeeReplyWindow
{
public:
    // A frame is handed to the port at sentNs; its reply is read as state
    // says, and the engine awaits it for up to timeoutTicks.
    void open(const ZigbeeReplyState &state, qint64 sentNs, qint32 baudRate, int timeoutTicks);
    // The engine awaits a reply to the request of the last frame (also while
    // its resend waits to go out).
    bool isOpen() const { return opened; }
    // The engine awaits no reply any more; late replies may still come.
    void close() { opened = false; }
    // Nothing owed, nothing awaited: a new port, or a new rate.
    void reset();
    // The port still held bytes of the last frame at nowNs.
    void framePending(qint64 nowNs);
    // A byte read at nowNs.
    void take(char byte, qint64 nowNs);
    // One poll tick. A burst the line has gone quiet after is judged; a reply
    // that settles the awaited request closes the window.
    ZigbeeDecision tick();
    // A burst is under way that can still be a reply.
    bool burstUnderWay() const { return !burst.isEmpty() && burst.size() <= ZigbeeLongestBurst; }
    // A late reply may still come, or a burst is under way: what arrives is
    // part of a binary reply.
    bool awaitsLateReply() const;

    // The burst so far.
    const QByteArray &bytes() const { return burst; }
    // The frames owed a reply, oldest first.
    qsizetype owedFrames() const { return owed.size(); }

private:
    struct Frame
    {
        ZigbeeReplyState state;
        qint64 earliestNs = 0;
    };

    ZigbeeDecision judge();

    ZigbeeReplyState awaited;
    bool opened = false;
    QList<Frame> owed;
    QByteArray burst;
    qint64 burstStartNs = 0;
    int quiet = 0;
    int quietLimit = zigbeeQuietTicks(0);
    // Ticks since the last frame went out or the last burst was judged, and
    // how long a late reply is still looked for once no exchange runs.
    int idleTicks = 0;
    int lateTicks = 0;
};

// Command whose rows receive the rate found by the scan.
constexpr char ZigbeeBaudRateCommand[] = "fc019106";
constexpr char ZigbeeProbeCommand[] = "fc00910797a7";

#endif // ZIGBEE_H
