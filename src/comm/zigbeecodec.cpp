// The pure part of the ZigBee command set (declared in zigbee.h). It needs
// only QtCore, so the fuzz targets link it without the window.

#include "zigbee.h"

#include "transfermode.h"

namespace {

constexpr char ProbeAnswer[] = "0102030405FF";

// No reply is longer. The decoder runs for every received byte, also while
// the buffer fills up during a long wait, so longer buffers are not looked at.
constexpr qsizetype LongestReply = 8;

// The one-byte write takes what the read shows: a signed byte, or the same
// byte written as an unsigned number.
constexpr int OneByteMin = -128;
constexpr int OneByteMax = 255;

QByteArray withoutCr(QByteArray text)
{
    text.removeIf([](char byte) { return byte == '\r'; });
    return text;
}

QByteArray signedByteText(char byte)
{
    return QByteArray::number(qint8(byte));
}

// Value text of a read reply of the right length; false when the command has
// no read reply of that length.
bool readValue(const QByteArray &command, const QByteArray &rx, QByteArray &value)
{
    if (rx.size() > LongestReply)
        return false;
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
        // A reply that names neither role still settles the read, empty.
        if (hex == "436F6F726469")
            value = "Coordinator";
        else if (hex == "526F75746572")
            value = "Router";
        return size == 6;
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
    if (rx.size() > LongestReply)
        return false;
    const QByteArray hex = rx.toHex().toUpper();
    const qsizetype size = rx.size();
    if (command == "fc009103a3b3")
        return size == 2;
    if (command == "fc00910d342b") {
        if (size != 5)
            return false;
        // The module echoes the byte; a value written above 127 reads back
        // as a negative byte and is still the same byte.
        return signedByteText(rx.at(4)) == value || QByteArray::number(quint8(rx.at(4))) == value;
    }
    if (command == "fc00910bcbeb")
        return size == 8 &&
               hex == (value == "Coordinator" ? "436F6F72643B0019" : "526F7574653B0019");
    if (command == "fc01916458" || command == "fc01919e46")
        return size == 5 && hex == "060708090A";
    if (command == "fc33d4a1a201") // the key may have been typed in either case
        return size == 2 && hex.compare(value, Qt::CaseInsensitive) == 0;
    if (command == "fc019106")
        return size == 6;
    return false;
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
    if (state.communicationMode)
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
    if (state.scanActive && rx.size() == 6 && rx.toHex().toUpper() == ProbeAnswer)
        decision.reply = ZigbeeReply::ProbeAnswered;
    return decision;
}

void zigbeeCollectReplyByte(QByteArray &reply, char byte)
{
    if (reply.size() <= LongestReply)
        reply.append(byte);
}
