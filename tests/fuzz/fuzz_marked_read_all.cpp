// The 0x8B read-all frame and its record walk.
#include "framefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFrameParser(data, size, FrameFamily::Marked, [](const QByteArray &frame) {
        const ReadAllRecords read = parseMarkedReadAll(frame);
        FUZZ_CHECK(read.records.size() * 5 <= frame.size());
    });
    return 0;
}
