/*
 * Unit-tests the framed-exchange codecs from frames.h and the MainWindow slots that wrap them.
 * Free helpers build test frames byte by byte, with records, length prefixes and recomputed
 * checksums, so each table row states its wire bytes exactly. The codec tests feed these through
 * the checksum, escape and unescape, unpack, read-all, write-all and acknowledgement functions.
 * The window tests copy fixture model files into a TestFolder, open a window on one model, and set
 * multipleOperate. They then call parser and save slots by name through QMetaObject and check
 * stored row values, the command queue, operation state and the text log. Tests that change the
 * global brandName put it back before a failing check can return.
 */
#include "frames.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"
#include "xmlnodemodel.h"

#include <QScopeGuard>
#include <QTest>

namespace {

// Turns a string of hex digits into raw bytes, so table rows can spell wire bytes directly.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// A marked (0x8B) frame around a payload, unescaped.
QByteArray markedFrame(int type, int model, int version, const QByteArray &payload)
{
    QByteArray frame = buildBracedFrame(type, model, version, payload);
    // Only the first and last bytes change. The checksum stays valid because, as withChecksum
    // shows, the sum covers indices 1 to size-4 and never the delimiters.
    frame.front() = MarkedDelimiter;
    frame.back() = MarkedDelimiter;
    return frame;
}

// The frame with its checksum field recomputed after an edit.
QByteArray withChecksum(QByteArray frame)
{
    // The sum runs from the first byte after the head to the last payload byte, inclusive. The
    // result is stored low byte first at size-3 and size-2, just before the tail. For the 13-byte
    // frame in builtFrameLayout this adds indices 1 to 9 and gives 0x10.
    const uint sum = frameChecksum(frame, 1, int(frame.size() - 4));
    frame[frame.size() - 3] = char(sum & 0xFF);
    frame[frame.size() - 2] = char(sum >> 8);
    return frame;
}

// Builds one record as the codecs expect it: a two-byte little-endian id, one type byte, then the
// value bytes exactly as given, so callers add any length prefix themselves. For example,
// record(0x29, 1, hex("21")) gives 29 00 01 21.
QByteArray record(int id, int type, const QByteArray &value)
{
    QByteArray out;
    out.append(char(id & 0xFF));
    out.append(char(id >> 8));
    out.append(char(type));
    out.append(value);
    return out;
}

// Prefixes the bytes with their size as two bytes, low byte first, so only the low 16 bits of the
// size fit. Three bytes give 03 00.
QByteArray lengthPrefixed(const QByteArray &bytes)
{
    QByteArray out;
    out.append(char(bytes.size() & 0xFF));
    out.append(char(bytes.size() >> 8));
    return out + bytes;
}

// A window with the framed-exchange fixture models, showing the given one.
std::unique_ptr<MainWindow> frameWindow(TestFolder &folder, const QString &model)
{
    // All four catalogue fixtures are placed under Model before makeWindow runs, so the window is
    // created over a folder that already holds them.
    folder.addFixture(QStringLiteral("zigbee/module.xml"), QStringLiteral("Model/module.xml"));
    folder.addFixture(QStringLiteral("zigbee/ZB01.xml"), QStringLiteral("Model/ZB01.xml"));
    folder.addFixture(QStringLiteral("zigbee/ZB52.xml"), QStringLiteral("Model/ZB52.xml"));
    folder.addFixture(QStringLiteral("zigbee/tree.xml"), QStringLiteral("Model/tree.xml"));
    auto window = makeWindow();
    // Selects the model by its displayed name. findText gives -1 for an unknown name, which leaves
    // no item selected.
    window->ui->comboBox_8->setCurrentIndex(window->ui->comboBox_8->findText(model));
    // Clearing the log here means logLines later sees only what the test itself caused.
    window->ui->textEdit->clear();
    return window;
}

void setValue(MainWindow &window, const QString &command, const QString &value)
{
    // The first member of the pair is null when no row carries the command. A failed QVERIFY
    // returns only from this helper, though QTest still records the failure.
    const auto row = rowOf(window, command);
    QVERIFY(row.first);
    row.first->setChildValue(row.second, QStringLiteral("value"), value);
}

void check(MainWindow &window, const QString &command)
{
    const auto row = rowOf(window, command);
    QVERIFY(row.first);
    // Marks the row as chosen for write-all by setting its check child to "2".
    row.first->setChildValue(row.second, QStringLiteral("check"), QStringLiteral("2"));
}

QStringList logLines(MainWindow &window)
{
    // Splits on newline and removes empty lines, so an untouched log gives an empty list.
    QStringList lines = window.ui->textEdit->toPlainText().split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

bool callParser(MainWindow &window, const char *parser, QByteArray &buffer)
{
    bool result = false;
    // Each parser is a slot that takes a QByteArray by reference and may consume it. Calling by
    // name lets one helper serve every parser.
    const bool invoked = QMetaObject::invokeMethod(&window, parser, Q_RETURN_ARG(bool, result),
                                                   Q_ARG(QByteArray &, buffer));
    // A failed invocation also returns false, so a test that expects false can tell the two cases
    // apart only by this warning.
    if (!invoked)
        qWarning("could not call %s", parser);
    return result;
}

// ZB52's identity in the fixture catalogue.
constexpr int Type52 = 3;
constexpr int Model52 = 4;
constexpr int Version52 = 2;

} // namespace

// Registers both enums so QTest table columns and QFETCH can hold them.
Q_DECLARE_METATYPE(FrameFamily)
Q_DECLARE_METATYPE(FrameCheck)

class tst_Frames : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the table that QTest then runs the slot of the same name over, once
    // per row.
    void checksum_data();
    void checksum();
    void escapeBraced_data();
    void escapeBraced();
    void unescapeBraced_data();
    void unescapeBraced();
    void escapeMarked_data();
    void escapeMarked();
    void unescapeMarked_data();
    void unescapeMarked();
    void escapeRoundTrip();
    void unpackReceivedFrame_data();
    void unpackReceivedFrame();
    void builtFrameLayout();
    void writeAllRecords_data();
    void writeAllRecords();
    void writeAllRecordTextLimit_data();
    void writeAllRecordTextLimit();
    void bracedReadAll_data();
    void bracedReadAll();
    void markedReadAll_data();
    void markedReadAll();
    void writeAllAck_data();
    void writeAllAck();

