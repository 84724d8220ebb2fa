// The pure part of the framed exchange (declared in frames.h). It needs only
// QtCore, so the fuzz targets link it without the window.

#include "frames.h"

namespace {

// Prefix of every braced escape. '|' is itself in the table (as 'x'), so a literal '|' inside the
// frame goes out as "|x" and the decoder never confuses the two.
constexpr char BracedEscapeByte = '|';
// Prefix of every marked escape; the byte that follows it is the complement of the original. 0xFF
// is in MarkedEscaped, so a literal 0xFF goes out as 0xFF 0x00.
constexpr char MarkedEscapeByte = char(0xFF);

// Byte and the letter that stands for it after the braced escape byte.
constexpr struct
{
    char byte;
    char letter;
} BracedEscapes[] = {
    {'\n', 'u'}, {'\r', 'v'}, {'!', 'r'}, {'A', 't'},
    {'a', 's'},  {'{', 'w'},  {'|', 'x'}, {'}', 'y'},
};

// Bytes that markedEscape replaces by the escape byte and their complement.
constexpr char MarkedEscaped[] = {0x08, 0x0A, 0x0D, 0x4F, 0x6F, char(0xFF)};

// Linear search of the table: the letter for a byte, or -1 when the byte is sent as is. The
// letters are ASCII, so a found letter is never negative.
int bracedLetterOf(char byte)
{
    for (const auto &escape : BracedEscapes) {
        if (escape.byte == byte)
            return escape.letter;
    }
    return -1;
}

// Reverse of bracedLetterOf: -1 marks a letter that no escape produces.
int bracedByteOf(char letter)
{
    for (const auto &escape : BracedEscapes) {
        if (escape.letter == letter)
            return escape.byte;
    }
    return -1;
}

bool isMarkedEscaped(char byte)
{
    for (char escaped : MarkedEscaped) {
        if (escaped == byte)
            return true;
    }
    return false;
}

// Callers check the bounds; these only assemble little-endian numbers.
quint32 byteAt(const QByteArray &data, qsizetype pos)
{
    // The quint8 cast stops sign extension: byte 0xFF gives 255, not 0xFFFFFFFF.
    return quint8(data.at(pos));
}

quint32 u16At(const QByteArray &data, qsizetype pos)
{
    // Low byte first: bytes 0x34 0x12 give 0x1234.
    return byteAt(data, pos) | byteAt(data, pos + 1) << 8;
}

quint32 u32At(const QByteArray &data, qsizetype pos)
{
    return u16At(data, pos) | u16At(data, pos + 2) << 16;
}

// Writes the lowest byte first and drops the bytes above `bytes`. For example, 0x10203 with 2
// bytes gives 0x03 0x02.
void appendLittleEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Text of a value field up to its first NUL, decoded like every received text.
QString cString(const QByteArray &data, qsizetype from, qsizetype count)
{
    // mid clamps to the data, so a count that runs past the end only shortens the text.
    QByteArray bytes = data.mid(from, count);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLocal8Bit(bytes);
}

// An unsigned little-endian number of any width. Beyond eight bytes it no
// longer fits a 64-bit number, so it is shown as hexadecimal digits instead.
QString unsignedText(const QByteArray &data, qsizetype from, qsizetype count)
{
    if (count > 8) {
        QByteArray reversed;
        // Walks from the last byte back, so the most significant byte leads the hex text. For
        // example, ten bytes 01 00 ... 00 show as "0000000000000000" followed by "0001".
        for (qsizetype i = from + count - 1; i >= from; --i)
            reversed.append(data.at(i));
        return QString::fromLatin1(reversed.toHex());
    }
    quint64 value = 0;
    for (qsizetype i = 0; i < count; ++i)
        value |= quint64(byteAt(data, from + i)) << (8 * i);
    return QString::number(value);
}

} // namespace

uint frameChecksum(const QByteArray &data, int start, int stop)
{
    if (stop < start)
        return 0;
    // Clamping to the data makes positions outside it count 0 instead of failing at().
    const qsizetype first = qMax<qsizetype>(start, 0);
    const qsizetype last = qMin<qsizetype>(stop, data.size() - 1);
    uint sum = 0;
    for (qsizetype i = first; i <= last; ++i)
        sum += quint8(data.at(i));
    // For example, bytes summing to 0x10005 give 0x0005.
    return sum & 0xFFFF;
}

QByteArray bracedEscape(const QByteArray &frame)
{
    // Head and tail are one byte when the frame is only one byte long.
    if (frame.size() < 2)
        return frame;
    QByteArray out;
    out.reserve(frame.size() * 2);
    out.append(frame.front());
    // Only the bytes between head and tail are escaped, so inner '{' and '}' become "|w" and "|y"
    // while the delimiters stay findable. For example, "{a|}" becomes "{|s|x}".
    for (qsizetype i = 1; i < frame.size() - 1; ++i) {
        const int letter = bracedLetterOf(frame.at(i));
        if (letter >= 0) {
            out.append(BracedEscapeByte);
            out.append(char(letter));
        } else {
            out.append(frame.at(i));
        }
    }
    out.append(frame.back());
    return out;
}

