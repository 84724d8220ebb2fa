#include "zigbee.h"

#include "dataview.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "scriptedzigbee.h"
#include "serialport.h"
#include "terminal.h"
#include "testsupport.h"
#include "xmlnodemodel.h"
#include "zigbeerig.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <termios.h>

namespace {

// Turns hex text into the raw bytes it spells; used both for expected frames and for bytes fed to
// the decoder or written to the pseudo-terminal.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// A window awaiting the power read, its frame just gone out (there is no port).
std::unique_ptr<MainWindow> awaitingPowerRead(TestFolder &folder)
{
    auto window = zigbeeWindow(folder);
    // With Read mode set, runCommandEngine takes the line from commandQueue, puts it into txBuffer
    // and starts awaiting its reply.
    window->transferMode = TransferRead;
    window->commandQueue = "AT+fc00910d342b?\r\n";
    window->runCommandEngine();
    // With no port nothing drains txBuffer, so the helper empties it and sets zigbeeCommand
    // itself, as the tick's transmit would do (compare tickTransmitsZigbeeLines).
    window->txBuffer.clear();
    window->zigbeeCommand = "fc00910d342b";
    // Opens the reply window for that command; without it, received bytes answer nothing (see
    // decodeAwaitsAFrame).
    window->awaitZigbeeReply();
    return window;
}

// A ZigBee window on the pty whose scan has found the module at its rate.
std::unique_ptr<MainWindow> scannedWindow(TestFolder &folder, PtyPair &pty, ScriptedZigbee &module,
                                          speed_t rate, bool paced = false, bool instant = false)
{
    // The module's settings are made before it is attached to the master side.
    module.setRate(rate);
    module.setPaced(paced);
    module.setInstant(instant);
    // Each failure returns nullptr, so the caller's QVERIFY(window) fails instead of the test
    // going on with no port.
    if (!module.attach(pty.masterFd()))
        return nullptr;
    auto window = zigbeeWindow(folder);
    // Opening through the form starts the rate scan; the scan must stop with the port still open.
    if (!openPortThroughForm(window.get(), pty.slavePath()) || !scanStops(*window) ||
        !window->serialPort)
        return nullptr;
    return window;
}

// The bytes arrive one at a time, each looked at by the decoder, as the tick
// hands them over.
void receive(MainWindow &window, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        // Each byte goes into rxBuffer and the decoder takes it from there at once, which is why
        // the tests find rxBuffer empty until a reply has been judged.
        window.rxBuffer.append(byte);
        window.zigbeeDecodeReply();
    }
}

// The line stays quiet for as long as the decoder waits before it judges the
// bytes of a burst (without a port there is no rate to add to the wait).
void lineQuiet(MainWindow &window)
{
    for (int tick = 0; tick < zigbeeQuietTicks(0); ++tick)
        window.zigbeeReplyTick();
}

// The decoder's look and the engine's step of one poll tick.
void tick(MainWindow &window)
{
    // The decoder runs first, so a reply line it makes is already in rxBuffer when the engine
    // looks in the same tick.
    window.zigbeeReplyTick();
    window.runCommandEngine();
}

// The delay of a late module: its reply to a try comes after that try's
// time-out, and before the next try's runs out (a tick is about a
// millisecond); on a slow machine it may still come in time.
int lateDelay(int timeout)
{
    // For a 100 ms time-out the reply comes 120 ms after its try.
    return timeout + 20;
}

} // namespace

// Registering the types lets them serve as QTest data columns and be compared with QCOMPARE.
Q_DECLARE_METATYPE(ZigbeeReply)
Q_DECLARE_METATYPE(ScriptedZigbee::Fault)

class tst_Zigbee : public QObject
{
    Q_OBJECT

private slots:
    // The helper tests below need no window and no port.
    void frame_data();
    void frame();
    void writeCommand_data();
    void writeCommand();
    void readReply_data();
    void readReply();
    void writeAcknowledgement_data();
    void writeAcknowledgement();
    void probeAnswer_data();
    void probeAnswer();
    void probedRate();
    void replyWindow_data();
    void replyWindow();

    // The window's methods over the fixture model.
    void windowShowsZigbeeModel();
    void decodeReadReply_data();
    void decodeReadReply();
    void decodeWriteAcknowledgement();
    void decodeAwaitsAFrame();
    void replySpanningTicks_data();
    void replySpanningTicks();
    void replySpanningTicksOverThePty_data();
    void replySpanningTicksOverThePty();
    void timeoutWaitsForABurst();
    void lateReplyBeforeTheResend();
    void decodeLeavesOtherTypesAlone();
    void decodeLeavesTheTablesAlone();
    void engineTakesAReadReplyAsSuccess_data();
    void engineTakesAReadReplyAsSuccess();
    void probeAnswerRecordsRate();
    void writeParameterWithoutPort();
    void sendWithBadPairsLogs();
    void scanGivesUpAfterSevenRates();
    void okReply();

    // Over a pseudo-terminal.
    void scanFindsTheModule_data();
    void scanFindsTheModule();
    void scanGivesUpAndTriesTheFirstRateAgain();
    void framesGoOutOneBytePerWrite();
    void tickTransmitsZigbeeLines();
    void tickRefreshesOnlyChangedTables_data();
    void tickRefreshesOnlyChangedTables();
    void loadAndSaveEveryCommand_data();
    void loadAndSaveEveryCommand();
    void keyWrite_data();
    void keyWrite();
    void failedReopenEndsTheScan();
    void openWithDtuTypeRunsNoScan_data();
    void openWithDtuTypeRunsNoScan();
    void misbehavingModule_data();
    void misbehavingModule();
    void lateModule_data();
    void lateModule();
    void frameWaitsForBytesUnderWay_data();
    void frameWaitsForBytesUnderWay();
    void acknowledgementKeepsItsBackspaceByte_data();
    void acknowledgementKeepsItsBackspaceByte();

private:
    // Lives as long as the test object, spanning every test function.
    BoxAnswerer answerer;
};

// takeHexFrame reads hexText two characters at a time and appends a checksum byte, the low byte of
// the sum of the frame's bytes; whatever it did not use is left in hexText. For the probe,
// FC+00+91+07+97+A7 = 722 = 0x2D2, so the checksum is D2.
void tst_Zigbee::frame_data()
{
    QTest::addColumn<QByteArray>("hexText");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("badPairs");
    QTest::addColumn<QByteArray>("left");

    QTest::newRow("probe") << QByteArray("fc00910797a7") << hex("fc00910797a7d2") << 0
                           << QByteArray();
    QTest::newRow("upper case") << QByteArray("FC00910797A7") << hex("fc00910797a7d2") << 0
                                << QByteArray();
    // The unpaired "9" stays in the text; the frame is FC 01 with checksum FC+01 = FD.
    QTest::newRow("odd length keeps the last character")
        << QByteArray("fc019") << hex("fc01fd") << 0 << QByteArray("9");
    QTest::newRow("value CR stays unsent")
        << QByteArray("fc0291011234\r") << hex("fc0291011234d6") << 0 << QByteArray("\r");
    // "xy" and "zz" are not hex: each is counted and dropped, and FC+01+02 = 0xFF.
    QTest::newRow("bad pair dropped, the rest sent")
        << QByteArray("fcxy01zz02") << hex("fc0102ff") << 2 << QByteArray();
    // With no valid pair only the checksum of nothing, 00, is produced; an empty text gives the
    // same frame with no bad pair.
    QTest::newRow("nothing valid: checksum alone")
        << QByteArray("qq") << hex("00") << 1 << QByteArray();
    QTest::newRow("empty text") << QByteArray() << hex("00") << 0 << QByteArray();
}

void tst_Zigbee::frame()
{
    QFETCH(QByteArray, hexText);
    QFETCH(QByteArray, frame);
    QFETCH(int, badPairs);
    QFETCH(QByteArray, left);
    // Starts at -1, so a helper that never writes the count fails the comparison.
    int bad = -1;
    // takeHexFrame changes its argument, so hexText is compared afterwards with what should be
    // left.
    QCOMPARE(takeHexFrame(hexText, &bad), frame);
    QCOMPARE(bad, badPairs);
    QCOMPARE(hexText, left);
}

// zigbeeWriteCommand splits "AT+<command>=<value>" into the command and the raw value with its CR.
// It fills hexText only when the command has a write form and the value fits it. For the PAN ID,
// "12AB" becomes FC 02 91 01 12 AB, whose sum 589 = 0x24D gives the checksum 4D.
void tst_Zigbee::writeCommand_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("rawValue");
    QTest::addColumn<QByteArray>("wire");

    // wire: the bytes that go out; empty when nothing is sent.
    QTest::newRow("pan id: value as hex")
        << QByteArray("AT+fc009103a3b3=12AB\r") << QByteArray("fc009103a3b3")
        << QByteArray("12AB\r") << hex("fc02910112ab4d");
    // A one-byte value sits between FC 01 91 0C and 1A; for 5 the sum is 441 = 0x1B9, so the
    // checksum is B9.
    QTest::newRow("one byte 5") << QByteArray("AT+fc00910d342b=5\r") << QByteArray("fc00910d342b")
                                << QByteArray("5\r") << hex("fc01910c051ab9");
    QTest::newRow("one byte 26") << QByteArray("AT+fc00910d342b=26\r") << QByteArray("fc00910d342b")
                                 << QByteArray("26\r") << hex("fc01910c1a1ace");
    QTest::newRow("one byte 255") << QByteArray("AT+fc00910d342b=255\r")
                                  << QByteArray("fc00910d342b") << QByteArray("255\r")
                                  << hex("fc01910cff1ab3");
    // Values from -128 to 255 are taken, a negative one as its two's complement: -56 goes out as
    // C8, the same byte as 200.
    QTest::newRow("one byte negative as read back")
        << QByteArray("AT+fc00910d342b=-56\r") << QByteArray("fc00910d342b") << QByteArray("-56\r")
        << hex("fc01910cc81a7c");
    // 256 and -129 fall outside that range and a non-number is refused too: hexText stays empty.
    QTest::newRow("one byte above 255: nothing")
        << QByteArray("AT+fc00910d342b=256\r") << QByteArray("fc00910d342b") << QByteArray("256\r")
        << QByteArray();
    QTest::newRow("one byte below -128: nothing")
        << QByteArray("AT+fc00910d342b=-129\r") << QByteArray("fc00910d342b")
        << QByteArray("-129\r") << QByteArray();
    QTest::newRow("one byte not a number: nothing")
        << QByteArray("AT+fc00910d342b=x\r") << QByteArray("fc00910d342b") << QByteArray("x\r")
        << QByteArray();
    // Each role has its own fixed frame; the char sum wraps, so the expected checksum is its low
    // byte.
    QTest::newRow("Coordinator") << QByteArray("AT+fc00910bcbeb=Coordinator\r")
                                 << QByteArray("fc00910bcbeb") << QByteArray("Coordinator\r")
                                 << hex("fc009109a9c9") + char(0xFC + 0x91 + 0x09 + 0xA9 + 0xC9);
    QTest::newRow("Router") << QByteArray("AT+fc00910bcbeb=Router\r") << QByteArray("fc00910bcbeb")
                            << QByteArray("Router\r")
                            << hex("fc00910abada") + char(0xFC + 0x91 + 0x0A + 0xBA + 0xDA);
    // Role names are matched case-sensitively.
    QTest::newRow("role in other case: nothing")
        << QByteArray("AT+fc00910bcbeb=router\r") << QByteArray("fc00910bcbeb")
        << QByteArray("router\r") << QByteArray();
    // The short address is only ever read, so no frame is built for it.
    QTest::newRow("read-only command: nothing")
        << QByteArray("AT+fc009104c4d4=1\r") << QByteArray("fc009104c4d4") << QByteArray("1\r")
        << QByteArray();
    // The mode word picks the last byte: TRANS 00, shortaddr 02, MACaddr 03; any other word sends
    // nothing.
    QTest::newRow("TRANS") << QByteArray("AT+fc01916458=TRANS\r") << QByteArray("fc01916458")
                           << QByteArray("TRANS\r") << hex("fc0191645800") + char(0x4A);
    QTest::newRow("shortaddr") << QByteArray("AT+fc01916458=shortaddr\r")
                               << QByteArray("fc01916458") << QByteArray("shortaddr\r")
                               << hex("fc0191645802") + char(0x4C);
    QTest::newRow("MACaddr") << QByteArray("AT+fc01916458=MACaddr\r") << QByteArray("fc01916458")
                             << QByteArray("MACaddr\r") << hex("fc0191645803") + char(0x4D);
    QTest::newRow("mode unknown: nothing")
        << QByteArray("AT+fc01916458=OTHER\r") << QByteArray("fc01916458") << QByteArray("OTHER\r")
        << QByteArray();
    QTest::newRow("key") << QByteArray("AT+fc33d4a1a201=0A0B\r") << QByteArray("fc33d4a1a201")
                         << QByteArray("0A0B\r")
                         << hex("fc32c30a0b01") + char(0xFC + 0x32 + 0xC3 + 0x0A + 0x0B + 0x01);
    // 9600 adds two bytes after the prefix FC 01 91 06. 1200 and non-numbers leave the prefix
    // alone, whose checksum is FC+01+91+06 = 404 = 0x194, so 94.
    QTest::newRow("9600") << QByteArray("AT+fc019106=9600\r") << QByteArray("fc019106")
                          << QByteArray("9600\r") << hex("fc01910601f68b");
    QTest::newRow("1200: the prefix alone")
        << QByteArray("AT+fc019106=1200\r") << QByteArray("fc019106") << QByteArray("1200\r")
        << hex("fc01910694");
    QTest::newRow("rate not a number: the prefix alone")
        << QByteArray("AT+fc019106=fast\r") << QByteArray("fc019106") << QByteArray("fast\r")
        << hex("fc01910694");
    // Odd ends in 01 and Even in 02.
    QTest::newRow("Odd") << QByteArray("AT+fc01919e46=Odd\r") << QByteArray("fc01919e46")
                         << QByteArray("Odd\r")
                         << hex("fc01919e4601") + char(0xFC + 0x01 + 0x91 + 0x9E + 0x46 + 0x01);
    QTest::newRow("Even: the 02 form")
        << QByteArray("AT+fc01919e46=Even\r") << QByteArray("fc01919e46") << QByteArray("Even\r")
        << hex("fc01919e4602") + char(0xFC + 0x01 + 0x91 + 0x9E + 0x46 + 0x02);
    // A leading LF, left in the queue by the line before, is skipped before "AT+".
    QTest::newRow("LF of the line before is dropped")
        << QByteArray("\nAT+fc019106=9600\r") << QByteArray("fc019106") << QByteArray("9600\r")
        << hex("fc01910601f68b");
    // A command that is not one of the hex commands is split into its parts but gets no frame.
    QTest::newRow("other command: nothing")
        << QByteArray("AT+NAME=x\r") << QByteArray("NAME") << QByteArray("x\r") << QByteArray();
    // Without "=" the whole rest, CR included, is taken as the command, and neither value nor
    // frame follows.
    QTest::newRow("no equals sign: nothing")
        << QByteArray("AT+fc019106\r") << QByteArray("fc019106\r") << QByteArray() << QByteArray();
}

