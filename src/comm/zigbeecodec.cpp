// The pure part of the ZigBee command set (declared in zigbee.h). It needs
// only QtCore, so the fuzz targets link it without the window.

#include "zigbee.h"

#include "transfermode.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char ProbeAnswer[] = "0102030405FF";
constexpr char SettingAcknowledged[] = "060708090A";

// The one-byte write takes what the read shows: a signed byte, or the same
// byte written as an unsigned number.
constexpr int OneByteMin = -128;
constexpr int OneByteMax = 255;

// A reply can span a pause of its own: a USB serial adapter hands its bytes
// over in packets, up to 16 ms apart. Two byte times more let a slow line
// breathe between bytes.
constexpr int QuietTicks = 20;
constexpr int QuietByteTimes = 2;
constexpr qint64 NsPerTick = 1000000;
constexpr qint64 BitsPerByte = 10;

// Frames owed a reply, the oldest dropped past this: sixteen rows' tries
// with the default three retries, which no module that answers falls behind.
constexpr qsizetype OwedFramesKept = 64;
// Once no exchange runs, what arrives is still taken as a late reply until
// the line and the frames have been quiet for so many time-outs of the last
// frame (and at least so many ticks).
constexpr int LateTimeouts = 8;
constexpr int LateTicksAtLeast = 1000;

QByteArray withoutCr(QByteArray text)
{
    text.removeIf([](char byte) { return byte == '\r'; });
    return text;
}

QByteArray signedByteText(char byte)
{
    return QByteArray::number(qint8(byte));
}

bool containsHex(const QByteArray &rx, const char *hex)
{
    return rx.contains(QByteArray::fromHex(hex));
}

// Value text of a read reply; false when the bytes are no reply to the command.
bool readValue(const QByteArray &command, const QByteArray &rx, QByteArray &value)
{
    const QByteArray hex = rx.toHex().toUpper();
    const qsizetype size = rx.size();
    if (command == "fc009103a3b3" || command == "fc33d4a1a201" || command == "fc009104c4d4") {
        value = hex;
        return size == 2;
    }
    if (command == "fc00910d342b") {
        if (size != 6)
            return false;
        value = signedByteText(rx.at(5));
        return true;
    }
    if (command == "fc00910bcbeb") {
        const bool coordinator = rx.contains("Coordi");
        const bool router = rx.contains("Router");
        if (coordinator != router) {
            value = coordinator ? "Coordinator" : "Router";
            return true;
        }
        // A reply that names neither role still settles the read, empty.
        return !coordinator && size == 6;
    }
    if (command == "fc0092a1b37d") {
        value = hex.mid(4, 2);
        return size == 4;
    }
    if (command == "fc009108a8b8") {
        value = hex + ' ';
        return size == 8;
    }
    return false;
}

