/*
 * Plays an AT-command device on one descriptor. readAvailable passes each byte to take, which
 * builds CR-ended lines, catches the two wake strings and hands every other line to handleLine.
 * answerFor builds the reply from the values map, the channel strings and the faults. answer then
 * sends it at once, or queues it in due for flushDue when a delay applies. writeOut keeps unsent
 * bytes in output, with the write notifier enabled until they drain. LogRecorder turns the
 * window's log view into a list of whole lines.
 */
#include "scripteddtu.h"

#include "pty.h"

#include <QDomDocument>
#include <QFile>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace {

QString key(const QString &command)
{
    // Commands are keyed upper-case, so "at+x?" and "AT+X?" reach the same entry, while order
    // keeps the spelling first seen.
    return command.toUpper();
}

QString cellValue(const QDomNode &row, const QString &tag)
{
    // A missing cell yields a null element with an empty attribute, so such a row counts as having
    // no command.
    return row.namedItem(tag).toElement().attribute(QStringLiteral("value"));
}

} // namespace

ScriptedDtu::ScriptedDtu(QObject *parent) : QObject(parent)
{
    // Log times, answer times and due times are all nanoseconds on this one clock, counted from
    // construction.
    clockNs.start();
    delayTimer = new QTimer(this);
    delayTimer->setSingleShot(true);
    // One-shot timer: flushDue restarts it for the next queued reply.
    delayTimer->setTimerType(Qt::PreciseTimer);
    connect(delayTimer, &QTimer::timeout, this, &ScriptedDtu::flushDue);
}

ScriptedDtu::~ScriptedDtu()
{
    if (ownsFd && fd >= 0)
        ::close(fd);
}

bool ScriptedDtu::attach(int descriptor)
{
    if (descriptor < 0)
        return false;
    fd = descriptor;
    // Non-blocking, so the read and write loops stop at EAGAIN instead of stalling the event loop.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &ScriptedDtu::readAvailable);
    writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // Enabled only while output holds bytes the descriptor refused, otherwise it would fire
    // constantly on a writable descriptor.
    writeNotifier->setEnabled(false);
    connect(writeNotifier, &QSocketNotifier::activated, this, &ScriptedDtu::writeOut);
    return true;
}

void ScriptedDtu::detach()
{
    delete readNotifier;
    delete writeNotifier;
    readNotifier = writeNotifier = nullptr;
    delayTimer->stop();
    // Queued replies and unsent bytes are dropped, so nothing meant for the old descriptor reaches
    // a later one.
    due.clear();
    output.clear();
    if (ownsFd && fd >= 0)
        ::close(fd);
    fd = -1;
    ownsFd = false;
}

bool ScriptedDtu::openDevice(const QString &path)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    termios settings{};
    // Raw mode is applied only when the current settings can be read; a failing tcsetattr is
    // ignored.
    if (tcgetattr(descriptor, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(descriptor, TCSANOW, &settings);
    }
    ownsFd = true;
    return attach(descriptor);
}

bool ScriptedDtu::loadModelFile(const QString &fileName)
{
    QFile file(fileName);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return false;
    const QDomElement root = doc.documentElement();
    const QDomElement model = root.firstChildElement(QStringLiteral("model"));
    // Default values number new commands in file order across pages: the first gets "d1", the
    // second "d2".
    int made = 0;
    for (QDomNode page = model.firstChild(); !page.isNull(); page = page.nextSibling()) {
        for (QDomNode row = page.firstChild(); !row.isNull(); row = row.nextSibling()) {
            const QString command = cellValue(row, QStringLiteral("command"));
            // A duplicate command keeps its first default and its first place in order.
            if (command.isEmpty() || values.contains(key(command)))
                continue;
            order.append(command);
            values.insert(key(command), QStringLiteral("d%1").arg(++made));
        }
    }
    for (QDomElement pass = root.firstChildElement(); !pass.isNull();
         pass = pass.nextSiblingElement()) {
        bool isNumber = false;
        // "pass3" gives mid(4) "3" and index 3; a tag such as "page" or "passes" fails toInt and
        // is skipped.
        const int index = pass.tagName().mid(4).toInt(&isNumber);
        if (!pass.tagName().startsWith(QLatin1String("pass")) || !isNumber)
            continue;
        QStringList fields;
        for (QDomNode table = pass.firstChild(); !table.isNull(); table = table.nextSibling()) {
            int rowIndex = 0;
            for (QDomNode row = table.firstChild(); !row.isNull(); row = row.nextSibling()) {
                // The second row of a table whose name contains SerialPort gets "2". Every other
                // row gets "c<pass>_<n>", where n counts fields across all tables of the pass, so
                // the third field of pass 1 is "c1_2".
                const bool serialPort =
                    rowIndex == 1 &&
                    cellValue(row, QStringLiteral("name")).contains(QLatin1String("SerialPort"));
                fields.append(serialPort ? QStringLiteral("2")
                                         : QStringLiteral("c%1_%2").arg(index).arg(fields.size()));
                ++rowIndex;
            }
        }
        channels.insert(index, fields.join(QLatin1Char(',')));
    }
    // Snapshots that AT+FACTORY restores.
    defaults = values;
    channelDefaults = channels;
    return true;
}