    // The window's slots over the fixture models.
    void slotsWrapTheCodecs();
    void parsersNeedMultipleOperate();
    void bracedReadAllStoresValues();
    void bracedReadAllOverrunKeepsEarlierValues();
    void frameErrorsAreLogged_data();
    void frameErrorsAreLogged();
    void frameOfAnotherModelSwitchesModel();
    void markedReadAllStoresValues();
    void writeAllAcknowledgement();
    void writeAllAcknowledgementStatusError();
    void writeAllQueuesEscapedFrame();
    void readAllThenWriteAllKeepsParameter41_data();
    void readAllThenWriteAllKeepsParameter41();
    void writeAllRefusesAnOverlongText();
    void writeAllWithNothingChecked();
    void writeAllLinesWithoutMultipleOperate();
    void writeAllOnlyInConfiguration();
    void plainLoadAndSaveAll();

private:
    BoxAnswerer answerer;
};

// Start and stop are inclusive indices. Indices outside the data add nothing instead of failing,
// and only 16 bits of the sum are kept. For example, 300 bytes of 0xFF add up to 76500, which
// wraps to 10964.
void tst_Frames::checksum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<uint>("sum");

    QTest::newRow("one byte") << hex("7b01") << 1 << 1 << 1u;
    // Indices 1 to 3 of 01 02 03 04 05 add 02+03+04 = 9.
    QTest::newRow("inclusive range") << hex("0102030405") << 1 << 3 << 9u;
    // Bytes are added as unsigned values: 0xFF + 0x80 gives 0x17F, not a negative total.
    QTest::newRow("bytes are unsigned") << hex("ff80") << 0 << 1 << 0x17Fu;
    QTest::newRow("stop before start") << hex("0102") << 1 << 0 << 0u;
    // Over two bytes, the range 0 to 100 adds 01+02 = 3, and the range -5 to 0 counts only index
    // 0, giving 1.
    QTest::newRow("past the end counts 0") << hex("0102") << 0 << 100 << 3u;
    QTest::newRow("before the start counts 0") << hex("0102") << -5 << 0 << 1u;
    QTest::newRow("empty data") << QByteArray() << 0 << 3 << 0u;
    QTest::newRow("truncated to 16 bits")
        << QByteArray(300, char(0xFF)) << 0 << 299 << uint(300 * 255) % 65536;
}

void tst_Frames::checksum()
{
    QFETCH(QByteArray, data);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(uint, sum);
    QCOMPARE(frameChecksum(data, start, stop), sum);
}

// Each interior byte found in the table is replaced by | and a letter: newline becomes u, CR v, !
// r, A t, a s, { w, | x and } y, as the second row spells out. The first and last bytes are never
// touched, so anything under two bytes comes back unchanged.
void tst_Frames::escapeBraced_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("escaped");

    QTest::newRow("exclamation mark") << QByteArray("{!}") << QByteArray("{|r}");
    QTest::newRow("every byte of the table")
        << QByteArray("{\n\r!Aa{|}}") << QByteArray("{|u|v|r|t|s|w|x|y}");
    QTest::newRow("other bytes as they are") << QByteArray("{xyz\x01}") << QByteArray("{xyz\x01}");
    QTest::newRow("head and tail left alone") << QByteArray("!A!") << QByteArray("!|t!");
    QTest::newRow("one byte") << QByteArray("!") << QByteArray("!");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_Frames::escapeBraced()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, escaped);
    QCOMPARE(bracedEscape(frame), escaped);
}

// Unescaping reverses the table. A | followed by a letter outside the table drops both bytes, and
// a | just before the tail is dropped. In {||r} the second | is taken as the letter after the
// first; it is not in the table, so both go and r stays as plain text.
void tst_Frames::unescapeBraced_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("exclamation mark") << QByteArray("{|r}") << QByteArray("{!}");
    QTest::newRow("every letter of the table")
        << QByteArray("{|u|v|r|t|s|w|x|y}") << QByteArray("{\n\r!Aa{|}}");
    QTest::newRow("letter outside the table loses both")
        << QByteArray("{a|qb}") << QByteArray("{ab}");
    QTest::newRow("escaped escape byte is no letter") << QByteArray("{||r}") << QByteArray("{r}");
    QTest::newRow("escape before the tail is dropped") << QByteArray("{ab|}") << QByteArray("{ab}");
    QTest::newRow("unescaped bytes as they are") << QByteArray("{xyz}") << QByteArray("{xyz}");
    QTest::newRow("first and last byte untouched") << QByteArray("|ab|") << QByteArray("|ab|");
    QTest::newRow("one byte") << QByteArray("{") << QByteArray("{");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_Frames::unescapeBraced()
{
    QFETCH(QByteArray, escaped);
    QFETCH(QByteArray, frame);
    QCOMPARE(bracedUnescape(escaped), frame);
}

// Each byte of the set 08 0A 0D 4F 6F FF is written as 0xFF followed by its complement, so 08
// becomes FF F7. The whole buffer is processed, first and last byte included, as 0D 0D giving FF
// F2 FF F2 shows. 0x8B is not in the set, so delimiters pass through.
void tst_Frames::escapeMarked_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("escaped");

    QTest::newRow("every byte of the set")
        << hex("080a0d4f6fff") << hex("fff7fff5fff2ffb0ff90ff00");
    QTest::newRow("head and tail are not escaped") << hex("8b018b") << hex("8b018b");
    QTest::newRow("the whole buffer") << hex("0d0d") << hex("fff2fff2");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_Frames::escapeMarked()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, escaped);
    QCOMPARE(markedEscape(data), escaped);
}

// Any byte after 0xFF is complemented back, whether or not it is in the set: FF 01 gives FE, and
// FF FF gives 00. A lone 0xFF at the end has nothing to complement and is dropped.
void tst_Frames::unescapeMarked_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("every byte of the set")
        << hex("fff7fff5fff2ffb0ff90ff00") << hex("080a0d4f6fff");
    QTest::newRow("complement of any byte") << hex("ff01") << hex("fe");
    QTest::newRow("escape byte after escape byte") << hex("ffff") << hex("00");
    QTest::newRow("escape byte at the end is dropped") << hex("0102ff") << hex("0102");
    QTest::newRow("plain bytes") << hex("8b0102") << hex("8b0102");
}

void tst_Frames::unescapeMarked()
{
    QFETCH(QByteArray, escaped);
    QFETCH(QByteArray, data);
    QCOMPARE(markedUnescape(escaped), data);
}

void tst_Frames::escapeRoundTrip()
{
    // All 256 byte values must survive both codecs. The braced case gets a head and tail added
    // because that codec never escapes the first and last byte.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QByteArray framed = '{' + all + '}';
    QCOMPARE(bracedUnescape(bracedEscape(framed)), framed);
    QCOMPARE(markedUnescape(markedEscape(all)), all);
}

