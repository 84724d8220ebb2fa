/*
 * Plays a ZigBee module on a pty descriptor. readAvailable appends the incoming bytes to pending
 * and moves lineInDoneNs on by the time those bytes take on the line. takeFrames cuts pending into
 * frames against the fixed pattern table and its checksums, and handle counts each frame, updates
 * the module's state on writes and queues replies through send. send shapes each reply by the
 * fault and appends Outgoing entries; sendDue releases them once their time on the line has come,
 * with paceTimer waking it for entries still ahead. Line timing follows the port's current output
 * speed, read with tcgetattr, so it changes whenever the other end changes the speed.
 */
#include "scriptedzigbee.h"

#include "pty.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kPanId = "fc009103a3b3";
const QByteArray kPower = "fc00910d342b";
const QByteArray kRole = "fc00910bcbeb";
const QByteArray kKey = "fc33d4a1a201";
const QByteArray kChannel = "fc0092a1b37d";
const QByteArray kShortAddress = "fc009104c4d4";
const QByteArray kMac = "fc009108a8b8";
const QByteArray kMode = "fc01916458";
const QByteArray kRate = "fc019106";
const QByteArray kParity = "fc01919e46";
const QByteArray kProbe = "fc00910797a7";
const QByteArray kReset = "fc0091876a35";

const QByteArray kProbeAnswer = QByteArray::fromHex("0102030405ff");
const QByteArray kSettingAck = QByteArray::fromHex("060708090a");

// The last byte of every frame is this sum of the bytes before it, modulo 256; for example 0xFC
// and 0x01 sum to 0xFD.
char checksum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    return char(sum & 0xFF);
}

struct RateCode
{
    const char *rate;
    const char *code;
};

// Maps the rate the window shows to the two value bytes of a rate write; value() and setValue()
// search it in both directions.
constexpr RateCode kRateCodes[] = {{"2400", "07f6"},  {"4800", "06f6"},  {"9600", "01f6"},
                                   {"19200", "02f6"}, {"38400", "03f6"}, {"57600", "04f6"},
                                   {"115200", "05f6"}};

struct ModeCode
{
    const char *name;
    char code;
};

// Maps the mode name to the single value byte of a mode write.
constexpr ModeCode kModeCodes[] = {{"TRANS", 0x00}, {"shortaddr", 0x02}, {"MACaddr", 0x03}};

