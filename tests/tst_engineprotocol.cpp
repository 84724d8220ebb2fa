// The pure parts of the AT line protocol: reply classes, dispatched lines,
// channel values, the step replies and the model identification.

#include "atprotocol.h"
#include "commandrecord.h"

#include <QTest>

#include <utility>

// Registers ReplyKind and StepReply as Qt metatypes, which QTest::addColumn and QFETCH need before
// either enum can be used as a data column type.
Q_DECLARE_METATYPE(ReplyKind)
Q_DECLARE_METATYPE(StepReply)

class TestEngineProtocol : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs these slots in the order they are declared. For each test slot, it first runs the
    // matching _data slot and then calls the test once per row added there.
    void lineTextOfRawBytes_data();
    void lineTextOfRawBytes();
    void replyLineClasses_data();
    void replyLineClasses();
    void dispatchedLines_data();
    void dispatchedLines();
    void channelValues_data();
    void channelValues();
    void channelNames();
    void stepReplies_data();
    void stepReplies();
    void modelFromVersionLine_data();
    void modelFromVersionLine();
    void modelFamilies();
    void linesKeptWithinBounds_data();
    void linesKeptWithinBounds();
    void commandLines_data();
    void commandLines();
    void channelSetLines_data();
    void channelSetLines();
    void tickCounts_data();
    void tickCounts();
};

// The rows show that lineText removes every CR and LF wherever it sits, not only at the ends,
// stops at the first NUL, and keeps blanks. For example, "\nO\rK\r\n" gives "OK".
void TestEngineProtocol::lineTextOfRawBytes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("OK") << QStringLiteral("OK");
    QTest::newRow("CR and LF removed") << QByteArray("\nO\rK\r\n") << QStringLiteral("OK");
    // The explicit length of 6 keeps the NUL and the bytes after it in the array. The const char*
    // constructor alone would stop at the NUL, so lineText would never see "CD".
    QTest::newRow("cut at the first NUL") << QByteArray("AB\0CD\r", 6) << QStringLiteral("AB");
    QTest::newRow("NUL first") << QByteArray("\0OK", 3) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blanks kept") << QByteArray(" +X: 5 \r") << QStringLiteral(" +X: 5 ");
}

void TestEngineProtocol::lineTextOfRawBytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    QCOMPARE(lineText(raw), text);
}

