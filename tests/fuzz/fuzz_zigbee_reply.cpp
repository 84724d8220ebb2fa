// The ZigBee reply tables, seen with every state of the exchange, the window
// the replies are looked for in, and the write-line conversion.
//
// Input: a state byte (bit 0 communication mode, bit 1 ZigBee type, bits 2-3
// transfer mode, bit 4 scan running), a command byte (an index into the
// command list), a value length n, n value bytes, then the received bytes.
// The received bytes are judged as one burst; read once more as events (the
// top two bits of a byte: a byte arrives, time passes, ticks, a frame goes out
// or times out), they drive the reply window.
#include "fuzzcheck.h"
#include "terminal.h"
#include "transfermode.h"
#include "zigbee.h"

#include <cstddef>
#include <cstdint>

namespace {

const char *const Commands[] = {
    "fc009103a3b3", "fc00910d342b", "fc00910bcbeb", "fc33d4a1a201", "fc0092a1b37d", "fc009104c4d4",
    "fc009108a8b8", "fc01916458",   "fc019106",     "fc01919e46",   "fc0091876a35", "",
};

// The read replies made of the module's own bytes alone, by their length;
// the role's is the one read reply with a form.
qsizetype ownBytesReadLength(const QByteArray &command)
{
    if (command == "fc009103a3b3" || command == "fc33d4a1a201" || command == "fc009104c4d4")
        return 2;
    if (command == "fc0092a1b37d")
        return 4;
    if (command == "fc00910d342b")
        return 6;
    if (command == "fc009108a8b8")
        return 8;
    return 0;
}

// The acknowledgements made of the module's own bytes alone, by their length.
qsizetype ownBytesAckLength(const QByteArray &command)
{
    if (command == "fc009103a3b3")
        return 2;
    if (command == "fc019106")
        return 6;
    return 0;
}

// The same bytes with a byte that is part of no form before or after them.
QByteArray padded(const QByteArray &rx, bool before)
{
    return before ? QByteArray(1, '\0') + rx : rx + '\0';
}

// What the decoder promises of one burst.
void checkDecision(const QByteArray &rx, const ZigbeeReplyState &state)
{
    const ZigbeeDecision decision = zigbeeDecide(rx, state);
    if (state.communicationMode || rx.size() > ZigbeeLongestBurst)
        FUZZ_CHECK(decision.reply == ZigbeeReply::Unchanged);
    const bool read = state.zigbeeType && state.transferMode == TransferRead;
    const bool write = state.zigbeeType && state.transferMode == TransferWrite;
    const bool roomForMore = rx.size() < ZigbeeLongestBurst;

    switch (decision.reply) {
    case ZigbeeReply::ReadValue: {
        FUZZ_CHECK(read);
        const QByteArray head = "AT+" + state.command + ':';
        FUZZ_CHECK(decision.line.startsWith(head) && decision.line.endsWith('\r'));
        FUZZ_CHECK(decision.line.count('\r') == 1);
        const QByteArray value = decision.line.mid(head.size()).chopped(1);
        const qsizetype length = ownBytesReadLength(state.command);
        if (length > 0 || value.isEmpty()) {
            // Wholly one reply: a byte more is not that reply any more.
            FUZZ_CHECK(rx.size() == (length > 0 ? length : 6));
            for (const bool before : {true, false})
                FUZZ_CHECK(zigbeeDecide(padded(rx, before), state).reply == ZigbeeReply::Unchanged);
        } else {
            // A role is found wherever it starts.
            FUZZ_CHECK(value == "Coordinator" || value == "Router");
            FUZZ_CHECK(rx.contains(value.left(6)));
            for (const bool before : {true, false})
                FUZZ_CHECK(!roomForMore ||
                           zigbeeDecide(padded(rx, before), state).line == decision.line);
        }
        break;
    }
    case ZigbeeReply::WriteAcknowledged:
        FUZZ_CHECK(write && decision.line == "ok\r");
        for (const bool before : {true, false}) {
            const ZigbeeReply more = zigbeeDecide(padded(rx, before), state).reply;
            if (ownBytesAckLength(state.command) > 0) {
                FUZZ_CHECK(rx.size() == ownBytesAckLength(state.command));
                FUZZ_CHECK(more == ZigbeeReply::Unchanged);
            } else {
                FUZZ_CHECK(!roomForMore || more == ZigbeeReply::WriteAcknowledged);
            }
        }
        break;
    case ZigbeeReply::ProbeAnswered:
        FUZZ_CHECK(state.scanActive && !read && !write && decision.line.isEmpty());
        FUZZ_CHECK(rx.contains(QByteArray::fromHex("0102030405ff")));
        for (const bool before : {true, false})
            FUZZ_CHECK(!roomForMore ||
                       zigbeeDecide(padded(rx, before), state).reply == ZigbeeReply::ProbeAnswered);
        break;
    case ZigbeeReply::Unchanged:
        FUZZ_CHECK(decision.line.isEmpty());
        break;
    }
}

// The window, driven by events: it never takes a reply from a burst that began
// before the frame can have reached the module, nor while no frame awaits
// one, and decides as the decoder does on the burst.
void checkWindow(const QByteArray &events, const ZigbeeReplyState &state)
{
    constexpr qint32 Rates[] = {2400, 9600, 115200, 0};
    ZigbeeReplyWindow window;
    qint64 now = 0;
    qint64 earliest = 0;
    qint64 byteNs = 0;
    qint64 burstStart = -1;
    QByteArray burst;
    for (qsizetype at = 0; at < events.size(); ++at) {
        const quint8 event = quint8(events.at(at));
        const int argument = event & 0x3F;
        switch (event >> 6) {
        case 0:
            if (burst.isEmpty())
                burstStart = now;
            window.take(char(argument), now);
            zigbeeCollectReplyByte(burst, char(argument));
            FUZZ_CHECK(window.bytes() == burst);
            FUZZ_CHECK(burst.size() <= ZigbeeLongestBurst + 1);
            break;
        case 1:
            now += argument * 500000LL;
            break;
        case 2:
            for (int tick = 0; tick <= argument; ++tick) {
                const bool open = window.isOpen();
                const QByteArray judged = window.bytes();
                const ZigbeeDecision decision = window.tick();
                if (window.bytes().isEmpty() && !judged.isEmpty())
                    burst.clear();
                if (decision.reply == ZigbeeReply::Unchanged)
                    continue;
                FUZZ_CHECK(open && !window.isOpen());
                FUZZ_CHECK(burstStart >= earliest);
                const ZigbeeDecision alone = zigbeeDecide(judged, state);
                FUZZ_CHECK(decision.reply == alone.reply && decision.line == alone.line);
            }
            break;
        case 3:
            switch (argument & 3) {
            case 0: {
                const qint32 rate = Rates[(argument >> 2) & 3];
                const qsizetype length = 1 + (argument >> 4);
                window.open(state, length, now, rate);
                byteNs = zigbeeByteTimeNs(rate);
                earliest = now + length * byteNs;
                break;
            }
            case 1:
                window.lapse(argument >> 2);
                FUZZ_CHECK(!window.isOpen());
                break;
            case 2:
                window.framePending(now);
                earliest = qMax(earliest, now + byteNs);
                break;
            case 3:
                window.close();
                break;
            }
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    ZigbeeReplyState state;
    const uint8_t flags = size > 0 ? data[0] : 0;
    state.communicationMode = flags & 1;
    state.zigbeeType = flags & 2;
    state.transferMode = (flags >> 2) & 3;
    state.scanActive = flags & 16;
    const size_t commandCount = sizeof(Commands) / sizeof(Commands[0]);
    state.command = Commands[(size > 1 ? data[1] : 0) % commandCount];
    const qsizetype valueLength = size > 2 ? data[2] : 0;
    state.value = input.mid(3, valueLength);
    const QByteArray rx = input.mid(3 + valueLength);

    checkDecision(rx, state);
    // Every prefix as the bytes come in, one at a time: the burst kept stays
    // a prefix, within the longest burst and one byte more.
    QByteArray collected;
    for (const char byte : rx) {
        zigbeeCollectReplyByte(collected, byte);
        FUZZ_CHECK(rx.startsWith(collected) && collected.size() <= ZigbeeLongestBurst + 1);
        checkDecision(collected, state);
    }
    checkWindow(rx, state);

    ZigbeeWrite write = zigbeeWriteCommand(input);
    const qsizetype hexLength = write.hexText.size();
    const QByteArray frame = takeHexFrame(write.hexText, nullptr);
    FUZZ_CHECK(write.hexText.size() <= 1);
    FUZZ_CHECK(frame.size() >= 1 && frame.size() <= 1 + hexLength / 2);
    return 0;
}