QByteArray bracedUnescape(const QByteArray &frame)
{
    if (frame.size() < 2)
        return frame;
    QByteArray out;
    out.reserve(frame.size());
    out.append(frame.front());
    bool marked = false;
    // An escape byte just before the tail leaves marked set at the end of the loop and is dropped;
    // the tail is still kept.
    for (qsizetype i = 1; i < frame.size() - 1; ++i) {
        const char byte = frame.at(i);
        if (marked) {
            // An escape byte followed by anything but a letter of the table
            // loses both bytes.
            const int original = bracedByteOf(byte);
            if (original >= 0)
                out.append(char(original));
            marked = false;
        } else if (byte == BracedEscapeByte) {
            marked = true;
        } else {
            out.append(byte);
        }
    }
    out.append(frame.back());
    return out;
}

QByteArray markedEscape(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() * 2);
    for (char byte : data) {
        if (isMarkedEscaped(byte)) {
            out.append(MarkedEscapeByte);
            // For example, 0x0D goes out as 0xFF 0xF2.
            out.append(char(~byte));
        } else {
            out.append(byte);
        }
    }
    return out;
}

QByteArray markedUnescape(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) == MarkedEscapeByte) {
            // A lone escape byte at the end of the data is dropped with nothing appended.
            if (++i < data.size())
                out.append(char(~data.at(i)));
        } else {
            out.append(data.at(i));
        }
    }
    return out;
}

FrameCheck unpackFrame(QByteArray &buffer, FrameFamily family)
{
    // Line breaks can be removed before decoding because neither family sends them raw inside a
    // frame: braced escapes them as "|u" and "|v", and marked escapes them by complement.
    buffer.removeIf([](char byte) { return byte == '\r' || byte == '\n'; });

    const char head = family == FrameFamily::Braced ? BracedHead : MarkedDelimiter;
    const char tail = family == FrameFamily::Braced ? BracedTail : MarkedDelimiter;
    // Braced needs the head at position 0 before unescaping, because bracedUnescape keeps the
    // first byte as it is. Marked unescapes the whole buffer and looks for the head afterwards.
    if (family == FrameFamily::Braced) {
        const qsizetype start = buffer.indexOf(head);
        // Without a head the whole buffer goes, and the check ends as TooShort.
        buffer.remove(0, start < 0 ? buffer.size() : start);
        buffer = bracedUnescape(buffer);
    } else {
        buffer = markedUnescape(buffer);
        const qsizetype start = buffer.indexOf(head);
        buffer.remove(0, start < 0 ? buffer.size() : start);
    }

    const qsizetype size = buffer.size();
    // The shortest frame is the overhead with an empty payload: 11 bytes.
    if (size <= FrameOverhead - 1)
        return FrameCheck::TooShort;
    if (buffer.front() != head)
        return FrameCheck::BadHead;
    if (buffer.back() != tail)
        return FrameCheck::BadTail;
    // The checksum sits little-endian at size-3 and size-2 and covers identity, length and
    // payload. In an 11-byte frame it sits at 8 and 9 and covers bytes 1 to 7.
    if (u16At(buffer, size - 3) != frameChecksum(buffer, 1, int(size - 4)))
        return FrameCheck::BadChecksum;
    // The length field sits at bytes 4 to 7. Widening to 64 bits keeps a length near 2^32 from
    // wrapping. For example, a 5-byte payload needs a 16-byte frame.
    if (quint64(FrameOverhead) + u32At(buffer, 4) != quint64(size))
        return FrameCheck::BadLength;
    return FrameCheck::Ok;
}

QByteArray buildBracedFrame(int type, int model, int version, const QByteArray &payload)
{
    // The body starts at the identity, so its checksum covers the same bytes 1 to size-4 that
    // unpackFrame checks. char() keeps only the low 8 bits of each identity number.
    QByteArray body;
    body.append(char(type));
    body.append(char(model));
    body.append(char(version));
    appendLittleEndian(body, quint64(payload.size()), 4);
    body.append(payload);
    appendLittleEndian(body, frameChecksum(body, 0, int(body.size() - 1)), 2);
    return BracedHead + body + BracedTail;
}

FrameIdentity frameIdentity(const QByteArray &frame)
{
    FrameIdentity identity;
    // A frame shorter than 4 bytes gives the zero identity.
    if (frame.size() >= 4) {
        identity.type = int(byteAt(frame, 1));
        identity.model = int(byteAt(frame, 2));
        identity.version = int(byteAt(frame, 3));
    }
    return identity;
}

