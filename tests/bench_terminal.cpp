// Terminal throughput and the cost of the poll tick, over a pseudo-terminal.
//
//   bench_terminal [--model-dir DIR] [--model NAME] [--seconds N] [--mebibytes N]
//                  [--hidden 1] [--only paced|full] [--modes comm|conf|both]
//                  [--history LINES] [--hex 1]
//   bench_terminal --soak SECONDS
//   bench_terminal --loopsend SECONDS [--modes comm|conf|both] [--line-end 0]
//
// The window runs in a temporary working folder that holds a copy of the
// Model folder (DIR, or data/Model of the source tree); with --model the
// named model is selected first, so that its parameter pages are loaded.
// The window is shown (offscreen, or on the platform QT_QPA_PLATFORM names),
// so painting counts, unless --hidden 1.
// Beside a bare 1 ms timer it prints what the Data view alone costs to show
// the 115200-baud stream, in a view of its own with no port, tick or counts.
// For each work mode it prints the CPU share of the open, idle port, the rate
// the tick takes in at 115200-baud pace and at full speed, and the process's
// CPU time per MiB received. At 115200-baud pace the benchmark's device writes
// from a thread of its own, whose CPU time is printed apart. With --history
// each run starts with LINES text lines in the Data view, as after a long
// run, instead of an empty view. With --hex 1 the window shows what it
// receives as hex, one line without end.
//
// --soak runs only the long test of the Data view's bound: short text lines
// as fast as the pty takes them, in Communication mode, and every tenth of
// the time the intake, the resident memory, the ticks per second and the
// longest gap between two ticks.
//
// --loopsend runs only LoopSend of a 1 KB text every 10 ms into a far end
// that reads at 115200-baud pace (in Configuration mode each round is a line
// ending CR LF, or with --line-end 0 text that never ends its line), and every
// tenth of the time the resident memory, what waits in the port's queue, what
// the engine keeps of the line it sent, the Send count and what the far end
// has read. At the end it closes the port with what still waits and prints the
// Send count beside everything the far end got.
#include "dataview.h"
#include "framepacer.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "pty.h"
#include "serialport.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// 115200 baud, 8N1: ten bits a byte.
constexpr int kPacedBytesPerSecond = 11520;
constexpr int kPacedWriteIntervalMs = 10;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop for milliseconds, clock started as it begins; the share
// of a core the process took meanwhile, and how often count rose a second.
double shareOver(int milliseconds, const int &count, double *perSecond, QElapsedTimer &clock)
{
    const int before = count;
    const double cpu = cpuSeconds();
    clock.start();
    runEventLoopFor(milliseconds);
    const double seconds = clock.nsecsElapsed() / 1e9;
    *perSecond = (count - before) / seconds;
    return (cpuSeconds() - cpu) / seconds;
}

