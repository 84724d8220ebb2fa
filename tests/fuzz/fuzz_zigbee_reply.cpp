// The ZigBee reply tables, seen with every state of the exchange, and the
// write-line conversion.
//
// Input: a state byte (bit 0 communication mode, bit 1 ZigBee type, bits 2-3
// transfer mode, bit 4 scan running), a command byte (an index into the
// command list), a value length n, n value bytes, then the received bytes.
#include "fuzzcheck.h"
#include "terminal.h"
#include "zigbee.h"

#include <cstddef>
#include <cstdint>

namespace {

const char *const Commands[] = {
    "fc009103a3b3", "fc00910d342b", "fc00910bcbeb", "fc33d4a1a201", "fc0092a1b37d", "fc009104c4d4",
    "fc009108a8b8", "fc01916458",   "fc019106",     "fc01919e46",   "fc0091876a35", "",
};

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

    const ZigbeeDecision decision = zigbeeDecide(rx, state);
    switch (decision.reply) {
    case ZigbeeReply::ReadValue:
        FUZZ_CHECK(decision.line.startsWith("AT+" + state.command + ':'));
        FUZZ_CHECK(decision.line.endsWith('\r') && decision.line.count('\r') == 1);
        break;
    case ZigbeeReply::WriteAcknowledged:
        FUZZ_CHECK(decision.line == "ok\r");
        break;
    case ZigbeeReply::ProbeAnswered:
    case ZigbeeReply::Unchanged:
        FUZZ_CHECK(decision.line.isEmpty());
        break;
    }

    // The same bytes as they arrive one at a time: what is kept of them stays
    // a short prefix.
    QByteArray collected;
    for (const char byte : rx) {
        zigbeeCollectReplyByte(collected, byte);
        FUZZ_CHECK(rx.startsWith(collected) && collected.size() <= 16);
        zigbeeDecide(collected, state);
    }

    ZigbeeWrite write = zigbeeWriteCommand(input);
    const qsizetype hexLength = write.hexText.size();
    const QByteArray frame = takeHexFrame(write.hexText, nullptr);
    FUZZ_CHECK(write.hexText.size() <= 1);
    FUZZ_CHECK(frame.size() >= 1 && frame.size() <= 1 + hexLength / 2);
    return 0;
}