void ScriptedDtu::setParameter(const QString &command, const QString &value)
{
    // A new command goes to the end of order, so AT+LIST lists it last.
    if (!values.contains(key(command)))
        order.append(command);
    values.insert(key(command), value);
}

QString ScriptedDtu::parameter(const QString &command) const
{
    return values.value(key(command));
}

void ScriptedDtu::setWake(bool onTriplePlus, bool onTenS)
{
    wakeOnTriplePlus = onTriplePlus;
    wakeOnTenS = onTenS;
}

void ScriptedDtu::setFault(const QString &command, Fault fault, Direction direction)
{
    // The fault is stored shifted left by 2, with the direction in the low bits, and faultFor
    // unpacks it. A later call for the same command replaces the earlier entry.
    faults.insert(key(command), int(fault) << 2 | int(direction));
}

QList<QByteArray> ScriptedDtu::lines() const
{
    QList<QByteArray> all;
    for (const Exchange &exchange : log)
        all.append(exchange.line);
    return all;
}

int ScriptedDtu::countLines(const QByteArray &line) const
{
    int count = 0;
    for (const Exchange &exchange : log)
        if (exchange.line == line)
            ++count;
    return count;
}

void ScriptedDtu::clearHistory()
{
    log.clear();
    // pendingLine is kept, so a half-received line survives.
    input.clear();
}

void ScriptedDtu::send(const QByteArray &bytes)
{
    output += bytes;
    // Bytes the descriptor does not take now stay in output for the write notifier.
    writeOut();
}

void ScriptedDtu::readAvailable()
{
    QByteArray bytes;
    // The far end is gone: stop listening rather than spin on it.
    if (!::readAvailable(fd, bytes))
        readNotifier->setEnabled(false);
    // Bytes read before end of file or an error are still processed.
    input += bytes;
    for (const char byte : std::as_const(bytes))
        take(byte);
}

void ScriptedDtu::take(char byte)
{
    // LF is ignored, so both CR and CRLF end a line, and a lone LF ends nothing.
    if (byte == '\n')
        return;
    if (byte != '\r') {
        pendingLine.append(byte);
        // "+++" comes without CR and is taken at once, as after a guard time.
        if (pendingLine == "+++") {
            pendingLine.clear();
            wakeString("+++", wakeOnTriplePlus, "OKOK\r\n");
        }
        return;
    }
    const QByteArray line = std::exchange(pendingLine, QByteArray());
    if (line == "ssssssssss") {
        wakeString(line, wakeOnTenS, "Config mode, AT+LIST lists the commands\r\n");
        return;
    }
    handleLine(line);
}

void ScriptedDtu::wakeString(const QByteArray &line, bool answered, const QByteArray &reply)
{
    // Wake strings are logged with answeredNs -1 until a reply goes out.
    log.append({line, clockNs.nsecsElapsed(), -1});
    emit lineReceived(line);
    // A silentAfter of zero mutes wake strings as well as lines.
    if (silentAfter == 0)
        return;
    // Each wake string arriving while wakeIgnored is positive uses one up, even when that wake
    // string is disabled.
    if (!answered || wakeIgnored > 0) {
        if (wakeIgnored > 0)
            --wakeIgnored;
        return;
    }
    awake = true;
    QByteArray bytes;
    // "+++" is never echoed; the ten-s line is echoed when echo is on.
    if (echo && line != "+++")
        bytes += line + "\r\n";
    answer(bytes + reply);
}

