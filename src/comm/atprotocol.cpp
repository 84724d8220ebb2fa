/*
 * Builds and reads the AT lines exchanged with the device. Outgoing query, set and channel lines
 * are refused as empty arrays when a field would split the line. The line helpers keep a bounded
 * copy of each reply or sent line, with a cut flag that freezes the line once it overflows.
 * Received lines are turned into text and then classified against the command in progress, either
 * by the engine's rule or by the stricter step rule. Model detection works on the version reply.
 */
#include "atprotocol.h"

#include "commandrecord.h"

#include <QLatin1String>
#include <QStringView>

namespace {

constexpr QLatin1String kAtPrefix("AT+");
constexpr QLatin1String kNotSupported("COMMAND NOT SUPPORT");

// Used for every acknowledgement, error and echo match, so "ok" matches an ackok of "OK".
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool breaksChannelField(const QString &value)
{
    return holdsLineBreak(value) || value.contains(QLatin1Char(',')) ||
           value.contains(QLatin1Char(';'));
}

QByteArray queryLine(const QString &command)
{
    if (holdsLineBreak(command))
        return QByteArray();
    // The command "BAUD" gives "AT+BAUD?\r\n".
    return (kAtPrefix + command + QStringLiteral("?\r\n")).toLocal8Bit();
}

QByteArray setLine(const QString &command, const QString &value)
{
    if (holdsLineBreak(command) || holdsLineBreak(value))
        return QByteArray();
    // The command "BAUD" with the value "9600" gives "AT+BAUD=9600\r\n". An empty value still
    // gives "AT+BAUD=\r\n".
    return (kAtPrefix + command + QLatin1Char('=') + value + QStringLiteral("\r\n")).toLocal8Bit();
}

QByteArray channelSetLine(int passIndex, const QStringList &values)
{
    for (const QString &value : values)
        if (breaksChannelField(value))
            return QByteArray();
    // For pass index 2 and the values a and b, this gives "AT+CHANNEL=2,a,b;\r\n".
    return (QStringLiteral("AT+CHANNEL=") + QString::number(passIndex) + QLatin1Char(',') +
            values.join(QLatin1Char(',')) + QStringLiteral(";\r\n"))
        .toLocal8Bit();
}

int tickCount(const QString &cell, int fallback)
{
    bool ok = false;
    const int count = cell.toInt(&ok);
    // "-3" and "abc" both give the fallback, while "0" stays 0.
    return ok && count >= 0 ? count : fallback;
}

bool isCutLine(const QByteArray &line, bool cut)
{
    return cut && !line.isEmpty();
}

void appendLineByte(QByteArray &line, bool &cut, char byte, qsizetype bound)
{
    if (line.isEmpty())
        cut = false;
    // With a bound of 4 and the line "ABCD", the next byte is dropped and sets cut, so a later
    // backspaceLine leaves "ABCD" as it is.
    if (line.size() < bound)
        line.append(byte);
    else
        cut = true;
}

void backspaceLine(QByteArray &line, bool cut, qsizetype count)
{
    if (!isCutLine(line, cut))
        line.chop(count);
}

void keepSentPart(QByteArray &line, bool &cut, QByteArrayView part, qsizetype bound)
{
    if (line.isEmpty())
        cut = false;
    const bool ended = part.endsWith('\r');
    for (const char byte : part) {
        if (byte == '\n')
            continue;
        // A part that ends with CR goes in past the bound, so that a resend holds the whole line.
        // A line already cut stays frozen.
        if (ended && !cut)
            line.append(byte);
        else
            appendLineByte(line, cut, byte, bound);
    }
}

QString lineText(const QByteArray &raw)
{
    const qsizetype nul = raw.indexOf('\0');
    // Bytes after the first NUL are dropped even when more text follows them.
    QString text = QString::fromLocal8Bit(nul < 0 ? raw : raw.left(nul));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

ReplyLine classifyReplyLine(const QString &line, const QString &ackok, const QString &ackerror,
                            const QString &sentLine)
{
    ReplyLine reply;
    // ackok is tested first, so a line that equals both ackok and ackerror counts as an
    // acknowledgement.
    if (!ackok.isEmpty() && sameText(line, ackok)) {
        reply.kind = ReplyKind::Acknowledgement;
        return reply;
    }
    // An empty ackerror turns off all error matching, including the "COMMAND NOT SUPPORT" reply.
    // The sentLine + ackerror form catches an echo that runs straight into the error text.
    if (!ackerror.isEmpty() && (sameText(line, ackerror) || sameText(line, sentLine + ackerror) ||
                                line.compare(kNotSupported, Qt::CaseInsensitive) == 0)) {
        reply.kind = ReplyKind::ErrorLine;
        return reply;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // "AT+VER:1.2:3" gives the name "VER" and the value "1.2:3", because only the first ':' splits
    // the line. A line with no ':' stays Ignored.
    if (colon >= 0) {
        reply.kind = ReplyKind::ValueLine;
        reply.name = line.left(colon);
        reply.name.remove(kAtPrefix, Qt::CaseInsensitive);
        reply.name.remove(QLatin1Char('+'));
        reply.value = line.mid(colon + 1);
    }
    return reply;
}

DispatchedCommand parseCommandLine(const QByteArray &line)
{
    QString text = lineText(line);
    text.remove(kAtPrefix, Qt::CaseInsensitive);
    DispatchedCommand command;
    // '=' is looked for first: "AT+X=?" sets X.
    qsizetype at = text.indexOf(QLatin1Char('='));
    if (at >= 0) {
        command.name = text.left(at);
        command.kind = SetCommand;
        return command;
    }
    at = text.indexOf(QLatin1Char('?'));
    if (at >= 0) {
        // "AT+BAUD?\r" gives the name "BAUD" as a query. A line with neither '=' nor '?' keeps an
        // empty name and kind 0.
        command.name = text.left(at);
        command.kind = QueryCommand;
    }
    return command;
}

bool isChannelValueName(const QString &name)
{
    return name.contains(QLatin1String("channel"), Qt::CaseInsensitive);
}

QStringList channelFields(const QString &value, int passIndex)
{
    const QString wanted = QString::number(passIndex);
    const QStringView text(value);
    qsizetype start = 0;
    for (;;) {
        const qsizetype semicolon = value.indexOf(QLatin1Char(';'), start);
        const QStringView segment =
            semicolon < 0 ? text.mid(start) : text.mid(start, semicolon - start);
        const qsizetype comma = segment.indexOf(QLatin1Char(','));
        const QStringView index = comma < 0 ? segment : segment.left(comma);
        // For "0,a,b;1,c,d;" and pass index 1, the segment "0,a,b" is skipped and the segment
        // "1,c,d" gives c, d. The empty tail after the last ';' ends the search with an empty
        // list.
        if (semicolon < 0 || index == wanted) {
            if (index != wanted)
                return QStringList();
            // A segment without ',' keeps its index text as its one field.
            const QStringView fields = comma < 0 ? segment : segment.mid(comma + 1);
            return fields.toString().split(QLatin1Char(','));
        }
        start = semicolon + 1;
    }
}

StepReply classifyStepReply(const QString &line, const QString &ackok, const QString &ackerror,
                            const QString &sentLine, bool answerSettles)
{
    if (!ackok.isEmpty() && sameText(line, ackok))
        return StepReply::Success;
    // Unlike the engine's rule, any line that contains ackerror is an error here.
    if (!ackerror.isEmpty() && (sameText(line, ackerror) || sameText(line, sentLine + ackerror) ||
                                line.contains(ackerror, Qt::CaseInsensitive) ||
                                line.compare(kNotSupported, Qt::CaseInsensitive) == 0))
        return StepReply::ErrorLine;
    // The device's echo of the sent line and blank lines never settle a step.
    if (line.isEmpty() || sameText(line, sentLine))
        return StepReply::Ignored;
    return ackok.isEmpty() && answerSettles ? StepReply::Success : StepReply::Text;
}

int identifyModelFromVersion(const QString &line)
{
    auto has = [&line](const char *text) { return line.contains(QLatin1String(text)); };
    // The tests run in order and the first match wins, so a line that holds "KM5569" gives 2 even
    // when it also names another model.
    if (has("KM5569") || has("QZ"))
        return 2;
    if (has("KM5539S") && has("telvar_v"))
        return 0;
    if (has("RW6539") && has("telvar_v"))
        return 5;
    if (has("KM5569") || has("telvar_v"))
        return 2;
    if (has("KM5539") || has("telvar_V"))
        return 1;
    if (has("KM5639") || has("telvar_V"))
        return 3;
    if (has("KM5939") || has("DTU VERSION"))
        return 4;
    return -1;
}

bool isSetAModel(const QString &model)
{
    for (const char *name : {"KM5X39", "KM5X39V6", "5639A", "5539A", "KM5539", "KM5639"})
        if (model == QLatin1String(name))
            return true;
    return false;
}

bool isSetBModel(const QString &model)
{
    for (const char *name : {"KM5539S", "KM5999V6", "KM5569", "KM5539SMWS", "RW6539"})
        if (model == QLatin1String(name))
            return true;
    return false;
}