void tst_Zigbee::writeCommand()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, rawValue);
    QFETCH(QByteArray, wire);
    ZigbeeWrite write = zigbeeWriteCommand(line);
    QCOMPARE(write.command, command);
    QCOMPARE(write.rawValue, rawValue);
    // Only a non-empty hexText is framed, so an empty wire means nothing would be sent; comparing
    // the hex text makes a mismatch readable.
    const QByteArray sent =
        write.hexText.isEmpty() ? QByteArray() : takeHexFrame(write.hexText, nullptr);
    QCOMPARE(sent.toHex(), wire.toHex());
}

// In Read mode zigbeeDecide turns a burst into "AT+<command>:<value>\r" only when the bytes have
// the exact form of that command's reply; otherwise the decision is Unchanged with no line.
void tst_Zigbee::readReply_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QByteArray>("line");

    // line: the reply line the buffer becomes; empty when it stays unchanged.
    QTest::newRow("pan id") << QByteArray("fc009103a3b3") << hex("12ab")
                            << QByteArray("AT+fc009103a3b3:12AB\r");
    // The PAN ID reply is exactly two bytes, shown as upper-case hex; one or three bytes are no
    // reply.
    QTest::newRow("pan id too short") << QByteArray("fc009103a3b3") << hex("12") << QByteArray();
    QTest::newRow("pan id too long") << QByteArray("fc009103a3b3") << hex("12ab00") << QByteArray();
    // This reply is six bytes whose last is the value, read as signed: C8 = 200 − 256 = −56, 7F =
    // 127, 80 = −128.
    QTest::newRow("signed byte") << QByteArray("fc00910d342b") << hex("0102030405c8")
                                 << QByteArray("AT+fc00910d342b:-56\r");
    QTest::newRow("signed byte positive")
        << QByteArray("fc00910d342b") << hex("01020304057f") << QByteArray("AT+fc00910d342b:127\r");
    QTest::newRow("signed byte -128") << QByteArray("fc00910d342b") << hex("010203040580")
                                      << QByteArray("AT+fc00910d342b:-128\r");
    // "Coordi" and "Router" expand to the full role name; six other bytes still give a line, with
    // an empty value.
    QTest::newRow("Coordinator") << QByteArray("fc00910bcbeb") << QByteArray("Coordi")
                                 << QByteArray("AT+fc00910bcbeb:Coordinator\r");
    QTest::newRow("Router") << QByteArray("fc00910bcbeb") << QByteArray("Router")
                            << QByteArray("AT+fc00910bcbeb:Router\r");
    QTest::newRow("role unknown: empty value")
        << QByteArray("fc00910bcbeb") << QByteArray("coordi") << QByteArray("AT+fc00910bcbeb:\r");
    QTest::newRow("key") << QByteArray("fc33d4a1a201") << hex("0a0b")
                         << QByteArray("AT+fc33d4a1a201:0A0B\r");
    // Of four bytes, the third is the value.
    QTest::newRow("third byte") << QByteArray("fc0092a1b37d") << hex("0102ab03")
                                << QByteArray("AT+fc0092a1b37d:AB\r");
    QTest::newRow("short address")
        << QByteArray("fc009104c4d4") << hex("beef") << QByteArray("AT+fc009104c4d4:BEEF\r");
    // The MAC address is eight bytes shown as hex with a trailing space; seven bytes are no reply.
    QTest::newRow("MAC address") << QByteArray("fc009108a8b8") << hex("0011223344556677")
                                 << QByteArray("AT+fc009108a8b8:0011223344556677 \r");
    QTest::newRow("MAC address short")
        << QByteArray("fc009108a8b8") << hex("00112233445566") << QByteArray();
    // The rate is write-only, so even six bytes give no read line.
    QTest::newRow("write-only command")
        << QByteArray("fc019106") << hex("0102030405ff") << QByteArray();
    // An empty command, or one in upper case, matches no reply form.
    QTest::newRow("no command") << QByteArray() << hex("12ab") << QByteArray();
    QTest::newRow("command in other case")
        << QByteArray("FC009103A3B3") << hex("12ab") << QByteArray();
    // Bytes of the module's own alone: only a burst of exactly their length.
    QTest::newRow("signed byte with a stray byte")
        << QByteArray("fc00910d342b") << hex("5a1011121314c8") << QByteArray();
    // A two-byte reply given twice makes four bytes, which is not the two-byte form.
    QTest::newRow("pan id twice") << QByteArray("fc009103a3b3") << hex("12ab12ab") << QByteArray();
    QTest::newRow("MAC address twice")
        << QByteArray("fc009108a8b8") << hex("00112233445566770011223344556677") << QByteArray();
    // A role name is found wherever it starts.
    QTest::newRow("role after a stray byte") << QByteArray("fc00910bcbeb")
                                             << QByteArray("\x5a"
                                                           "Coordi")
                                             << QByteArray("AT+fc00910bcbeb:Coordinator\r");
    // Two roles of the same name give one line; two different roles, or seven bytes with neither,
    // give none.
    QTest::newRow("role twice") << QByteArray("fc00910bcbeb") << QByteArray("RouterRouter")
                                << QByteArray("AT+fc00910bcbeb:Router\r");
    QTest::newRow("both roles") << QByteArray("fc00910bcbeb") << QByteArray("CoordiRouter")
                                << QByteArray();
    QTest::newRow("no role, seven bytes")
        << QByteArray("fc00910bcbeb") << QByteArray("coordi!") << QByteArray();
}

void tst_Zigbee::readReply()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, rx);
    QFETCH(QByteArray, line);
    // Only the fields these rows need are set; the rest keep ZigbeeReplyState's defaults.
    ZigbeeReplyState state;
    state.zigbeeType = true;
    state.transferMode = TransferRead;
    state.command = command;
    const ZigbeeDecision decision = zigbeeDecide(rx, state);
    QCOMPARE(decision.reply, line.isEmpty() ? ZigbeeReply::Unchanged : ZigbeeReply::ReadValue);
    QCOMPARE(decision.line, line);
}

// In Write mode a burst that acknowledges the command becomes "ok\r", which matches a row's ackok
// "ok" (see engineTakesAReadReplyAsSuccess).
void tst_Zigbee::writeAcknowledgement_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<bool>("acknowledged");

    // Any two bytes acknowledge the PAN ID; three do not.
    QTest::newRow("pan id: any two bytes")
        << QByteArray("fc009103a3b3") << QByteArray("12AB") << hex("0000") << true;
    QTest::newRow("pan id: three bytes")
        << QByteArray("fc009103a3b3") << QByteArray("12AB") << hex("000000") << false;
    // The one-byte command is acknowledged by five bytes whose fifth is the value as a byte, so
    // "-56" and "200" both match C8.
    QTest::newRow("one byte echoed")
        << QByteArray("fc00910d342b") << QByteArray("5") << hex("0102030405") << true;
    QTest::newRow("one byte other value")
        << QByteArray("fc00910d342b") << QByteArray("6") << hex("0102030405") << false;
    QTest::newRow("one byte negative")
        << QByteArray("fc00910d342b") << QByteArray("-56") << hex("01020304c8") << true;
    QTest::newRow("one byte above 127")
        << QByteArray("fc00910d342b") << QByteArray("200") << hex("01020304c8") << true;
    // Found wherever it starts: a stray byte behind it or ahead of it.
    QTest::newRow("one byte, a stray byte after")
        << QByteArray("fc00910d342b") << QByteArray("5") << hex("010203040500") << true;
    // The five-byte run may follow a stray byte or be followed by one, but four bytes are too few.
    QTest::newRow("one byte, a stray byte before")
        << QByteArray("fc00910d342b") << QByteArray("5") << hex("000102030405") << true;
    QTest::newRow("one byte, the value too early")
        << QByteArray("fc00910d342b") << QByteArray("5") << hex("05010203") << false;
    // Each role has its own acknowledgement; any value other than "Coordinator" expects Router's.
    QTest::newRow("Coordinator") << QByteArray("fc00910bcbeb") << QByteArray("Coordinator")
                                 << hex("436f6f72643b0019") << true;
    QTest::newRow("Coordinator with Router reply")
        << QByteArray("fc00910bcbeb") << QByteArray("Coordinator") << hex("526f7574653b0019")
        << false;
    QTest::newRow("Router") << QByteArray("fc00910bcbeb") << QByteArray("Router")
                            << hex("526f7574653b0019") << true;
    QTest::newRow("any other role expects Router")
        << QByteArray("fc00910bcbeb") << QByteArray("x") << hex("526f7574653b0019") << true;
    // Mode and parity share one fixed five-byte acknowledgement; it is found wherever it starts,
    // even when repeated, but one wrong byte spoils it.
    QTest::newRow("mode") << QByteArray("fc01916458") << QByteArray("TRANS") << hex("060708090a")
                          << true;
    QTest::newRow("mode wrong reply")
        << QByteArray("fc01916458") << QByteArray("TRANS") << hex("060708090b") << false;
    // The key is acknowledged by bytes equal to its value, whatever the case of the typed hex.
    QTest::newRow("key equals value")
        << QByteArray("fc33d4a1a201") << QByteArray("0A0B") << hex("0a0b") << true;
    QTest::newRow("key typed in lower case")
        << QByteArray("fc33d4a1a201") << QByteArray("0a0b") << hex("0a0b") << true;
    QTest::newRow("key in mixed case")
        << QByteArray("fc33d4a1a201") << QByteArray("aB0c") << hex("ab0c") << true;
    QTest::newRow("key with other digits")
        << QByteArray("fc33d4a1a201") << QByteArray("0a0c") << hex("0a0b") << false;
    // The rate takes exactly six bytes of any kind; a seventh stray byte spoils it.
    QTest::newRow("rate: any six bytes")
        << QByteArray("fc019106") << QByteArray("9600") << hex("000000000000") << true;
    QTest::newRow("parity") << QByteArray("fc01919e46") << QByteArray("Odd") << hex("060708090a")
                            << true;
    // A read-only command has no acknowledgement at all.
    QTest::newRow("read-only command")
        << QByteArray("fc009104c4d4") << QByteArray() << hex("0000") << false;
    QTest::newRow("pan id twice") << QByteArray("fc009103a3b3") << QByteArray("12AB")
                                  << hex("12ab12ab") << false;
    QTest::newRow("rate with a stray byte")
        << QByteArray("fc019106") << QByteArray("9600") << hex("5a404142434445") << false;
    QTest::newRow("mode after a stray byte")
        << QByteArray("fc01916458") << QByteArray("TRANS") << hex("5a060708090a") << true;
    QTest::newRow("parity twice") << QByteArray("fc01919e46") << QByteArray("Odd")
                                  << hex("060708090a060708090a") << true;
    QTest::newRow("Router with a stray byte after")
        << QByteArray("fc00910bcbeb") << QByteArray("Router") << hex("526f7574653b00195a") << true;
    QTest::newRow("key after a stray byte")
        << QByteArray("fc33d4a1a201") << QByteArray("0A0B") << hex("5a0a0b") << true;
    // Twenty bytes in front push the acknowledgement past the longest burst the decoder looks at,
    // so it is not found.
    QTest::newRow("past the longest burst") << QByteArray("fc01916458") << QByteArray("TRANS")
                                            << QByteArray(20, 'x') + hex("060708090a") << false;
}

