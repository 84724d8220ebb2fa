// Pure helpers of the serial link and the terminal: setting texts, time-out,
// port names, hex conversion, the display decoder.
#include "serialport.h"
#include "terminal.h"

#include <QTest>
#include <QValidator>

#include <memory>

// Qt Test driver for the free helper functions of the serial link and the terminal; each check
// that has a _data slot runs once per row added there, and QTEST compares a result with the column
// of the same name in the current row.
class TestTerminal : public QObject
{
    Q_OBJECT

private slots:
    void settingTexts_data();
    void settingTexts();
    void portTimeout_data();
    void portTimeout();
    void deviceNames_data();
    void deviceNames();
    void portListFallback();
    void portListNames();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void bytesToHexText();
    void hexFrame_data();
    void hexFrame();
    void cStringEndsAtNul();
    void decodeReceived_data();
    void decodeReceived();
    void decodeAcrossCalls();
    void configurationWrite_data();
    void configurationWrite();
    void loopSendInterval_data();
    void loopSendInterval();
    void loopSendValidator_data();
    void loopSendValidator();
};

void TestTerminal::settingTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("flowControl");

    // Builds one row; rejected rows leave the five expected numbers at 0, because settingTexts
    // returns before it reads them.
    const auto row = [](const char *name, QStringList texts, bool accepted, int baud = 0,
                        int bits = 0, int parity = 0, int stop = 0, int flow = 0) {
        QTest::newRow(name) << texts << accepted << baud << bits << parity << stop << flow;
    };
    row("defaults", {"115200", "8", "None", "1", "None"}, true, 115200, 8, SerialPort::ParityNone,
        SerialPort::StopOne, SerialPort::FlowOff);
    row("lowest rate", {"50", "7", "Even", "2", "None"}, true, 50, 7, SerialPort::ParityEven,
        SerialPort::StopTwo, SerialPort::FlowOff);
    // Rates need not come from a fixed list, so 256000 passes; the stop-bit text "1.5" maps to one
    // and a half.
    row("rates the list lacks", {"256000", "5", "Mark", "1.5", "Hardware"}, true, 256000, 5,
        SerialPort::ParityMark, SerialPort::StopOneAndHalf, SerialPort::FlowHardware);
    row("parity in lower case", {"9600", "8", "odd", "1", "None"}, true, 9600, 8,
        SerialPort::ParityOdd, SerialPort::StopOne, SerialPort::FlowOff);
    row("parity and flow in upper case", {"9600", "6", "SPACE", "1", "XONXOFF"}, true, 9600, 6,
        SerialPort::ParitySpace, SerialPort::StopOne, SerialPort::FlowXonXoff);
    // Unlike 256000, this rate is expected to be refused, so acceptance is not a simple upper
    // bound on the number.
    row("230400 is not accepted", {"230400", "8", "None", "1", "None"}, false);
    // Blanks are not trimmed: a space before the rate or after the parity makes the whole set
    // fail, while only the letter case of parity and flow control is ignored.
    row("leading blank", {" 9600", "8", "None", "1", "None"}, false);
    row("trailing blank in parity", {"9600", "8", "None ", "1", "None"}, false);
    row("nine data bits", {"9600", "9", "None", "1", "None"}, false);
    row("stop bits 1,5", {"9600", "8", "None", "1,5", "None"}, false);
    row("unknown flow control", {"9600", "8", "None", "1", "RTS"}, false);
    row("empty baud rate", {"", "8", "None", "1", "None"}, false);
}

void TestTerminal::settingTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, accepted);

    PortSettings settings;
    // -1 is a value no accepted row produces, so after a refusal it shows that
    // portSettingsFromTexts wrote nothing into the struct.
    settings.baudRate = -1;
    QCOMPARE(portSettingsFromTexts(texts[0], texts[1], texts[2], texts[3], texts[4], &settings),
             accepted);
    if (!accepted) {
        QCOMPARE(settings.baudRate, -1); // untouched
        return;
    }
    // The enum fields are cast to int to match the int columns that were filled from the
    // SerialPort enumerators.
    QTEST(int(settings.baudRate), "baudRate");
    QTEST(settings.dataBits, "dataBits");
    QTEST(int(settings.parity), "parity");
    QTEST(int(settings.stopBits), "stopBits");
    QTEST(int(settings.flowControl), "flowControl");
}