// Each row passes a line, the ackok and ackerror texts and the command line that was sent. It
// expects a kind, plus a name and value that stay empty unless the kind is ValueLine.
void TestEngineProtocol::replyLineClasses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("ackok");
    QTest::addColumn<QString>("ackerror");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<ReplyKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // The sent text is what an echo looks like. A received line equal to it is expected to be
    // Ignored.
    const QString ok = QStringLiteral("OK");
    const QString err = QStringLiteral("ERROR");
    const QString sent = QStringLiteral("AT+APN?");
    const ReplyKind ack = ReplyKind::Acknowledgement;
    const ReplyKind error = ReplyKind::ErrorLine;
    const ReplyKind value = ReplyKind::ValueLine;
    const ReplyKind ignored = ReplyKind::Ignored;

    // The ack test ignores case but needs the whole line to match: "OK " with a trailing blank is
    // Ignored. An empty ackok turns the ack test off.
    QTest::newRow("ack") << "OK" << ok << err << sent << ack << ""
                         << "";
    QTest::newRow("ack ignores case") << "ok" << ok << err << sent << ack << ""
                                      << "";
    QTest::newRow("ack with a trailing blank is not") << "OK " << ok << err << sent << ignored << ""
                                                      << "";
    QTest::newRow("no ack test without ackok") << "OK"
                                               << "" << err << sent << ignored << ""
                                               << "";
    QTest::newRow("error line") << "error" << ok << err << sent << error << ""
                                << "";
    // The error text counts either as the whole line or directly after the sent text. The "+CME
    // ERROR" row below shows that ERROR elsewhere in a longer line does not count.
    QTest::newRow("error behind the sent line")
        << "AT+APN?ERROR" << ok << err << sent << error << ""
        << "";
    // "Command Not Support" is an error in any letter case, but only while ackerror is non-empty,
    // as the row with an empty ackerror shows.
    QTest::newRow("not supported") << "Command Not Support" << ok << err << sent << error << ""
                                   << "";
    QTest::newRow("no error tests without ackerror") << "ERROR" << ok << "" << sent << ignored << ""
                                                     << "";
    QTest::newRow("not supported needs ackerror")
        << "COMMAND NOT SUPPORT" << ok << "" << sent << ignored << ""
        << "";
    QTest::newRow("error inside a longer line is no error")
        << "+CME ERROR" << ok << err << sent << ignored << ""
        << "";
    QTest::newRow("value keeps its blank") << "+X: 5" << ok << err << sent << value << "X"
                                           << " 5";
    QTest::newRow("value without ackok") << "+APN:cmnet"
                                         << "" << err << sent << value << "APN"
                                         << "cmnet";
    QTest::newRow("AT+ in any case removed")
        << "at+Apn:cmnet" << ok << err << sent << value << "Apn"
        << "cmnet";
    QTest::newRow("every plus removed") << "++A+B:1" << ok << err << sent << value << "AB"
                                        << "1";
    QTest::newRow("later colons stay in the value")
        << "+SERVER:1.2.3.4:5000" << ok << err << sent << value << "SERVER"
        << "1.2.3.4:5000";
    // A colon at the very start still makes a value line, with an empty name.
    QTest::newRow("empty name") << ":7" << ok << err << sent << value << ""
                                << "7";
    // The ack test runs before the value test. So with ackok "a:1", the line "A:1" is an
    // acknowledgement even though it holds a colon.
    QTest::newRow("ack wins over value") << "A:1"
                                         << "a:1" << err << sent << ack << ""
                                         << "";
    // Lines that are not ack, error or value lines, such as the echo, an empty line or a start-up
    // banner, all come back as Ignored.
    QTest::newRow("echo ignored") << "AT+APN?" << ok << err << sent << ignored << ""
                                  << "";
    QTest::newRow("empty line ignored") << "" << ok << err << sent << ignored << ""
                                        << "";
    QTest::newRow("banner ignored") << "KM5539 ready" << ok << err << sent << ignored << ""
                                    << "";
}

// Comparing kind, name and value separately makes a failing row report which of the three differs.
void TestEngineProtocol::replyLineClasses()
{
    QFETCH(QString, line);
    QFETCH(QString, ackok);
    QFETCH(QString, ackerror);
    QFETCH(QString, sent);
    QFETCH(ReplyKind, kind);
    QFETCH(QString, name);
    QFETCH(QString, value);

    const ReplyLine reply = classifyReplyLine(line, ackok, ackerror, sent);
    QCOMPARE(reply.kind, kind);
    QCOMPARE(reply.name, name);
    QCOMPARE(reply.value, value);
}

// parseCommandLine reads raw typed bytes. The kind column is an int, so the enum values are cast
// on both sides.
void TestEngineProtocol::dispatchedLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");

    QTest::newRow("query") << QByteArray("AT+APN?\r") << "APN" << int(QueryCommand);
    QTest::newRow("set") << QByteArray("AT+APN=cmnet\r") << "APN" << int(SetCommand);
    // '=' is looked for before '?'. So "AT+X=?" is a set of X, and in "AT+A?B=1" the '?' stays
    // inside the name "A?B".
    QTest::newRow("equals looked for first") << QByteArray("AT+X=?\r") << "X" << int(SetCommand);
    QTest::newRow("query mark before equals")
        << QByteArray("AT+A?B=1\r") << "A?B" << int(SetCommand);
    QTest::newRow("prefix in any case") << QByteArray("at+Y?\r") << "Y" << int(QueryCommand);
    QTest::newRow("typed without prefix") << QByteArray("X?\r") << "X" << int(QueryCommand);
    QTest::newRow("leading LF") << QByteArray("\nAT+B?\r") << "B" << int(QueryCommand);
    // A line with neither '=' nor '?' gives NoCommand and an empty name. The same happens for the
    // wake string and for a line whose NUL hides the '?'.
    QTest::newRow("one-shot command") << QByteArray("AT+VER\r") << "" << int(NoCommand);
    QTest::newRow("wake string") << QByteArray("+++\r") << "" << int(NoCommand);
    // The length of 7 keeps "X?\r" after the NUL. The expected NoCommand shows that parsing stops
    // at the NUL, leaving only "AT+".
    QTest::newRow("NUL ends the line") << QByteArray("AT+\0X?\r", 7) << "" << int(NoCommand);
}

