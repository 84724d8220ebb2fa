#ifndef ATPROTOCOL_H
#define ATPROTOCOL_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The AT line protocol of the command engine and the operation steps: pure
// functions over the raw bytes and the texts of the lines.

// What the engine keeps of the reply line, and of a sent line before its CR is
// queued, is bounded: a device that streams bytes without a CR, or a Send of
// text without one, must not grow it without end. The longest real lines are a
// few KiB (a channel reply for every pass page, the framed write-all of every
// parameter of the largest model), so the bound leaves room for values far
// longer than any editor lets through.
constexpr qsizetype kMaxReplyLineBytes = 64 * 1024;
constexpr qsizetype kMaxCommandLineBytes = 64 * 1024;

// A line is cut once a byte comes that would pass its bound: it keeps its
// head, and neither further bytes nor back-spaces change it until it is
// emptied, so that what is kept is always the start of the line as it went out
// or came in. A line that only fills its bound is whole. The bytes themselves
// still go on: out to the port, into the Data view. The flag cut goes with the
// line: the byte past the bound sets it, and an emptied line starts whole.
bool isCutLine(const QByteArray &line, bool cut);
// Appends a byte unless the line is full, and marks it cut when it is.
void appendLineByte(QByteArray &line, bool &cut, char byte, qsizetype bound);
// Takes up to count bytes off the end unless the line is cut.
void backspaceLine(QByteArray &line, bool cut, qsizetype count);
// Keeps a part of a sent line as it goes out, without its LF bytes. A part
// that ends with the line's CR is kept whole, for a resend must be all of the
// line; what goes out before the CR is queued is held to the bound.
void keepSentPart(QByteArray &line, bool &cut, QByteArrayView part, qsizetype bound);

// True when the text holds a CR or an LF. Sent inside a command line, the
// rest would reach the device as lines of their own.
bool holdsLineBreak(const QString &text);
// True when a channel value cannot stand as one field of a channel line: a
// line break, or the ',' between fields or the ';' that ends the pass page,
// which would move every later value of the page one field on.
bool breaksChannelField(const QString &value);

// The query and set lines of a parameter command, CR LF included; empty when
// the command or the value holds a line break, which is never sent.
QByteArray queryLine(const QString &command);
QByteArray setLine(const QString &command, const QString &value);
// The set line of one pass page's channel values; empty when a value breaks
// its field.
QByteArray channelSetLine(int passIndex, const QStringList &values);

// A count of ticks from a row's cell. Below 0, or no number, it could never
// count down: it is the fallback instead.
int tickCount(const QString &cell, int fallback = 0);

// A received or dispatched line read as text: a C string (up to its first NUL)
// in the locale's 8-bit encoding, with every CR and LF removed.
QString lineText(const QByteArray &raw);

enum class ReplyKind { Acknowledgement, ErrorLine, ValueLine, Ignored };

struct ReplyLine
{
    ReplyKind kind = ReplyKind::Ignored;
    QString name;  // value lines: the command name, "AT+" and '+' removed
    QString value; // value lines: everything after the first ':', as received
};

// Classifies a reply line against the command in progress. sentLine is the
// dispatched line as text (without CR and LF).
ReplyLine classifyReplyLine(const QString &line, const QString &ackok, const QString &ackerror,
                            const QString &sentLine);

struct DispatchedCommand
{
    QString name; // empty when the line holds neither '=' nor '?'
    int kind = 0; // a CommandKind: SetCommand, QueryCommand or NoCommand
};

// The command name and kind of a dispatched line ("AT+X=1\r" is the set X).
DispatchedCommand parseCommandLine(const QByteArray &line);

// A value line whose name says "channel" carries channel tables.
bool isChannelValueName(const QString &name);

// The channel values that a channel reply carries for one pass page, in row
// order: "0,a,b;1,c,d;" gives c, d for pass index 1. Rows past the end of the
// list take its last field. Empty when no segment is for that pass index.
QStringList channelFields(const QString &value, int passIndex);

// Replies read by an operation step with the generic step rule.
enum class StepReply { Success, ErrorLine, Text, Ignored };

// answerSettles: with an empty ackok, the step takes the device's answer (a
// line it would read as reply text) for the acknowledgement. An error line is
// still an error, and neither the echo nor an empty line is an answer.
StepReply classifyStepReply(const QString &line, const QString &ackok, const QString &ackerror,
                            const QString &sentLine, bool answerSettles);

// The Model list index that a line of the version reply selects, or -1.
int identifyModelFromVersion(const QString &line);

// The two device families whose wake-up and commands differ from the others.
bool isSetAModel(const QString &model);
bool isSetBModel(const QString &model);

#endif // ATPROTOCOL_H
