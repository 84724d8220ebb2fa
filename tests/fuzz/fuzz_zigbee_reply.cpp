// The ZigBee reply tables, seen with every state of the exchange, the window
// the replies are looked for in, and the write-line conversion.
//
// Input: a state byte (bit 0 communication mode, bit 1 ZigBee type, bits 2-3
// transfer mode, bit 4 scan running), a command byte (an index into the
// command list), a value length n, n value bytes, then the received bytes.
// The received bytes are judged as one burst; read once more as events (the
// top two bits of a byte: a byte arrives, time passes, ticks, a frame goes
// out, the port is closed and opened again, the frame is still queued, or
// the engine gives the row up), they drive the reply window; read a third time as a
// script, they play a Load against a module (simulateLoad).
#include "fuzzcheck.h"
#include "terminal.h"
#include "transfermode.h"
#include "zigbee.h"

#include <QMap>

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
    // The reply found is part of the bytes, and there is one only when a
    // reply is found.
    FUZZ_CHECK(rx.contains(decision.replyBytes));
    FUZZ_CHECK(decision.replyBytes.isEmpty() == (decision.reply == ZigbeeReply::Unchanged));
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

// The window, driven by events: it takes no reply while no frame awaits one,
// nor from a burst that began before the first frame on its line went out,
// and decides as the decoder does on the burst.
void checkWindow(const QByteArray &events, const ZigbeeReplyState &state)
{
    constexpr qint32 Rates[] = {2400, 9600, 115200, 0};
    ZigbeeReplyWindow window;
    int line = 0;
    window.lineOpened(QString::number(line), Rates[0]);
    qint64 now = 0;
    QMap<int, qint64> firstFrame;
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
                FUZZ_CHECK(firstFrame.contains(line) && burstStart >= firstFrame.value(line));
                const ZigbeeDecision alone = zigbeeReadBurst(judged, state);
                FUZZ_CHECK(decision.reply == alone.reply && decision.line == alone.line);
            }
            break;
        case 3:
            switch (argument & 3) {
            case 0:
                window.open(state, now, argument >> 2);
                FUZZ_CHECK(window.owedExchanges() <= 64);
                if (!firstFrame.contains(line))
                    firstFrame.insert(line, now);
                break;
            case 1:
                // The port is closed, and opened again on one of two lines:
                // what was under way is cut short and settles nothing.
                window.lineClosed();
                burst.clear();
                FUZZ_CHECK(window.bytes().isEmpty());
                window.close();
                line = (argument >> 2) & 1;
                window.lineOpened(QString::number(line), Rates[(argument >> 3) & 3]);
                break;
            case 2:
                window.framePending(now);
                break;
            case 3:
                window.close();
                break;
            }
            break;
        }
    }
}

// The reads of a Load and what a module holds for each: its reply and the
// line the window makes of it.
struct ModuleRead
{
    const char *command;
    const char *reply;
};
constexpr ModuleRead ModuleReads[] = {
    {"fc009103a3b3", "5a17"},         {"fc33d4a1a201", "3c4d"},
    {"fc009104c4d4", "beef"},         {"fc00910bcbeb", "436f6f726469"},
    {"fc00910d342b", "1011121314c8"}, {"fc009108a8b8", "0011223344556677"},
    {"fc0092a1b37d", "20210b22"},
};

ZigbeeReplyState readState(int read)
{
    ZigbeeReplyState state;
    state.zigbeeType = true;
    state.transferMode = TransferRead;
    state.command = ModuleReads[read].command;
    return state;
}