void tst_Frames::unpackReceivedFrame_data()
{
    QTest::addColumn<FrameFamily>("family");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<FrameCheck>("check");
    QTest::addColumn<QByteArray>("frame");

    // The value 0x21 is "!", so the payload holds an escapable byte, which the check below
    // confirms.
    const QByteArray payload = record(0x29, 1, hex("21"));
    const QByteArray braced = buildBracedFrame(1, 4, 2, payload);
    const QByteArray bracedWire = bracedEscape(braced);
    QVERIFY(bracedWire.contains("|r"));

    // unpackFrame drops everything before the head, removes CR and LF wherever they appear,
    // unescapes, and then checks the frame. On success the buffer holds the bare frame.
    QTest::newRow("braced frame") << FrameFamily::Braced << bracedWire << FrameCheck::Ok << braced;
    QTest::newRow("garbage before the head")
        << FrameFamily::Braced << QByteArray("AT+LOADALL\r") + bracedWire << FrameCheck::Ok
        << braced;
    QTest::newRow("CR and LF anywhere are dropped")
        << FrameFamily::Braced << bracedWire.left(5) + "\r\n" + bracedWire.mid(5) + "\r\n"
        << FrameCheck::Ok << braced;
    // Bytes after the tail stay in the buffer and give BadTail.
    QTest::newRow("garbage after the tail")
        << FrameFamily::Braced << bracedWire + "OK" << FrameCheck::BadTail << braced + "OK";
    // Without a head the whole buffer is discarded and the result is TooShort.
    QTest::newRow("no head at all")
        << FrameFamily::Braced << QByteArray("OK OK OK OK") << FrameCheck::TooShort << QByteArray();
    // Ten bytes is one short of the eleven-byte FrameOverhead, so this is TooShort and the bytes
    // are kept as received.
    QTest::newRow("ten bytes") << FrameFamily::Braced << QByteArray("{123456789")
                               << FrameCheck::TooShort << QByteArray("{123456789");

    QByteArray badSum = braced;
    // Index size-2 is the checksum's high byte, so bumping it alone gives BadChecksum.
    badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) + 1);
    QTest::newRow("checksum") << FrameFamily::Braced << bracedEscape(badSum)
                              << FrameCheck::BadChecksum << badSum;

    QByteArray badLength = braced;
    // Index 4 is the lowest byte of the four-byte length field. The checksum is recomputed so that
    // only the length disagrees.
    badLength[4] = char(badLength.at(4) + 1);
    badLength = withChecksum(badLength);
    QTest::newRow("length") << FrameFamily::Braced << bracedEscape(badLength)
                            << FrameCheck::BadLength << badLength;

    QByteArray hugeLength = braced;
    // A length of 0xFFFFFFFF must be reported as BadLength rather than read past the frame.
    hugeLength[4] = hugeLength[5] = hugeLength[6] = hugeLength[7] = char(0xFF);
    hugeLength = withChecksum(hugeLength);
    QTest::newRow("length field far past the frame")
        << FrameFamily::Braced << bracedEscape(hugeLength) << FrameCheck::BadLength << hugeLength;

    // The "!" of the payload is lost with its escape, so the checksum fails.
    QByteArray lostByte = bracedWire;
    lostByte.replace("|r", "|q");
    QTest::newRow("letter outside the table")
        << FrameFamily::Braced << lostByte << FrameCheck::BadChecksum
        << QByteArray(braced).remove(braced.indexOf('!'), 1);

    // The identity bytes and value bytes all come from the marked escape set. Escaping therefore
    // adds at least five bytes, which the next check asserts.
    const QByteArray marked = markedFrame(0x0D, 0x4F, 0xFF, record(1, 0, hex("6f08")));
    const QByteArray markedWire = markedEscape(marked);
    QVERIFY(markedWire.size() > marked.size() + 4);
    QTest::newRow("marked frame") << FrameFamily::Marked << markedWire << FrameCheck::Ok << marked;
    QTest::newRow("marked garbage before the head")
        << FrameFamily::Marked << hex("0102ff00") + markedWire << FrameCheck::Ok << marked;
    QTest::newRow("marked tail") << FrameFamily::Marked << markedWire + hex("01")
                                 << FrameCheck::BadTail << marked + hex("01");
    // The braced wire bytes hold no 0x8B head, so read as marked everything is discarded.
    QTest::newRow("braced frame read as marked")
        << FrameFamily::Marked << bracedWire << FrameCheck::TooShort << QByteArray();
}

void tst_Frames::unpackReceivedFrame()
{
    QFETCH(FrameFamily, family);
    QFETCH(QByteArray, received);
    QFETCH(FrameCheck, check);
    QFETCH(QByteArray, frame);
    // unpackFrame works in place, so both its result and what it leaves in the buffer are
    // compared.
    QByteArray buffer = received;
    QCOMPARE(unpackFrame(buffer, family), check);
    QCOMPARE(buffer, frame);
}

void tst_Frames::builtFrameLayout()
{
    const QByteArray payload = hex("0102");
    // Type 0x105 keeps only its low byte 05 in the frame, so frameIdentity reads back 5.
    const QByteArray frame = buildBracedFrame(0x105, 4, 2, payload);
    // The overhead is 1 head byte, 3 identity bytes, 4 length bytes, 2 checksum bytes and 1 tail
    // byte: 11 in all.
    QCOMPARE(frame.size(), payload.size() + FrameOverhead);
    // Head, identity (low bytes), length, payload, checksum, tail.
    QCOMPARE(frame, hex("7b050402020000000102") + hex("1000") + "}");
    const FrameIdentity identity = frameIdentity(frame);
    QCOMPARE(identity.type, 5);
    QCOMPARE(identity.model, 4);
    QCOMPARE(identity.version, 2);
}