// Nanoseconds a byte takes on the line at the speed, with a start and a stop
// bit; 0 for a speed the table does not know.
qint64 byteTimeNs(speed_t speed)
{
    // At B9600 a byte takes 10 * 1e9 / 9600 = 1041666 ns, about 1.04 ms.
    constexpr struct
    {
        speed_t speed;
        qint64 baud;
    } rates[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
                 {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    for (const auto &rate : rates)
        if (rate.speed == speed)
            return 10 * 1000000000LL / rate.baud;
    return 0;
}

// Hex text of exactly the given number of bytes.
bool bytesFromHex(const QString &text, int size, QByteArray *bytes)
{
    // The length check and the digit check come before fromHex, which skips characters that are
    // not hex digits; "12ab" with size 2 gives two bytes, while "12a" or "12ag" fails and leaves
    // *bytes unchanged.
    const QByteArray hex = text.trimmed().toLatin1();
    if (hex.size() != 2 * size)
        return false;
    for (const char digit : hex)
        if (!std::isxdigit(static_cast<unsigned char>(digit)))
            return false;
    *bytes = QByteArray::fromHex(hex);
    return true;
}

} // namespace

ScriptedZigbee::ScriptedZigbee(QObject *parent) : QObject(parent)
{
    // A precise single-shot timer, so the waits sendDue rounds up to whole milliseconds are not
    // stretched further; paceClock is the time base for lineInDoneNs, lineOutDoneNs and
    // notBeforeNs.
    paceTimer = new QTimer(this);
    paceTimer->setSingleShot(true);
    paceTimer->setTimerType(Qt::PreciseTimer);
    connect(paceTimer, &QTimer::timeout, this, &ScriptedZigbee::sendDue);
    paceClock.start();
}

ScriptedZigbee::~ScriptedZigbee() = default;

bool ScriptedZigbee::attach(int descriptor)
{
    if (descriptor < 0)
        return false;
    fd = descriptor;
    // Non-blocking, so reads never stall the event loop; write() retries on EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ScriptedZigbee::readAvailable);
    return true;
}

const QList<ScriptedZigbee::Pattern> &ScriptedZigbee::patterns()
{
    // Built once. The plain entries are read frames, the command bytes alone plus the checksum.
    // The write entries add value bytes and a suffix, so a power write is 4 + 1 + 1 + 1 checksum =
    // 7 bytes.
    static const QList<Pattern> all = [] {
        QList<Pattern> list;
        for (const QByteArray &command :
             {kPanId, kPower, kRole, kKey, kChannel, kShortAddress, kMac, kProbe, kReset})
            list.append({command, QByteArray::fromHex(command), 0, QByteArray(), false});
        auto write = [&list](const QByteArray &command, const char *prefix, int valueBytes,
                             const char *suffix) {
            list.append({command, QByteArray::fromHex(prefix), valueBytes,
                         QByteArray::fromHex(suffix), true});
        };
        write(kPanId, "fc029101", 2, "");
        write(kPower, "fc01910c", 1, "1a");
        // Two role writes with no value byte; which prefix arrived decides coordinator in
        // handle().
        write(kRole, "fc009109a9c9", 0, "");
        write(kRole, "fc00910abada", 0, "");
        write(kKey, "fc32c3", 2, "01");
        write(kMode, "fc01916458", 1, "");
        // The rate prefix comes both with its two code bytes and bare. The longer form is listed
        // first, so takeFrames tries it first.
        write(kRate, "fc019106", 2, "");
        write(kRate, "fc019106", 0, "");
        write(kParity, "fc01919e46", 1, "");
        return list;
    }();
    return all;
}

// The ten row commands; the probe and the reset are not among them, so value() and setValue() do
// not cover them.
QList<QByteArray> ScriptedZigbee::commands()
{
    return {kPanId, kPower, kRole, kKey, kChannel, kShortAddress, kMac, kMode, kRate, kParity};
}

bool ScriptedZigbee::isReadable(const QByteArray &command)
{
    // Mode, rate and parity have only write patterns in the table.
    return command != kMode && command != kRate && command != kParity &&
           commands().contains(command);
}

bool ScriptedZigbee::isWritable(const QByteArray &command)
{
    // Channel, short address and MAC have only read patterns in the table.
    return command != kChannel && command != kShortAddress && command != kMac &&
           commands().contains(command);
}

QString ScriptedZigbee::value(const QByteArray &command) const
{
    auto hex = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); };
    if (command == kPanId)
        return hex(panId);
    if (command == kPower)
        return QString::number(qint8(power));
    if (command == kRole)
        return coordinator ? QStringLiteral("Coordinator") : QStringLiteral("Router");
    if (command == kKey)
        return hex(key);
    if (command == kChannel)
        return hex(QByteArray(1, channel));
    if (command == kShortAddress)
        return hex(shortAddress);
    if (command == kMac)
        return hex(mac) + QLatin1Char(' ');
    // A stored mode or rate byte that is not in its table falls through to the empty string.
    if (command == kMode) {
        for (const ModeCode &code : kModeCodes)
            if (code.code == mode)
                return QLatin1String(code.name);
    }
    if (command == kRate) {
        for (const RateCode &code : kRateCodes)
            if (QByteArray::fromHex(code.code) == rateCode)
                return QLatin1String(code.rate);
    }
    if (command == kParity)
        return parity == 0x01 ? QStringLiteral("Odd") : QStringLiteral("Even");
    return QString();
}

bool ScriptedZigbee::setValue(const QByteArray &command, const QString &text)
{
    if (command == kPanId)
        return bytesFromHex(text, 2, &panId);
    if (command == kPower) {
        bool ok = false;
        const int number = text.toInt(&ok);
        // Both signed and unsigned text are taken, so "200" and "-56" both store 0xC8.
        if (!ok || number < -128 || number > 255)
            return false;
        power = char(number);
        return true;
    }
    if (command == kRole) {
        if (text != QLatin1String("Coordinator") && text != QLatin1String("Router"))
            return false;
        coordinator = text == QLatin1String("Coordinator");
        return true;
    }
    if (command == kKey)
        return bytesFromHex(text, 2, &key);
    if (command == kChannel) {
        QByteArray byte;
        if (!bytesFromHex(text, 1, &byte))
            return false;
        channel = byte.at(0);
        return true;
    }
    if (command == kShortAddress)
        return bytesFromHex(text, 2, &shortAddress);
    if (command == kMac)
        return bytesFromHex(text, 8, &mac);
    if (command == kMode) {
        for (const ModeCode &code : kModeCodes) {
            if (text == QLatin1String(code.name)) {
                mode = code.code;
                return true;
            }
        }
        return false;
    }
    if (command == kRate) {
        for (const RateCode &code : kRateCodes) {
            if (text == QLatin1String(code.rate)) {
                rateCode = QByteArray::fromHex(code.code);
                return true;
            }
        }
        return false;
    }
    if (command == kParity) {
        if (text != QLatin1String("Odd") && text != QLatin1String("Even"))
            return false;
        // Only 0x01 reads back as "Odd" in value(); any other byte reads back as "Even".
        parity = text == QLatin1String("Odd") ? 0x01 : 0x02;
        return true;
    }
    return false;
}