void TestEngineProtocol::dispatchedLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(int, kind);

    const DispatchedCommand command = parseCommandLine(line);
    QCOMPARE(command.name, name);
    QCOMPARE(command.kind, kind);
}

// A channel value is a list of segments ended by ';', each "index,field,...". channelFields
// returns the fields of the first segment whose index equals passIndex, or an empty list. For
// example, "0,a,b;1,c,d;" with pass 1 skips the first segment and returns c and d.
void TestEngineProtocol::channelValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("passIndex");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("one segment") << "2,1,1,9600,8;" << 2 << QStringList{"1", "1", "9600", "8"};
    QTest::newRow("segment of another pass") << "3,1,2;" << 2 << QStringList();
    QTest::newRow("later segment") << "0,a,b;1,c,d;" << 1 << QStringList{"c", "d"};
    QTest::newRow("first matching segment wins") << "1,a;1,b;" << 1 << QStringList{"a"};
    QTest::newRow("last segment without semicolon") << "0,a;1,c" << 1 << QStringList{"c"};
    QTest::newRow("no segment matches") << "0,a;1,c" << 5 << QStringList();
    // A matching segment with no comma returns its whole text as the one field, rather than an
    // empty list.
    QTest::newRow("segment without comma keeps its text") << "2" << 2 << QStringList{"2"};
    // The index must match exactly, so a leading blank stops " 2,1" from matching pass 2.
    QTest::newRow("blank before the index") << " 2,1" << 2 << QStringList();
    // A trailing comma adds an empty last field, and "0,;" gives one empty field rather than none.
    QTest::newRow("trailing comma") << "0,a," << 0 << QStringList{"a", ""};
    QTest::newRow("empty segment fields") << "0,;" << 0 << QStringList{""};
    QTest::newRow("empty value") << "" << 0 << QStringList();
    QTest::newRow("only semicolons") << ";;;" << 0 << QStringList();
    // The index is read whole: the segment "1,x" does not match pass 12.
    QTest::newRow("two-digit pass index") << "1,x;12,y,z" << 12 << QStringList{"y", "z"};
}

void TestEngineProtocol::channelValues()
{
    QFETCH(QString, value);
    QFETCH(int, passIndex);
    QFETCH(QStringList, fields);
    QCOMPARE(channelFields(value, passIndex), fields);
}

// A name need not equal CHANNEL. A mixed-case name holding it inside also counts, while the
// shorter "CHAN" does not.
void TestEngineProtocol::channelNames()
{
    QVERIFY(isChannelValueName(QStringLiteral("CHANNEL")));
    QVERIFY(isChannelValueName(QStringLiteral("xChannelInfo")));
    QVERIFY(!isChannelValueName(QStringLiteral("CHAN")));
}