// Id and type are hex text, written as two bytes low first and as one byte. The value layout
// depends on the type: type 1 is one byte, type 3 is four bytes low first, type 4 is a two-byte
// length plus the text, and any other type has no value. Values are decimal except for id 0x29
// (41), which is hexadecimal unless decimalForId41 is set. Text that is not a number gives 0.
void tst_Frames::writeAllRecords_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("decimalForId41");
    QTest::addColumn<QByteArray>("bytes");

    // 456 is 0x1C8, and only the low byte C8 is kept.
    QTest::newRow("type 1: the low byte") << "30"
                                          << "1"
                                          << "456" << false << hex("300001c8");
    QTest::newRow("type 1: 10 in decimal") << "30"
                                           << "1"
                                           << "10" << false << hex("3000010a");
    QTest::newRow("id 41: c8 as the read-all shows it") << "29"
                                                        << "1"
                                                        << "c8" << false << hex("290001c8");
    QTest::newRow("id 41: 10 is hexadecimal") << "29"
                                              << "1"
                                              << "10" << false << hex("29000110");
    QTest::newRow("id 41 for the decimal brand: 200") << "29"
                                                      << "1"
                                                      << "200" << true << hex("290001c8");
    QTest::newRow("id 41 for the decimal brand: 10") << "29"
                                                     << "1"
                                                     << "10" << true << hex("2900010a");
    QTest::newRow("id 41 type 3: hexadecimal") << "29"
                                               << "3"
                                               << "ff" << false << hex("290003ff000000");
    // Id 102 is 0x0102, written 02 01. 305419896 is 0x12345678, written 78 56 34 12.
    QTest::newRow("type 3: four bytes") << "102"
                                        << "3"
                                        << "305419896" << false << hex("02010378563412");
    // -1 is written as its 32-bit two's complement, FF FF FF FF.
    QTest::newRow("type 3: negative wraps") << "1"
                                            << "3"
                                            << "-1" << false << hex("010003ffffffff");
    QTest::newRow("type 4: length and text") << "a"
                                             << "4"
                                             << "abc" << false
                                             << hex("0a0004030061"
                                                    "6263");
    // For type 4 the text is sent as it stands, even for id 41, so "10" becomes 31 30.
    QTest::newRow("type 4: id 41 text as it stands") << "29"
                                                     << "4"
                                                     << "10" << false << hex("29000402003130");
    QTest::newRow("type 4: empty text") << "a"
                                        << "4"
                                        << "" << false << hex("0a00040000");
    QTest::newRow("other type: id and type alone") << "7"
                                                   << "5"
                                                   << "99" << false << hex("070005");
    // The type "10" is read as hexadecimal, giving the byte 0x10.
    QTest::newRow("type read as hexadecimal") << "1"
                                              << "10"
                                              << "9" << false << hex("010010");
    QTest::newRow("not a number: 0") << "zz"
                                     << "1"
                                     << "x" << false << hex("00000100");
}

void tst_Frames::writeAllRecords()
{
    QFETCH(QString, id);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(bool, decimalForId41);
    QFETCH(QByteArray, bytes);
    QByteArray payload;
    // The record is appended to payload. The return value, checked in the text-limit test, says
    // whether it was taken.
    appendWriteAllRecord(payload, {id, type, value}, decimalForId41);
    QCOMPARE(payload.toHex(), bytes.toHex());
}

void tst_Frames::writeAllRecordTextLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");

    QTest::newRow("65535 bytes: the longest") << 65535 << true;
    QTest::newRow("65536 bytes") << 65536 << false;
    QTest::newRow("70000 bytes") << 70000 << false;
}

void tst_Frames::writeAllRecordTextLimit()
{
    QFETCH(int, length);
    QFETCH(bool, taken);
    // This existing record stands for earlier payload, so a refused record can be shown to leave
    // it untouched.
    QByteArray payload = hex("0100010a");
    const QByteArray before = payload;
    const QString text(length, QLatin1Char('x'));
    QCOMPARE(
        appendWriteAllRecord(payload, {QStringLiteral("2b"), QStringLiteral("4"), text}, false),
        taken);
    if (taken) {
        // A taken text adds id 2B 00, type 04 and length FF FF ahead of its bytes: five bytes plus
        // the text.
        QCOMPARE(payload.size(), before.size() + 5 + length);
        QCOMPARE(payload.mid(before.size(), 5).toHex(), QByteArray("2b0004ffff"));
    } else {
        QCOMPARE(payload, before);
    }
}

namespace {

// Formats each parsed record as id/type=value with decimal ids. If parsing overran, it adds the id
// and type of the record that did, so a whole outcome compares as one string.
QString describe(const ReadAllRecords &records)
{
    QStringList parts;
    for (const FrameRecord &r : records.records)
        parts << QStringLiteral("%1/%2=%3").arg(r.id).arg(r.type).arg(r.value);
    if (records.overrun)
        parts << QStringLiteral("overrun %1/%2")
                     .arg(records.overrunRecord.id)
                     .arg(records.overrunRecord.type);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Type 1 reads one byte, type 3 four bytes low first, and type 4 a two-byte length and text cut at
// its first NUL. Id 41 shows hexadecimal unless the flag is set, and other ids show decimal. A
// value that would reach past the payload stops parsing, names that record as overrun, and keeps
// the records before it.
void tst_Frames::bracedReadAll_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("kemo");
    QTest::addColumn<QString>("records");

    QTest::newRow("id 41 shows hex") << record(41, 1, hex("c8")) << false << "41/1=c8";
    QTest::newRow("id 41 decimal for Kemo") << record(41, 1, hex("c8")) << true << "41/1=200";
    QTest::newRow("other id decimal") << record(42, 1, hex("c8")) << false << "42/1=200";
    QTest::newRow("type 3") << record(7, 3, hex("78563412")) << false << "7/3=305419896";
    // FF 00 00 00 is 255, shown as ff because the id is 41.
    QTest::newRow("type 3 id 41") << record(41, 3, hex("ff000000")) << false << "41/3=ff";
    QTest::newRow("type 4 text") << record(5, 4, lengthPrefixed("abc")) << false << "5/4=abc";
    QTest::newRow("type 4 up to NUL")
        << record(5, 4, lengthPrefixed(QByteArray("ab\0cd", 5))) << false << "5/4=ab";
    QTest::newRow("several records") << record(1, 1, hex("05")) + record(2, 3, hex("01000000")) +
                                            record(3, 4, lengthPrefixed("x"))
                                     << false << "1/1=5 2/3=1 3/4=x";
    // A type other than 1, 3 or 4 shows no value. Its bytes are read with the layout of the record
    // before it, here four bytes, so the next record still lines up.
    QTest::newRow("other type borrows the last layout")
        << record(1, 3, hex("01000000")) + record(2, 9, hex("aabbccdd")) + record(3, 1, hex("07"))
        << false << "1/3=1 2/9= 3/1=7";
    // After a text record, the type 0 record takes the four bytes 00 00 AA BB, and the record with
    // id 3 that follows is read intact.
    QTest::newRow("other type after text borrows length and text")
        << record(1, 4, lengthPrefixed("ab")) + record(2, 0, hex("0000aabb")) +
               record(3, 1, hex("07"))
        << false << "1/4=ab 2/0= 3/1=7";
    // With no earlier record there is no layout to borrow, so type 9 reads no bytes.
    QTest::newRow("other type first has no value")
        << record(2, 9, QByteArray()) + record(3, 1, hex("07")) << false << "2/9= 3/1=7";
    // The second record declares type 3 but has only two value bytes. Its four-byte read reaches
    // past the payload, so it is reported as overrun after 1/1=5.
    QTest::newRow("value runs into the checksum")
        << record(1, 1, hex("05")) + record(2, 3, hex("0100")) << false << "1/1=5 overrun 2/3";
    QTest::newRow("text length past the frame")
        << record(1, 4, hex("ffff") + "abc") << false << "overrun 1/4";
    QTest::newRow("payload of two bytes reads nothing") << hex("0102") << false << "";
    QTest::newRow("trailing id without type")
        << record(1, 1, hex("05")) + hex("02") << false << "1/1=5";
}

void tst_Frames::bracedReadAll()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, kemo);
    QFETCH(QString, records);
    const QByteArray frame = buildBracedFrame(1, 4, 1, payload);
    QCOMPARE(describe(parseBracedReadAll(frame, kemo)), records);
}