int ScriptedZigbee::readsOf(const QByteArray &command) const
{
    // 0 for a command never seen.
    return reads.value(command);
}

int ScriptedZigbee::writesOf(const QByteArray &command) const
{
    return writes.value(command);
}

void ScriptedZigbee::clearHistory()
{
    // Clears the records only: the module's values, pending input and queued replies stay.
    taken.clear();
    reads.clear();
    writes.clear();
    probeCount = 0;
    answeredProbeCount = 0;
    strayBytes.clear();
}

void ScriptedZigbee::readAvailable()
{
    const qsizetype before = pending.size();
    if (!::readAvailable(fd, pending))
        notifier->setEnabled(false);
    // The pty hands the bytes over at once; on a line they come in one after
    // the other, and the module cannot answer a frame before its last byte.
    lineInDoneNs =
        qMax(lineInDoneNs, paceClock.nsecsElapsed()) + (pending.size() - before) * byteTime();
    takeFrames();
}

// The frames have no delimiters: the module knows the length of each of its
// commands and checks the sum. A byte that starts no frame is dropped.
void ScriptedZigbee::takeFrames()
{
    while (!pending.isEmpty()) {
        bool mayGrow = false;
        bool matched = false;
        for (const Pattern &pattern : patterns()) {
            const qsizetype length =
                pattern.prefix.size() + pattern.valueBytes + pattern.suffix.size() + 1;
            // Only the bytes already in are compared, so a frame still arriving matches its
            // prefix.
            const qsizetype known = qMin(pending.size(), pattern.prefix.size());
            if (pending.left(known) != pattern.prefix.left(known))
                continue;
            // This pattern could still complete; remember that and look for a full match
            // elsewhere.
            if (pending.size() < length) {
                mayGrow = true;
                continue;
            }
            const QByteArray frame = pending.left(length);
            const qsizetype suffixAt = pattern.prefix.size() + pattern.valueBytes;
            // A wrong suffix or sum rejects this pattern only; the next one in table order is
            // tried.
            if (frame.mid(suffixAt, pattern.suffix.size()) != pattern.suffix ||
                checksum(frame.left(length - 1)) != frame.back())
                continue;
            // The first full match in table order wins, and its bytes leave pending before it is
            // handled.
            pending.remove(0, length);
            handle(pattern, frame);
            matched = true;
            break;
        }
        if (matched)
            continue;
        // Some pattern may still complete, so wait for more bytes. A byte is dropped only when no
        // pattern can start with it.
        if (mayGrow)
            return;
        // For example, a leading 0x00 starts no pattern and lands in strayBytes.
        strayBytes.append(pending.front());
        pending.remove(0, 1);
    }
}

void ScriptedZigbee::handle(const Pattern &pattern, const QByteArray &frame)
{
    // Every matched frame is recorded, whether or not it gets an answer.
    taken.append(frame);
    const QByteArray &command = pattern.command;
    // Probes are counted apart from reads and are answered only at the listening rate.
    if (command == kProbe) {
        ++probeCount;
        if (listening()) {
            ++answeredProbeCount;
            send(command, kProbeAnswer);
        }
        return;
    }
    // Counted even when not listening, so a test can see frames sent at the wrong speed.
    if (pattern.write)
        ++writes[command];
    else
        ++reads[command];
    // The reset is counted but never answered.
    if (!listening() || command == kReset)
        return;

    // The bytes between prefix and suffix; empty for reads and the role writes.
    const QByteArray value = frame.mid(pattern.prefix.size(), pattern.valueBytes);
    if (!pattern.write) {
        // Each read reply carries the current state inside the fixed bytes of its command's
        // answer.
        if (command == kPanId)
            send(command, panId);
        else if (command == kPower)
            send(command, QByteArray::fromHex("1011121314") + power);
        else if (command == kRole)
            send(command, coordinator ? "Coordi" : "Router");
        else if (command == kKey)
            send(command, key);
        else if (command == kChannel)
            send(command, QByteArray::fromHex("2021") + channel + char(0x22));
        else if (command == kShortAddress)
            send(command, shortAddress);
        else if (command == kMac)
            send(command, mac);
        return;
    }

    // Each write stores its value and is acknowledged; panId and key are echoed back.
    if (command == kPanId) {
        panId = value;
        send(command, panId);
    } else if (command == kPower) {
        power = value.at(0);
        send(command, QByteArray::fromHex("30313233") + power);
    } else if (command == kRole) {
        // The role is taken from which of the two role prefixes the frame carried.
        coordinator = pattern.prefix == QByteArray::fromHex("fc009109a9c9");
        send(command, QByteArray::fromHex(coordinator ? "436f6f72643b0019" : "526f7574653b0019"));
    } else if (command == kKey) {
        key = value;
        send(command, key);
    } else if (command == kMode) {
        mode = value.at(0);
        send(command, kSettingAck);
    } else if (command == kRate) {
        // The prefix alone names no rate and is not acknowledged.
        if (value.isEmpty())
            return;
        rateCode = value;
        send(command, QByteArray::fromHex("404142434445"));
    } else if (command == kParity) {
        parity = value.at(0);
        send(command, kSettingAck);
    }
}

