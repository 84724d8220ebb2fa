// The "|"-letter unescaping of received frames, and its escaping counterpart.
#include "frames.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray unescaped = bracedUnescape(input);
    FUZZ_CHECK(unescaped.size() <= input.size());
    if (input.size() >= 2) {
        FUZZ_CHECK(unescaped.front() == input.front());
        FUZZ_CHECK(unescaped.back() == input.back());
    }

    const QByteArray escaped = bracedEscape(input);
    FUZZ_CHECK(bracedUnescape(escaped) == input);
    // Between head and tail no delimiter or line end is left unescaped.
    const QByteArray inner = escaped.mid(1, escaped.size() - 2);
    FUZZ_CHECK(input.size() < 3 || (!inner.contains('{') && !inner.contains('}') &&
                                    !inner.contains('\r') && !inner.contains('\n')));
    return 0;
}