void TestTerminal::portTimeout_data()
{
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<long>("timeout");
    // Faster rates give shorter time-outs, from 1 ms at 115200 up to 241 ms at 50; zero and text
    // that is not a number both fall back to 1 ms rather than failing.
    QTest::newRow("115200") << "115200" << 1L;
    QTest::newRow("9600") << "9600" << 2L;
    QTest::newRow("2400") << "2400" << 6L;
    QTest::newRow("50") << "50" << 241L;
    QTest::newRow("12000") << "12000" << 2L;
    QTest::newRow("zero") << "0" << 1L;
    QTest::newRow("not a number") << "fast" << 1L;
}

void TestTerminal::portTimeout()
{
    QFETCH(QString, baudRate);
    QTEST(portTimeoutMs(baudRate), "timeout");
}

void TestTerminal::deviceNames_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
#ifdef Q_OS_WIN
    QTest::newRow("COM name") << "COM3"
                              << "\\\\.\\COM3";
#else
    QTest::newRow("USB adapter") << "ttyUSB0"
                                 << "/dev/ttyUSB0";
    QTest::newRow("CDC modem") << "ttyACM0"
                               << "/dev/ttyACM0";
    // A name that is already an absolute path is kept as it is; any other name, even a
    // Windows-style COM1, gets /dev/ in front.
    QTest::newRow("pseudo-terminal path") << "/dev/pts/7"
                                          << "/dev/pts/7";
    QTest::newRow("fallback name") << "COM1"
                                   << "/dev/COM1";
#endif
}

void TestTerminal::deviceNames()
{
    QFETCH(QString, port);
    QTEST(deviceNameForPort(port), "device");
}

void TestTerminal::portListFallback()
{
    // With no ports found, the list falls back to the twenty names COM1 to COM20, in numeric
    // order, so COM10 sits at index 9.
    const QStringList items = portListItems({});
    QCOMPARE(items.size(), 20);
    QCOMPARE(items.first(), QStringLiteral("COM1"));
    QCOMPARE(items.at(9), QStringLiteral("COM10"));
    QCOMPARE(items.last(), QStringLiteral("COM20"));
}