void tst_Zigbee::writeAcknowledgement()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, rx);
    QFETCH(bool, acknowledged);
    ZigbeeReplyState state;
    state.zigbeeType = true;
    state.transferMode = TransferWrite;
    state.command = command;
    state.value = value;
    const ZigbeeDecision decision = zigbeeDecide(rx, state);
    QCOMPARE(decision.reply,
             acknowledged ? ZigbeeReply::WriteAcknowledged : ZigbeeReply::Unchanged);
    QCOMPARE(decision.line, acknowledged ? QByteArray("ok\r") : QByteArray());
}

// The probe answer counts only while a scan is active and not in Communication mode. The device
// type does not matter, but a ZigBee read takes the bytes first and leaves them Unchanged.
void tst_Zigbee::probeAnswer_data()
{
    QTest::addColumn<bool>("communication");
    QTest::addColumn<bool>("zigbeeType");
    QTest::addColumn<int>("transferMode");
    QTest::addColumn<bool>("scanActive");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<ZigbeeReply>("reply");

    // The fixed answer to the probe; it is found wherever it starts, while five of its bytes are
    // not enough.
    const QByteArray answer = hex("0102030405ff");
    QTest::newRow("answer during the scan")
        << false << true << 0 << true << answer << ZigbeeReply::ProbeAnswered;
    QTest::newRow("any device type")
        << false << false << 0 << true << answer << ZigbeeReply::ProbeAnswered;
    QTest::newRow("DTU load still sees it")
        << false << false << int(TransferRead) << true << answer << ZigbeeReply::ProbeAnswered;
    QTest::newRow("no scan") << false << true << 0 << false << answer << ZigbeeReply::Unchanged;
    QTest::newRow("communication mode")
        << true << true << 0 << true << answer << ZigbeeReply::Unchanged;
    QTest::newRow("ZigBee read takes precedence")
        << false << true << int(TransferRead) << true << answer << ZigbeeReply::Unchanged;
    QTest::newRow("other bytes") << false << true << 0 << true << hex("0102030405fe")
                                 << ZigbeeReply::Unchanged;
    QTest::newRow("a stray byte after")
        << false << true << 0 << true << answer + '\r' << ZigbeeReply::ProbeAnswered;
    QTest::newRow("answered twice")
        << false << true << 0 << true << answer + answer << ZigbeeReply::ProbeAnswered;
    QTest::newRow("a stray byte before")
        << false << true << 0 << true << '\0' + answer << ZigbeeReply::ProbeAnswered;
    QTest::newRow("cut short") << false << true << 0 << true << answer.left(5)
                               << ZigbeeReply::Unchanged;
    // Communication mode also keeps a ZigBee read from being decoded.
    QTest::newRow("communication mode ZigBee read")
        << true << true << int(TransferRead) << false << hex("12ab") << ZigbeeReply::Unchanged;
}

void tst_Zigbee::probeAnswer()
{
    QFETCH(bool, communication);
    QFETCH(bool, zigbeeType);
    QFETCH(int, transferMode);
    QFETCH(bool, scanActive);
    QFETCH(QByteArray, rx);
    QFETCH(ZigbeeReply, reply);
    ZigbeeReplyState state;
    state.communicationMode = communication;
    state.zigbeeType = zigbeeType;
    state.transferMode = transferMode;
    state.scanActive = scanActive;
    // A PAN ID command is set so that the ZigBee-read rows have a command to decide for.
    state.command = "fc009103a3b3";
    QCOMPARE(zigbeeDecide(rx, state).reply, reply);
}

void tst_Zigbee::probedRate()
{
    // zigbeeProbedRate(i) gives entry i − 1 of this list, so steps 1 and 7 give 2400 and 115200,
    // and steps 0 and 8 give nothing.
    QCOMPARE(zigbeeBaudRates(),
             QStringList({"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    // The rate is the one the last probe went out at; before the first step
    // there is none.
    QCOMPARE(zigbeeProbedRate(0), QString());
    QCOMPARE(zigbeeProbedRate(1), QStringLiteral("2400"));
    QCOMPARE(zigbeeProbedRate(7), QStringLiteral("115200"));
    QCOMPARE(zigbeeProbedRate(8), QString());
}

void tst_Zigbee::replyWindow_data()
{
    QTest::addColumn<QStringList>("steps");

    // Reads at 9600 baud on line A. Steps: "open <command>" (its frame goes
    // out: a first try, or a resend of the same command), "close" (the
    // engine has given the row up), "cut" (the port is closed), "line <name>"
    // (the port is opened on that line), "wait <ms>", "queued" (the port still holds bytes of the
    // frame), "bytes <hex>" (arrive now), "quiet <reply line, or - for none>"
    // (the line stays quiet until the bytes are judged), "ticks <count>".
    const QString key = QStringLiteral("AT+fc33d4a1a201:3C4D");
    // The short address's reply has the same two-byte form as the key's, so only timing can tell
    // the two apart.
    const QString shortAddress = QStringLiteral("AT+fc009104c4d4:BEEF");
    QTest::newRow("a reply") << QStringList{"open fc33d4a1a201", "wait 10", "bytes 3c4d",
                                            "quiet " + key};
    // A pseudo-terminal, or a USB module that ignores the rate.
    QTest::newRow("a reply as soon as the frame is handed over")
        << QStringList{"open fc33d4a1a201", "bytes 3c4d", "quiet " + key};
    // The 3C already under way and the 4D after the frame are judged as one burst and answer
    // nothing; the clean reply that follows settles the key.
    QTest::newRow("bytes already under way when the frame goes out")
        << QStringList{"bytes 3c", "wait 1",  "open fc33d4a1a201", "bytes 4d",
                       "quiet -",  "wait 10", "bytes 3c4d",        "quiet " + key};
    // Bytes that arrive while the frame is still queued cannot answer it; the same reply 2 ms
    // later is taken.
    QTest::newRow("bytes while the frame is still queued")
        << QStringList{"open fc33d4a1a201", "wait 20", "queued",     "bytes 3c4d",
                       "quiet -",           "wait 2",  "bytes 3c4d", "quiet " + key};
    // A stray 5A beside a two-byte reply spoils it.
    QTest::newRow("a stray byte beside the reply")
        << QStringList{"open fc33d4a1a201", "wait 10", "bytes 5a3c4d", "quiet -"};
    // After close the window awaits nothing, so a reply gives no line.
    QTest::newRow("a reply the engine no longer awaits")
        << QStringList{"open fc33d4a1a201", "close", "wait 10", "bytes 3c4d", "quiet -"};
    // The key was given up unanswered, so the next two-byte burst is taken as its late reply and
    // dropped; only the burst after that answers the short address.
    QTest::newRow("the late reply of the row before") << QStringList{
        "open fc33d4a1a201", "close",   "open fc009104c4d4", "wait 10",
        "bytes 3c4d",        "quiet -", "bytes beef",        "quiet " + shortAddress};
    // The first try's reply settles the key after the resend. The resend's own reply, arriving
    // while the short address is awaited, is then dropped.
    QTest::newRow("a late reply answers the resend, whose reply then comes late") << QStringList{
        "open fc33d4a1a201",    "open fc33d4a1a201", "wait 10",    "bytes 3c4d", "quiet " + key,
        "open fc009104c4d4",    "wait 10",           "bytes 3c4d", "quiet -",    "bytes beef",
        "quiet " + shortAddress};
    // A reply whose first byte came before the resend belongs to the first try; the resend's reply
    // then comes late and is dropped.
    QTest::newRow("a reply under way at the resend is the earlier try's")
        << QStringList{"open fc33d4a1a201",
                       "wait 10",
                       "bytes 3c",
                       "open fc33d4a1a201",
                       "bytes 4d",
                       "quiet " + key,
                       "wait 10",
                       "bytes 3c4d",
                       "quiet -",
                       "open fc009104c4d4",
                       "wait 10",
                       "bytes beef",
                       "quiet " + shortAddress};
    // The key's reply may still come: the short address cannot be told from it.
    QTest::newRow("a try answered in no form gives nothing up")
        << QStringList{"open fc33d4a1a201", "wait 10", "bytes 5a3c4d", "quiet -", "close",
                       "open fc009104c4d4", "wait 10", "bytes beef",   "quiet -"};
    // A lone 5A is no reply, so the key's late reply is still owed, and the next 3C4D, even 30 ms
    // on, is dropped as that reply.
    QTest::newRow("a stray byte on its own gives nothing up")
        << QStringList{"open fc33d4a1a201",
                       "close",
                       "open fc009104c4d4",
                       "wait 10",
                       "bytes 5a",
                       "quiet -",
                       "wait 30",
                       "bytes 3c4d",
                       "quiet -",
                       "bytes beef",
                       "quiet " + shortAddress};
    // Six bytes equal to the last row's reply, arriving while the role is awaited, are not taken
    // as the role's; the role's own reply then settles it.
    QTest::newRow("a repeat of the last reply is not the next row's")
        << QStringList{"open fc00910d342b",  "wait 10",
                       "bytes 1011121314c8", "quiet AT+fc00910d342b:-56",
                       "open fc00910bcbeb",  "wait 10",
                       "bytes 1011121314c8", "quiet -",
                       "bytes 436f6f726469", "quiet AT+fc00910bcbeb:Coordinator"};
    // Six bytes of the power read's own may spell a role: the role's reply.
    QTest::newRow("a fixed text is no bytes of another row's own")
        << QStringList{"open fc00910d342b",  "close",
                       "open fc00910bcbeb",  "wait 10",
                       "bytes 436f6f726469", "quiet AT+fc00910bcbeb:Coordinator"};
    // The same reply twice in one burst still counts as that reply.
    QTest::newRow("a reply given twice in one burst")
        << QStringList{"open fc33d4a1a201", "wait 10", "bytes 3c4d3c4d", "quiet " + key};
    // A key reply given twice is not read as the four bytes of the third-byte read that follows;
    // that read's own reply then shows 0B.
    QTest::newRow("a reply given twice is not a longer reply of the next row") << QStringList{
        "open fc33d4a1a201", "close",   "open fc0092a1b37d", "wait 10",
        "bytes 3c4d3c4d",    "quiet -", "bytes 20210b22",    "quiet AT+fc0092a1b37d:0B"};
    // Reopening line A keeps the key's owed reply, so 3C4D is still dropped.
    QTest::newRow("a reopening on the same line keeps what is owed") << QStringList{
        "open fc33d4a1a201", "close",   "line A",     "open fc009104c4d4",    "wait 10",
        "bytes 3c4d",        "quiet -", "bytes beef", "quiet " + shortAddress};
    // Line B starts owing nothing, so BEEF is taken at once; back on line A the key's reply is
    // still owed.
    QTest::newRow("each line keeps its own") << QStringList{"open fc33d4a1a201",
                                                            "close",
                                                            "line B",
                                                            "open fc009104c4d4",
                                                            "wait 10",
                                                            "bytes beef",
                                                            "quiet " + shortAddress,
                                                            "line A",
                                                            "open fc009103a3b3",
                                                            "wait 10",
                                                            "bytes 3c4d",
                                                            "quiet -",
                                                            "bytes 5a17",
                                                            "quiet AT+fc009103a3b3:5A17"};
    // Of a reply cut short, the beginning is known: what begins otherwise is
    // another's.
    QTest::newRow("a reply cut by a close") << QStringList{"open fc00910d342b",
                                                           "wait 10",
                                                           "bytes 1011121314c8",
                                                           "quiet AT+fc00910d342b:-56",
                                                           "open fc00910bcbeb",
                                                           "wait 10",
                                                           "bytes 436f",
                                                           "cut",
                                                           "close",
                                                           "line A",
                                                           "open fc00910d342b",
                                                           "wait 10",
                                                           "bytes 1011121314c8",
                                                           "quiet AT+fc00910d342b:-56"};
    // The cut 3C began a key reply, so a 3C4D on the reopened line still counts as the key's and
    // is dropped.
    QTest::newRow("the rest of a row cut by a close is still its own")
        << QStringList{"open fc33d4a1a201",
                       "wait 10",
                       "bytes 3c",
                       "cut",
                       "close",
                       "line A",
                       "open fc009104c4d4",
                       "wait 10",
                       "bytes 3c4d",
                       "quiet -",
                       "bytes beef",
                       "quiet " + shortAddress};
    // A resend still queued has not gone out, so a reply now answers the first frame.
    QTest::newRow("a resend still queued leaves the first frame's reply")
        << QStringList{"open fc33d4a1a201", "wait 10",     "open fc33d4a1a201", "queued",
                       "bytes 3c4d",        "quiet " + key};
    // The key's frame follows the role's; once the key is answered, the role's frame is owed
    // nothing, and the role's next frame settles it.
    QTest::newRow("an answer to a later frame: none to an earlier one follows") << QStringList{
        "open fc00910bcbeb", "open fc33d4a1a201",  "wait 10",
        "bytes 3c4d",        "quiet " + key,       "open fc00910bcbeb",
        "wait 10",           "bytes 436f6f726469", "quiet AT+fc00910bcbeb:Coordinator"};
    // However late it comes, the reply of a row given up settles no other.
    QTest::newRow("a late reply is told apart however late") << QStringList{
        "open fc33d4a1a201", "close",   "open fc009104c4d4", "ticks 5000",           "wait 10",
        "bytes 3c4d",        "quiet -", "bytes beef",        "quiet " + shortAddress};
    // Each of the two tries owes a reply: two 3C4D bursts are dropped before BEEF settles the
    // short address.
    QTest::newRow("the late replies of every try of the row before")
        << QStringList{"open fc33d4a1a201",
                       "open fc33d4a1a201",
                       "close",
                       "open fc009104c4d4",
                       "wait 10",
                       "bytes 3c4d",
                       "quiet -",
                       "bytes 3c4d",
                       "quiet -",
                       "bytes beef",
                       "quiet " + shortAddress};
}

// Runs the steps against one window in simulated time, with no sleeping; line A is opened at 9600
// first.
void tst_Zigbee::replyWindow()
{
    QFETCH(QStringList, steps);
    constexpr qint32 rate = 9600;
    ZigbeeReplyWindow window;
    window.lineOpened(QStringLiteral("A"), rate);
    // Time is in nanoseconds: "wait 10" adds 10 × 1 000 000.
    qint64 now = 1000000000;
    for (const QString &step : std::as_const(steps)) {
        const QString what = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (what == QLatin1String("open")) {
            ZigbeeReplyState state;
            state.zigbeeType = true;
            state.transferMode = TransferRead;
            state.command = arg.toLatin1();
            // Every "open" is a ZigBee read of the step's command.
            window.open(state, now, 100);
        } else if (what == QLatin1String("close")) {
            window.close();
        } else if (what == QLatin1String("cut")) {
            window.lineClosed();
            // Closing the line drops whatever bytes were held.
            QVERIFY(window.bytes().isEmpty());
        } else if (what == QLatin1String("line")) {
            window.lineOpened(arg, rate);
        } else if (what == QLatin1String("wait")) {
            now += arg.toLongLong() * 1000000;
        } else if (what == QLatin1String("queued")) {
            window.framePending(now);
        } else if (what == QLatin1String("bytes")) {
            // Each byte is stamped with the current time, so the bytes of one step arrive
            // together.
            for (const char byte : QByteArray::fromHex(arg.toLatin1()))
                window.take(byte, now);
        } else if (what == QLatin1String("quiet")) {
            QByteArray line;
            // Runs exactly the ticks the decoder waits at this rate and keeps the line of the last
            // decision that was not Unchanged.
            for (int tick = 0; tick < zigbeeQuietTicks(rate); ++tick) {
                const ZigbeeDecision decision = window.tick();
                if (decision.reply != ZigbeeReply::Unchanged)
                    line = decision.line;
            }
            // After the quiet ticks the window must have judged and dropped every byte it held.
            QVERIFY(window.bytes().isEmpty());
            QCOMPARE(QString::fromLatin1(line),
                     arg == QLatin1String("-") ? QString() : arg + QLatin1Char('\r'));
        } else if (what == QLatin1String("ticks")) {
            // Each of these ticks must decide nothing, however many there are.
            for (int tick = 0; tick < arg.toInt(); ++tick)
                QCOMPARE(window.tick().reply, ZigbeeReply::Unchanged);
        } else {
            // An unknown step fails the test, naming the step.
            QFAIL(qPrintable(step));
        }
    }
}

// The window zigbeeWindow builds by default is a ZigBee device with the ZB01 model and 9600 in the
// rate row, the values later tests start from.
void tst_Zigbee::windowShowsZigbeeModel()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    QCOMPARE(window->ui->comboBox_7->currentIndex(), int(ZigBeeDevice));
    QCOMPARE(window->ui->comboBox_8->currentText(), QStringLiteral("ZB01"));
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), QStringLiteral("9600"));
}