// Writes data from written up to end, as far as the pty takes it at once;
// whether it took all of it.
bool writeOn(int fd, const QByteArray &data, qsizetype &written, qsizetype end)
{
    while (written < end) {
        const ssize_t n = ::write(fd, data.constData() + written, end - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Terminal-like text: lines of printable characters ending CR LF.
QByteArray textLines(qsizetype size)
{
    QByteArray text;
    text.reserve(size);
    QRandomGenerator generator(7);
    while (text.size() < size) {
        const int length = 20 + generator.bounded(60);
        for (int i = 0; i < length; ++i)
            text.append(char(' ' + generator.bounded(95)));
        text.append("\r\n");
    }
    text.truncate(size);
    return text;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Reads and drops what the window sends, without spinning.
class Sink
{
public:
    explicit Sink(int fd) : notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&notifier, &QSocketNotifier::activated, [fd] {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
    }

private:
    QSocketNotifier notifier;
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Short numbered lines, "000001 soak\r\n" and so on, enough for one write.
QByteArray shortLines(int first, int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QByteArray::number(first + i).rightJustified(6, '0') + " soak\r\n";
    return lines;
}

struct Figures
{
    double bytesPerSecond = 0;
    double cpuSecondsPerMiB = 0;
    double cpuShare = 0;
    // What the benchmark's device took besides, when it runs on its own thread.
    double deviceShare = 0;
};

class Bench
{
public:
    Bench(MainWindow *window, PtyPair *pty, int historyLines)
        : window(window), pty(pty), historyLines(historyLines)
    {
    }

    // A bare 1 ms timer: what the wake-ups alone cost on this machine.
    static double bareTimerShare(int milliseconds, double *firesPerSecond)
    {
        int fires = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&fires] { ++fires; });
        timer.start(1);
        runEventLoopFor(200);
        QElapsedTimer clock;
        return shareOver(milliseconds, fires, firesPerSecond, clock);
    }

    // The Data view's own drawing, without the window around it: a view of
    // the same font and size, fed the 115200-baud stream once a screen frame,
    // as the window's frames feed it, with no port, tick or counts. What
    // Qt's text view costs to show the stream, below any tick.
    static double viewAloneShare(const QPlainTextEdit *like, bool shown, const QByteArray &data,
                                 int milliseconds, double *framesPerSecond)
    {
        QPlainTextEdit edit;
        edit.setReadOnly(true);
        edit.setFont(like->font());
        edit.resize(like->size());
        DataView view(&edit);
        if (shown)
            edit.show();
        runEventLoopFor(200);
        QElapsedTimer clock;
        qsizetype drawn = 0;
        int frames = 0;
        QTimer frame;
        frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frame, &QTimer::timeout, [&] {
            const qsizetype due =
                qMin<qsizetype>(data.size(), clock.elapsed() * kPacedBytesPerSecond / 1000);
            view.append(QString::fromLatin1(data.mid(drawn, due - drawn)));
            view.drawFrame();
            drawn = due;
            ++frames;
        });
        frame.start(FramePacer::kFrameMs);
        return shareOver(milliseconds, frames, framesPerSecond, clock);
    }

    double idleShare(int milliseconds, double *ticksPerSecond)
    {
        int ticks = 0;
        const QMetaObject::Connection counter =
            QObject::connect(window->pollTimer, &QTimer::timeout, [&ticks] { ++ticks; });
        runEventLoopFor(200);
        QElapsedTimer clock;
        const double share = shareOver(milliseconds, ticks, ticksPerSecond, clock);
        QObject::disconnect(counter);
        return share;
    }

    // The device writes from a thread of its own, as a device would from a
    // process of its own: its CPU time is left out of the window's figures.
    Figures paced(const QByteArray &data, int milliseconds)
    {
        prepare();
        const qint64 start = window->receivedByteCount;
        QElapsedTimer clock;
        const double cpu = cpuSeconds();
        clock.start();
        std::atomic<bool> stop{false};
        double writerCpu = 0;
        std::thread writer([&] {
            qsizetype written = 0;
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                next += std::chrono::milliseconds(kPacedWriteIntervalMs);
                std::this_thread::sleep_until(next);
                const qsizetype due =
                    qMin<qsizetype>(data.size(), clock.elapsed() * kPacedBytesPerSecond / 1000);
                writeOn(pty->masterFd(), data, written, due);
            }
            writerCpu = threadCpuSeconds();
        });
        runEventLoopFor(milliseconds);
        stop = true;
        writer.join();
        Figures result = figures(window->receivedByteCount - start, clock, cpu + writerCpu);
        result.deviceShare = writerCpu / (clock.nsecsElapsed() / 1e9);
        return result;
    }

    Figures fullSpeed(const QByteArray &data, int timeoutMs)
    {
        prepare();
        const qint64 start = window->receivedByteCount;
        const qsizetype target = data.size();
        qsizetype written = 0;
        QElapsedTimer clock;
        const double cpu = cpuSeconds();
        clock.start();
        QEventLoop loop;
        QSocketNotifier writable(pty->masterFd(), QSocketNotifier::Write);
        QObject::connect(&writable, &QSocketNotifier::activated, [&] {
            if (writeOn(pty->masterFd(), data, written, target))
                writable.setEnabled(false);
        });
        QTimer done;
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (window->receivedByteCount - start >= target || clock.elapsed() > timeoutMs)
                loop.quit();
        });
        done.start(5);
        loop.exec();
        return figures(window->receivedByteCount - start, clock, cpu);
    }

    // Short lines at full speed for the given time; prints every tenth of it.
    void soak(int seconds)
    {
        prepare();
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        qint64 longestGapNs = 0;
        int ticks = 0;
        const QMetaObject::Connection counter =
            QObject::connect(window->pollTimer, &QTimer::timeout, [&] {
                if (sinceTick.isValid())
                    longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
                sinceTick.start();
                ++ticks;
            });
        QByteArray pendingWrite;
        int nextLine = 0;
        QSocketNotifier writable(pty->masterFd(), QSocketNotifier::Write);
        QObject::connect(&writable, &QSocketNotifier::activated, [&] {
            for (;;) {
                if (pendingWrite.isEmpty()) {
                    pendingWrite = shortLines(nextLine, 256);
                    nextLine += 256;
                }
                const ssize_t n =
                    ::write(pty->masterFd(), pendingWrite.constData(), pendingWrite.size());
                if (n <= 0)
                    return;
                pendingWrite.remove(0, n);
            }
        });
        std::printf("  %8s %10s %10s %8s %9s %10s %8s\n", "seconds", "MiB in", "KB/s", "RSS MB",
                    "ticks/s", "worst gap", "lines");
        const int report = qMax(1, seconds / 10);
        clock.start();
        qint64 lastBytes = 0;
        double cpu = cpuSeconds();
        for (int elapsed = report; elapsed <= seconds; elapsed += report) {
            ticks = 0;
            longestGapNs = 0;
            const qint64 startMs = clock.elapsed();
            runEventLoopFor(int(elapsed * 1000 - startMs));
            const double span = (clock.elapsed() - startMs) / 1000.0;
            const qint64 bytes = window->receivedByteCount;
            const double cpuNow = cpuSeconds();
            std::printf("  %8d %10.1f %10.0f %8.1f %9.0f %8.1f ms %8d  %.2f s CPU/MiB\n", elapsed,
                        bytes / kMiB, (bytes - lastBytes) / span / 1000, residentKiB() / 1024.0,
                        ticks / span, longestGapNs / 1e6,
                        window->ui->textEdit_2->document()->blockCount(),
                        bytes > lastBytes ? (cpuNow - cpu) / ((bytes - lastBytes) / kMiB) : 0.0);
            lastBytes = bytes;
            cpu = cpuNow;
        }
        QObject::disconnect(counter);
        writable.setEnabled(false);
    }

    // LoopSend rounds of roundBytes every 10 ms into a far end that reads
    // 115200 baud's worth, from a thread of its own, for the given time.
    void loopSend(int seconds, int mode, int roundBytes, bool lineEnd)
    {
        prepare();
        MainWindowForm *ui = window->ui;
        window->workMode = mode;
        window->setBusy(0);
        // A Configuration-mode round is a line, unless the run is about a
        // line that never ends.
        ui->checkBox_5->setChecked(mode == Configuration && lineEnd);
        ui->checkBox_6->setChecked(mode == Configuration && lineEnd);
        ui->textEdit_3->setPlainText(
            QString::fromLatin1(textLines(roundBytes).replace('\r', ' ').replace('\n', ' ')));
        ui->lineEdit_2->setText(QStringLiteral("10"));
        window->sentByteCount = 0;

        std::atomic<qint64> farEnd{0};
        std::atomic<bool> stop{false};
        const int fd = pty->masterFd();
        std::thread reader([&] {
            const auto start = std::chrono::steady_clock::now();
            auto next = start;
            char buffer[4096];
            while (!stop) {
                next += std::chrono::milliseconds(kPacedWriteIntervalMs);
                std::this_thread::sleep_until(next);
                const qint64 due = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count() *
                                   kPacedBytesPerSecond / 1000;
                while (farEnd < due) {
                    const ssize_t n =
                        ::read(fd, buffer, size_t(qMin<qint64>(sizeof buffer, due - farEnd)));
                    if (n <= 0)
                        break;
                    farEnd += n;
                }
            }
        });

        std::printf("  %8s %8s %12s %12s %12s %12s %12s %10s\n", "seconds", "RSS MB", "port queue",
                    "line kept", "Send count", "far end", "count-read", "KB/s out");
        ui->checkBox_2->setChecked(true);
        const int report = qMax(1, seconds / 10);
        QElapsedTimer clock;
        clock.start();
        qint64 lastCount = 0;
        for (int elapsed = report; elapsed <= seconds; elapsed += report) {
            const qint64 startMs = clock.elapsed();
            runEventLoopFor(int(elapsed * 1000 - startMs));
            const double span = (clock.elapsed() - startMs) / 1000.0;
            const qint64 count = window->sentByteCount;
            const qint64 read = farEnd;
            std::printf("  %8d %8.1f %12lld %12lld %12lld %12lld %12lld %10.1f\n", elapsed,
                        residentKiB() / 1024.0, window->serialPort->bytesToWrite(),
                        qint64(window->currentCommandLine.size()), count, read, count - read,
                        (count - lastCount) / span / 1000);
            lastCount = count;
        }
        ui->checkBox_2->setChecked(false);

        // Close with what still waits; the far end then takes what the line has.
        const qint64 queued = window->serialPort->bytesToWrite();
        QMetaObject::invokeMethod(window, "on_pushButton_2_clicked");
        stop = true;
        reader.join();
        QByteArray rest;
        readAvailable(fd, rest);
        std::printf("  Close with %lld bytes queued: Send count %lld, the far end got %lld\n",
                    queued, window->sentByteCount, farEnd + rest.size());
    }

