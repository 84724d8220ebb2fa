#ifndef ZIGBEE_H
#define ZIGBEE_H

#include <QByteArray>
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

ZigbeeDecision zigbeeDecide(const QByteArray &rx, const ZigbeeReplyState &state);

// Adds a received byte to the bytes a reply is looked for in. No reply is
// longer than a few bytes, so past that the bytes no longer grow: nothing
// can be recognised in them any more.
void zigbeeCollectReplyByte(QByteArray &reply, char byte);

// Command whose rows receive the rate found by the scan.
constexpr char ZigbeeBaudRateCommand[] = "fc019106";
constexpr char ZigbeeProbeCommand[] = "fc00910797a7";

#endif // ZIGBEE_H
