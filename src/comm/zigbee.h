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
    // The module's own reply within the bytes: all of them, or the part of
    // a known form that was found; empty while unchanged.
    QByteArray replyBytes;
};

// Judges the bytes of one burst as the reply the state awaits. A reply made
// of the module's own bytes alone (an address, a key, a signed byte) carries
// no mark of where it starts, so only a burst of exactly its length is that
// reply; a reply of a known form (a role name, a fixed acknowledgement, the
// written value echoed, the probe's answer) is found wherever it starts.
ZigbeeDecision zigbeeDecide(const QByteArray &rx, const ZigbeeReplyState &state);
// The same for a burst that may hold one reply given several times back to
// back: it reads as that reply once.
ZigbeeDecision zigbeeReadBurst(const QByteArray &burst, const ZigbeeReplyState &state);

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

// Replies carry no mark of the frame they answer, so each is read against
// what the module may still answer. Every rule of the window is here:
// - Owed: every line the engine sends (an exchange: its frame and the
//   resends of that frame), on the line it went out on (the port and its
//   settings), from the moment its frame was handed to the port, or later
//   while the port still held the frame's bytes.
// - Fit: received bytes are taken in bursts, each judged as a whole once the
//   line has gone quiet after it. A burst fits an exchange owed on the line
//   it came on when it began after that moment and reads as a reply of the
//   exchange's request (zigbeeReadBurst). Where it holds one of the module's
//   fixed texts (a role's name, a fixed acknowledgement, the probe's
//   answer), it is read only as such a reply, not as bytes of the module's
//   own.
// - Readings: the module answers its exchanges in order, and one request
//   always alike, every try and every repeat. A burst is therefore the same
//   reply again of an exchange that may have been the last one answered, or
//   the first reply of a later one. A burst that fits no reading is stray:
//   it settles nothing and changes nothing.
// - Settled: a burst settles the request the engine awaits when every
//   exchange it may answer asks that request.
// - Given up: an exchange, once every reading has the module past it.
// - Close, reopen, rate: a close cuts the burst under way short: it is read
//   as the beginning of a reply whose rest is lost, and the replies that come
//   of that exchange again begin alike. Nothing else is forgotten, since the
//   module still answers what it took: a burst is read against the
//   exchanges of the line it came on, whichever line the port was on in
//   between.
// - Cap: the 64 newest exchanges are kept.
// - Late replies: once no exchange runs, what arrives is still taken as a
//   reply (also in Communication mode, where the bytes stay the terminal's)
//   until nothing has been sent or received for eight time-outs of the last
//   frame, 1000 ticks at least.
class ZigbeeReplyWindow
{
public:
    // The port is opened on a line (the port and its settings) at the rate.
    void lineOpened(const QString &line, qint32 baudRate);
    // The port is closed: the burst under way is cut short.
    void lineClosed();
    // A frame is handed to the port at sentNs; its reply is read as state
    // says, and the engine awaits it for up to timeoutTicks. The same request
    // again while it is awaited is a resend of its frame.
    void open(const ZigbeeReplyState &state, qint64 sentNs, int timeoutTicks);
    // The engine awaits a reply to the request of the last frame (also while
    // its resend waits to go out).
    bool isOpen() const { return opened; }
    // The engine awaits no reply any more; late replies may still come.
    void close() { opened = false; }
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
    // The exchanges owed a reply, on every line.
    qsizetype owedExchanges() const { return owed.size(); }

private:
    struct Exchange
    {
        QString line;
        ZigbeeReplyState state;
        qint64 earliestNs = 0;
        bool resent = false;
        // In some reading this is the last exchange the module answered,
        // with these reply bytes, or with a reply a close cut short that
        // began with them.
        QByteArray reply;
        bool replyCut = false;
    };

    ZigbeeDecision judge(bool cut);

    QString line;
    ZigbeeReplyState awaited;
    bool opened = false;
    QList<Exchange> owed;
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