// The test slot fixes ackerror to "ERROR" and sent to "AT+GSN". Unlike classifyReplyLine, ERROR
// anywhere inside a line is an ErrorLine here, and the echo is matched in any case.
void TestEngineProtocol::stepReplies_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("ackok");
    QTest::addColumn<bool>("answerSettles");
    QTest::addColumn<StepReply>("reply");

    const QString ok = QStringLiteral("OK");
    QTest::newRow("ack") << "ok" << ok << false << StepReply::Success;
    QTest::newRow("echo is no text") << "at+gsn" << ok << false << StepReply::Ignored;
    // With an ackok set, any other non-empty line is reply Text rather than Success.
    QTest::newRow("reply text") << "867530012345678" << ok << false << StepReply::Text;
    QTest::newRow("empty line") << "" << ok << false << StepReply::Ignored;
    QTest::newRow("error line") << "ERROR" << ok << false << StepReply::ErrorLine;
    QTest::newRow("error inside a line") << "+CME ERROR: 10" << ok << false << StepReply::ErrorLine;
    QTest::newRow("error behind the echo") << "AT+GSNerror" << ok << false << StepReply::ErrorLine;
    QTest::newRow("not supported") << "COMMAND NOT SUPPORT" << ok << false << StepReply::ErrorLine;
    // Without an ackok the answer settles; an error line is still an error.
    QTest::newRow("answer settles") << "2024-03-05/14:07:09"
                                    << "" << true << StepReply::Success;
    // Even when an answer settles, the echo and an empty line stay Ignored, and every error form
    // still fails.
    QTest::newRow("answer settles, the echo is none") << "AT+GSN"
                                                      << "" << true << StepReply::Ignored;
    QTest::newRow("answer settles, an empty line is none") << ""
                                                           << "" << true << StepReply::Ignored;
    QTest::newRow("answer settles, an error line fails") << "ERROR"
                                                         << "" << true << StepReply::ErrorLine;
    QTest::newRow("answer settles, the error behind the echo fails")
        << "AT+GSNERROR"
        << "" << true << StepReply::ErrorLine;
    QTest::newRow("answer settles, not supported fails") << "COMMAND NOT SUPPORT"
                                                         << "" << true << StepReply::ErrorLine;
    // A non-empty ackok overrides answerSettles, so a plain line stays Text. "AT+APN" differs from
    // the sent "AT+GSN", so it is not taken as the echo.
    QTest::newRow("answer settles, but an ackok waits for itself")
        << "AT+APN" << ok << true << StepReply::Text;
    // With an empty ackok and no settling, a plain line is only Text and never Success.
    QTest::newRow("empty ackok, no settling") << "2024"
                                              << "" << false << StepReply::Text;
}

void TestEngineProtocol::stepReplies()
{
    QFETCH(QString, line);
    QFETCH(QString, ackok);
    QFETCH(bool, answerSettles);
    QFETCH(StepReply, reply);
    QCOMPARE(classifyStepReply(line, ackok, QStringLiteral("ERROR"), QStringLiteral("AT+GSN"),
                               answerSettles),
             reply);
}

// identifyModelFromVersion returns an index, or -1 when nothing matches. The row names number the
// rules in the order they are tried, and the first match wins. For example, "KM5569 telvar_V2"
// meets rule 1 before rule 5 and gives 2.
void TestEngineProtocol::modelFromVersionLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");

    QTest::newRow("rule 1 KM5569") << "KM5569 V1.0" << 2;
    QTest::newRow("rule 1 QZ") << "QZ-2 build 7" << 2;
    QTest::newRow("rule 1 wins over telvar_V") << "KM5569 telvar_V2" << 2;
    // The case of the v in telvar matters: "telvar_v" with KM5539S gives 0, and "telvar_v" alone
    // gives 2. "telvar_V" gives 1, and KM5539S without "telvar_v" falls through to rule 5.
    QTest::newRow("rule 2 KM5539S") << "KM5539S telvar_v1.3" << 0;
    QTest::newRow("rule 3 RW6539") << "RW6539 telvar_v2.0" << 5;
    QTest::newRow("rule 4 telvar_v") << "telvar_v3.1" << 2;
    QTest::newRow("rule 5 KM5539") << "KM5539 V2.2" << 1;
    QTest::newRow("rule 5 telvar_V") << "telvar_V2.2" << 1;
    QTest::newRow("rule 5 takes KM5539S without telvar_v") << "KM5539S V1" << 1;
    QTest::newRow("rule 6 KM5639") << "KM5639 V2.3" << 3;
    QTest::newRow("rule 7 KM5939") << "KM5939 V1.1" << 4;
    QTest::newRow("rule 7 DTU VERSION") << "DTU VERSION 2.0" << 4;
    // Matching is case-sensitive, so lower-case names and "dtu version" give -1.
    QTest::newRow("case matters") << "km5569 dtu version" << -1;
    QTest::newRow("echo") << "AT+VER" << -1;
    QTest::newRow("acknowledgement") << "OK" << -1;
}

