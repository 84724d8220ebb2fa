#include "terminal.h"

#include <QLocale>
#include <QStringDecoder>

namespace {

constexpr int kFallbackPortCount = 20;
// No locale encoding needs more bytes for one character.
constexpr int kMaxCharacterBytes = 8;

// A stateful locale decoder that tells how many bytes it holds back for a
// character whose remaining bytes have not been fed yet.
class HoldingDecoder : public QStringDecoder
{
public:
    HoldingDecoder() : QStringDecoder(QStringDecoder::System) {}
    qsizetype heldBytes() const { return state.remainingChars; }
};

bool hexPairValue(const QByteArray &pair, char *value)
{
    bool ok = false;
    const int number = pair.toInt(&ok, 16);
    if (ok)
        *value = static_cast<char>(number);
    return ok;
}

} // namespace

QLocale loopSendLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString cStringText(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

QString bytesToHexText(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(QLatin1Char(digits[value >> 4]));
        text.append(QLatin1Char(digits[value & 0x0F]));
        text.append(QLatin1Char(' '));
    }
    return text;
}

bool hexTextToBytes(const QString &text, QByteArray *bytes)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QByteArray digits = compact.toLocal8Bit();
    QByteArray result;
    result.reserve(digits.size() / 2);
    for (qsizetype i = 0; digits.size() - i > 1; i += 2) {
        char value = 0;
        if (!hexPairValue(digits.mid(i, 2), &value))
            return false;
        result.append(value);
    }
    *bytes = result;
    return true;
}

QByteArray takeHexFrame(QByteArray &hexText, int *badPairs)
{
    QByteArray frame;
    unsigned int sum = 0;
    int bad = 0;
    qsizetype taken = 0;
    for (; hexText.size() - taken > 1; taken += 2) {
        char value = 0;
        if (hexPairValue(hexText.mid(taken, 2), &value)) {
            frame.append(value);
            sum += static_cast<unsigned char>(value);
        } else {
            ++bad;
        }
    }
    hexText.remove(0, taken);
    frame.append(static_cast<char>(sum & 0xFF));
    if (badPairs)
        *badPairs = bad;
    return frame;
}

ReceivedText decodeReceived(const QByteArray &pending, const QByteArray &bytes, bool asHex,
                            bool dropLineFeed)
{
    ReceivedText result;
    if (asHex) {
        result.text = bytesToHexText(bytes);
        return result;
    }

    // The pending bytes have not been shown yet: deciding on them again with
    // the new ones gives the same result as keeping them across calls.
    const QByteArray input = pending + bytes;
    QByteArray waiting;
    QChar scratch[2 * kMaxCharacterBytes + 2];
    result.text.reserve(input.size());
    for (const char byte : input) {
        if (waiting.isEmpty() && static_cast<unsigned char>(byte) < 0x80) {
            // ASCII is itself in every locale encoding.
            if (!(dropLineFeed && byte == '\n') && byte != '\0')
                result.text.append(QLatin1Char(byte));
            continue;
        }
        waiting.append(byte);
        // A fresh decoder over the waiting bytes: one that carried its state
        // from byte to byte would swallow a new start byte after a broken one.
        qsizetype held = 0;
        if (waiting.size() < kMaxCharacterBytes) {
            HoldingDecoder decoder;
            decoder.appendToBuffer(scratch, waiting);
            held = decoder.heldBytes();
        }
        if (held >= waiting.size())
            continue;
        const QByteArray due = waiting.left(waiting.size() - held);
        waiting = waiting.right(held);
        if (!(dropLineFeed && byte == '\n'))
            result.text.append(cStringText(due));
    }
    result.pending = waiting;
    return result;
}

QStringList portListItems(const QStringList &enumerated)
{
    QStringList items;
    if (enumerated.isEmpty()) {
        for (int i = 1; i <= kFallbackPortCount; ++i)
            items.append(QStringLiteral("COM%1").arg(i));
        return items;
    }
    for (const QString &name : enumerated)
        items.append(cStringText(name.toLocal8Bit()));
    return items;
}

QByteArray configurationWriteBytes(const QByteArray &txBuffer)
{
    if (txBuffer.size() == 4 && txBuffer.startsWith("+++"))
        return txBuffer.left(3);
    return txBuffer;
}

int loopSendIntervalTicks(const QString &text)
{
    bool ok = false;
    const qlonglong ticks = loopSendLocale().toLongLong(text, &ok);
    if (!ok)
        return kLoopSendMinTicks;
    return int(qBound(qlonglong(kLoopSendMinTicks), ticks, qlonglong(kLoopSendMaxTicks)));
}
