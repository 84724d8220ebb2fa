// The pure part of the ZigBee command set (declared in zigbee.h). It needs
// only QtCore, so the fuzz targets link it without the window.

#include "zigbee.h"

#include "transfermode.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char ProbeAnswer[] = "0102030405FF";
constexpr char SettingAcknowledged[] = "060708090A";
constexpr char CoordinatorAcknowledged[] = "436F6F72643B0019";
constexpr char RouterAcknowledged[] = "526F7574653B0019";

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

// Exchanges owed a reply, the oldest dropped past this: far more rows than
// any module that answers falls behind by.
constexpr qsizetype OwedExchangesKept = 64;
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

// The pattern's bytes when the burst holds them, else none.
QByteArray foundHex(const QByteArray &rx, const char *hex)
{
    const QByteArray pattern = QByteArray::fromHex(hex);
    return rx.contains(pattern) ? pattern : QByteArray();
}

// The module's reply to a read within the burst, with its value text; none
// when the bytes are no reply to the command.
QByteArray readReply(const QByteArray &command, const QByteArray &rx, QByteArray &value)
{
    const QByteArray hex = rx.toHex().toUpper();
    const qsizetype size = rx.size();
    auto whole = [&](qsizetype length) { return size == length ? rx : QByteArray(); };
    if (command == "fc009103a3b3" || command == "fc33d4a1a201" || command == "fc009104c4d4") {
        value = hex;
        return whole(2);
    }
    if (command == "fc00910d342b") {
        if (size != 6)
            return QByteArray();
        value = signedByteText(rx.at(5));
        return rx;
    }
    if (command == "fc00910bcbeb") {
        const bool coordinator = rx.contains("Coordi");
        const bool router = rx.contains("Router");
        if (coordinator != router) {
            value = coordinator ? "Coordinator" : "Router";
            return coordinator ? "Coordi" : "Router";
        }
        // A reply that names neither role still settles the read, empty.
        return coordinator ? QByteArray() : whole(6);
    }
    if (command == "fc0092a1b37d") {
        value = hex.mid(4, 2);
        return whole(4);
    }
    if (command == "fc009108a8b8") {
        value = hex + ' ';
        return whole(8);
    }
    return QByteArray();
}

// The module's acknowledgement of a write within the burst; none when the
// bytes do not acknowledge it.
QByteArray acknowledgement(const QByteArray &command, const QByteArray &value, const QByteArray &rx)
{
    const qsizetype size = rx.size();
    if (command == "fc009103a3b3")
        return size == 2 ? rx : QByteArray();
    if (command == "fc00910d342b") {
        // The module echoes the byte as the fifth of five; a value written
        // above 127 reads back as a negative byte and is still the same byte.
        for (qsizetype at = 4; at < size; ++at)
            if (signedByteText(rx.at(at)) == value ||
                QByteArray::number(quint8(rx.at(at))) == value)
                return rx.mid(at, 1);
        return QByteArray();
    }
    if (command == "fc00910bcbeb")
        return foundHex(rx, value == "Coordinator" ? CoordinatorAcknowledged : RouterAcknowledged);
    if (command == "fc01916458" || command == "fc01919e46")
        return foundHex(rx, SettingAcknowledged);
    if (command == "fc33d4a1a201") {
        // The key may have been typed in either case.
        for (qsizetype at = 0; at + 2 <= size; ++at)
            if (rx.mid(at, 2).toHex().compare(value, Qt::CaseInsensitive) == 0)
                return rx.mid(at, 2);
        return QByteArray();
    }
    if (command == "fc019106")
        return size == 6 ? rx : QByteArray();
    return QByteArray();
}

// One of the module's fixed texts, as a reply the request reads it as rather
// than as bytes of the module's own (a six-byte reply to the power read may
// spell a role's name).
bool isFixedText(const QByteArray &reply, const ZigbeeReplyState &state)
{
    static const QList<QByteArray> texts = {"Coordi",
                                            "Router",
                                            QByteArray::fromHex(CoordinatorAcknowledged),
                                            QByteArray::fromHex(RouterAcknowledged),
                                            QByteArray::fromHex(SettingAcknowledged),
                                            QByteArray::fromHex(ProbeAnswer)};
    if (!texts.contains(reply))
        return false;
    if (state.zigbeeType && state.transferMode == TransferRead)
        return state.command == "fc00910bcbeb";
    if (state.zigbeeType && state.transferMode == TransferWrite)
        return state.command == "fc00910bcbeb" || state.command == "fc01916458" ||
               state.command == "fc01919e46";
    return state.scanActive;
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
        decision.replyBytes = readReply(state.command, rx, value);
        if (!decision.replyBytes.isEmpty()) {
            decision.reply = ZigbeeReply::ReadValue;
            decision.line = "AT+" + state.command + ':' + value + '\r';
        }
        return decision;
    }
    if (state.zigbeeType && state.transferMode == TransferWrite) {
        decision.replyBytes = acknowledgement(state.command, state.value, rx);
        if (!decision.replyBytes.isEmpty()) {
            decision.reply = ZigbeeReply::WriteAcknowledged;
            decision.line = "ok\r";
        }
        return decision;
    }
    if (state.scanActive) {
        decision.replyBytes = foundHex(rx, ProbeAnswer);
        if (!decision.replyBytes.isEmpty())
            decision.reply = ZigbeeReply::ProbeAnswered;
    }
    return decision;
}

