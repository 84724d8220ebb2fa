// The 0xFF-complement unescaping of received frames, and its escaping
// counterpart.
#include "frames.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray unescaped = markedUnescape(input);
    // Unescaping never lengthens its input.
    FUZZ_CHECK(unescaped.size() <= input.size());

    const QByteArray escaped = markedEscape(input);
    // Escaping and then unescaping must give back the input byte for byte.
    FUZZ_CHECK(markedUnescape(escaped) == input);
    // Unlike the braced escape, no line end is left anywhere, head and tail included.
    FUZZ_CHECK(!escaped.contains('\r') && !escaped.contains('\n'));
    return 0;
}