void TestTerminal::portListNames()
{
    QCOMPARE(portListItems({QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM0")}),
             QStringList({QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM0")}));
    // The names pass through 8-bit text, which ends at a NUL.
    QCOMPARE(portListItems({QStringLiteral("ttyS1") + QChar(0) + QStringLiteral("junk")}),
             QStringList({QStringLiteral("ttyS1")}));
}

void TestTerminal::hexTextToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    // Digits are read in pairs, and blanks are skipped even inside a pair, so "4 1" gives one
    // byte, 0x41; a single digit left over at the end is dropped.
    QTest::newRow("pairs with blanks") << "41 42 " << true << QByteArray("AB");
    QTest::newRow("odd last digit ignored") << "41 42 4" << true << QByteArray("AB");
    QTest::newRow("no blanks, lower case") << "0d0a" << true << QByteArray("\r\n");
    QTest::newRow("blanks inside a pair") << "4 1" << true << QByteArray("A");
    QTest::newRow("NUL byte kept") << "41 00 42" << true << QByteArray("A\0B", 3);
    QTest::newRow("high byte") << "FF" << true << QByteArray("\xFF");
    QTest::newRow("empty") << "" << true << QByteArray();
    QTest::newRow("single digit") << "4" << true << QByteArray();
    // One bad pair fails the whole text, even after good pairs.
    QTest::newRow("invalid pair") << "41 4G" << false << QByteArray();
    QTest::newRow("invalid first pair") << "ZZ 41" << false << QByteArray();
}

void TestTerminal::hexTextToBytes()
{
    QFETCH(QString, text);
    // The output is seeded with a marker so that a refused text can be shown to leave it
    // unchanged.
    QByteArray bytes("untouched");
    QTEST(::hexTextToBytes(text, &bytes), "valid");
    QFETCH(bool, valid);
    // Only a valid text has its bytes compared; a refused one must still hold the marker.
    if (valid)
        QTEST(bytes, "bytes");
    else
        QCOMPARE(bytes, QByteArray("untouched"));
}

void TestTerminal::bytesToHexText()
{
    // Each byte becomes two upper-case digits and a blank, including the last one, so "AB" gives
    // "41 42 " and an empty array gives an empty string.
    QCOMPARE(::bytesToHexText("AB"), QStringLiteral("41 42 "));
    QCOMPARE(::bytesToHexText(QByteArray("\r\n\0\xFF", 4)), QStringLiteral("0D 0A 00 FF "));
    QCOMPARE(::bytesToHexText(QByteArray()), QString());
}

void TestTerminal::hexFrame_data()
{
    QTest::addColumn<QByteArray>("hexText");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("badPairs");
    QTest::addColumn<QByteArray>("left");
    // The frame is the parsed bytes plus one trailing byte that the rows set to their sum modulo
    // 256: fc+00+91+07+97+a7 is 722, and 722 - 512 = 210, which is d2; in "41zz42", 41+42 gives
    // 83.
    QTest::newRow("probe") << QByteArray("fc00910797a7") << QByteArray::fromHex("fc00910797a7d2")
                           << 0 << QByteArray();
    // An odd digit at the end stays in the caller's text, here "9", to be completed by later
    // input, while the pairs before it are framed.
    QTest::newRow("odd length") << QByteArray("fc019") << QByteArray::fromHex("fc01fd") << 0
                                << QByteArray("9");
    QTest::newRow("bad pair dropped")
        << QByteArray("41zz42") << QByteArray::fromHex("414283") << 1 << QByteArray();
    // When no pair is valid, the frame is the sum byte alone, which is zero, and the bad pair is
    // still counted.
    QTest::newRow("nothing valid") << QByteArray("zz") << QByteArray(1, '\0') << 1 << QByteArray();
}

void TestTerminal::hexFrame()
{
    QFETCH(QByteArray, hexText);
    // Set to -1 so that the test can show takeHexFrame always writes the count of bad pairs.
    int bad = -1;
    QTEST(takeHexFrame(hexText, &bad), "frame");
    QTEST(bad, "badPairs");
    // takeHexFrame takes its text by reference and consumes it; what is left here is checked
    // against the left column.
    QTEST(hexText, "left");
}

void TestTerminal::cStringEndsAtNul()
{
    // Decoding stops at the first NUL, and the bytes before it are read as UTF-8, so the three
    // bytes E4 B8 AD give one character.
    QCOMPARE(cStringText(QByteArray("AB\0CD", 5)), QStringLiteral("AB"));
    QCOMPARE(cStringText(QByteArray("\xE4\xB8\xAD")), QStringLiteral("中"));
    QCOMPARE(cStringText(QByteArray()), QString());
}

void TestTerminal::decodeReceived_data()
{
    QTest::addColumn<QByteArray>("pending");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<bool>("dropLineFeed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("left");

    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("ascii") << QByteArray() << QByteArray("AB") << false << false << "AB"
                           << QByteArray();
    // A NUL inside the received data is left out of the text rather than ending it, unlike
    // cStringText.
    QTest::newRow("NUL shows nothing")
        << QByteArray() << QByteArray("A\0B", 3) << false << false << "AB" << QByteArray();
    QTest::newRow("line end, terminal")
        << QByteArray() << QByteArray("OK\r\n") << false << false << "OK\r\n"
        << QByteArray();
    // dropLineFeed removes the LF in text mode and keeps the CR; the hex rows below show that it
    // has no effect there.
    QTest::newRow("line end, configuration")
        << QByteArray() << QByteArray("OK\r\n") << false << true << "OK\r" << QByteArray();
    QTest::newRow("whole character")
        << QByteArray() << QByteArray("\xE4\xB8\xAD") << false << false << "中" << QByteArray();
    // A lead byte at the end of the data is not shown yet; it comes back as pending so that the
    // next call can complete the character.
    QTest::newRow("first byte waits")
        << QByteArray() << QByteArray("A\xE4") << false << false << "A" << QByteArray("\xE4");
    QTest::newRow("two of three wait")
        << QByteArray() << QByteArray("\xE4\xB8") << false << false << "" << QByteArray("\xE4\xB8");
    QTest::newRow("completed from pending")
        << QByteArray("\xE4\xB8") << QByteArray("\xAD") << false << false << "中" << QByteArray();
    QTest::newRow("four-byte character")
        << QByteArray("\xF0\x9F") << QByteArray("\x98\x80!") << false << false
        << QString::fromUtf8("\xF0\x9F\x98\x80!") << QByteArray();
    QTest::newRow("two-byte character")
        << QByteArray("\xC3") << QByteArray("\xA9") << false << false << "é" << QByteArray();
    // A byte that cannot start a sequence, or a continuation byte with no lead, becomes one
    // replacement character.
    QTest::newRow("byte that starts nothing")
        << QByteArray() << QByteArray("\xFF") << false << false << bad << QByteArray();
    QTest::newRow("continuation alone")
        << QByteArray() << QByteArray("\x80Z") << false << false << bad + "Z" << QByteArray();
    // A pending lead byte that is followed by something other than a continuation byte becomes a
    // replacement character, and the new byte is then decoded on its own.
    QTest::newRow("broken by ascii")
        << QByteArray("\xE4") << QByteArray("A") << false << false << bad + "A" << QByteArray();
    QTest::newRow("broken by a new start") << QByteArray("\xE4") << QByteArray("\xE4\xB8\xAD")
                                           << false << false << bad + "中" << QByteArray();
    // When the new start byte is incomplete, it takes the place of the broken one as pending.
    QTest::newRow("new start keeps waiting")
        << QByteArray("\xE4") << QByteArray("\xC3") << false << false << bad << QByteArray("\xC3");
    QTest::newRow("hex") << QByteArray() << QByteArray("AB\r\n") << true << false << "41 42 0D 0A "
                         << QByteArray();
    QTest::newRow("hex shows LF in configuration")
        << QByteArray() << QByteArray("\n") << true << true << "0A " << QByteArray();
    // Hex mode shows only the new bytes and discards any partial character that was waiting.
    QTest::newRow("hex drops a waiting byte")
        << QByteArray("\xE4") << QByteArray("\xB8") << true << false << "B8 " << QByteArray();
    // An empty read changes nothing: the waiting byte stays pending and no text is added.
    QTest::newRow("nothing new") << QByteArray("\xE4") << QByteArray() << false << false << ""
                                 << QByteArray("\xE4");
}

void TestTerminal::decodeReceived()
{
    QFETCH(QByteArray, pending);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asHex);
    QFETCH(bool, dropLineFeed);
    // The pending bytes are passed in and the result carries the new pending bytes; the caller
    // must keep them for the next call.
    const ReceivedText shown = ::decodeReceived(pending, bytes, asHex, dropLineFeed);
    QTEST(shown.text, "text");
    QTEST(shown.pending, "left");
}

void TestTerminal::decodeAcrossCalls()
{
    // A character split over ticks, byte by byte, shows once, whole.
    const QByteArray stream = QByteArray("a\xE4\xB8\xAD"
                                         "b\xF0\x9F\x98\x80"
                                         "c");
    QByteArray pending;
    QString shown;
    QStringList steps;
    for (const char byte : stream) {
        // Each call gets one byte, plus the pending bytes returned by the call before it; without
        // that carry, every split character would turn into replacement characters.
        const ReceivedText part = ::decodeReceived(pending, QByteArray(1, byte), false, false);
        pending = part.pending;
        shown += part.text;
        steps.append(part.text);
    }
    QCOMPARE(shown, QString::fromUtf8(stream));
    // Each multi-byte character shows up in a single step, at its last byte; the steps before it
    // add empty text.
    QCOMPARE(steps, QStringList({"a", "", "", "中", "b", "", "", "",
                                 QString::fromUtf8("\xF0\x9F\x98\x80"), "c"}));
    QVERIFY(pending.isEmpty());
}

void TestTerminal::configurationWrite_data()
{
    QTest::addColumn<QByteArray>("txBuffer");
    QTest::addColumn<QByteArray>("written");
    // The rows expect a four-byte buffer that starts with +++ to be sent as the three plus signs
    // alone, whatever the fourth byte is; +++ followed by CR LF, a bare +++ and other lines go out
    // unchanged.
    QTest::newRow("wake-up string") << QByteArray("+++\r") << QByteArray("+++");
    QTest::newRow("with CR LF goes whole") << QByteArray("+++\r\n") << QByteArray("+++\r\n");
    QTest::newRow("bare +++") << QByteArray("+++") << QByteArray("+++");
    QTest::newRow("any fourth byte") << QByteArray("+++X") << QByteArray("+++");
    QTest::newRow("AT line") << QByteArray("\nAT+VER\r") << QByteArray("\nAT+VER\r");
}

void TestTerminal::configurationWrite()
{
    QFETCH(QByteArray, txBuffer);
    QTEST(configurationWriteBytes(txBuffer), "written");
}

void TestTerminal::loopSendInterval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ticks");
    // Valid values run from 10 to 9999999; a number above the top is clamped to 9999999, and
    // anything else that is not a number in the range gives 10.
    QTest::newRow("bottom") << "10" << 10;
    QTest::newRow("in the range") << "1000" << 1000;
    QTest::newRow("top") << "9999999" << 9999999;
    QTest::newRow("leading zeros") << "0050" << 50;
    QTest::newRow("plus sign") << "+50" << 50;
    QTest::newRow("above the range") << "10000000" << 9999999;
    // Too large even to parse, so it falls to the bottom value of 10 rather than being clamped to
    // the top like the row above.
    QTest::newRow("far above") << "99999999999999999999" << 10;
    QTest::newRow("below the range") << "5" << 10;
    QTest::newRow("zero") << "0" << 10;
    QTest::newRow("negative") << "-5" << 10;
    QTest::newRow("empty") << "" << 10;
    QTest::newRow("not a number") << "fast" << 10;
    // Group and decimal separators make the text invalid, so "1,000" gives 10, not 1000.
    QTest::newRow("comma separator") << "1,000" << 10;
    QTest::newRow("dot separator") << "1.000" << 10;
}

void TestTerminal::loopSendInterval()
{
    QFETCH(QString, text);
    QTEST(loopSendIntervalTicks(text), "ticks");
}

void TestTerminal::loopSendValidator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    const int invalid = QValidator::Invalid;
    const int partial = QValidator::Intermediate;
    const int accepted = QValidator::Acceptable;
    // The same expectations are run under three locales, so that separators and grouping stay
    // refused whatever the user's locale is.
    for (const char *locale : {"C", "de_DE", "en_US"}) {
        const auto row = [locale](const char *name, const char *text, int state) {
            // The locale is put in front of the row name so that the names stay unique across the
            // three passes.
            QTest::addRow("%s, %s", locale, name) << locale << text << state;
        };
        row("in the range", "50", accepted);
        row("top", "9999999", accepted);
        row("above the range", "10000000", invalid);
        // Short or empty text is only partial, so the field can still be edited while the user
        // types.
        row("being typed", "5", partial);
        row("empty", "", partial);
        row("negative", "-5", invalid);
        row("comma", "1,000", invalid);
        row("dot", "1.000", invalid);
        row("blank", " 50", invalid);
    }
}

void TestTerminal::loopSendValidator()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // The user's locale is the default when the window builds its field.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // The validator is owned by the unique_ptr, since it gets no parent that would delete it.
    std::unique_ptr<QValidator> validator(newLoopSendValidator(nullptr));
    QLocale::setDefault(before);
    // validate takes the cursor position by reference; 0 is just a valid starting value.
    int position = 0;
    QTEST(int(validator->validate(text, position)), "state");
}

// Runs the tests without a GUI application object, which is enough because only a validator and
// locales are created.
QTEST_GUILESS_MAIN(TestTerminal)
#include "tst_terminal.moc"
