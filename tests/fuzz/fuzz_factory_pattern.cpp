// The numbered-pattern expansion of the parameter factory. Input: four bytes
// of the group number, then the pattern as UTF-8.
#include "factorypattern.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qint32 n = 0;
    if (size >= sizeof n) {
        std::memcpy(&n, data, sizeof n);
        data += sizeof n;
        size -= sizeof n;
    }
    const QString pattern =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString expanded = expandPattern(pattern, n);
    // Text without a placeholder comes back as it is.
    FUZZ_CHECK(pattern.contains(QLatin1Char('%')) || expanded == pattern);
    isXmlElementName(expanded);
    isXmlElementName(pattern);
    return 0;
}