// Each marked value carries a two-byte length. Type 0 is a number, low byte first, shown in
// decimal up to eight bytes and as hex with the most significant byte first beyond that. Types 1
// and 2 are text cut at the first NUL, and other types give an empty value. So 34 12 reads as
// 0x1234 = 4660.
void tst_Frames::markedReadAll_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("records");

    QTest::newRow("type 0 number") << record(1, 0, lengthPrefixed(hex("3412"))) << "1/0=4660";
    QTest::newRow("type 0 empty") << record(1, 0, lengthPrefixed(QByteArray())) << "1/0=0";
    // Eight bytes of 0xFF is 2^64 - 1, still shown in decimal.
    QTest::newRow("type 0 eight bytes")
        << record(1, 0, lengthPrefixed(hex("ffffffffffffffff"))) << "1/0=18446744073709551615";
    QTest::newRow("type 0 beyond eight bytes shows hex")
        << record(1, 0, lengthPrefixed(hex("0102030405060708090a"))) << "1/0=0a090807060504030201";
    QTest::newRow("type 1 text") << record(2, 1, lengthPrefixed("abc")) << "2/1=abc";
    QTest::newRow("type 2 text up to NUL")
        << record(2, 2, lengthPrefixed(QByteArray("a\0b", 3))) << "2/2=a";
    QTest::newRow("other type empty") << record(3, 7, lengthPrefixed("zz")) << "3/7=";
    QTest::newRow("several records")
        << record(1, 0, lengthPrefixed(hex("05"))) + record(2, 1, lengthPrefixed("x"))
        << "1/0=5 2/1=x";
    QTest::newRow("value runs into the checksum")
        << record(1, 0, lengthPrefixed(hex("05"))) + record(2, 1, hex("0500") + "ab")
        << "1/0=5 overrun 2/1";
    // Here the length field itself is cut short by the end of the payload. Parsing stops with no
    // overrun entry.
    QTest::newRow("length field past the frame")
        << record(1, 0, lengthPrefixed(hex("05"))) + record(2, 1, hex("01")) << "1/0=5";
    // 01 00 00 01 holds an id, a type and one length byte, which is too few to read a record.
    QTest::newRow("payload too short to read") << hex("01000001") << "";
}

void tst_Frames::markedReadAll()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, records);
    const QByteArray frame = markedFrame(1, 2, 3, payload);
    QCOMPARE(describe(parseMarkedReadAll(frame)), records);
}

// An acknowledgement payload is a status byte followed by three-byte results: a two-byte id, low
// byte first, and a result byte. A trailing partial result is ignored. With 11 bytes of overhead,
// a 14-byte frame has a three-byte payload and no whole result, and a 15-byte frame has exactly
// one.
void tst_Frames::writeAllAck_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("results");

    QTest::newRow("status alone") << hex("00") << 0 << "";
    QTest::newRow("status 3 with results") << hex("03"
                                                  "290000"
                                                  "2a0001")
                                           << 3 << "41:0 42:1";
    QTest::newRow("incomplete record is not read") << hex("00"
                                                          "290001"
                                                          "2a00")
                                                   << 0 << "41:1";
    QTest::newRow("frame of 14 bytes reads no record") << hex("00"
                                                              "2900")
                                                       << 0 << "";
    QTest::newRow("frame of 15 bytes reads one") << hex("01"
                                                        "290005")
                                                 << 1 << "41:5";
}

void tst_Frames::writeAllAck()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, status);
    QFETCH(QString, results);
    const WriteAllAck ack = parseWriteAllAck(buildBracedFrame(1, 4, 1, payload));
    QCOMPARE(ack.status, status);
    QStringList parts;
    for (const AckResult &r : ack.results)
        parts << QStringLiteral("%1:%2").arg(r.id).arg(r.result);
    QCOMPARE(parts.join(QLatin1Char(' ')), results);
}

void tst_Frames::slotsWrapTheCodecs()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    QByteArray data = hex("7b0102037d");
    uint sum = 0;
    // GetCRC over 7B 01 02 03 7D from index 1 to 3 adds 1+2+3 = 6.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "GetCRC", Q_RETURN_ARG(uint, sum),
                                      Q_ARG(QByteArray &, data), Q_ARG(int, 1), Q_ARG(int, 3)));
    QCOMPARE(sum, 6u);

    const struct
    {
        const char *send;
        const char *receive;
        QByteArray plain;
    } pairs[] = {
        {"VRxx52_SendCharacterEscape", "VRxx52_RecvCharacterEscape", QByteArray("{a!}")},
        {"SendCharacterEscape", "RecvCharacterEscape", hex("8b0d6f8b")},
    };
    // Each pair of slots escapes in place and then unescapes back. Every sample holds bytes that
    // must be escaped, so the first call has to change the buffer.
    for (const auto &pair : pairs) {
        QByteArray buffer = pair.plain;
        QVERIFY(QMetaObject::invokeMethod(window.get(), pair.send, Q_ARG(QByteArray &, buffer)));
        QVERIFY(buffer != pair.plain);
        QVERIFY(QMetaObject::invokeMethod(window.get(), pair.receive, Q_ARG(QByteArray &, buffer)));
        QCOMPARE(buffer, pair.plain);
    }
}

void tst_Frames::parsersNeedMultipleOperate()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    // With multipleOperate at 0, every frame parser refuses: it returns false, leaves even the
    // leading CR LF in the buffer, stores nothing and logs nothing.
    window->multipleOperate = 0;
    const QByteArray frame =
        bracedEscape(buildBracedFrame(Type52, Model52, Version52, record(0x29, 1, hex("07"))));
    for (const char *parser : {"VRxx52_LoadAll_Pro", "VRxx52_SaveAll_Pro", "zigbee_LoadAll_Pro",
                               "LoadAll_Pro", "SaveAll_Pro"}) {
        QByteArray buffer = "\r\n" + frame;
        QVERIFY2(!callParser(*window, parser, buffer), parser);
        QCOMPARE(buffer, "\r\n" + frame);
    }
    QCOMPARE(valueOf(*window, QStringLiteral("PORT")), QStringLiteral("0"));
    QVERIFY(logLines(*window).isEmpty());
}

