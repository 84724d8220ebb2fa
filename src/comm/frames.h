#ifndef FRAMES_H
#define FRAMES_H

#include <QByteArray>
#include <QList>
#include <QString>

// Codecs of the framed read-all and write-all exchange. Two frame families
// share one layout (head, three identification bytes, 32-bit payload length,
// payload, 16-bit additive checksum, tail):
//   braced: head "{" and tail "}", escaped with "|" and a letter (VRxx52);
//   marked: head and tail 0x8B, escaped with 0xFF and the complement.
// Everything here is pure and never reads outside the buffers it is given.

enum class FrameFamily { Braced, Marked };

enum class FrameCheck { Ok, TooShort, BadHead, BadTail, BadChecksum, BadLength };

// Bytes of a frame that are neither payload nor escaped: head, identity,
// length, checksum and tail.
constexpr int FrameOverhead = 11;
constexpr int FramePayloadOffset = 8;

constexpr char BracedHead = '{';
constexpr char BracedTail = '}';
constexpr char MarkedDelimiter = char(0x8B);

// Sum of the unsigned bytes from start to stop inclusive, truncated to 16 bits;
// positions outside the data count 0, and stop < start gives 0.
uint frameChecksum(const QByteArray &data, int start, int stop);

// The braced escaping leaves the first and the last byte (head and tail) alone.
QByteArray bracedEscape(const QByteArray &frame);
QByteArray bracedUnescape(const QByteArray &frame);
// The marked escaping covers the whole buffer.
QByteArray markedEscape(const QByteArray &data);
QByteArray markedUnescape(const QByteArray &data);

// Turns a received buffer into a checked frame in place: drops CR and LF,
// finds the head, unescapes, then checks head, tail, checksum and length in
// that order and reports the first that fails.
FrameCheck unpackFrame(QByteArray &buffer, FrameFamily family);

// Builds an unescaped braced frame around a payload.
QByteArray buildBracedFrame(int type, int model, int version, const QByteArray &payload);

struct FrameIdentity
{
    int type = 0;
    int model = 0;
    int version = 0;
};
FrameIdentity frameIdentity(const QByteArray &frame);

// One parameter of the write-all, as its row holds it.
struct WriteAllRow
{
    QString id;
    QString type;
    QString value;
};

// A record of a read-all frame with its value already written as the row
// will show it.
struct FrameRecord
{
    int id = 0;
    int type = 0;
    QString value;
};

struct ReadAllRecords
{
    QList<FrameRecord> records;
    // The record whose value would run into the checksum; reading stopped there.
    bool overrun = false;
    FrameRecord overrunRecord;
};

// The parameter whose numbers are shown in hexadecimal except for one brand.
constexpr int HexShownParameterId = 41;

// The longest text a record of type 4 carries: its length field has two bytes.
constexpr qsizetype MaxRecordTextBytes = 0xFFFF;

// Appends the record of a row. The numbers of HexShownParameterId are read in
// hexadecimal unless decimalForHexShownId, as the read-all shows them. False,
// with nothing appended, for a text longer than MaxRecordTextBytes.
bool appendWriteAllRecord(QByteArray &payload, const WriteAllRow &row, bool decimalForHexShownId);

ReadAllRecords parseBracedReadAll(const QByteArray &frame, bool decimalForHexShownId);
ReadAllRecords parseMarkedReadAll(const QByteArray &frame);

struct AckResult
{
    int id = 0;
    int result = 0;
};

struct WriteAllAck
{
    int status = 0;
    QList<AckResult> results;
};

WriteAllAck parseWriteAllAck(const QByteArray &frame);

#endif // FRAMES_H