ZigbeeDecision zigbeeReadBurst(const QByteArray &burst, const ZigbeeReplyState &state)
{
    ZigbeeDecision decision = zigbeeDecide(burst, state);
    const qsizetype size = burst.size();
    for (qsizetype unit = 1; decision.reply == ZigbeeReply::Unchanged && unit <= size / 2; ++unit) {
        if (size % unit == 0 && burst == burst.left(unit).repeated(size / unit))
            decision = zigbeeDecide(burst.left(unit), state);
    }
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

void ZigbeeReplyWindow::lineOpened(const QString &opened, qint32 baudRate)
{
    line = opened;
    quietLimit = zigbeeQuietTicks(baudRate);
}

void ZigbeeReplyWindow::lineClosed()
{
    if (!burst.isEmpty())
        judge(true);
}

void ZigbeeReplyWindow::open(const ZigbeeReplyState &state, qint64 sentNs, int timeoutTicks)
{
    const bool resend = opened && !owed.isEmpty() && owed.last().line == line &&
                        sameRequest(owed.last().state, state);
    awaited = state;
    opened = true;
    if (resend) {
        owed.last().resent = true;
    } else {
        // On a line the module cannot answer before the frame has come in,
        // but a pseudo-terminal, or a USB module that ignores the rate, hands
        // the frame over at once: the reply may begin as soon as the frame is
        // handed over.
        owed.append({line, state, sentNs, false, QByteArray()});
        if (owed.size() > OwedExchangesKept)
            owed.removeFirst();
    }
    idleTicks = 0;
    lateTicks = qMax(LateTimeouts * qMax(timeoutTicks, 0), LateTicksAtLeast);
}

void ZigbeeReplyWindow::framePending(qint64 nowNs)
{
    // A resend's bytes still queued say nothing of the reply to the frame
    // before it.
    if (opened && !owed.isEmpty() && !owed.last().resent)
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
    return judge(false);
}

ZigbeeDecision ZigbeeReplyWindow::judge(bool cut)
{
    const QByteArray bytes = std::exchange(burst, QByteArray());
    quiet = 0;
    // A module still answering late is still looked at.
    idleTicks = 0;

    auto onLine = [this](const Exchange &exchange) { return exchange.line == line; };
    auto mayBeLast = [&](const Exchange &exchange) {
        return onLine(exchange) && !exchange.reply.isEmpty();
    };
    // The readings so far: in one the module has answered none of the line's
    // exchanges yet, in each other the last it answered is a marked one.
    const bool noneAnswered = std::none_of(owed.cbegin(), owed.cend(), mayBeLast);
    QList<qsizetype> marked;
    // What each exchange's mark becomes; none where no reading takes the burst.
    QList<Exchange> next = owed;
    bool taken = false;
    for (qsizetype at = 0; at < owed.size(); ++at) {
        const Exchange &exchange = owed.at(at);
        if (!onLine(exchange))
            continue;
        next[at].reply.clear();
        const ZigbeeDecision read = zigbeeReadBurst(bytes, exchange.state);
        // The module answers one request alike, every try and every repeat; of
        // a reply cut short, its beginning is known.
        auto alike = [&](const Exchange &answered) {
            const QByteArray &known = answered.reply;
            if (cut)
                return known.startsWith(bytes) || (answered.replyCut && bytes.startsWith(known));
            return read.reply != ZigbeeReply::Unchanged &&
                   (answered.replyCut ? read.replyBytes.startsWith(known)
                                      : read.replyBytes == known);
        };
        // The burst as this exchange's reply again, or as its first reply in
        // a reading that has the module before it.
        const bool again = mayBeLast(exchange) && alike(exchange);
        const bool first =
            noneAnswered || std::any_of(marked.cbegin(), marked.cend(), [&](qsizetype earlier) {
                const Exchange &answered = owed.at(earlier);
                return !sameRequest(answered.state, exchange.state) || alike(answered);
            });
        if (exchange.earliestNs <= burstStartNs && (again || first)) {
            if (cut) {
                // Cut short, the bytes may begin any reply; its rest is lost.
                next[at].reply = again ? exchange.reply : bytes;
                next[at].replyCut = !again || exchange.replyCut;
            } else if (read.reply != ZigbeeReply::Unchanged) {
                next[at].reply = read.replyBytes;
                next[at].replyCut = false;
            }
            taken = taken || !next.at(at).reply.isEmpty();
        }
        if (mayBeLast(exchange))
            marked.append(at);
    }
    // Bytes of the module's own do not spell its fixed texts.
    auto fixedText = [&](const Exchange &exchange) {
        return onLine(exchange) && isFixedText(exchange.reply, exchange.state);
    };
    if (!cut && std::any_of(next.cbegin(), next.cend(), fixedText)) {
        for (Exchange &exchange : next)
            if (onLine(exchange) && !fixedText(exchange))
                exchange.reply.clear();
    }
    if (!taken)
        return ZigbeeDecision();

    // The readings that take the burst are the readings from now on; the
    // module is past the exchanges of the line before the first of them.
    bool settles = opened && !cut;
    bool past = true;
    owed.clear();
    for (const Exchange &exchange : std::as_const(next)) {
        if (onLine(exchange)) {
            past = past && exchange.reply.isEmpty();
            if (past)
                continue;
            settles = settles && (exchange.reply.isEmpty() || sameRequest(exchange.state, awaited));
        }
        owed.append(exchange);
    }
    if (!settles)
        return ZigbeeDecision();
    opened = false;
    return zigbeeReadBurst(bytes, awaited);
}

bool ZigbeeReplyWindow::awaitsLateReply() const
{
    return !burst.isEmpty() || (!owed.isEmpty() && idleTicks < lateTicks);
}