void tst_Frames::bracedReadAllStoresValues()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    QCOMPARE(window->moduleModel, Model52);
    window->multipleOperate = 1;
    // PORT, HEART, APN and RES take ids 0x29 to 0x2C. 10 27 00 00 gives HEART 10000, the APN text
    // stops at its NUL, and RES, whose type has no shown value, ends up empty without any error
    // being logged.
    const QByteArray payload = record(0x29, 1, hex("c8")) + record(0x2a, 3, hex("10270000")) +
                               record(0x2b, 4, lengthPrefixed(QByteArray("cm!net\0junk", 11))) +
                               record(0x2c, 9, QByteArray(9, 'x')) + record(0x77, 1, hex("01"));
    // The echoed command before the frame and the CR LF after it must not disturb parsing. On
    // success the buffer is emptied.
    QByteArray buffer = "AT+LOADALL\r\n" +
                        bracedEscape(buildBracedFrame(Type52, Model52, Version52, payload)) +
                        "\r\n";
    QVERIFY(callParser(*window, "VRxx52_LoadAll_Pro", buffer));
    QVERIFY(buffer.isEmpty());
    // Parameter 41 shows hexadecimal for every brand but one.
    QCOMPARE(valueOf(*window, QStringLiteral("PORT")), QStringLiteral("c8"));
    QCOMPARE(valueOf(*window, QStringLiteral("HEART")), QStringLiteral("10000"));
    QCOMPARE(valueOf(*window, QStringLiteral("APN")), QStringLiteral("cm!net"));
    QCOMPARE(valueOf(*window, QStringLiteral("RES")), QString());
    QVERIFY(logLines(*window).isEmpty());

    // brandName is a global. It is restored before QVERIFY, so a failure, which returns at once,
    // cannot leave this brand set for later tests. Under this brand, id 41's C8 is stored as 200.
    const QString brand = brandName;
    brandName = QStringLiteral("KEMO");
    buffer = bracedEscape(buildBracedFrame(Type52, Model52, Version52, record(0x29, 1, hex("c8"))));
    const bool stored = callParser(*window, "VRxx52_LoadAll_Pro", buffer);
    brandName = brand;
    QVERIFY(stored);
    QCOMPARE(valueOf(*window, QStringLiteral("PORT")), QStringLiteral("200"));
}

void tst_Frames::bracedReadAllOverrunKeepsEarlierValues()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    // HEART's type 3 record has only two bytes, so it overruns. PORT keeps the 5 read before it,
    // HEART stays 0, the parser still returns true, and the HEART row's error line is logged.
    const QByteArray payload = record(0x29, 1, hex("05")) + record(0x2a, 3, hex("0100"));
    QByteArray buffer = bracedEscape(buildBracedFrame(Type52, Model52, Version52, payload));
    QVERIFY(callParser(*window, "VRxx52_LoadAll_Pro", buffer));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(valueOf(*window, QStringLiteral("PORT")), QStringLiteral("5"));
    QCOMPARE(valueOf(*window, QStringLiteral("HEART")), QStringLiteral("0"));
    QCOMPARE(logLines(*window), QStringList{QStringLiteral("Heartbeat|心跳Error!")});
}

// Each unpack failure logs its own line, prefixed with Ack when the save parser meets it. A frame
// under the minimum size is refused with no message.
void tst_Frames::frameErrorsAreLogged_data()
{
    QTest::addColumn<QByteArray>("parser");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("message");

    const QByteArray braced =
        buildBracedFrame(Type52, Model52, Version52, record(0x29, 1, hex("05")));
    QByteArray badSum = braced;
    badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) + 1);
    QByteArray badLength = braced;
    // A length of 9 disagrees with the one-record payload, and the recomputed checksum leaves the
    // length as the only fault.
    badLength[4] = 9;
    badLength = withChecksum(badLength);

    QTest::newRow("read-all tail") << QByteArray("VRxx52_LoadAll_Pro") << bracedEscape(braced) + "x"
                                   << "Packet tail error!";
    QTest::newRow("read-all checksum")
        << QByteArray("VRxx52_LoadAll_Pro") << bracedEscape(badSum) << "Packet crc error!";
    QTest::newRow("read-all length")
        << QByteArray("VRxx52_LoadAll_Pro") << bracedEscape(badLength) << "Packet length error!";
    QTest::newRow("ack tail") << QByteArray("VRxx52_SaveAll_Pro") << bracedEscape(braced) + "x"
                              << "Ack packet tail error!";
    QTest::newRow("ack checksum") << QByteArray("VRxx52_SaveAll_Pro") << bracedEscape(badSum)
                                  << "Ack packet crc error!";
    QTest::newRow("ack length") << QByteArray("VRxx52_SaveAll_Pro") << bracedEscape(badLength)
                                << "Ack packet length error!";
    // {0123456} is nine bytes, below the eleven-byte minimum.
    QTest::newRow("short frame: no message")
        << QByteArray("VRxx52_LoadAll_Pro") << QByteArray("{0123456}") << QString();

    // With the delimiters swapped this is a valid marked frame, since the checksum does not cover
    // them. The marked parser logs the same tail and crc messages.
    QByteArray marked = braced;
    marked.front() = MarkedDelimiter;
    marked.back() = MarkedDelimiter;
    QTest::newRow("0x8B tail") << QByteArray("zigbee_LoadAll_Pro") << markedEscape(marked) + "x"
                               << "Packet tail error!";
    QByteArray markedSum = marked;
    markedSum[markedSum.size() - 2] = char(markedSum.at(markedSum.size() - 2) + 1);
    QTest::newRow("0x8B checksum")
        << QByteArray("zigbee_LoadAll_Pro") << markedEscape(markedSum) << "Packet crc error!";
}

void tst_Frames::frameErrorsAreLogged()
{
    QFETCH(QByteArray, parser);
    QFETCH(QByteArray, received);
    QFETCH(QString, message);
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    QByteArray buffer = received;
    // On any failure the parser returns false, leaves bytes in the buffer and stores no value.
    QVERIFY(!callParser(*window, parser.constData(), buffer));
    QVERIFY(!buffer.isEmpty());
    QCOMPARE(valueOf(*window, QStringLiteral("PORT")), QStringLiteral("0"));
    QCOMPARE(logLines(*window), message.isEmpty() ? QStringList() : QStringList{message});
}