// after: what rxBuffer holds once the line has gone quiet, either the reply line or nothing.
void tst_Zigbee::decodeReadReply_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("pan id") << QByteArray("fc009103a3b3") << hex("12ab")
                            << QByteArray("AT+fc009103a3b3:12AB\r");
    QTest::newRow("signed byte") << QByteArray("fc00910d342b") << hex("0000000000c8")
                                 << QByteArray("AT+fc00910d342b:-56\r");
    QTest::newRow("MAC address") << QByteArray("fc009108a8b8") << hex("0011223344556677")
                                 << QByteArray("AT+fc009108a8b8:0011223344556677 \r");
    // The bytes are the decoder's; the engine's line reader gets none of them.
    QTest::newRow("incomplete") << QByteArray("fc009108a8b8") << hex("00112233") << QByteArray();
    QTest::newRow("a stray byte after")
        << QByteArray("fc009103a3b3") << hex("12ab5a") << QByteArray();
}

// With no transmit, the test sets the command and opens the reply window itself.
void tst_Zigbee::decodeReadReply()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, rx);
    QFETCH(QByteArray, after);
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->transferMode = TransferRead;
    window->zigbeeCommand = command;
    window->awaitZigbeeReply();
    receive(*window, rx);
    // The decoder holds every byte rather than leaving it in rxBuffer until the line goes quiet.
    QVERIFY(window->rxBuffer.isEmpty());
    lineQuiet(*window);
    QCOMPARE(window->rxBuffer, after);
}

void tst_Zigbee::decodeWriteAcknowledgement()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->transferMode = TransferWrite;
    window->zigbeeCommand = "fc00910d342b";
    window->zigbeeValue = "5\r";
    // The value still carries its CR, as the write line gave it (see writeParameterWithoutPort).
    window->awaitZigbeeReply();
    receive(*window, hex("01020304"));
    // By the time the first bytes are decoded, the value has lost its CR.
    QCOMPARE(window->zigbeeValue, QByteArray("5"));
    QVERIFY(window->rxBuffer.isEmpty());
    receive(*window, hex("05"));
    // Judged once the line has gone quiet after the burst.
    QVERIFY(window->rxBuffer.isEmpty());
    lineQuiet(*window);
    QCOMPARE(window->rxBuffer, QByteArray("ok\r"));
    // The judged acknowledgement closes the window.
    QVERIFY(!window->zigbeeReply.isOpen());
    // Once recognised, the reply is not recognised again.
    window->rxBuffer.clear();
    // The same burst again finds the window closed and gives no second "ok".
    receive(*window, hex("0102030405"));
    lineQuiet(*window);
    QVERIFY(window->rxBuffer.isEmpty());
}

void tst_Zigbee::decodeAwaitsAFrame()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->transferMode = TransferRead;
    window->zigbeeCommand = "fc009103a3b3";
    // No frame went out: the bytes answer nothing, and are no text either.
    receive(*window, hex("12ab"));
    lineQuiet(*window);
    QVERIFY(window->rxBuffer.isEmpty());
    // The bytes reached neither rxBuffer nor the row, which keeps the model file's 1234.
    QCOMPARE(valueOf(*window, QStringLiteral("fc009103a3b3")), QStringLiteral("1234"));

    // Past the longest burst nothing is recognised, and the bytes stop growing.
    window->transferMode = TransferWrite;
    window->zigbeeCommand = "fc019106";
    window->awaitZigbeeReply();
    // A hundred bytes are fed, but the window holds no more than ZigbeeLongestBurst + 1 of them.
    receive(*window, QByteArray(100, 'x'));
    QCOMPARE(window->zigbeeReply.bytes().size(), ZigbeeLongestBurst + 1);
    lineQuiet(*window);
    QVERIFY(window->rxBuffer.isEmpty());
    // An unrecognised burst leaves the window open for a reply yet to come.
    QVERIFY(window->zigbeeReply.isOpen());
}

// The reply is fed bytesPerTick at a time, each chunk followed by a full tick, so the decoder must
// keep a reply across ticks.
void tst_Zigbee::replySpanningTicks_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("bytesPerTick");
    QTest::addColumn<QString>("shown");

    const QString power = QStringLiteral("fc00910d342b");
    const QByteArray read = "AT+fc00910d342b?\r\n";
    // Six bytes whose last, C8, reads as −56.
    const QByteArray reply = hex("1011121314c8");
    QTest::newRow("read, a byte a tick")
        << int(TransferRead) << power << read << reply << 1 << "-56";
    QTest::newRow("read, two bytes a tick")
        << int(TransferRead) << power << read << reply << 2 << "-56";
    // All six bytes in a single tick.
    QTest::newRow("read, in one tick") << int(TransferRead) << power << read << reply << 6 << "-56";
    // A NUL and a CR among the bytes: no line ends at them.
    QTest::newRow("read of the MAC address, a byte a tick")
        << int(TransferRead) << QStringLiteral("fc009108a8b8") << QByteArray("AT+fc009108a8b8?\r\n")
        << hex("000d223344556677") << 1 << "000D223344556677 ";
    // The acknowledgement settles the write; the row keeps its value.
    QTest::newRow("write, a byte a tick")
        << int(TransferWrite) << power << QByteArray("AT+fc00910d342b=-56\r\n") << hex("30313233c8")
        << 1 << "5";
}

void tst_Zigbee::replySpanningTicks()
{
    QFETCH(int, transfer);
    QFETCH(QString, command);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reply);
    QFETCH(int, bytesPerTick);
    QFETCH(QString, shown);
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->transferMode = transfer;
    window->commandQueue = line;
    window->runCommandEngine();
    // The engine has sent the line and now awaits its reply.
    QCOMPARE(window->awaitingReply, 1);
    // The frame goes out as the tick's transmit sends it (there is no port).
    if (transfer == TransferWrite) {
        // Write: zigbeeWriteParameter consumes txBuffer and records the command and the value, as
        // the tick's transmit would.
        window->zigbeeWriteParameter();
    } else {
        // Read: the transmit would set the command and empty txBuffer; with no port the test does
        // both.
        window->zigbeeCommand = command.toLatin1();
        window->txBuffer.clear();
    }
    window->awaitZigbeeReply();

    // Each chunk is followed by one tick, in which the decoder looks and the engine steps.
    for (qsizetype at = 0; at < reply.size(); at += bytesPerTick) {
        receive(*window, reply.mid(at, bytesPerTick));
        tick(*window);
    }
    // The line then stays quiet long enough for the decoder to judge the burst.
    for (int quiet = 0; quiet < zigbeeQuietTicks(0); ++quiet)
        tick(*window);
    // The row settled at its first try: nothing awaited, no error, no retry, and neither a current
    // line nor a reply line left.
    QCOMPARE(window->awaitingReply, 0);
    QCOMPARE(window->replyError, int(NoReplyError));
    QCOMPARE(window->retryCount, 0);
    QVERIFY(window->currentCommandLine.isEmpty());
    QVERIFY(window->replyLine.isEmpty());
    // A read shows the decoded value; a write leaves the row's 5 as it was.
    QCOMPARE(valueOf(*window, command), shown);
}

// The probe row queues no line; the scan's state is set by hand and the probe frame sent directly.
void tst_Zigbee::replySpanningTicksOverThePty_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");

    QTest::newRow("read") << int(TransferRead) << QByteArray("AT+fc00910d342b?\r\n")
                          << hex("1011121314c8") << "fc00910d342b"
                          << "-56";
    QTest::newRow("write") << int(TransferWrite) << QByteArray("AT+fc00910d342b=-56\r\n")
                           << hex("30313233c8") << "fc00910d342b"
                           << "5";
    // No line: the scan's step sent the probe at the third rate.
    QTest::newRow("probe") << int(TransferNone) << QByteArray() << hex("0102030405ff") << "fc019106"
                           << "9600";
}

