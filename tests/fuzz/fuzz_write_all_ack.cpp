// The acknowledgement frame of the braced write-all.
#include "framefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFrameParser(data, size, FrameFamily::Braced, [](const QByteArray &frame) {
        const WriteAllAck ack = parseWriteAllAck(frame);
        FUZZ_CHECK(ack.results.size() * 3 <= frame.size());
    });
    return 0;
}