void tst_Frames::frameOfAnotherModelSwitchesModel()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB01"));
    QCOMPARE(window->ui->comboBox_8->currentText(), QStringLiteral("ZB01"));
    // ZB01 has no PORT row, so valueOf gives a null string until the window moves to ZB52.
    QVERIFY(valueOf(*window, QStringLiteral("PORT")).isNull());
    window->multipleOperate = 1;
    // The ZB52 identity in the frame switches the model before the records are stored, and 2A 00
    // 00 00 then gives HEART 42.
    QByteArray buffer = bracedEscape(
        buildBracedFrame(Type52, Model52, Version52, record(0x2a, 3, hex("2a000000"))));
    QVERIFY(callParser(*window, "VRxx52_LoadAll_Pro", buffer));
    QCOMPARE(window->ui->comboBox_8->currentText(), QStringLiteral("ZB52"));
    QCOMPARE(valueOf(*window, QStringLiteral("HEART")), QStringLiteral("42"));

    // An identity that no catalogue entry has leaves the model as it is.
    buffer = bracedEscape(buildBracedFrame(9, 9, 9, record(0x2a, 3, hex("2b000000"))));
    // Values still land in the current model: 0x2B is 43.
    QVERIFY(callParser(*window, "VRxx52_LoadAll_Pro", buffer));
    QCOMPARE(window->ui->comboBox_8->currentText(), QStringLiteral("ZB52"));
    QCOMPARE(valueOf(*window, QStringLiteral("HEART")), QStringLiteral("43"));
}

void tst_Frames::markedReadAllStoresValues()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB01"));
    window->multipleOperate = 1;
    // ZB01 rows: fc00910d342b is id 11 type 0, fc009108a8b8 id 16 type 2,
    // fc009103a3b3 id 10 type 1.
    const QByteArray payload = record(0x11, 0, lengthPrefixed(hex("e803"))) +
                               record(0x16, 2, lengthPrefixed(QByteArray("00:11\0", 6))) +
                               record(0x10, 0, lengthPrefixed(hex("01"))) +
                               record(0x10, 1, hex("0900") + "toolong");
    // In the payload, E8 03 is 1000, and the text stops at its NUL. The id 0x10 record with type 0
    // matches no row, so that row keeps 1234. The last record claims nine text bytes but only
    // seven remain, so it overruns and logs its row's error. The frame is built braced and given
    // 0x8B delimiters, which keeps its checksum valid.
    QByteArray marked = buildBracedFrame(3, 1, 1, payload);
    marked.front() = MarkedDelimiter;
    marked.back() = MarkedDelimiter;
    QByteArray buffer = markedEscape(marked);
    QVERIFY(callParser(*window, "zigbee_LoadAll_Pro", buffer));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(valueOf(*window, QStringLiteral("fc00910d342b")), QStringLiteral("1000"));
    QCOMPARE(valueOf(*window, QStringLiteral("fc009108a8b8")), QStringLiteral("00:11"));
    // id 10 with type 0 matches no row (the row's type is 1).
    QCOMPARE(valueOf(*window, QStringLiteral("fc009103a3b3")), QStringLiteral("1234"));
    QCOMPARE(logLines(*window), QStringList{QStringLiteral("PAN ID|网络号Error!")});
}

void tst_Frames::writeAllAcknowledgement()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    // Status 3 is reported and the results are still read; the type of the
    // row plays no part.
    QByteArray buffer = bracedEscape(buildBracedFrame(
        Type52, Model52, Version52, hex("03") + hex("290000") + hex("2a0001") + hex("990001")));
    // Status 3 logs its own line, but the parser still reads the results and returns true. Result
    // 1 for 0x2A logs HEART's error, result 0 for 0x29 logs nothing, and 0x99 matches no row, so
    // it adds no line.
    QVERIFY(callParser(*window, "VRxx52_SaveAll_Pro", buffer));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(logLines(*window),
             QStringList({QStringLiteral("Packet head or packet tail or model error!"),
                          QStringLiteral("Heartbeat|心跳Error!")}));
}

void tst_Frames::writeAllAcknowledgementStatusError()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    // Statuses 1 and 2 reuse the crc and length messages, make the parser return false and leave
    // the buffer in place. The result that follows is not reported.
    for (const auto &[status, message] : {qMakePair(1, QStringLiteral("Packet crc error!")),
                                          qMakePair(2, QStringLiteral("Packet length error!"))}) {
        // The log is cleared on each pass so each status is checked on its own.
        window->ui->textEdit->clear();
        QByteArray buffer = bracedEscape(buildBracedFrame(
            Type52, Model52, Version52, QByteArray(1, char(status)) + hex("2a0001")));
        QVERIFY(!callParser(*window, "VRxx52_SaveAll_Pro", buffer));
        QVERIFY(!buffer.isEmpty());
        QCOMPARE(logLines(*window), QStringList{message});
    }
}

void tst_Frames::writeAllQueuesEscapedFrame()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    setValue(*window, QStringLiteral("PORT"), QStringLiteral("c8"));
    setValue(*window, QStringLiteral("HEART"), QStringLiteral("10000"));
    setValue(*window, QStringLiteral("APN"), QStringLiteral("a!"));
    for (const char *command : {"PORT", "HEART", "APN", "RES"})
        check(*window, QLatin1String(command));
    // With multipleOperate at 1 the save slot queues one escaped frame followed by CR LF. It moves
    // to StepBinarySave with SaveOperation pending, marks the window busy and logs one line, and
    // currentCommand holds the AT+SAVEALL command details checked below.
    QMetaObject::invokeMethod(window.get(), "VRxx52_on_saveAll_clicked_fun");

    // PORT's C8 goes out as hex because id 41 is hexadecimal for the current brand, 10000 is
    // 0x2710, and RES, of type 9, is sent as id and type alone.
    const QByteArray payload = record(0x29, 1, hex("c8")) + record(0x2a, 3, hex("10270000")) +
                               record(0x2b, 4, lengthPrefixed("a!")) +
                               record(0x2c, 9, QByteArray());
    const QByteArray frame = buildBracedFrame(Type52, Model52, Version52, payload);
    QCOMPARE(window->commandQueue.toHex(), (bracedEscape(frame) + "\r\n").toHex());
    // The APN text "a!" escapes to |s|r inside the frame.
    QVERIFY(window->commandQueue.contains("|s|r"));
    QCOMPARE(window->operationStep, int(StepBinarySave));
    QCOMPARE(window->pendingOperation, int(SaveOperation));
    QCOMPARE(window->busy, 1);
    QCOMPARE(window->currentCommand.name, QStringLiteral("Save Parameter"));
    QCOMPARE(window->currentCommand.command, QStringLiteral("AT+SAVEALL"));
    QCOMPARE(window->currentCommand.timeout, 40000);
    QCOMPARE(window->currentCommand.timewait, 222);
    QCOMPARE(window->currentCommand.ackok, QStringLiteral("OK"));
    QCOMPARE(window->currentCommand.ackerror, QStringLiteral("ERROR_NULL"));
    QCOMPARE(window->currentCommand.kind, int(FixedCommand));
    QCOMPARE(logLines(*window), QStringList{QStringLiteral(">>>Save Parameter,Please Wait...")});

    // What goes out reads back as the same records, up to the one of another
    // type: the writer sends it no value, the reader gives it the layout of
    // the text before it.
    QByteArray wire = window->commandQueue;
    QCOMPARE(unpackFrame(wire, FrameFamily::Braced), FrameCheck::Ok);
    QCOMPARE(describe(parseBracedReadAll(wire, false)),
             QStringLiteral("41/1=c8 42/3=10000 43/4=a! overrun 44/9"));
}