// The test plays the module itself, a byte a tick, and runs the ticks.
void tst_Zigbee::replySpanningTicksOverThePty()
{
    QFETCH(int, transfer);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(QString, shown);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    auto window = zigbeeWindow(folder);
    const QString rate = QStringLiteral("9600");
    QVERIFY(window->openSerialPort(pty.slavePath(), rate, QStringLiteral("8"),
                                   QStringLiteral("None"), QStringLiteral("1"),
                                   QStringLiteral("None"), 0));
    // From here the test runs every tick itself.
    window->pollTimer->stop();
    // Each tick is the window's serialTimerOut slot, called by name.
    auto tickOnce = [&] { return invoke(*window, "serialTimerOut"); };
    if (line.isEmpty()) {
        window->baudScanActive = 1;
        // Index 3 stands for a step whose probe went out at 9600, the third rate; the answer
        // writes that rate into the rate row.
        window->baudScanIndex = 3;
        // ZigbeeProbeCommand is copied because sendHexWithChecksum consumes the text it is given.
        QByteArray probe(ZigbeeProbeCommand);
        window->sendHexWithChecksum(probe);
    } else {
        window->transferMode = transfer;
        window->commandQueue = line;
    }
    // The frame goes out at the tick's next transmit.
    for (int ticks = 0; pty.received().size() < 7 && ticks < 100; ++ticks)
        QVERIFY(tickOnce());
    // Seven bytes: six command bytes and their checksum. The sleep that follows allows twice the 7
    // × 10 bits at 9600 baud, 140000 / 9600 = 14 ms in integer division, plus 1 ms.
    QCOMPARE(pty.received().size(), 7);
    // Past the time the frame takes to reach the module.
    QThread::msleep(2 * 7 * 10 * 1000 / rate.toInt() + 1);

    for (const char byte : reply) {
        // Each byte is written, and events are pumped until the port reports it, so every tick
        // sees exactly one more byte.
        const qint64 before = window->serialPort->bytesAvailable();
        QVERIFY(pty.write(QByteArray(1, byte)));
        QVERIFY(PtyPair::pumpUntil([&] { return window->serialPort->bytesAvailable() > before; }));
        QVERIFY(tickOnce());
        // The bytes never reach rxBuffer as text while the reply is still incomplete.
        QVERIFY(window->rxBuffer.isEmpty());
    }
    // At 9600 the quiet wait takes the port's rate into account.
    for (int quiet = 0; quiet < zigbeeQuietTicks(rate.toInt()); ++quiet)
        QVERIFY(tickOnce());
    QCOMPARE(window->awaitingReply, 0);
    QCOMPARE(window->replyError, int(NoReplyError));
    // For the probe row the answer ends the scan; the other rows leave no scan running either.
    QCOMPARE(window->baudScanActive, 0);
    QCOMPARE(valueOf(*window, command), shown);
}

void tst_Zigbee::timeoutWaitsForABurst()
{
    TestFolder folder;
    auto window = awaitingPowerRead(folder);
    QCOMPARE(window->awaitingReply, 1);
    const QByteArray reply = hex("1011121314c8");

    // Half the reply, and the time-out falls due: it waits while the bytes
    // come, as they may be the reply.
    receive(*window, reply.left(3));
    tick(*window);
    // Forces the time-out to fall due on the next tick.
    window->replyTimeoutCountdown = 1;
    tick(*window);
    // With bytes still coming in, the due time-out neither retries nor ends the wait.
    QCOMPARE(window->retryCount, 0);
    QCOMPARE(window->awaitingReply, 1);
    // Quiet: three bytes are no reply, and the try times out.
    for (int quiet = 0; quiet < zigbeeQuietTicks(0); ++quiet)
        tick(*window);
    // Once the line is quiet, three bytes are judged to be no reply, and the first retry is
    // counted.
    QCOMPARE(window->retryCount, 1);
    // The resend is put back into txBuffer as the line without its LF.
    QCOMPARE(window->txBuffer, QByteArray("AT+fc00910d342b?\r"));
    // The rest of that reply is no reply either.
    receive(*window, reply.mid(3));
    // The last three bytes alone are no reply either; they reach neither rxBuffer nor the row,
    // which keeps the model file's 5.
    QVERIFY(window->rxBuffer.isEmpty());
    for (int quiet = 0; quiet < zigbeeQuietTicks(0); ++quiet)
        tick(*window);
    QCOMPARE(window->awaitingReply, 1);
    QCOMPARE(valueOf(*window, QStringLiteral("fc00910d342b")), QStringLiteral("5"));

    // The resend's frame goes out and its reply comes whole.
    window->txBuffer.clear();
    // The test plays the transmit: txBuffer is emptied and the window reopened for the resend.
    window->awaitZigbeeReply();
    receive(*window, reply);
    for (int quiet = 0; quiet < zigbeeQuietTicks(0); ++quiet)
        tick(*window);
    // The whole reply to the resend settles the row with −56.
    QCOMPARE(window->awaitingReply, 0);
    QCOMPARE(valueOf(*window, QStringLiteral("fc00910d342b")), QStringLiteral("-56"));
}

// The first try's reply comes after its time-out, before the resend has gone
// out: it settles the row, and the resend stays unsent.
void tst_Zigbee::lateReplyBeforeTheResend()
{
    TestFolder folder;
    auto window = awaitingPowerRead(folder);
    // The first try's time-out falls due on this tick, before any byte has come.
    window->replyTimeoutCountdown = 1;
    tick(*window);
    // The retry is counted and the resend line waits in txBuffer.
    QCOMPARE(window->retryCount, 1);
    QCOMPARE(window->txBuffer, QByteArray("AT+fc00910d342b?\r"));
    receive(*window, hex("1011121314c8"));
    for (int quiet = 0; quiet < zigbeeQuietTicks(0); ++quiet)
        tick(*window);
    QCOMPARE(window->awaitingReply, 0);
    // The late reply settles the row and clears the retry count.
    QCOMPARE(window->retryCount, 0);
    QCOMPARE(valueOf(*window, QStringLiteral("fc00910d342b")), QStringLiteral("-56"));
    // Nothing more is queued: the LF behind the line at most.
    QVERIFY(window->txBuffer.isEmpty() || window->txBuffer == "\n");
}

void tst_Zigbee::decodeLeavesOtherTypesAlone()
{
    TestFolder folder;
    // The second argument false gives a DTU device.
    auto window = zigbeeWindow(folder, false);
    QCOMPARE(window->ui->comboBox_7->currentIndex(), int(DtuDevice));
    window->transferMode = TransferRead;
    window->zigbeeCommand = "fc009103a3b3";
    window->awaitZigbeeReply();
    receive(*window, hex("12ab"));
    lineQuiet(*window);
    // For a DTU the bytes stay in rxBuffer as they came, for the engine's line reader.
    QCOMPARE(window->rxBuffer, hex("12ab"));

    window->transferMode = TransferWrite;
    window->zigbeeValue = "5\r";
    window->zigbeeDecodeReply();
    // The decoder leaves the write value as it is, CR included.
    QCOMPARE(window->zigbeeValue, QByteArray("5\r"));
}

void tst_Zigbee::decodeLeavesTheTablesAlone()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder, false);
    QVERIFY(!window->parameterModels.isEmpty());
    QSignalSpy resets(window->parameterModels.first(), &QAbstractItemModel::modelReset);
    // In both modes a DTU's text neither marks the tables for a refresh nor resets the first
    // model.
    for (int mode : {Configuration, Communication}) {
        window->workMode = mode;
        window->rxBuffer = "x";
        window->zigbeeDecodeReply();
        QVERIFY(!window->tableRefreshDue);
    }
    QCOMPARE(resets.count(), 0);
}

void tst_Zigbee::tickRefreshesOnlyChangedTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::newRow("DTU, Configuration") << int(DtuDevice) << int(Configuration);
    QTest::newRow("DTU, Communication") << int(DtuDevice) << int(Communication);
    QTest::newRow("ZigBee, Configuration") << int(ZigBeeDevice) << int(Configuration);
    QTest::newRow("ZigBee, Communication") << int(ZigBeeDevice) << int(Communication);
}

// A refresh resets the tables, which closes an open cell editor: bytes that
// change no row leave them alone, and a row the bytes change is shown once.
void tst_Zigbee::tickRefreshesOnlyChangedTables()
{
    QFETCH(int, type);
    QFETCH(int, mode);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    auto window = zigbeeWindow(folder, type == ZigBeeDevice);
    QVERIFY(window->openSerialPort(pty.slavePath(), QStringLiteral("9600"), QStringLiteral("8"),
                                   QStringLiteral("None"), QStringLiteral("1"),
                                   QStringLiteral("None"), 0));
    // From here the test runs the ticks itself.
    window->pollTimer->stop();
    window->workMode = mode;
    QVERIFY(!window->parameterModels.isEmpty());
    QSignalSpy resets(window->parameterModels.first(), &QAbstractItemModel::modelReset);
    // Twice the quiet wait at 9600, so every burst has been judged before the counts are checked.
    auto tickUntilQuiet = [&] {
        for (int tick = 0; tick < 2 * zigbeeQuietTicks(9600); ++tick)
            QVERIFY(invoke(*window, "serialTimerOut"));
    };

    // A text line and 64 more bytes, none of which changes a row.
    const QByteArray bytes = "+CSQ: 20,99\r\n" + QByteArray(64, 'x');
    QVERIFY(pty.write(bytes));
    QTRY_VERIFY_WITH_TIMEOUT(window->serialPort->bytesAvailable() >= bytes.size(), 20000);
    tickUntilQuiet();
    // Every byte is counted as received, whatever the decoder makes of it.
    QCOMPARE(window->receivedByteCount, int(bytes.size()));
    QCOMPARE(resets.count(), 0);
    // The probe part runs only for a ZigBee device in Configuration mode.
    if (type != ZigBeeDevice || mode != Configuration)
        return;

    // The scan's probe answer writes the rate into its rows.
    window->baudScanActive = 1;
    // Index 3: the probe counts as sent at 9600, the third rate.
    window->baudScanIndex = 3;
    QByteArray probe(ZigbeeProbeCommand);
    window->sendHexWithChecksum(probe);
    // Past the time the frame takes to reach the module.
    QThread::msleep(2 * 7 * 10 * 1000 / 9600 + 1);
    QVERIFY(pty.write(hex("0102030405ff")));
    QTRY_VERIFY_WITH_TIMEOUT(window->serialPort->bytesAvailable() >= 6, 20000);
    tickUntilQuiet();
    QCOMPARE(window->baudScanActive, 0);
    // Writing the answer's rate into the rate row resets the tables exactly once, and no refresh
    // is left due.
    QCOMPARE(resets.count(), 1);
    QVERIFY(!window->tableRefreshDue);
}

void tst_Zigbee::engineTakesAReadReplyAsSuccess_data()
{
    QTest::addColumn<bool>("zigbeeType");
    QTest::addColumn<int>("transfer");
    QTest::addColumn<bool>("settles");

    // The row's ackok is "ok", which no read reply carries.
    QTest::newRow("ZigBee read") << true << int(TransferRead) << true;
    QTest::newRow("ZigBee write") << true << int(TransferWrite) << false;
    QTest::newRow("DTU read") << false << int(TransferRead) << false;
}

void tst_Zigbee::engineTakesAReadReplyAsSuccess()
{
    QFETCH(bool, zigbeeType);
    QFETCH(int, transfer);
    QFETCH(bool, settles);
    TestFolder folder;
    auto window = zigbeeWindow(folder, zigbeeType);
    window->transferMode = transfer;
    window->commandQueue = "AT+fc009103a3b3?\r\n";
    window->runCommandEngine();
    QCOMPARE(window->awaitingReply, 1);
    // The row's ackok is "ok" for every case here.
    QCOMPARE(window->currentCommand.ackok, QStringLiteral("ok"));

    // A read reply line, as the decoder would make it, is put straight into rxBuffer.
    window->rxBuffer = "AT+fc009103a3b3:5A17\r";
    window->runCommandEngine();
    // The value is written into the row in all three cases; only the ZigBee read also settles the
    // row and clears its current line.
    QCOMPARE(valueOf(*window, QStringLiteral("fc009103a3b3")), QStringLiteral("5A17"));
    QCOMPARE(window->awaitingReply, settles ? 0 : 1);
    QCOMPARE(window->currentCommandLine.isEmpty(), settles);
}