private:
    void prepare()
    {
        // Fresh view and counts, so that every run starts alike.
        QMetaObject::invokeMethod(window, "on_pushButton_3_clicked"); // Data Clear
        window->receivedByteCount = 0;
        window->rxBuffer.clear();
        if (historyLines > 0) {
            QString history;
            for (int n = 0; n < historyLines; ++n)
                history += QStringLiteral("history line %1 of the earlier stream\r\n").arg(n);
            window->appendData(history);
            window->flushDrawing();
        }
        runEventLoopFor(100);
    }

    static Figures figures(qint64 bytes, const QElapsedTimer &clock, double cpuBefore)
    {
        Figures result;
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;
        result.bytesPerSecond = bytes / seconds;
        result.cpuSecondsPerMiB = bytes > 0 ? cpu / (bytes / kMiB) : 0;
        result.cpuShare = cpu / seconds;
        return result;
    }

    MainWindow *window;
    PtyPair *pty;
    int historyLines;
};

bool copyModels(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    QDir().mkpath(to);
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), to + QLatin1Char('/') + name);
    return QFile::exists(to + QStringLiteral("/module.xml"));
}

void print(const char *what, const Figures &figures)
{
    std::printf("  %-28s %10.0f bytes/s  %8.3f s CPU/MiB  %5.1f %% CPU", what,
                figures.bytesPerSecond, figures.cpuSecondsPerMiB, 100 * figures.cpuShare);
    if (figures.deviceShare > 0)
        std::printf(" (the device %.1f %% besides)", 100 * figures.deviceShare);
    std::printf("\n");
}

} // namespace

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Font and pixmap warnings of the offscreen platform would bury the figures.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    // Offscreen unless the caller names a platform (xcb under an X server).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);

    QString modelDir = QStringLiteral(TUNEVANE_SOURCE_DIR "/data/Model");
    QString model;
    int seconds = 5;
    int mebibytes = 4;
    bool hidden = false;
    QString only;
    int soakSeconds = 0;
    int loopSendSeconds = 0;
    int historyLines = 0;
    bool hex = false;
    bool lineEnd = true;
    QString modes = QStringLiteral("both");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--model-dir"))
            modelDir = args[i + 1];
        else if (args[i] == QLatin1String("--model"))
            model = args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--mebibytes"))
            mebibytes = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--hidden"))
            hidden = args[i + 1].toInt() != 0;
        else if (args[i] == QLatin1String("--soak"))
            soakSeconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--loopsend"))
            loopSendSeconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
        else if (args[i] == QLatin1String("--modes"))
            modes = args[i + 1];
        else if (args[i] == QLatin1String("--history"))
            historyLines = qMax(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--hex"))
            hex = args[i + 1].toInt() != 0;
        else if (args[i] == QLatin1String("--line-end"))
            lineEnd = args[i + 1].toInt() != 0;
    }

    TestFolder folder;
    if (!copyModels(modelDir, folder.path() + QStringLiteral("/Model"))) {
        std::fprintf(stderr, "no Model folder with module.xml at %s\n", qPrintable(modelDir));
        return 1;
    }
    std::unique_ptr<MainWindow> window;
    {
        // Boxes only while the window is built and the model loaded: the
        // answerer's own timer would count against the idle tick.
        BoxAnswerer answerer;
        window = makeWindow();
        if (!model.isEmpty()) {
            const int index = window->ui->comboBox_8->findText(model);
            if (index < 0) {
                std::fprintf(stderr, "model %s is not in the catalogue\n", qPrintable(model));
                return 1;
            }
            window->ui->comboBox_8->setCurrentIndex(index);
        }
        // Shown, so that the views paint as they would on a desktop.
        if (!hidden)
            window->show();
        runEventLoopFor(200);
    }
    std::printf("window %s; model: %s, %d parameter tables\n", hidden ? "hidden" : "shown",
                model.isEmpty() ? "none" : qPrintable(model), int(window->parameterModels.size()));

    double firesPerSecond = 0;
    const double bare = Bench::bareTimerShare(seconds * 1000, &firesPerSecond);
    std::printf("bare 1 ms timer, port closed: %5.1f %% CPU, %.0f fires/s\n", 100 * bare,
                firesPerSecond);

    const QByteArray paced = textLines(qsizetype(kPacedBytesPerSecond) * (seconds + 1));
    if (soakSeconds == 0 && loopSendSeconds == 0 && only != QLatin1String("full")) {
        double framesPerSecond = 0;
        const double alone = Bench::viewAloneShare(window->ui->textEdit_2, !hidden, paced,
                                                   seconds * 1000, &framesPerSecond);
        std::printf("Data view alone, 115200-baud text: %5.1f %% CPU, %.0f frames/s\n", 100 * alone,
                    framesPerSecond);
    }

    PtyPair pty;
    window->workMode = Communication;
    if (!pty.isOpen() || !openPortThroughForm(window.get(), pty.slavePath())) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }
    if (loopSendSeconds > 0) {
        // The far end reads slowly here: no sink.
        Bench bench(window.get(), &pty, historyLines);
        for (const int mode : {int(Communication), int(Configuration)}) {
            if (modes != QLatin1String("both") &&
                modes != QLatin1String(mode == Communication ? "comm" : "conf"))
                continue;
            if (!window->serialPort && !openPortThroughForm(window.get(), pty.slavePath())) {
                std::fprintf(stderr, "cannot open the pseudo-terminal again\n");
                return 1;
            }
            std::printf("%s mode, LoopSend of 1 KB%s every 10 ms into a 115200-baud far end for "
                        "%d s:\n",
                        mode == Communication ? "Communication" : "Configuration",
                        mode == Configuration && !lineEnd ? " without a line end" : "",
                        loopSendSeconds);
            bench.loopSend(loopSendSeconds, mode, 1024, lineEnd);
        }
        return 0;
    }
    Sink sink(pty.masterFd());
    // "Receive as HEX": one line for the whole stream, without "Receive add LF".
    window->ui->checkBox->setChecked(hex);
    Bench bench(window.get(), &pty, historyLines);

    if (soakSeconds > 0) {
        std::printf("Communication mode, short lines at full speed for %d s:\n", soakSeconds);
        bench.soak(soakSeconds);
        QMetaObject::invokeMethod(window.get(), "on_pushButton_2_clicked");
        return 0;
    }

    const QByteArray burst = randomBytes(qsizetype(mebibytes) << 20);
    for (const int mode : {int(Communication), int(Configuration)}) {
        if (modes != QLatin1String("both") &&
            modes != QLatin1String(mode == Communication ? "comm" : "conf"))
            continue;
        window->workMode = mode;
        window->setBusy(0);
        std::printf("%s mode:\n", mode == Communication ? "Communication" : "Configuration");
        double ticksPerSecond = 0;
        const double idle = bench.idleShare(seconds * 1000, &ticksPerSecond);
        std::printf("  %-28s %5.1f %% CPU, %.0f ticks/s\n", "open port, idle", 100 * idle,
                    ticksPerSecond);
        if (only != QLatin1String("full"))
            print("115200-baud text lines", bench.paced(paced, seconds * 1000));
        if (only != QLatin1String("paced"))
            print("full speed, random bytes", bench.fullSpeed(burst, 300000));
    }

    QMetaObject::invokeMethod(window.get(), "on_pushButton_2_clicked");
    return 0;
}