bool writeAcknowledged(const QByteArray &command, const QByteArray &value, const QByteArray &rx)
{
    const qsizetype size = rx.size();
    if (command == "fc009103a3b3")
        return size == 2;
    if (command == "fc00910d342b") {
        // The module echoes the byte as the fifth of five; a value written
        // above 127 reads back as a negative byte and is still the same byte.
        for (qsizetype at = 4; at < size; ++at)
            if (signedByteText(rx.at(at)) == value ||
                QByteArray::number(quint8(rx.at(at))) == value)
                return true;
        return false;
    }
    if (command == "fc00910bcbeb")
        return containsHex(rx, value == "Coordinator" ? "436F6F72643B0019" : "526F7574653B0019");
    if (command == "fc01916458" || command == "fc01919e46")
        return containsHex(rx, SettingAcknowledged);
    if (command == "fc33d4a1a201") {
        // The key may have been typed in either case.
        for (qsizetype at = 0; at + 2 <= size; ++at)
            if (rx.mid(at, 2).toHex().compare(value, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    if (command == "fc019106")
        return size == 6;
    return false;
}

bool sameRequest(const ZigbeeReplyState &a, const ZigbeeReplyState &b)
{
    return a.zigbeeType == b.zigbeeType && a.transferMode == b.transferMode &&
           a.command == b.command && a.value == b.value && a.scanActive == b.scanActive;
}

QByteArray baudRateCode(const QByteArray &value)
{
    bool ok = false;
    const int rate = value.toInt(&ok);
    if (!ok)
        return QByteArray();
    switch (rate) {
    case 2400:
        return "07f6";
    case 4800:
        return "06f6";
    case 9600:
        return "01f6";
    case 19200:
        return "02f6";
    case 38400:
        return "03f6";
    case 57600:
        return "04f6";
    case 115200:
        return "05f6";
    default:
        return QByteArray();
    }
}

QByteArray writeHexText(const QByteArray &command, const QByteArray &rawValue)
{
    const QByteArray value = withoutCr(rawValue);
    if (command == "fc009103a3b3")
        return "fc029101" + rawValue; // the value is hex text itself; its CR stays unsent
    if (command == "fc00910d342b") {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < OneByteMin || number > OneByteMax)
            return QByteArray();
        return "fc01910c" + QByteArray(1, char(number)).toHex() + "1a";
    }
    if (command == "fc00910bcbeb") {
        if (value == "Coordinator")
            return "fc009109a9c9";
        if (value == "Router")
            return "fc00910abada";
        return QByteArray();
    }
    if (command == "fc01916458") {
        if (value == "TRANS")
            return "fc0191645800";
        if (value == "shortaddr")
            return "fc0191645802";
        if (value == "MACaddr")
            return "fc0191645803";
        return QByteArray();
    }
    if (command == "fc33d4a1a201")
        return "fc32c3" + value + "01";
    if (command == "fc019106")
        return "fc019106" + baudRateCode(value);
    if (command == "fc01919e46")
        return "fc01919e46" + QByteArray(value == "Odd" ? "01" : "02");
    return QByteArray();
}

} // namespace

ZigbeeWrite zigbeeWriteCommand(const QByteArray &line)
{
    QByteArray text = line;
    if (text.startsWith('\n'))
        text.remove(0, 1);
    ZigbeeWrite write;
    const qsizetype equals = text.indexOf('=');
    write.command = equals < 0 ? text : text.left(equals);
    write.command.remove(0, 3);
    if (equals >= 0)
        write.rawValue = text.mid(equals + 1);
    write.hexText = writeHexText(write.command, write.rawValue);
    return write;
}

QStringList zigbeeBaudRates()
{
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

QString zigbeeProbedRate(int scanIndex)
{
    const QStringList rates = zigbeeBaudRates();
    if (scanIndex < 1 || scanIndex > rates.size())
        return QString();
    return rates.at(scanIndex - 1);
}

ZigbeeDecision zigbeeDecide(const QByteArray &rx, const ZigbeeReplyState &state)
{
    ZigbeeDecision decision;
    if (state.communicationMode || rx.size() > ZigbeeLongestBurst)
        return decision;
    if (state.zigbeeType && state.transferMode == TransferRead) {
        QByteArray value;
        if (readValue(state.command, rx, value)) {
            decision.reply = ZigbeeReply::ReadValue;
            decision.line = "AT+" + state.command + ':' + value + '\r';
        }
        return decision;
    }
    if (state.zigbeeType && state.transferMode == TransferWrite) {
        if (writeAcknowledged(state.command, state.value, rx)) {
            decision.reply = ZigbeeReply::WriteAcknowledged;
            decision.line = "ok\r";
        }
        return decision;
    }
    if (state.scanActive && containsHex(rx, ProbeAnswer))
        decision.reply = ZigbeeReply::ProbeAnswered;
    return decision;
}

void zigbeeCollectReplyByte(QByteArray &reply, char byte)
{
    if (reply.size() <= ZigbeeLongestBurst)
        reply.append(byte);
}

bool zigbeeExchangeOwnsBytes(const ZigbeeReplyState &state)
{
    if (state.communicationMode)
        return false;
    return state.scanActive || (state.zigbeeType && (state.transferMode == TransferRead ||
                                                     state.transferMode == TransferWrite));
}

qint64 zigbeeByteTimeNs(qint32 baudRate)
{
    return baudRate > 0 ? BitsPerByte * 1000000000LL / baudRate : 0;
}

int zigbeeQuietTicks(qint32 baudRate)
{
    const qint64 pauseNs = QuietByteTimes * zigbeeByteTimeNs(baudRate);
    return QuietTicks + int((pauseNs + NsPerTick - 1) / NsPerTick);
}

void ZigbeeReplyWindow::open(const ZigbeeReplyState &state, qint64 sentNs, qint32 baudRate,
                             int timeoutTicks)
{
    awaited = state;
    opened = true;
    quietLimit = zigbeeQuietTicks(baudRate);
    // On a line the module cannot answer before the frame has come in, but a
    // pseudo-terminal, or a USB module that ignores the rate, hands the frame
    // over at once: the reply may begin as soon as the frame is handed over.
    owed.append({state, sentNs});
    if (owed.size() > OwedFramesKept)
        owed.removeFirst();
    idleTicks = 0;
    lateTicks = qMax(LateTimeouts * qMax(timeoutTicks, 0), LateTicksAtLeast);
}

void ZigbeeReplyWindow::reset()
{
    *this = ZigbeeReplyWindow();
}

void ZigbeeReplyWindow::framePending(qint64 nowNs)
{
    if (!owed.isEmpty())
        owed.last().earliestNs = qMax(owed.last().earliestNs, nowNs + 1);
}

void ZigbeeReplyWindow::take(char byte, qint64 nowNs)
{
    if (burst.isEmpty())
        burstStartNs = nowNs;
    zigbeeCollectReplyByte(burst, byte);
    quiet = 0;
}

ZigbeeDecision ZigbeeReplyWindow::tick()
{
    if (idleTicks < lateTicks)
        ++idleTicks;
    if (burst.isEmpty() || ++quiet < quietLimit)
        return ZigbeeDecision();
    return judge();
}

ZigbeeDecision ZigbeeReplyWindow::judge()
{
    const QByteArray bytes = std::exchange(burst, QByteArray());
    quiet = 0;
    // A module still answering late is still looked at.
    idleTicks = 0;
    // The frames that had gone out when the burst began.
    qsizetype inTime = 0;
    while (inTime < owed.size() && owed.at(inTime).earliestNs <= burstStartNs)
        ++inTime;
    if (inTime == 0)
        return ZigbeeDecision();
    qsizetype firstFit = -1;
    bool othersFit = false;
    for (qsizetype at = 0; at < inTime; ++at) {
        const Frame &frame = owed.at(at);
        if (zigbeeDecide(bytes, frame.state).reply == ZigbeeReply::Unchanged)
            continue;
        if (firstFit < 0)
            firstFit = at;
        othersFit = othersFit || !sameRequest(frame.state, awaited);
    }
    // Whichever frame the burst answers, the oldest of those it can answer,
    // or the oldest it fits, is answered now or never: the module keeps to
    // the order of its frames.
    if (firstFit < 0) {
        owed.removeFirst();
        return ZigbeeDecision();
    }
    owed.remove(0, firstFit + 1);
    if (!opened || othersFit)
        return ZigbeeDecision();
    opened = false;
    return zigbeeDecide(bytes, awaited);
}

bool ZigbeeReplyWindow::awaitsLateReply() const
{
    return !burst.isEmpty() || (!owed.isEmpty() && idleTicks < lateTicks);
}