void TestEngineProtocol::modelFromVersionLine()
{
    QFETCH(QString, line);
    QFETCH(int, index);
    QCOMPARE(identifyModelFromVersion(line), index);
}

// Each name is checked against both predicates: the first loop is set A only, the second set B
// only, the third neither. No listed name may belong to both sets.
void TestEngineProtocol::modelFamilies()
{
    for (const char *model : {"KM5X39", "KM5X39V6", "5639A", "5539A", "KM5539", "KM5639"}) {
        QVERIFY2(isSetAModel(QLatin1String(model)), model);
        QVERIFY2(!isSetBModel(QLatin1String(model)), model);
    }
    for (const char *model : {"KM5539S", "KM5999V6", "KM5569", "KM5539SMWS", "RW6539"}) {
        QVERIFY2(isSetBModel(QLatin1String(model)), model);
        QVERIFY2(!isSetAModel(QLatin1String(model)), model);
    }
    // Case and a trailing blank keep a name out of both sets, and an empty name also matches
    // neither.
    for (const char *model : {"KM5939", "km5539", "", "RW6539 "}) {
        QVERIFY2(!isSetAModel(QLatin1String(model)), model);
        QVERIFY2(!isSetBModel(QLatin1String(model)), model);
    }
}

// appendLineByte and backspaceLine edit a line buffer together with a cut flag, never letting it
// grow past the bound. isCutLine then reports whether bytes were dropped.
void TestEngineProtocol::linesKeptWithinBounds_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qsizetype>("bound");
    // Each byte is appended, except BS, which back-spaces backspaceBytes.
    QTest::addColumn<QByteArray>("edits");
    QTest::addColumn<qsizetype>("backspaceBytes");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("cut");

    // These are the real bounds. The rows with a bound of 4 exercise the same logic with short
    // strings.
    const qsizetype reply = kMaxReplyLineBytes;
    const qsizetype sent = kMaxCommandLineBytes;
    const QByteArray nearlyFull(reply - 1, 'x');
    QTest::newRow("below the bound") << QByteArray() << qsizetype(4) << QByteArray("abc")
                                     << qsizetype(1) << QByteArray("abc") << false;
    QTest::newRow("filling the bound") << QByteArray() << qsizetype(4) << QByteArray("abcd")
                                       << qsizetype(1) << QByteArray("abcd") << false;
    QTest::newRow("back-space on a line that fills the bound")
        << QByteArray() << qsizetype(4) << QByteArray("abcd\b") << qsizetype(1) << QByteArray("abc")
        << false;
    // Bytes past the bound are dropped and set the cut flag. The kept head "abcd" is not moved or
    // wrapped.
    QTest::newRow("bytes past the bound") << QByteArray() << qsizetype(4) << QByteArray("abcdef")
                                          << qsizetype(1) << QByteArray("abcd") << true;
    QTest::newRow("reply line, back-space") << QByteArray() << reply << QByteArray("+A:12\b3")
                                            << qsizetype(1) << QByteArray("+A:13") << false;
    // With backspaceBytes 2, one back-space removes "?\r" from "AT+A?\r". The line terminator goes
    // together with the last character typed.
    QTest::newRow("sent line, back-space") << QByteArray("AT+A?\r") << sent << QByteArray("\b")
                                           << qsizetype(2) << QByteArray("AT+A") << false;
    // Back-spacing an empty line leaves it empty and does not mark it cut.
    QTest::newRow("back-space on an empty line")
        << QByteArray() << sent << QByteArray("\b\b") << qsizetype(2) << QByteArray() << false;
    // Starting from "abc" with backspaceBytes 2, the back-space leaves "a", and "xy" then fits
    // within the bound of 4.
    QTest::newRow("back-space below the bound, then bytes")
        << QByteArray("abc") << qsizetype(4) << QByteArray("\bxy") << qsizetype(2)
        << QByteArray("axy") << false;
    // Back-spaced, a cut line would join its head to bytes whose start is gone.
    QTest::newRow("back-space leaves a cut line")
        << QByteArray() << qsizetype(4) << QByteArray("abcdef\b\bxy") << qsizetype(2)
        << QByteArray("abcd") << true;
    // nearlyFull is one byte short of the bound. "y" fills it exactly, "z" is dropped and sets
    // cut, and the back-space after that removes nothing, so "y" survives.
    QTest::newRow("reply line, real bound")
        << nearlyFull << reply << QByteArray("yz\b") << qsizetype(1) << nearlyFull + 'y' << true;
    // A CR landing on the last free byte fits, so a line exactly at the bound is not cut.
    QTest::newRow("sent line, CR fills the bound")
        << QByteArray(sent - 1, 'x') << sent << QByteArray("\r") << qsizetype(2)
        << QByteArray(sent - 1, 'x') + '\r' << false;
    // The LF past the CR cuts the line. The back-space that follows then leaves "\r" in place,
    // unlike the row where a back-space removed two bytes.
    QTest::newRow("sent line, a byte past the CR")
        << QByteArray(sent - 1, 'x') << sent << QByteArray("\r\n\b") << qsizetype(2)
        << QByteArray(sent - 1, 'x') + '\r' << true;
}

