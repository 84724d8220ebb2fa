#ifndef SCRIPTEDDTU_H
#define SCRIPTEDDTU_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;
class QTextEdit;

// A DTU played on the device end of a pseudo-terminal (the master of a
// PtyPair, or one end of a socat pair). It wakes on "+++" and/or
// "ssssssssss", answers "AT+VER" with a banner the test chooses, keeps the
// values of the commands of a Model file (queries and sets), answers the
// one-shot commands and the channel lines, and can echo every line, answer
// ERROR, stay silent or answer late. Test code, not a feature of the program.
class ScriptedDtu : public QObject
{
    Q_OBJECT

public:
    enum Fault { Answer, AnswerError, StaySilent };
    enum Direction { Query = 1, Set = 2, QueryAndSet = 3 };

    // One line the device took in, with when it came and when it was answered.
    struct Exchange
    {
        QByteArray line;
        qint64 receivedNs = 0;
        qint64 answeredNs = -1; // -1: not answered
    };

    explicit ScriptedDtu(QObject *parent = nullptr);
    ~ScriptedDtu() override;

    // The device end: a descriptor the device reads and writes (not owned), or
    // a path it opens itself (a socat pty).
    bool attach(int fd);
    bool openDevice(const QString &path);
    // The device goes away: it stops reading and writing its end, which the
    // test may then close.
    void detach();

    // Takes every command of the file's parameter pages and the channel pages
    // "pass<N>". The device's values are made up ("d1", "d2"...), so that what a
    // Load brings shows against the file's own values.
    bool loadModelFile(const QString &fileName);
    void setParameter(const QString &command, const QString &value);
    QString parameter(const QString &command) const;
    QStringList commands() const { return order; }
    // The wire values of one channel page, as "AT+CHANNEL=" sets them.
    QString channelValues(int pass) const { return channels.value(pass); }
    void setChannelValues(int pass, const QString &values) { channels.insert(pass, values); }

    void setBanner(const QStringList &lines) { banner = lines; }
    void setWake(bool onTriplePlus, bool onTenS);
    // The first count wake strings go unanswered, as with a device still off.
    void setWakeAfter(int count) { wakeIgnored = count; }
    void setEcho(bool on) { echo = on; }
    // Faults by command name without "AT+" ("APN", "VER", "GSN"...); "*" is every command.
    void setFault(const QString &command, Fault fault, Direction direction = QueryAndSet);
    // Every answer goes out this many milliseconds after its line came in.
    void setReplyDelay(int ms) { replyDelayMs = ms; }
    // Answers count more lines, then stays silent for good.
    void goSilentAfter(int count) { silentAfter = count; }
    // Bytes sent ahead of every answer (garbage on the line).
    void setNoise(const QByteArray &bytes) { noise = bytes; }
    void setImei(const QByteArray &text) { imei = text; }
    void setImsi(const QByteArray &text) { imsi = text; }
    void setClock(const QByteArray &text) { clock = text; }
    QByteArray clockText() const { return clock; }

    // A device already in configuration mode answers without a wake string.
    void setAwake(bool on) { awake = on; }
    bool isAwake() const { return awake; }
    // Every line taken in, without its CR (wake strings included, "+++" too).
    QList<QByteArray> lines() const;
    int countLines(const QByteArray &line) const;
    const QList<Exchange> &exchanges() const { return log; }
    QByteArray rawInput() const { return input; }
    void clearHistory();
    // Sends bytes as the device, unasked.
    void send(const QByteArray &bytes);

signals:
    void lineReceived(const QByteArray &line);

private:
    void readAvailable();
    void take(char byte);
    void handleLine(const QByteArray &line);
    void wakeString(const QByteArray &line, bool answered, const QByteArray &answer);
    QByteArray answerFor(const QByteArray &line, bool *silent);
    Fault faultFor(const QString &command, Direction direction) const;
    void answer(const QByteArray &bytes);
    void flushDue();
    void writeOut();

    int fd = -1;
    bool ownsFd = false;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QTimer *delayTimer = nullptr;
    QElapsedTimer clockNs;

    QByteArray pendingLine;
    QByteArray output;
    struct Due
    {
        qint64 atNs;
        QByteArray bytes;
        int exchange;
    };
    QList<Due> due;

    QStringList order;
    QMap<QString, QString> values;
    QMap<QString, QString> defaults;
    QMap<int, QString> channels;
    QMap<int, QString> channelDefaults;
    QMap<QString, int> faults; // command -> Fault << 2 | Direction

    QStringList banner{QStringLiteral("KM5539 V2.2")};
    bool wakeOnTriplePlus = true;
    bool wakeOnTenS = true;
    int wakeIgnored = 0;
    bool echo = false;
    int replyDelayMs = 0;
    int silentAfter = -1;
    QByteArray noise;
    QByteArray imei = "867530012345678";
    QByteArray imsi = "460001234567890";
    QByteArray clock = "2024-03-05/14:07:09";
    bool awake = false;

    QByteArray input;
    QList<Exchange> log;
};

// Records the Log view line by line as lines are appended, across the clears
// of a page rebuild.
class LogRecorder : public QObject
{
    Q_OBJECT

public:
    explicit LogRecorder(QTextEdit *log);
    QStringList lines() const { return recorded; }
    bool has(const QString &line) const { return recorded.contains(line); }
    // The lines in their order, each found after the one before it.
    bool hasInOrder(const QStringList &wanted) const;

private:
    void update();

    QTextEdit *view;
    QString seen;
    QStringList recorded;
};

#endif // SCRIPTEDDTU_H