void ScriptedDtu::handleLine(const QByteArray &line)
{
    log.append({line, clockNs.nsecsElapsed(), -1});
    emit lineReceived(line);
    // Lines before a wake are logged but get no answer, and neither does an empty line (a bare
    // CR).
    if (!awake || silentAfter == 0 || line.isEmpty())
        return;
    // A positive silentAfter counts down once per answered line, including lines a StaySilent
    // fault swallows. At 2 the device answers two lines, then goes mute. A negative value never
    // reaches zero.
    if (silentAfter > 0)
        --silentAfter;
    bool silent = false;
    const QByteArray reply = answerFor(line, &silent);
    if (silent)
        return;
    answer((echo ? line + "\r\n" : QByteArray()) + reply);
}

ScriptedDtu::Fault ScriptedDtu::faultFor(const QString &command, Direction direction) const
{
    // The command's own entry is checked first, then "*". An entry that does not cover this
    // direction falls through to "*".
    for (const QString &name : {key(command), QStringLiteral("*")}) {
        const auto it = faults.constFind(name);
        if (it != faults.constEnd() && (*it & int(direction)))
            return Fault(*it >> 2);
    }
    return Answer;
}

QByteArray ScriptedDtu::answerFor(const QByteArray &raw, bool *silent)
{
    const QString line = QString::fromLatin1(raw);
    const QByteArray ok = "OK\r\n";
    const QByteArray error = "ERROR\r\n";
    // A bare "AT" is always answered OK, ahead of any fault lookup.
    if (line.compare(QLatin1String("AT"), Qt::CaseInsensitive) == 0)
        return ok;
    if (!line.startsWith(QLatin1String("AT+"), Qt::CaseInsensitive))
        return error;

    const QString body = line.mid(3);
    const qsizetype equals = body.indexOf(QLatin1Char('='));
    const bool isSet = equals >= 0;
    const bool isQuery = !isSet && body.endsWith(QLatin1Char('?'));
    // "AT+X=5" gives a set with name "X" and argument "5"; "AT+X?" gives a query of "X"; "AT+X" is
    // an action. Actions are looked up for faults as queries.
    const QString name = isSet ? body.left(equals) : isQuery ? body.chopped(1) : body;
    const QString argument = isSet ? body.mid(equals + 1) : QString();

    switch (faultFor(name, isSet ? Set : Query)) {
    case StaySilent:
        *silent = true;
        return QByteArray();
    case AnswerError:
        return error;
    case Answer:
        break;
    }

    const QString upper = name.toUpper();
    // Actions: lines with neither "=" nor a trailing "?".
    if (!isSet && !isQuery) {
        if (upper == QLatin1String("VER")) {
            QByteArray reply;
            for (const QString &text : std::as_const(banner))
                reply += text.toLatin1() + "\r\n";
            return reply + ok;
        }
        if (upper == QLatin1String("GSN"))
            return imei + "\r\n" + ok;
        if (upper == QLatin1String("CIMI"))
            return imsi + "\r\n" + ok;
        if (upper == QLatin1String("GETTIME"))
            return clock + "\r\n" + ok;
        if (upper == QLatin1String("LIST")) {
            QByteArray reply;
            for (const QString &command : std::as_const(order))
                reply += "AT+" + command.toLatin1() + "\r\n";
            return reply + ok;
        }
        if (upper == QLatin1String("FACTORY")) {
            values = defaults;
            channels = channelDefaults;
            return ok;
        }
        if (upper == QLatin1String("RESET")) {
            // The reply is still OK, but later lines go unanswered until a wake string.
            awake = false;
            return ok;
        }
        return error;
    }
    // Only the set form: "AT+SETTIME?" falls through to the values lookup.
    if (upper == QLatin1String("SETTIME") && isSet) {
        clock = argument.toLatin1();
        return ok;
    }
    if (upper == QLatin1String("CHANNEL")) {
        if (isQuery) {
            QByteArray reply = "+CHANNEL:";
            for (auto it = channels.constBegin(); it != channels.constEnd(); ++it)
                reply += QByteArray::number(it.key()) + ',' + it.value().toLatin1() + ';';
            return reply + "\r\n" + ok;
        }
        // "AT+CHANNEL=" pass "," values ";"
        QString rest = argument;
        if (rest.endsWith(QLatin1Char(';')))
            rest.chop(1);
        // "2,a,b;" loses its ";" and gives pass 2 with fields "a,b". With no comma, comma is
        // negative and ERROR is returned.
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        bool isNumber = false;
        const int pass = rest.left(comma).toInt(&isNumber);
        if (comma < 0 || !isNumber)
            return error;
        channels.insert(pass, rest.mid(comma + 1));
        return ok;
    }
    // Unknown commands answer ERROR to both forms, so a set cannot create a command.
    if (!values.contains(upper))
        return error;
    if (isQuery)
        return "+" + name.toLatin1() + ":" + values.value(upper).toLocal8Bit() + "\r\n" + ok;
    values.insert(upper, argument);
    return ok;
}