void tst_Zigbee::probeAnswerRecordsRate()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->baudScanActive = 1;

    // Before the first step no probe has gone out: the bytes answer nothing.
    window->baudScanIndex = 0;
    // The window is opened so the answer gets judged, yet index 0 means no probe has gone out.
    window->awaitZigbeeReply();
    receive(*window, hex("0102030405ff"));
    lineQuiet(*window);
    QCOMPARE(window->baudScanActive, 1);
    // The scan goes on and the rate row keeps its 9600.
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), QStringLiteral("9600"));

    window->baudScanIndex = 5; // the last probe went out at position 4
    window->rxBuffer.clear();
    window->awaitZigbeeReply();
    receive(*window, hex("0102030405ff"));
    lineQuiet(*window);
    QCOMPARE(window->baudScanActive, 0);
    // Step 5's probe went out at 38400, the fifth entry of zigbeeBaudRates().
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), QStringLiteral("38400"));
    // The answer is no text for the engine's line reader.
    QVERIFY(window->rxBuffer.isEmpty());
    // Nothing is logged for the answer.
    QVERIFY(logLines(*window).isEmpty());

    // In Communication mode the answer is not looked at.
    window->baudScanActive = 1;
    // Step 1 would mean 2400, but in Communication mode the answer is ignored, so the row keeps
    // 38400.
    window->baudScanIndex = 1;
    window->workMode = Communication;
    window->rxBuffer.clear();
    window->awaitZigbeeReply();
    receive(*window, hex("0102030405ff"));
    lineQuiet(*window);
    QCOMPARE(window->baudScanActive, 1);
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), QStringLiteral("38400"));
}

void tst_Zigbee::writeParameterWithoutPort()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    // With or without the LF left by the line before, the write line is consumed and split into
    // the command and the value, CR kept.
    for (const QByteArray &line :
         {QByteArray("AT+fc019106=9600\r"), QByteArray("\nAT+fc019106=9600\r")}) {
        window->txBuffer = line;
        window->zigbeeWriteParameter();
        QVERIFY(window->txBuffer.isEmpty());
        QCOMPARE(window->zigbeeCommand, QByteArray("fc019106"));
        QCOMPARE(window->zigbeeValue, QByteArray("9600\r"));
    }
    // A role that has no frame: the command is still recorded, but no byte is counted as sent and
    // nothing is logged.
    window->txBuffer = "AT+fc00910bcbeb=Nobody\r";
    window->zigbeeWriteParameter();
    QVERIFY(window->txBuffer.isEmpty());
    QCOMPARE(window->zigbeeCommand, QByteArray("fc00910bcbeb"));
    QCOMPARE(window->sentByteCount, 0);
    QVERIFY(logLines(*window).isEmpty());
}

void tst_Zigbee::sendWithBadPairsLogs()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    // "xy" and "zz" are bad pairs; the unpaired trailing "0" stays in the text.
    QByteArray text("fcxy01zz0");
    window->sendHexWithChecksum(text);
    QCOMPARE(text, QByteArray("0"));
    // One log line for each bad pair.
    QCOMPARE(logLines(*window), QStringList(2, QStringLiteral("ERROR: save config Parameters!")));
}

void tst_Zigbee::scanGivesUpAfterSevenRates()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->baudScanActive = 1;
    // Step 7 was the last rate; this step finds no rate left.
    window->baudScanIndex = 7;
    window->zigbeeScanBaudRate();
    QCOMPARE(logLines(*window), QStringList(1, QStringLiteral("can not get the zigbee baud rate")));
    // One message is logged and the scan ends.
    QCOMPARE(window->baudScanActive, 0);
    // Without a port nothing is reopened and the position stays.
    QCOMPARE(window->baudScanIndex, 0);
}

void tst_Zigbee::okReply()
{
    TestFolder folder;
    auto window = zigbeeWindow(folder);
    window->rxBuffer = "partial";
    // makeOkReply replaces whatever partial text rxBuffer held with "ok\r".
    window->makeOkReply();
    QCOMPARE(window->rxBuffer, QByteArray("ok\r"));
}

// probes: how many probes the module sees before the scan stops, equal to the module rate's place
// in zigbeeBaudRates().
void tst_Zigbee::scanFindsTheModule_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<int>("probes");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<ScriptedZigbee::Fault>("fault");
    QTest::addColumn<bool>("instant");
    // Milliseconds the module answers after the probe has come in.
    QTest::addColumn<int>("delay");

    const auto none = ScriptedZigbee::Fault::None;
    QTest::newRow("2400") << int(B2400) << "2400" << 1 << false << none << false << 0;
    QTest::newRow("4800") << int(B4800) << "4800" << 2 << false << none << false << 0;
    QTest::newRow("9600") << int(B9600) << "9600" << 3 << false << none << false << 0;
    QTest::newRow("19200") << int(B19200) << "19200" << 4 << false << none << false << 0;
    QTest::newRow("38400") << int(B38400) << "38400" << 5 << false << none << false << 0;
    QTest::newRow("57600") << int(B57600) << "57600" << 6 << false << none << false << 0;
    QTest::newRow("115200") << int(B115200) << "115200" << 7 << false << none << false << 0;
    // The six bytes of the answer take 6 or 25 ms on the line.
    QTest::newRow("2400 paced") << int(B2400) << "2400" << 1 << true << none << false << 0;
    QTest::newRow("9600 paced") << int(B9600) << "9600" << 3 << true << none << false << 0;
    // The answer has a fixed form: found wherever it starts.
    QTest::newRow("2400 paced, a stray byte before")
        << int(B2400) << "2400" << 1 << true << ScriptedZigbee::Fault::StrayBefore << false << 0;
    QTest::newRow("9600 paced, answers twice")
        << int(B9600) << "9600" << 3 << true << ScriptedZigbee::Fault::AnswersTwice << false << 0;
    // An answer at once, as on a pseudo-terminal or from a USB module.
    QTest::newRow("2400 instant") << int(B2400) << "2400" << 1 << false << none << true << 0;
    QTest::newRow("2400 instant, paced") << int(B2400) << "2400" << 1 << true << none << true << 0;
    QTest::newRow("9600 instant") << int(B9600) << "9600" << 3 << false << none << true << 0;
    // The answer is whole about 185 ms into the step of 201 ticks, and the
    // line has not gone quiet after it before the step is over.
    QTest::newRow("2400 paced, the answer late in its step")
        << int(B2400) << "2400" << 1 << true << none << false << 130;
    QTest::newRow("9600 paced, the answer late in its step")
        << int(B9600) << "9600" << 3 << true << none << false << 180;
}

void tst_Zigbee::scanFindsTheModule()
{
    QFETCH(int, rate);
    QFETCH(QString, rateText);
    QFETCH(int, probes);
    QFETCH(bool, paced);
    QFETCH(ScriptedZigbee::Fault, fault);
    QFETCH(bool, instant);
    QFETCH(int, delay);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // The module's rate decides which step's probe it answers, so the scan should stop after that
    // many steps.
    module.setRate(speed_t(rate));
    module.setPaced(paced);
    module.setFault(fault);
    module.setInstant(instant);
    module.setReplyDelay(delay);
    QVERIFY(module.attach(pty.masterFd()));
    auto window = zigbeeWindow(folder);
    QVERIFY(openPortThroughForm(window.get(), pty.slavePath()));
    // Opening through the form starts the scan at position 0.
    QCOMPARE(window->baudScanActive, 1);
    QCOMPARE(window->baudScanIndex, 0);

    QVERIFY(scanStops(*window));
    QCOMPARE(module.probes(), probes);
    // Exactly one probe is answered, and the position stops at the step that found the rate.
    QCOMPARE(module.answeredProbes(), 1);
    QCOMPARE(window->baudScanIndex, probes);
    // The rate found is written into the rate row.
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), rateText);
    // The port stays open at the rate found, with Close enabled.
    QVERIFY(window->serialPort);
    QVERIFY(window->ui->pushButton_2->isEnabled());
    // pushButton stays disabled while the port is open.
    QVERIFY(!window->ui->pushButton->isEnabled());
    QVERIFY(!logLines(*window).contains(QStringLiteral("can not get the zigbee baud rate")));
}

void tst_Zigbee::scanGivesUpAndTriesTheFirstRateAgain()
{
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // With B0 the module answers none of the probes, as the zero count of answered probes below
    // checks.
    module.setRate(B0);
    QVERIFY(module.attach(pty.masterFd()));
    auto window = zigbeeWindow(folder);
    QVERIFY(openPortThroughForm(window.get(), pty.slavePath()));
    QVERIFY(scanStops(*window));
    // The eighth probe may not have reached the module yet.
    QVERIFY(module.probes() >= 7);
    // After the message the port is reopened at the first rate, which moves the position to 1; up
    // to 30 s of pumping is allowed for this.
    QVERIFY(PtyPair::pumpUntil([&] { return window->baudScanIndex == 1; }, 30000));
    QVERIFY(logLines(*window).contains(QStringLiteral("can not get the zigbee baud rate")));
    // One more probe went out at the first rate after the message.
    QVERIFY(PtyPair::pumpUntil([&] { return module.probes() == 8; }));
    QCOMPARE(module.answeredProbes(), 0);
    QCOMPARE(window->baudScanActive, 0);
    // The rate row keeps its 9600.
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), QStringLiteral("9600"));
}

void tst_Zigbee::framesGoOutOneBytePerWrite()
{
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    auto window = zigbeeWindow(folder);
    QVERIFY(window->openSerialPort(pty.slavePath(), QStringLiteral("9600"), QStringLiteral("8"),
                                   QStringLiteral("None"), QStringLiteral("1"),
                                   QStringLiteral("None"), 0));
    // The counts are checked relative to whatever was already sent when the port opened.
    const int sentBefore = window->sentByteCount;
    QByteArray probe("fc00910797a7");
    window->sendHexWithChecksum(probe);
    // The text is consumed, and all seven bytes are counted right away.
    QVERIFY(probe.isEmpty());
    QCOMPARE(window->sentByteCount, sentBefore + 7);
    QVERIFY(pty.waitForBytes(7));
    // The probe with its checksum D2.
    QCOMPARE(pty.takeReceived().toHex(), QByteArray("fc00910797a7d2"));

    window->txBuffer = "AT+fc00910d342b=26\r";
    // "26" becomes FC 01 91 0C 1A 1A, and FC+01+91+0C+1A+1A = 462 = 0x1CE gives the checksum CE.
    window->zigbeeWriteParameter();
    QVERIFY(window->txBuffer.isEmpty());
    QCOMPARE(window->sentByteCount, sentBefore + 14);
    QVERIFY(pty.waitForBytes(7));
    QCOMPARE(pty.takeReceived().toHex(), QByteArray("fc01910c1a1ace"));
}

void tst_Zigbee::tickTransmitsZigbeeLines()
{
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    auto window = zigbeeWindow(folder);
    QVERIFY(window->openSerialPort(pty.slavePath(), QStringLiteral("9600"), QStringLiteral("8"),
                                   QStringLiteral("None"), QStringLiteral("1"),
                                   QStringLiteral("None"), 0));
    // The poll timer keeps running, so the ticks send what is put into txBuffer while the test
    // waits on the pty.
    window->transferMode = TransferWrite;
    window->txBuffer = "\nAT+fc019106=9600\r";
    QVERIFY(pty.waitForBytes(7));
    // A write line goes out as its frame, not as text.
    QCOMPARE(pty.takeReceived().toHex(), QByteArray("fc01910601f68b"));
    QCOMPARE(window->zigbeeCommand, QByteArray("fc019106"));

    // A read line goes out as its command alone, also behind the LF that the
    // line before left in the queue.
    window->transferMode = TransferRead;
    window->txBuffer = "\nAT+fc009103a3b3?\r";
    QVERIFY(pty.waitForBytes(7));
    // FC+00+91+03+A3+B3 = 742 = 0x2E6, so the checksum is E6.
    QCOMPARE(pty.takeReceived().toHex(), QByteArray("fc009103a3b3") + "e6");
    QCOMPARE(window->zigbeeCommand, QByteArray("fc009103a3b3"));
    QVERIFY(logLines(*window).isEmpty());

    // The LF behind the last line of a Load comes alone: no frame, not even
    // the checksum of nothing.
    window->txBuffer = "\n";
    QTRY_VERIFY(window->txBuffer.isEmpty());
    // Two seven-byte frames make 14; the lone LF added nothing.
    QCOMPARE(window->sentByteCount, 14);

    // "fcq?1" holds the pair FC, the bad pair "q?" and an odd "1", so only FC and its checksum FC
    // go out, with one error line.
    window->txBuffer = "AT+fcq?1?\r";
    QVERIFY(pty.waitForBytes(2));
    QCOMPARE(pty.takeReceived().toHex(), QByteArray("fcfc"));
    QCOMPARE(window->zigbeeCommand, QByteArray("fcq?1"));
    QCOMPARE(logLines(*window), QStringList(1, QStringLiteral("ERROR: read xml config!")));
}