// The size is checked after every edit, not only at the end, so a bound broken even briefly fails
// the row.
void TestEngineProtocol::linesKeptWithinBounds()
{
    QFETCH(QByteArray, start);
    QFETCH(qsizetype, bound);
    QFETCH(QByteArray, edits);
    QFETCH(qsizetype, backspaceBytes);

    QByteArray line = start;
    bool cut = false;
    // std::as_const stops the range-for from using the non-const begin(), which could make
    // QByteArray detach its shared data.
    for (const char byte : std::as_const(edits)) {
        if (byte == '\b')
            backspaceLine(line, cut, backspaceBytes);
        else
            appendLineByte(line, cut, byte, bound);
        QVERIFY(line.size() <= bound);
    }
    // QTEST fetches the named column itself, so "kept" and "cut" need no QFETCH.
    QTEST(line, "kept");
    QTEST(isCutLine(line, cut), "cut");
}

// queryLine gives "AT+<command>?\r\n", and setLine gives "AT+<command>=<value>\r\n" with the value
// bytes unchanged. Each returns an empty array when its text holds a CR or LF.
void TestEngineProtocol::commandLines_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("set");

    QTest::newRow("plain") << "APN"
                           << "CMNET" << QByteArray("AT+APN?\r\n")
                           << QByteArray("AT+APN=CMNET\r\n");
    // An empty value is still written, leaving nothing between '=' and CRLF.
    QTest::newRow("empty value") << "MODE"
                                 << "" << QByteArray("AT+MODE?\r\n") << QByteArray("AT+MODE=\r\n");
    QTest::newRow("blanks and other controls go as they are")
        << "APN"
        << " a\tb\x1b" << QByteArray("AT+APN?\r\n") << QByteArray("AT+APN= a\tb\x1b\r\n");
    // A parameter line carries one value: the channel separators are text.
    QTest::newRow("channel separators go as they are")
        << "SOCKA"
        << "0,5;a" << QByteArray("AT+SOCKA?\r\n") << QByteArray("AT+SOCKA=0,5;a\r\n");
    // A line break would make the rest a command of its own.
    QTest::newRow("CR LF in the value")
        << "APN"
        << "CMNET\r\nAT+FACTORY" << QByteArray("AT+APN?\r\n") << QByteArray();
    QTest::newRow("CR in the value")
        << "APN"
        << "CMNET\rAT+FACTORY" << QByteArray("AT+APN?\r\n") << QByteArray();
    QTest::newRow("LF in the value") << "APN"
                                     << "\n"
                                     << QByteArray("AT+APN?\r\n") << QByteArray();
    // A break in the command empties both lines, since both carry the command.
    QTest::newRow("line break in the command") << "APN\r\nAT+FACTORY"
                                               << "x" << QByteArray() << QByteArray();
}