bool ScriptedZigbee::listening() const
{
    // True only when a listen rate is set and the port's output speed equals it; a failing
    // tcgetattr, as on a closed end, gives false.
    termios settings{};
    return listenRate != B0 && tcgetattr(fd, &settings) == 0 &&
           cfgetospeed(&settings) == listenRate;
}

void ScriptedZigbee::send(const QByteArray &command, const QByteArray &bytes)
{
    QByteArray reply = bytes;
    switch (fault) {
    case Fault::None:
        break;
    case Fault::AnswersTwice:
        reply += bytes;
        break;
    case Fault::StrayBefore:
        reply.prepend(StrayByte);
        break;
    case Fault::StrayAfter:
        reply.append(StrayByte);
        break;
    case Fault::RepeatsLater:
    case Fault::StrayLater:
        break;
    }
    // No reply leaves before its frame has finished arriving, plus the delay. For example, with a
    // 50 ms delay and the frame done at 7.29 ms, it goes out no sooner than 57.29 ms.
    outgoing.append({reply, lineInDoneNs + replyDelayNs, 0});
    constexpr qint64 LaterNs = LaterMs * 1000000LL;
    // Late entries have no notBefore of their own: their gap counts from the end of what went out
    // before them, so they trail the reply by LaterMs.
    if (fault == Fault::RepeatsLater)
        outgoing.append({bytes, 0, LaterNs});
    else if (fault == Fault::StrayLater)
        outgoing.append({QByteArray(1, StrayByte), 0, LaterNs});
    if (!strayCommand.isEmpty() && command == strayCommand) {
        outgoing.append({QByteArray(1, StrayByte), 0, strayGapNs});
        // One-shot: only the next reply to that command gets the stray byte.
        strayCommand.clear();
    }
    // With the timer pending, its timeout reaches the new entries in order, so sendDue is not
    // started twice.
    if (!paceTimer->isActive())
        sendDue();
}

qint64 ScriptedZigbee::byteTime() const
{
    // Instant: frames count as in once their bytes are, and replies are not held. An unknown speed
    // or a failing tcgetattr also gives 0.
    if (instant)
        return 0;
    termios settings{};
    return tcgetattr(fd, &settings) == 0 ? byteTimeNs(cfgetospeed(&settings)) : 0;
}

// The first reply waiting goes out once its first byte would have come
// through the line: paced, that byte alone, and the next one gets its own
// pass of the event loop however late this one was; otherwise the whole
// reply in one write, so that it reaches the window within one poll tick.
void ScriptedZigbee::sendDue()
{
    while (!outgoing.isEmpty()) {
        Outgoing &reply = outgoing.front();
        const qint64 byte = byteTime();
        // The time the first byte would finish. For example, with the last byte out at 10 ms, no
        // gap, notBefore 7.29 ms and 1.04 ms a byte, dueNs is 11.04 ms.
        const qint64 dueNs = qMax(lineOutDoneNs + reply.gapNs, reply.notBeforeNs) + byte;
        const qint64 waitNs = dueNs - paceClock.nsecsElapsed();
        if (waitNs > 0) {
            // Rounded up, so the timer never fires before the byte is due.
            paceTimer->start(int((waitNs + 999999) / 1000000));
            return;
        }
        const qsizetype count = paced ? 1 : reply.bytes.size();
        write(reply.bytes.left(count));
        reply.bytes.remove(0, count);
        // The quiet is before its first byte only.
        reply.gapNs = 0;
        // The time the last written byte finishes: five unpaced bytes due at 11.04 ms end at 11.04
        // + 4 × 1.04 = 15.2 ms.
        lineOutDoneNs = dueNs + (count - 1) * byte;
        if (reply.bytes.isEmpty())
            outgoing.removeFirst();
        if (paced) {
            // Even when the next byte is already due, the zero timer returns to the event loop
            // before sending it.
            if (!outgoing.isEmpty())
                paceTimer->start(0);
            return;
        }
    }
}

void ScriptedZigbee::write(const QByteArray &bytes)
{
    // Retries until every byte is written, looping on EINTR and EAGAIN; any other error drops the
    // rest.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}