void tst_Frames::readAllThenWriteAllKeepsParameter41_data()
{
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("shown");

    QTest::newRow("C8 shown in hexadecimal") << "Telvar" << hex("c8") << "c8";
    QTest::newRow("10 shown in hexadecimal") << "Telvar" << hex("10") << "10";
    QTest::newRow("C8 shown in decimal") << "Kemo" << hex("c8") << "200";
    QTest::newRow("10 shown in decimal") << "kemo" << hex("10") << "16";
}

void tst_Frames::readAllThenWriteAllKeepsParameter41()
{
    QFETCH(QString, brand);
    QFETCH(QByteArray, device);
    QFETCH(QString, shown);
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    const QString brandBefore = brandName;
    brandName = brand;
    // qScopeGuard puts brandName back even when a QVERIFY or QCOMPARE returns early.
    const auto restoreBrand = qScopeGuard([&] { brandName = brandBefore; });

    const QByteArray records = record(0x29, 1, device) + record(0x2a, 3, hex("10000000"));
    QByteArray buffer = bracedEscape(buildBracedFrame(Type52, Model52, Version52, records));
    QVERIFY(callParser(*window, "VRxx52_LoadAll_Pro", buffer));
    QCOMPARE(valueOf(*window, QStringLiteral("PORT")), shown);
    // 10 00 00 00 is 16, shown in decimal since HEART's id is not 41.
    QCOMPARE(valueOf(*window, QStringLiteral("HEART")), QStringLiteral("16"));

    check(*window, QStringLiteral("PORT"));
    check(*window, QStringLiteral("HEART"));
    QMetaObject::invokeMethod(window.get(), "VRxx52_on_saveAll_clicked_fun");
    QByteArray wire = window->commandQueue;
    QCOMPARE(unpackFrame(wire, FrameFamily::Braced), FrameCheck::Ok);
    // Whatever way id 41 was shown, what was read goes back out byte for byte: the payload
    // starting at FramePayloadOffset matches the records received.
    QCOMPARE(wire.mid(FramePayloadOffset, records.size()).toHex(), records.toHex());
}

void tst_Frames::writeAllRefusesAnOverlongText()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    // At 70000 characters, APN exceeds the two-byte length limit, so the whole save is refused.
    // Nothing is queued, busy is cleared, the operation is reset, and one error line names the
    // row.
    setValue(*window, QStringLiteral("APN"), QString(70000, QLatin1Char('x')));
    for (const char *command : {"PORT", "APN", "HEART"})
        check(*window, QLatin1String(command));
    QMetaObject::invokeMethod(window.get(), "VRxx52_on_saveAll_clicked_fun");
    QVERIFY(window->commandQueue.isEmpty());
    QVERIFY(window->txBuffer.isEmpty());
    QCOMPARE(window->busy, 0);
    QCOMPARE(window->operationStep, int(StepIdle));
    QCOMPARE(window->pendingOperation, int(NoOperation));
    QCOMPARE(logLines(*window),
             QStringList{QStringLiteral(
                 "ERROR: the value of APN|接入点 is longer than 65535 bytes, nothing sent!")});
}

void tst_Frames::writeAllWithNothingChecked()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    // The window starts out not busy. With no row checked, the save only logs an error and changes
    // no state.
    window->setBusy(0);
    QMetaObject::invokeMethod(window.get(), "VRxx52_on_saveAll_clicked_fun");
    QVERIFY(window->commandQueue.isEmpty());
    QCOMPARE(window->busy, 0);
    QCOMPARE(window->pendingOperation, int(NoOperation));
    QCOMPARE(window->operationStep, int(StepIdle));
    QCOMPARE(logLines(*window), QStringList{QStringLiteral("ERROR: Please select parameter!")});
}

void tst_Frames::writeAllLinesWithoutMultipleOperate()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 0;
    setValue(*window, QStringLiteral("APN"), QStringLiteral("cmnet"));
    check(*window, QStringLiteral("PORT"));
    check(*window, QStringLiteral("APN"));
    // Without multipleOperate, the save sends one AT line per checked row instead of a frame. PORT
    // goes out with its value 0, and the window stays at StepIdle with SaveOperation pending.
    QMetaObject::invokeMethod(window.get(), "VRxx52_on_saveAll_clicked_fun");
    QCOMPARE(window->commandQueue, QByteArray("AT+PORT=0\r\nAT+APN=cmnet\r\n"));
    QCOMPARE(window->operationStep, int(StepIdle));
    QCOMPARE(window->pendingOperation, int(SaveOperation));
}

void tst_Frames::writeAllOnlyInConfiguration()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    // In Communication mode the save does nothing: it queues nothing and logs no line.
    window->workMode = Communication;
    window->multipleOperate = 1;
    check(*window, QStringLiteral("PORT"));
    QMetaObject::invokeMethod(window.get(), "VRxx52_on_saveAll_clicked_fun");
    QVERIFY(window->commandQueue.isEmpty());
    QVERIFY(logLines(*window).isEmpty());
}

void tst_Frames::plainLoadAndSaveAll()
{
    TestFolder folder;
    auto window = frameWindow(folder, QStringLiteral("ZB52"));
    window->multipleOperate = 1;
    // With multipleOperate at 1 these two slots accept any input, empty the buffer and return
    // true.
    for (const char *parser : {"LoadAll_Pro", "SaveAll_Pro"}) {
        QByteArray buffer("anything at all");
        QVERIFY(callParser(*window, parser, buffer));
        QVERIFY(buffer.isEmpty());
    }
}

// QTEST_MAIN supplies main. The moc include is needed because tst_Frames is declared with Q_OBJECT
// in this .cpp file.
QTEST_MAIN(tst_Frames)
#include "tst_frames.moc"