void tst_Zigbee::loadAndSaveEveryCommand_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<bool>("instant");
    // Every row's time-out; 0 keeps the model file's.
    QTest::addColumn<int>("timeout");

    QTest::newRow("19200, each reply in one write")
        << int(B19200) << "19200" << false << false << 0;
    // Replies of up to eight bytes at about 1 and 4 ms a byte.
    QTest::newRow("9600 paced") << int(B9600) << "9600" << true << false << 0;
    QTest::newRow("2400 paced") << int(B2400) << "2400" << true << false << 0;
    // The module answers as soon as its frame's bytes are in, as on a
    // pseudo-terminal or a USB module that ignores the rate.
    QTest::newRow("2400 instant") << int(B2400) << "2400" << false << true << 0;
    QTest::newRow("9600 instant") << int(B9600) << "9600" << true << true << 0;
    QTest::newRow("115200 instant") << int(B115200) << "115200" << false << true << 0;
    // Short time-outs: the reply begins within the time-out, on the line or
    // at once, and is judged once the line has gone quiet after it.
    for (const bool instant : {false, true}) {
        const char *kind = instant ? "instant" : "paced";
        QTest::addRow("115200 %s, time-out 20", kind)
            << int(B115200) << "115200" << true << instant << 20;
        QTest::addRow("115200 %s, time-out 30", kind)
            << int(B115200) << "115200" << true << instant << 30;
        QTest::addRow("9600 %s, time-out 40", kind)
            << int(B9600) << "9600" << true << instant << 40;
        QTest::addRow("2400 %s, time-out 80", kind)
            << int(B2400) << "2400" << true << instant << 80;
        QTest::addRow("2400 %s, time-out 90", kind)
            << int(B2400) << "2400" << true << instant << 90;
    }
}

void tst_Zigbee::loadAndSaveEveryCommand()
{
    QFETCH(int, rate);
    QFETCH(QString, rateText);
    QFETCH(bool, paced);
    QFETCH(bool, instant);
    QFETCH(int, timeout);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // The scan finds the module first, so the window runs at the module's rate.
    auto window = scannedWindow(folder, pty, module, speed_t(rate), paced, instant);
    QVERIFY(window);
    QCOMPARE(valueOf(*window, QStringLiteral("fc019106")), rateText);
    // A positive time-out replaces the time-out of every row in every parameter model.
    if (timeout > 0) {
        for (XmlNodeModel *model : std::as_const(window->parameterModels))
            for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
                model->setChildValue(row, QStringLiteral("timeout"), QString::number(timeout));
    }
    // A row's failure shows as a log line ending in " ERROR!".
    auto noRowFailed = [&] {
        for (const QString &line : logLines(*window))
            if (line.endsWith(QLatin1String(" ERROR!")))
                return false;
        return true;
    };

    // Load reads every command but the write-only ones, and the rows show
    // what the module holds.
    module.clearHistory();
    // The Load button's slot is called by name, and loadCompletes allows up to 30 s.
    QVERIFY(invoke(*window, "on_pushButton_7_clicked"));
    QVERIFY(loadCompletes(*window, 30000));
    for (const QByteArray &command : ScriptedZigbee::commands()) {
        const bool readable = ScriptedZigbee::isReadable(command);
        if (readable)
            QCOMPARE(valueOf(*window, QString::fromLatin1(command)), module.value(command));
        QCOMPARE(module.readsOf(command), readable ? 1 : 0);
        QCOMPARE(module.writesOf(command), 0);
    }
    QVERIFY(noRowFailed());
    // If any byte went unparsed by the module, the failure message prints it as hex.
    QVERIFY2(module.stray().isEmpty(), module.stray().toHex().constData());

    // Save writes every command but the read-only ones.
    const QMap<QByteArray, QString> written = {
        {"fc009103a3b3", "7E01"}, {"fc00910d342b", "-3"},    {"fc00910bcbeb", "Coordinator"},
        {"fc33d4a1a201", "0A0B"}, {"fc01916458", "MACaddr"}, {"fc019106", "57600"},
        {"fc01919e46", "Even"}};
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // Every new value differs from what the module holds, so a write that took effect shows in
        // module.value.
        QVERIFY(module.value(it.key()) != it.value());
        setValue(*window, QString::fromLatin1(it.key()), it.value());
    }
    // Every row of every model is ticked before Save.
    for (XmlNodeModel *model : std::as_const(window->parameterModels))
        model->setAllRowChecks(2);
    module.clearHistory();
    QVERIFY(invoke(*window, "on_pushButton_6_clicked"));
    // Save is done once its completion line is logged.
    QVERIFY(PtyPair::pumpUntil(
        [&] { return logLines(*window).contains(QStringLiteral("Save Parameter: Completed!")); },
        30000));
    for (const QByteArray &command : ScriptedZigbee::commands()) {
        const bool writable = ScriptedZigbee::isWritable(command);
        // The written map names exactly the writable commands.
        QCOMPARE(writable, written.contains(command));
        if (writable)
            QCOMPARE(module.value(command), written.value(command));
        QCOMPARE(module.writesOf(command), writable ? 1 : 0);
        QCOMPARE(module.readsOf(command), 0);
    }
    QVERIFY(noRowFailed());
    QVERIFY(module.stray().isEmpty());
    // The window is no longer busy once Save has ended.
    QCOMPARE(window->busy, 0);
}

void tst_Zigbee::keyWrite_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");

    QTest::newRow("upper case") << "0A0B" << true;
    // The module answers with the bytes, which read as upper-case hex.
    QTest::newRow("lower case") << "0a0b" << true;
    // Three bytes make a frame the module does not take: every resend goes
    // through the same frame and the row reports the failure.
    QTest::newRow("three bytes: reported") << "0a0b0c" << false;
}

void tst_Zigbee::keyWrite()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // A module at 9600, found by the scan.
    auto window = scannedWindow(folder, pty, module, B9600);
    QVERIFY(window);

    const QByteArray key = "fc33d4a1a201";
    const QString before = module.value(key);
    setValue(*window, QString::fromLatin1(key), typed);
    const auto row = rowOf(*window, QString::fromLatin1(key));
    QVERIFY(row.first);
    // The key row gets a 100 ms time-out and is ticked for Save.
    row.first->setChildValue(row.second, QStringLiteral("timeout"), QStringLiteral("100"));
    row.first->setRowChecked(row.second, 2);
    module.clearHistory();
    QVERIFY(invoke(*window, "on_pushButton_6_clicked"));
    // The key row's failure line carries its bilingual name.
    const QString outcome =
        taken ? QStringLiteral("Save Parameter: Completed!") : QStringLiteral("Key|密钥 ERROR!");
    QVERIFY(PtyPair::pumpUntil([&] { return logLines(*window).contains(outcome); }, 30000));
    // A failed set holds the controls until the end of its Save, a tick later.
    QVERIFY(PtyPair::pumpUntil([&] { return window->busy == 0; }, 30000));
    // No operation is left pending once the controls are freed.
    QCOMPARE(window->pendingOperation, int(NoOperation));
    if (taken) {
        QCOMPARE(module.writesOf(key), 1);
        // The module stores the key in upper case, while the row keeps what was typed.
        QCOMPARE(module.value(key), typed.toUpper());
        QCOMPARE(valueOf(*window, QString::fromLatin1(key)), typed);
        QVERIFY(!logLines(*window).contains(QStringLiteral("Key|密钥 ERROR!")));
    } else {
        QCOMPARE(module.writesOf(key), 0);
        // A three-byte key makes an eight-byte frame: FC 32 C3, three key bytes, 01 and the
        // checksum. Each try, the first and each of maxRetry resends, ends up among the module's
        // stray bytes.
        QCOMPARE(module.stray().size(), (1 + window->maxRetry) * 8);
        QCOMPARE(module.value(key), before);
        // The failed row is left empty.
        QCOMPARE(valueOf(*window, QString::fromLatin1(key)), QString());
        QVERIFY(!logLines(*window).contains(QStringLiteral("Save Parameter: Completed!")));
    }
}

void tst_Zigbee::failedReopenEndsTheScan()
{
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    auto window = zigbeeWindow(folder);
    QVERIFY(openPortThroughForm(window.get(), pty.slavePath()));
    QCOMPARE(window->baudScanActive, 1);
    // The test runs the ticks itself. The port is gone by the first step.
    window->pollTimer->stop();
    // The port name now points at a path that does not exist in the test folder, so the reopen at
    // the first step fails.
    window->ui->comboBox->setEditText(folder.path() + QStringLiteral("/gone"));
    int ticks = 0;
    while (window->serialPort && ticks < 1000) {
        QVERIFY(invoke(*window, "serialTimerOut"));
        ++ticks;
    }
    // The port goes away on the 201st tick, the scan's first step.
    QCOMPARE(ticks, 201);
    QVERIFY(!window->serialPort);
    QCOMPARE(window->baudScanActive, 0);
    // The error names 2400, the first rate.
    QCOMPARE(logLines(*window).last(),
             QStringLiteral("ERROR: can not reopen the serial port at 2400, the zigbee baud rate "
                            "scan has ended!"));
    // pushButton is enabled again and pushButton_2 disabled.
    QVERIFY(window->ui->pushButton->isEnabled());
    QVERIFY(!window->ui->pushButton_2->isEnabled());
}

void tst_Zigbee::openWithDtuTypeRunsNoScan_data()
{
    QTest::addColumn<bool>("failedReopen");
    QTest::newRow("scan interrupted by Close") << false;
    QTest::newRow("scan ended by a failed reopen") << true;
}

void tst_Zigbee::openWithDtuTypeRunsNoScan()
{
    QFETCH(bool, failedReopen);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    auto window = zigbeeWindow(folder);
    QVERIFY(openPortThroughForm(window.get(), pty.slavePath()));
    QCOMPARE(window->baudScanActive, 1);
    // Either way the scan ends with no port open.
    if (failedReopen) {
        window->pollTimer->stop();
        window->ui->comboBox->setEditText(folder.path() + QStringLiteral("/gone"));
        for (int tick = 0; tick < 1000 && window->serialPort; ++tick)
            QVERIFY(invoke(*window, "serialTimerOut"));
        QVERIFY(!window->serialPort);
    } else {
        window->ui->pushButton_2->click();
        QVERIFY(!window->serialPort);
    }

    // The device type is switched to DTU and the log is cleared before reopening.
    window->ui->comboBox_7->setCurrentIndex(DtuDevice);
    window->ui->textEdit->clear();
    QVERIFY(openPortThroughForm(window.get(), pty.slavePath()));
    window->pollTimer->stop();
    const SerialPort *opened = window->serialPort;
    // Three steps' worth of ticks, 3 × 201: a scan would have closed and reopened the port by now.
    for (int tick = 0; tick < 3 * 201; ++tick)
        QVERIFY(invoke(*window, "serialTimerOut"));
    QVERIFY(!logLines(*window).contains(QStringLiteral(">>>Close serial port success!")));
    QVERIFY(window->serialPort == opened);
    QCOMPARE(window->baudScanActive, 0);
    // The probe frame, with its checksum D2, never reaches the line.
    QVERIFY(!pty.received().contains(hex("fc00910797a7d2")));
}

// How a row of a Load or a Save ends with a misbehaving module.
enum class Outcome {
    Value, // settled with what the module holds
    Error, // its " ERROR!" line after its retries
    Either // one of the two, as the timing falls; never anything else
};

void tst_Zigbee::misbehavingModule_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<ScriptedZigbee::Fault>("fault");
    QTest::addColumn<bool>("late");
    // 0: a short time-out that leaves room for every reply.
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("instant");

    // Each fault is tried at three rates, both with and without the module answering at once.
    for (const bool instant : {false, true}) {
        const char *kind = instant ? ", instant" : "";
        for (const char *rate : {"2400", "9600", "115200"}) {
            // Every reply comes after the time-out of the try it answers, so
            // it arrives while the next try, or the next row, awaits its own.
            QTest::addRow("late, %s%s", rate, kind)
                << rate << ScriptedZigbee::Fault::None << true << 0 << instant;
            // AnswersTwice makes the module give the same reply twice.
            QTest::addRow("answers twice, %s%s", rate, kind)
                << rate << ScriptedZigbee::Fault::AnswersTwice << false << 0 << instant;
            QTest::addRow("stray byte before, %s%s", rate, kind)
                << rate << ScriptedZigbee::Fault::StrayBefore << false << 0 << instant;
            QTest::addRow("stray byte after, %s%s", rate, kind)
                << rate << ScriptedZigbee::Fault::StrayAfter << false << 0 << instant;
        }
    }
    // A sound module, and the time-out comes while a reply is on the line:
    // its last bytes arrive as the resend goes out.
    QTest::newRow("time-out amid the reply, 2400")
        << "2400" << ScriptedZigbee::Fault::None << false << 40 << false;
}