void TestEngineProtocol::commandLines()
{
    QFETCH(QString, command);
    QFETCH(QString, value);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, set);
    QCOMPARE(queryLine(command), query);
    QCOMPARE(setLine(command, value), set);
    // The set line is empty exactly when holdsLineBreak is true for the command or the value, so a
    // caller can test holdsLineBreak up front.
    QCOMPARE(holdsLineBreak(command) || holdsLineBreak(value), set.isEmpty());
}

// channelSetLine writes "AT+CHANNEL=<pass>,<values joined by ','>;\r\n". For example, pass 2 with
// 1, 1, 9600, 8 gives "AT+CHANNEL=2,1,1,9600,8;\r\n". It returns an empty array if any value holds
// CR, LF, ',' or ';'.
void TestEngineProtocol::channelSetLines_data()
{
    QTest::addColumn<int>("pass");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("values") << 2 << QStringList{"1", "1", "9600", "8"}
                            << QByteArray("AT+CHANNEL=2,1,1,9600,8;\r\n");
    // With no values, the comma after the pass is still written. channelFields reads "7,;" back as
    // one empty field.
    QTest::newRow("no values") << 7 << QStringList() << QByteArray("AT+CHANNEL=7,;\r\n");
    QTest::newRow("LF in a value") << 0 << QStringList{"1", "9600\nAT+FACTORY"} << QByteArray();
    QTest::newRow("CR in the last value") << 0 << QStringList{"1", "\r"} << QByteArray();
    // A separator would move every later value one field on, or end the page.
    QTest::newRow("decimal comma") << 4 << QStringList{"1", "0,5", "<NONE>"} << QByteArray();
    QTest::newRow("semicolon") << 4 << QStringList{"1", "a;b", "<NONE>"} << QByteArray();
    QTest::newRow("separator alone") << 4 << QStringList{";"} << QByteArray();
}

void TestEngineProtocol::channelSetLines()
{
    QFETCH(int, pass);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, line);
    QCOMPARE(channelSetLine(pass, values), line);
}

// tickCount reads the cell as a whole decimal int. With a fallback of 0, anything that is not a
// non-negative int gives 0.
void TestEngineProtocol::tickCounts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("ticks");

    QTest::newRow("count") << "1000" << 0 << 1000;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("below zero") << "-1" << 0 << 0;
    // The lowest int parses but is negative, so it gives the fallback.
    QTest::newRow("lowest int") << "-2147483648" << 0 << 0;
    QTest::newRow("no number") << "abc" << 0 << 0;
    QTest::newRow("number and text") << "20ms" << 0 << 0;
    // One past the largest int fails to parse and gives the fallback instead of wrapping around.
    QTest::newRow("past int") << "2147483648" << 0 << 0;
    QTest::newRow("largest int") << "2147483647" << 0 << 2147483647;
    // A time-out: only what cannot count down takes the fallback.
    QTest::newRow("time-out") << "1000" << 3000 << 1000;
    // Zero is a valid count and is kept, while empty, negative and non-numeric cells give the
    // fallback of 3000.
    QTest::newRow("time-out zero") << "0" << 3000 << 0;
    QTest::newRow("time-out empty") << "" << 3000 << 3000;
    QTest::newRow("time-out below zero") << "-1" << 3000 << 3000;
    // Exponent notation is not read as a number, so "1e3" gives the fallback rather than 1000.
    QTest::newRow("time-out no number") << "1e3" << 3000 << 3000;
}

void TestEngineProtocol::tickCounts()
{
    QFETCH(QString, cell);
    QFETCH(int, fallback);
    QFETCH(int, ticks);
    QCOMPARE(tickCount(cell, fallback), ticks);
}

// This builds main with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEngineProtocol)
#include "tst_engineprotocol.moc"
