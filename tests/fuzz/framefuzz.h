#ifndef FRAMEFUZZ_H
#define FRAMEFUZZ_H

#include "frames.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

// The frame parsers are fed twice per input: the input as received bytes
// (rarely a valid frame), and the input wrapped into a valid frame and
// escaped, which must unpack to exactly that frame. The second path takes the
// record walk past the checksum test on every run.
template <typename Parse>
void fuzzFrameParser(const uint8_t *data, size_t size, FrameFamily family, Parse parse)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray received = input;
    if (unpackFrame(received, family) == FrameCheck::Ok) {
        FUZZ_CHECK(received.size() >= FrameOverhead);
        parse(received);
    }
    // Whatever a frame looks like, the parsers stay inside it.
    parse(input);

    QByteArray frame = buildBracedFrame(size > 0 ? data[0] : 0, size > 1 ? data[1] : 0,
                                        size > 2 ? data[2] : 0, input.mid(3));
    if (family == FrameFamily::Marked) {
        frame.front() = MarkedDelimiter;
        frame.back() = MarkedDelimiter;
    }
    QByteArray wire = family == FrameFamily::Braced ? bracedEscape(frame) : markedEscape(frame);
    wire.prepend("\r\nOK\r\n");
    FUZZ_CHECK(unpackFrame(wire, family) == FrameCheck::Ok);
    FUZZ_CHECK(wire == frame);
    parse(frame);
}

#endif // FRAMEFUZZ_H