// A value is taken only from bytes that are wholly one reply to the frame
// just sent, or that reply given twice: a reply of the module's own bytes
// alone (the key, the short address, the PAN ID acknowledgement) cannot be
// told apart from a stray byte beside it and ends in the row's failure; a
// reply of a known form (the role, the acknowledgements that carry the value
// or a fixed text) is found wherever it starts.
void tst_Zigbee::misbehavingModule()
{
    QFETCH(QString, rate);
    QFETCH(ScriptedZigbee::Fault, fault);
    QFETCH(bool, late);
    QFETCH(int, timeout);
    QFETCH(bool, instant);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    module.setFault(fault);
    // Only a timely run, one with no late module and no set time-out, has a fixed outcome; the
    // rest may end either way.
    const bool timely = !late && timeout == 0;
    if (timeout == 0)
        timeout = shortTimeout(rate);
    if (late)
        module.setReplyDelay(lateDelay(timeout));
    auto window = pacedWindow(folder, pty, module, rate, instant);
    QVERIFY(window);
    // Two tries a row: the first and one resend.
    window->maxRetry = 1;
    // The module's role is set so that the value a Load should show is known.
    QVERIFY(module.setValue("fc00910bcbeb", QStringLiteral("Coordinator")));

    const QByteArray role = "fc00910bcbeb";
    const QByteArray key = "fc33d4a1a201";
    const QByteArray shortAddress = "fc009104c4d4";
    const QByteArray panId = "fc009103a3b3";
    const QByteArray mode = "fc01916458";
    // A reply made only of the module's own bytes fails its row when a stray byte sits beside it;
    // any other timely reply settles the row.
    auto expected = [&](bool ownBytesOnly) {
        if (!timely)
            return Outcome::Either;
        const bool stray = fault == ScriptedZigbee::Fault::StrayBefore ||
                           fault == ScriptedZigbee::Fault::StrayAfter;
        return ownBytesOnly && stray ? Outcome::Error : Outcome::Value;
    };
    // Builds a message naming the row, what it shows and whether it failed, printed if a check
    // fails.
    auto check = [&](const QByteArray &command, Outcome outcome, const QString &value,
                     const QString &before) {
        const bool failed = logLines(*window).contains(failureLine(*window, command));
        const QString shown = valueOf(*window, QString::fromLatin1(command));
        const QByteArray what = command + " shows \"" + shown.toLatin1() + "\"" +
                                (failed ? " and failed" : " and settled");
        // An error must leave the row as it was before; Either accepts a failure only with the old
        // value, and a settled row only with the new one.
        if (outcome == Outcome::Value)
            QVERIFY2(!failed && shown == value, what.constData());
        else if (outcome == Outcome::Error)
            QVERIFY2(failed && shown == before, what.constData());
        else
            QVERIFY2(failed ? shown == before : shown == value, what.constData());
    };

    // The key and the short address are read one after the other: replies
    // of the same form, two bytes of the module's own.
    const QList<QByteArray> loaded = {role, key, shortAddress};
    QMap<QByteArray, QString> before;
    for (const QByteArray &command : loaded)
        before.insert(command, valueOf(*window, QString::fromLatin1(command)));
    takePart(*window, loaded, timeout);
    QVERIFY(invoke(*window, "on_pushButton_7_clicked"));
    QVERIFY(loadCompletes(*window, 30000));
    // The role has a known form, while the key and the short address reply with the module's own
    // bytes only.
    check(role, expected(false), QStringLiteral("Coordinator"), before.value(role));
    check(key, expected(true), module.value(key), before.value(key));
    check(shortAddress, expected(true), module.value(shortAddress), before.value(shortAddress));

    // The PAN ID is acknowledged by any two bytes, the key by its own value,
    // the mode by a fixed text.
    const QMap<QByteArray, QString> written = {{panId, "7E01"}, {key, "0A0B"}, {mode, "MACaddr"}};
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        setValue(*window, QString::fromLatin1(it.key()), it.value());
    takePart(*window, written.keys(), timeout);
    window->ui->textEdit->clear();
    QVERIFY(invoke(*window, "on_pushButton_6_clicked"));
    QVERIFY(PtyPair::pumpUntil([&] { return engineIdle(*window); }, 30000));
    // For Save, the PAN ID's any-two-bytes acknowledgement counts as own bytes; the key's and the
    // mode's do not.
    const QList<QPair<QByteArray, bool>> saved = {{panId, true}, {key, false}, {mode, false}};
    for (const auto &[command, ownBytesOnly] : saved) {
        // A failed write is expected to leave the row empty, as a failed key write does in
        // keyWrite.
        check(command, expected(ownBytesOnly), written.value(command), QString());
        // A settled write is one the module took.
        if (!logLines(*window).contains(failureLine(*window, command)))
            QCOMPARE(module.value(command), written.value(command));
    }
}

void tst_Zigbee::lateModule_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("instant");
    // How late every reply is, in time-outs of the try it answers.
    QTest::addColumn<double>("lateness");
    // The rows read: ZB01's in their order, or the PAN ID, the key and the
    // short address, whose replies are two bytes of the module's own each.
    QTest::addColumn<bool>("sameForm");
    // Every row must end with its value: with four tries a row, a reply of
    // its own comes while the row is still awaited.
    QTest::addColumn<bool>("settles");

    QTest::newRow("ZB01, 9600, 2.5 late") << "9600" << false << 2.5 << false << true;
    // With settles false, a row is not required to end with its value.
    QTest::newRow("ZB01, 115200 instant, 3.1 late") << "115200" << true << 3.1 << false << false;
    QTest::newRow("ZB01, 9600 instant, 1.5 late") << "9600" << true << 1.5 << false << true;
    QTest::newRow("ZB01, 2400, 1.5 late") << "2400" << false << 1.5 << false << true;
    QTest::newRow("ZB01, 115200, 4 late") << "115200" << false << 4.0 << false << false;
    QTest::newRow("same form, 9600, 2.1 late") << "9600" << false << 2.1 << true << true;
    QTest::newRow("same form, 115200 instant, 3.5 late")
        << "115200" << true << 3.5 << true << false;
    QTest::newRow("same form, 9600 instant, 2.5 late") << "9600" << true << 2.5 << true << true;
    QTest::newRow("same form, 2400, 2.5 late") << "2400" << false << 2.5 << true << true;
    QTest::newRow("same form, 115200, 4 late") << "115200" << false << 4.0 << true << false;
}

// However late the module, a row ends with the module's value for it or
// with its " ERROR!" line, never with the reply of another row.
void tst_Zigbee::lateModule()
{
    QFETCH(QString, rate);
    QFETCH(bool, instant);
    QFETCH(double, lateness);
    QFETCH(bool, sameForm);
    QFETCH(bool, settles);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // At 2400 the rate's short time-out is used, elsewhere 100 ms. The module answers lateness ×
    // timeout later: 2.5 × 100 = 250 ms.
    const int timeout = rate == QLatin1String("2400") ? shortTimeout(rate) : 100;
    module.setReplyDelay(int(lateness * timeout));
    auto window = pacedWindow(folder, pty, module, rate, instant);
    QVERIFY(window);
    QVERIFY(module.setValue("fc00910bcbeb", QStringLiteral("Coordinator")));

    QList<QByteArray> rows = {"fc009103a3b3", "fc33d4a1a201", "fc009104c4d4"};
    // Without sameForm, every readable command of the module is read, in its order.
    if (!sameForm) {
        rows.clear();
        for (const QByteArray &command : ScriptedZigbee::commands())
            if (ScriptedZigbee::isReadable(command))
                rows.append(command);
    }
    QMap<QByteArray, QString> before;
    for (const QByteArray &command : rows) {
        before.insert(command, valueOf(*window, QString::fromLatin1(command)));
        // Each row starts with a value other than the module's, so a settled row shows a change.
        QVERIFY(before.value(command) != module.value(command));
    }
    takePart(*window, rows, timeout);
    QVERIFY(invoke(*window, "on_pushButton_7_clicked"));
    // Up to 60 s is allowed for the Load.
    QVERIFY(loadCompletes(*window, 60000));
    // settles is handed on to verifyRowsRead together with the values from before.
    verifyRowsRead(*window, module, rows, before, settles);
}

void tst_Zigbee::frameWaitsForBytesUnderWay_data()
{
    QTest::addColumn<QByteArray>("command");
    // Bytes already coming in as the Load begins: a stray byte, or a reply
    // of the row's own form with another value.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("instant");
    const QByteArray key = "fc33d4a1a201";
    const QByteArray role = "fc00910bcbeb";
    for (const bool instant : {false, true}) {
        const char *kind = instant ? ", instant" : "";
        QTest::addRow("key after a stray byte%s", kind) << key << hex("5a") << instant;
        QTest::addRow("key after bytes of its form%s", kind) << key << hex("1234") << instant;
        QTest::addRow("role after a stray byte%s", kind) << role << hex("5a") << instant;
        QTest::addRow("role after another role%s", kind) << role << QByteArray("Router") << instant;
    }
}

// The first frame of a Load goes out once the bytes that were coming in have
// been judged, so that its reply stands on its own and settles the row at
// the first try.
void tst_Zigbee::frameWaitsForBytesUnderWay()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, instant);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    auto window = pacedWindow(folder, pty, module, QStringLiteral("9600"), instant);
    QVERIFY(window);
    // No retries: the row must settle at its first and only try.
    window->maxRetry = 0;
    QVERIFY(module.setValue("fc00910bcbeb", QStringLiteral("Coordinator")));
    const QString name = QString::fromLatin1(command);
    QVERIFY(valueOf(*window, name) != module.value(command));

    // A 200 ms time-out for the one row.
    takePart(*window, {command}, 200);
    // The bytes are already on the line when the Load starts.
    QVERIFY(pty.write(bytes));
    QVERIFY(invoke(*window, "on_pushButton_7_clicked"));
    QVERIFY(loadCompletes(*window, 20000));
    QVERIFY(!logLines(*window).contains(failureLine(*window, command)));
    QCOMPARE(valueOf(*window, name), module.value(command));
}

void tst_Zigbee::acknowledgementKeepsItsBackspaceByte_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("late");

    // The acknowledgement 06 07 08 09 0A spans the ticks at these rates.
    QTest::newRow("2400") << "2400" << false;
    QTest::newRow("9600") << "9600" << false;
    // Each acknowledgement arrives after the time-out of its try: the line
    // kept for the resend meets its bytes.
    QTest::newRow("late, 9600") << "9600" << true;
}

// The bytes of a ZigBee reply are no text: the Data view shows them as they
// came, and the line kept for a resend stays whole.
void tst_Zigbee::acknowledgementKeepsItsBackspaceByte()
{
    QFETCH(QString, rate);
    QFETCH(bool, late);
    TestFolder folder;
    PtyPair pty;
    QVERIFY(pty.isOpen());
    ScriptedZigbee module;
    // With late set, each acknowledgement comes 20 ms after its try's short time-out.
    const int timeout = shortTimeout(rate);
    if (late)
        module.setReplyDelay(lateDelay(timeout));
    auto window = pacedWindow(folder, pty, module, rate);
    QVERIFY(window);
    window->ui->checkBox->setChecked(true);
    window->ui->checkBox_4->setChecked(false);

    const QByteArray mode = "fc01916458";
    setValue(*window, QString::fromLatin1(mode), QStringLiteral("MACaddr"));
    takePart(*window, {mode}, timeout);
    window->ui->textEdit->clear();
    QVERIFY(invoke(*window, "on_pushButton_6_clicked"));
    QVERIFY(PtyPair::pumpUntil([&] { return engineIdle(*window); }, 30000));
    // One acknowledgement as the data view shows it: spaced upper-case hex, the 08 byte included.
    const QString ack = QStringLiteral("06 07 08 09 0A ");
    // Every frame the module took is answered; the last answers may come
    // after the row has ended.
    PtyPair::pumpUntil([&] { return window->dataView->text().count(ack) == module.writesOf(mode); },
                       5000);
    // The data view holds one acknowledgement for every write the module took, and nothing else.
    QCOMPARE(window->dataView->text(), ack.repeated(module.writesOf(mode)));
    QVERIFY2(module.stray().isEmpty(), module.stray().toHex().constData());
    // Whatever the timing, the module ends up holding the mode that was written.
    QCOMPARE(module.value(mode), QStringLiteral("MACaddr"));
    if (late) {
        // The first try timed out; a resend went out whole.
        QVERIFY(module.writesOf(mode) >= 2);
    } else {
        // A timely acknowledgement settles the row at its first try, with no error line.
        QCOMPARE(module.writesOf(mode), 1);
        QVERIFY(!logLines(*window).contains(failureLine(*window, mode)));
    }
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order, each
// _data slot before its test.
QTEST_MAIN(tst_Zigbee)
#include "tst_zigbee.moc"