// A Load played tick by tick against a module that answers its frames in
// order, each once at most and as late as the script says, with its replies
// apart by more than the quiet the window waits for; it may give each reply
// again, and send a stray byte after each, as bursts of their own. The
// window's two promises:
// - no row settles with anything but the module's value for it;
// - a reply that begins within its try's time-out is taken, once every frame
//   before it has been answered in its form.
//
// Script: a byte of settings (bits 0-1 the rate, 2-4 bytes a tick less one,
// 5-6 the retries, 7 each reply given again), the time-out, a byte of the gap
// before a resend (bits 0-3), the number of rows (bits 4-6) and a stray byte
// after each reply (bit 7), a byte for each row (its read), then a byte for
// each frame in turn (bit 7 not answered, bit 6 a stray byte right before the
// reply, bits 0-5 the delay in sixteenths of the time-out); a frame with no
// byte left is answered at once.
void simulateLoad(const QByteArray &script)
{
    constexpr qint32 Rates[] = {2400, 9600, 115200, 19200};
    constexpr qint64 NsPerTick = 1000000;
    auto at = [&](qsizetype index) {
        return index < script.size() ? quint8(script.at(index)) : quint8(0);
    };
    const qint32 rate = Rates[at(0) & 3];
    const int bytesPerTick = 1 + ((at(0) >> 2) & 7);
    const int maxRetry = (at(0) >> 5) & 3;
    const bool repeats = at(0) & 0x80;
    const int timeout = 5 + at(1) % 96;
    const int gap = at(2) & 15;
    const int rowCount = 1 + ((at(2) >> 4) & 7);
    const bool straysAfter = at(2) & 0x80;
    constexpr int ReadCount = int(sizeof(ModuleReads) / sizeof(ModuleReads[0]));
    QList<int> rows;
    for (int row = 0; row < rowCount; ++row)
        rows.append(at(3 + row) % ReadCount);
    qsizetype nextFrameByte = 3 + rowCount;
    const int quiet = zigbeeQuietTicks(rate);

    struct Frame
    {
        int row = 0;
        int dueTick = 0;
        bool sound = false;
        int startTick = -1;
        int endTick = -1;
    };
    QList<Frame> frames;
    // Bytes the module has put on the line, by the tick they arrive.
    QMap<int, QByteArray> line;
    int lineFreeTick = 0;
    // A burst of its own from startTick on; the tick its last byte arrives.
    auto putOnLine = [&](const QByteArray &bytes, int startTick) {
        for (qsizetype byte = 0; byte < bytes.size(); ++byte)
            line[startTick + int(byte / bytesPerTick)].append(bytes.at(byte));
        const int endTick = startTick + int((bytes.size() - 1) / bytesPerTick);
        lineFreeTick = endTick + quiet + 2;
        return endTick;
    };
    QList<int> settledTick(rowCount, -1);

    ZigbeeReplyWindow window;
    window.lineOpened(QStringLiteral("line"), rate);
    int tick = 0;
    auto send = [&](int row) {
        window.open(readState(rows.at(row)), qint64(tick) * NsPerTick, timeout);
        const quint8 how = at(nextFrameByte++);
        Frame frame;
        frame.row = row;
        frame.dueTick = tick + timeout;
        if (!(how & 0x80)) {
            QByteArray reply = QByteArray::fromHex(ModuleReads[rows.at(row)].reply);
            frame.sound = !(how & 0x40);
            if (!frame.sound)
                reply.prepend('\x5a');
            frame.startTick = qMax(tick + 1 + (how & 0x3F) * timeout / 16, lineFreeTick);
            frame.endTick = putOnLine(reply, frame.startTick);
            if (repeats)
                putOnLine(reply, lineFreeTick);
            if (straysAfter)
                putOnLine("\x5a", lineFreeTick);
        }
        frames.append(frame);
    };
    auto passTick = [&](int awaited) {
        for (const char byte : line.take(tick))
            window.take(byte, qint64(tick) * NsPerTick);
        const ZigbeeDecision decision = window.tick();
        if (decision.reply != ZigbeeReply::Unchanged) {
            FUZZ_CHECK(awaited >= 0);
            const QByteArray reply = QByteArray::fromHex(ModuleReads[rows.at(awaited)].reply);
            FUZZ_CHECK(decision.line == zigbeeDecide(reply, readState(rows.at(awaited))).line);
            settledTick[awaited] = tick;
        }
        ++tick;
    };

    for (int row = 0; row < rowCount; ++row) {
        for (int attempt = 0; attempt <= maxRetry && settledTick.at(row) < 0; ++attempt) {
            if (attempt > 0)
                for (int wait = 0; wait < gap && settledTick.at(row) < 0; ++wait)
                    passTick(row);
            // A frame waits for the burst under way to be judged.
            while (settledTick.at(row) < 0 && window.burstUnderWay())
                passTick(row);
            if (settledTick.at(row) >= 0)
                break;
            send(row);
            // While a burst comes in, the try's time stands still.
            for (int left = timeout;
                 settledTick.at(row) < 0 && (left > 0 || window.burstUnderWay());) {
                if (!window.burstUnderWay())
                    --left;
                passTick(row);
            }
        }
        window.close();
    }
    // The rest of what the module sends settles nothing.
    while (!line.isEmpty() || !window.bytes().isEmpty())
        passTick(-1);

    bool answeredSoFar = true;
    for (const Frame &frame : std::as_const(frames)) {
        if (answeredSoFar && frame.sound && frame.startTick < frame.dueTick) {
            const int settled = settledTick.at(frame.row);
            FUZZ_CHECK(settled >= 0 && settled <= frame.endTick + quiet + 1);
        }
        answeredSoFar = answeredSoFar && frame.sound;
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
    simulateLoad(rx);

    ZigbeeWrite write = zigbeeWriteCommand(input);
    const qsizetype hexLength = write.hexText.size();
    const QByteArray frame = takeHexFrame(write.hexText, nullptr);
    FUZZ_CHECK(write.hexText.size() <= 1);
    FUZZ_CHECK(frame.size() >= 1 && frame.size() <= 1 + hexLength / 2);
    return 0;
}
