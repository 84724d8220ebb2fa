// The engine's AT line protocol: the reply-line classifiers of the engine and
// of the operation steps, the channel-value splitter (against a literal
// reading of its rule), the dispatched-line parser and the version matcher.
//
// Input: a pass-index byte, then the line, ackok, ackerror and the sent line
// separated by 0x1E bytes (missing fields are empty).
#include "atprotocol.h"
#include "commandrecord.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

namespace {

// The channel rule step by step, as the engine's description gives it.
QStringList referenceChannelFields(QString value, int passIndex)
{
    const QString wanted = QString::number(passIndex);
    auto segmentOf = [](const QString &text) {
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
        return semicolon < 0 ? text : text.left(semicolon);
    };
    auto indexOf = [](const QString &segment) {
        const qsizetype comma = segment.indexOf(QLatin1Char(','));
        return comma < 0 ? segment : segment.left(comma);
    };
    QString segment = segmentOf(value);
    QString index = indexOf(segment);
    while (value.contains(QLatin1Char(';'))) {
        if (index == wanted)
            break;
        value = value.mid(value.indexOf(QLatin1Char(';')) + 1);
        segment = segmentOf(value);
        index = indexOf(segment);
    }
    if (index != wanted)
        return QStringList();
    const qsizetype comma = segment.indexOf(QLatin1Char(','));
    if (comma >= 0)
        segment = segment.mid(comma + 1);
    QStringList fields;
    for (;;) {
        const qsizetype next = segment.indexOf(QLatin1Char(','));
        if (next < 0) {
            fields.append(segment);
            return fields;
        }
        fields.append(segment.left(next));
        segment = segment.mid(next + 1);
    }
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int passIndex = size > 0 ? int(data[0] % 24) - 2 : -1;
    const QByteArray rest =
        size > 0 ? QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1))
                 : QByteArray();
    const QList<QByteArray> fields = rest.split('\x1e');
    auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QByteArray(); };

    const QString line = lineText(field(0));
    const QString ackok = lineText(field(1));
    const QString ackerror = lineText(field(2));
    const QString sent = lineText(field(3));
    FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));

    // The reply line of the engine.
    const ReplyLine reply = classifyReplyLine(line, ackok, ackerror, sent);
    switch (reply.kind) {
    case ReplyKind::Acknowledgement:
        FUZZ_CHECK(!ackok.isEmpty() && sameText(line, ackok));
        break;
    case ReplyKind::ErrorLine:
        FUZZ_CHECK(!ackerror.isEmpty());
        FUZZ_CHECK(ackok.isEmpty() || !sameText(line, ackok));
        break;
    case ReplyKind::ValueLine: {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        FUZZ_CHECK(colon >= 0);
        FUZZ_CHECK(reply.value == line.mid(colon + 1));
        FUZZ_CHECK(!reply.name.contains(QLatin1Char('+')) &&
                   !reply.name.contains(QLatin1Char(':')));
        break;
    }
    case ReplyKind::Ignored:
        FUZZ_CHECK(!line.contains(QLatin1Char(':')) && reply.name.isEmpty());
        break;
    }

    // The same line read by an operation step. A step that takes the answer
    // for its acknowledgement reads every other line as the generic rule does.
    const StepReply step = classifyStepReply(line, ackok, ackerror, sent, false);
    if (step == StepReply::Text)
        FUZZ_CHECK(!line.isEmpty() && !sameText(line, sent));
    if (!ackok.isEmpty() && sameText(line, ackok))
        FUZZ_CHECK(step == StepReply::Success);
    const StepReply answered = classifyStepReply(line, ackok, ackerror, sent, true);
    FUZZ_CHECK(answered ==
               (ackok.isEmpty() && step == StepReply::Text ? StepReply::Success : step));

    // The channel values of a value line, for the pass page shown.
    const QStringList channels = channelFields(line, passIndex);
    FUZZ_CHECK(channels == referenceChannelFields(line, passIndex));
    for (const QString &value : channels)
        FUZZ_CHECK(!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char(',')));

    // The line as a dispatched command.
    const DispatchedCommand command = parseCommandLine(field(0));
    FUZZ_CHECK(!command.name.contains(QLatin1Char('=')));
    if (command.kind == SetCommand)
        FUZZ_CHECK(line.contains(QLatin1Char('=')));
    else if (command.kind == QueryCommand)
        FUZZ_CHECK(!command.name.contains(QLatin1Char('?')));
    else
        FUZZ_CHECK(command.kind == NoCommand && command.name.isEmpty());

    const int model = identifyModelFromVersion(line);
    FUZZ_CHECK(model >= -1 && model <= 5);
    return 0;
}
