// The braced read-all frame and its record walk.
#include "framefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFrameParser(data, size, FrameFamily::Braced, [](const QByteArray &frame) {
        for (bool decimal : {false, true}) {
            const ReadAllRecords read = parseBracedReadAll(frame, decimal);
            FUZZ_CHECK(read.records.size() * 3 <= frame.size());
        }
    });
    return 0;
}