void ScriptedDtu::answer(const QByteArray &bytes)
{
    // The reply belongs to the last logged line; the index is -1 when the log is empty, as after
    // clearHistory.
    const int exchange = int(log.size()) - 1;
    const QByteArray all = noise + bytes;
    // While anything is queued, even an undelayed reply queues behind it, so replies keep their
    // order.
    if (replyDelayMs <= 0 && due.isEmpty()) {
        if (exchange >= 0)
            log[exchange].answeredNs = clockNs.nsecsElapsed();
        send(all);
        return;
    }
    // A delay of 50 ms puts the reply 50,000,000 ns past now.
    due.append({clockNs.nsecsElapsed() + qint64(replyDelayMs) * 1000000, all, exchange});
    if (!delayTimer->isActive())
        delayTimer->start(qMax(0, replyDelayMs));
}

void ScriptedDtu::flushDue()
{
    const qint64 now = clockNs.nsecsElapsed();
    while (!due.isEmpty() && due.first().atNs <= now) {
        const Due next = due.takeFirst();
        // The bounds check covers a log that clearHistory shrank while the reply waited.
        if (next.exchange >= 0 && next.exchange < log.size())
            log[next.exchange].answeredNs = clockNs.nsecsElapsed();
        send(next.bytes);
    }
    if (!due.isEmpty())
        delayTimer->start(int(qMax<qint64>(0, (due.first().atNs - now) / 1000000)));
}

void ScriptedDtu::writeOut()
{
    while (fd >= 0 && !output.isEmpty()) {
        const ssize_t n = ::write(fd, output.constData(), size_t(output.size()));
        if (n > 0) {
            output.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN, another error or a zero write stops the loop and leaves the rest for the write
        // notifier.
        break;
    }
    if (writeNotifier)
        writeNotifier->setEnabled(!output.isEmpty());
}

// Parented to the view, so the recorder is destroyed with it.
LogRecorder::LogRecorder(QTextEdit *log) : QObject(log), view(log)
{
    connect(view, &QTextEdit::textChanged, this, &LogRecorder::update);
    update();
}

void LogRecorder::update()
{
    const QString text = view->toPlainText();
    if (!text.startsWith(seen))
        seen.clear(); // the view was cleared (a page rebuild)
    // Only whole lines: appendLog ends each one with a line break.
    const qsizetype end = text.lastIndexOf(QLatin1Char('\n'));
    // With no line break past what was seen there is nothing new; an empty view gives end -1 and
    // returns here.
    if (end < seen.size())
        return;
    // Seen "a\n" and text "a\nb\nc" give end 3, added "b\n" and seen "a\nb\n". "c" waits for its
    // line break.
    const QString added = text.mid(seen.size(), end + 1 - seen.size());
    seen = text.left(end + 1);
    QStringList lines = added.split(QLatin1Char('\n'));
    // Splitting after a final '\n' leaves an empty last piece.
    lines.removeLast();
    recorded += lines;
}

bool LogRecorder::hasInOrder(const QStringList &wanted) const
{
    qsizetype from = 0;
    for (const QString &line : wanted) {
        // Each wanted line must come after the previous match, so a line wanted twice needs two
        // recorded copies.
        from = recorded.indexOf(line, from);
        if (from < 0)
            return false;
        ++from;
    }
    return true;
}