bool appendWriteAllRecord(QByteArray &payload, const WriteAllRow &row, bool decimalForHexShownId)
{
    // Each cell is read in hexadecimal; an unreadable cell gives 0.
    const int id = row.id.toInt(nullptr, 16);
    const int type = row.type.toInt(nullptr, 16);
    // The number is read back the way the read-all shows it.
    const int base = id == HexShownParameterId && !decimalForHexShownId ? 16 : 10;
    QByteArray record;
    // Record layout: 2-byte id, type byte, then the value. Type 1 takes one byte, type 3 four
    // bytes, type 4 a 2-byte length and the text; any other type takes nothing. For example, id
    // "29" (41) with type "3" and value "100" read in hex gives 29 00 03 00 01 00 00.
    appendLittleEndian(record, quint64(id), 2);
    record.append(char(type));
    switch (type) {
    case 1:
        record.append(char(row.value.toInt(nullptr, base)));
        break;
    case 3:
        appendLittleEndian(record, quint64(row.value.toLongLong(nullptr, base)), 4);
        break;
    case 4: {
        const QByteArray text = row.value.toLocal8Bit();
        if (text.size() > MaxRecordTextBytes)
            return false;
        appendLittleEndian(record, quint64(text.size()), 2);
        record.append(text);
        break;
    }
    default:
        break;
    }
    payload.append(record);
    return true;
}

ReadAllRecords parseBracedReadAll(const QByteArray &frame, bool decimalForHexShownId)
{
    ReadAllRecords result;
    // Every record must end before the checksum.
    const qsizetype end = frame.size() - 3;
    // end is the first checksum byte. At or below 10 there is no room for any record after the
    // payload offset 8.
    if (end <= 10)
        return result;

    // A record of another type borrows the value layout of the last record of
    // type 1, 3 or 4 and reads nothing from it.
    qsizetype borrowedExtent = 0;
    qsizetype pos = FramePayloadOffset;
    // At least the id and type bytes must lie before the checksum.
    while (pos + 2 < end) {
        FrameRecord record;
        record.id = int(u16At(frame, pos));
        record.type = int(byteAt(frame, pos + 2));
        // last is the index of the record's final byte, and the record must end before end.
        qsizetype last = pos + 2;
        switch (record.type) {
        case 1:
            last = pos + 3;
            break;
        case 3:
            last = pos + 6;
            break;
        case 4:
            // pos + 4 < size - 1: the length field itself lies in the frame.
            last = pos + 4 + qsizetype(u16At(frame, pos + 3));
            break;
        default:
            last = pos + 2 + borrowedExtent;
            break;
        }
        if (last >= end) {
            // Reading stops here: this record and everything after it are left out of records.
            result.overrun = true;
            result.overrunRecord = record;
            break;
        }
        switch (record.type) {
        case 1:
        case 3: {
            const quint32 number =
                record.type == 1 ? byteAt(frame, pos + 3) : u32At(frame, pos + 3);
            const bool hex = record.id == HexShownParameterId && !decimalForHexShownId;
            record.value = QString::number(number, hex ? 16 : 10);
            borrowedExtent = record.type == 1 ? 1 : 4;
            break;
        }
        case 4:
            record.value = cString(frame, pos + 5, last - pos - 4);
            // The length field plus the text. Length 3 gives 5, so a later record of another type
            // skips 5 bytes after its type.
            borrowedExtent = last - pos - 2;
            break;
        default:
            break;
        }
        result.records.append(record);
        // For example, a type-3 record at 8 ends at 14, so the next one starts at 15.
        pos = last + 1;
    }
    return result;
}

ReadAllRecords parseMarkedReadAll(const QByteArray &frame)
{
    ReadAllRecords result;
    const qsizetype end = frame.size() - 3;
    // Each marked record carries its own 2-byte length at pos+3 and its value from pos+5 to last.
    // The loop condition keeps that length field before the checksum.
    if (end <= 12)
        return result;

    qsizetype pos = FramePayloadOffset;
    while (pos + 4 < end) {
        FrameRecord record;
        record.id = int(u16At(frame, pos));
        record.type = int(byteAt(frame, pos + 2));
        const qsizetype length = qsizetype(u16At(frame, pos + 3));
        const qsizetype last = pos + 4 + length;
        if (last >= end) {
            result.overrun = true;
            result.overrunRecord = record;
            break;
        }
        switch (record.type) {
        case 0:
            // Type 0 is an unsigned number, types 1 and 2 text. Other types are skipped by their
            // length and get no value.
            record.value = unsignedText(frame, pos + 5, length);
            break;
        case 1:
        case 2:
            record.value = cString(frame, pos + 5, length);
            break;
        default:
            break;
        }
        result.records.append(record);
        pos = last + 1;
    }
    return result;
}

WriteAllAck parseWriteAllAck(const QByteArray &frame)
{
    WriteAllAck ack;
    // The status byte sits at the payload offset. The results after it are triples of a 2-byte id
    // and a result byte, read while a whole triple ends before the checksum. For example, a
    // 15-byte frame holds one triple at 9 to 11.
    if (frame.size() > FramePayloadOffset)
        ack.status = int(byteAt(frame, FramePayloadOffset));
    if (frame.size() > 14) {
        const qsizetype end = frame.size() - 3;
        for (qsizetype pos = FramePayloadOffset + 1; pos + 2 < end; pos += 3)
            ack.results.append({int(u16At(frame, pos)), int(byteAt(frame, pos + 2))});
    }
    return ack;
}
