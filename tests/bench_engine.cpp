// A full Load and a full Save of the largest bundled DTU models (RW6539 by its
// parameter rows, KM5939 the largest without channel pages) against the
// scripted device over a pty. Per operation: the wall time, the poll ticks
// used, and the ratio to the floor that the exchange allows: per line the
// transmit gap (WriteByteInt), the row's timewait and the device's reply time.
//
//   build/tests/bench_engine [rounds]

#include "dtusession.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "xmlnodemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

const QString kLoaded = QStringLiteral("Load Parameter: Completed!");
const QString kSaved = QStringLiteral("Save Parameter: Completed!");

struct Figures
{
    int lines = 0;
    double wallMs = 0;
    qint64 ticks = 0;
    double floorTicks = 0; // sum of WriteByteInt + timewait over the lines
    double deviceMs = 0;   // sum of the device's reply times
    double cpuMs = 0;      // CPU time of the process (window and device)
    double floorMs() const { return floorTicks + deviceMs; }
};

// The timewait of the row whose command the line carries.
int timewaitOf(MainWindow *window, const QByteArray &line)
{
    QString command = QString::fromLatin1(line.mid(3));
    command = command.left(command.indexOf(QRegularExpression(QStringLiteral("[=?]"))));
    for (XmlNodeModel *model : std::as_const(window->parameterModels))
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->childValue(row, QStringLiteral("command")) == command)
                return model->childValue(row, QStringLiteral("timewait")).toInt();
    return 0;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Figures run(DtuSession &session, QPushButton *button, const QString &done, qint64 &ticks)
{
    MainWindow *window = session.window.get();
    session.dtu.clearHistory();
    const int before = int(session.log->lines().count(done));
    const qint64 ticksBefore = ticks;
    const double cpuBefore = cpuMs();
    QElapsedTimer clock;
    clock.start();
    button->click();
    if (!session.pumpUntil([&] { return session.log->lines().count(done) > before; }, 120000))
        qFatal("operation did not complete");
    Figures figures;
    figures.wallMs = clock.nsecsElapsed() / 1e6;
    figures.ticks = ticks - ticksBefore;
    figures.cpuMs = cpuMs() - cpuBefore;
    for (const ScriptedDtu::Exchange &exchange : session.dtu.exchanges()) {
        ++figures.lines;
        figures.floorTicks += window->writeByteInt + timewaitOf(window, exchange.line);
        if (exchange.answeredNs >= 0)
            figures.deviceMs += (exchange.answeredNs - exchange.receivedNs) / 1e6;
    }
    return figures;
}

void print(const char *operation, const QString &model, const Figures &f)
{
    std::printf(
        "%-4s %s: %d lines, wall %.0f ms, %lld ticks, floor %.0f ms (%.0f ticks + "
        "device %.1f ms), ratio wall/floor %.2f, ticks/floor %.2f, %.2f ms per tick, CPU %.0f ms\n",
        operation, qPrintable(model), f.lines, f.wallMs, static_cast<long long>(f.ticks),
        f.floorMs(), f.floorTicks, f.deviceMs, f.wallMs / f.floorMs(), f.ticks / f.floorTicks,
        f.wallMs / f.ticks, f.cpuMs);
}

void benchmark(const QString &model, const QString &banner, int rounds)
{
    DtuSession session(model);
    session.selectModel(QString());
    session.dtu.setAwake(true);
    session.dtu.setBanner({banner});
    if (!session.open() || !session.waitForLog(kLoaded))
        qFatal("no first Load");
    MainWindow *window = session.window.get();
    qint64 ticks = 0;
    QObject::connect(window->pollTimer, &QTimer::timeout, [&ticks] { ++ticks; });

    std::printf("Model %s: %d parameter rows, WriteByteInt %d\n", qPrintable(model),
                session.commandRows(), window->writeByteInt);
    QList<Figures> loads;
    QList<Figures> saves;
    for (int round = 0; round < rounds; ++round) {
        loads.append(run(session, window->ui->pushButton_7, kLoaded, ticks));
        print("Load", model, loads.last());
        // "Select All" ticks every row, so the Save writes them all.
        window->ui->checkBox_7->setChecked(false);
        window->ui->checkBox_7->setChecked(true);
        saves.append(run(session, window->ui->pushButton_6, kSaved, ticks));
        print("Save", model, saves.last());
    }
    auto median = [](QList<Figures> list) {
        std::sort(list.begin(), list.end(),
                  [](const Figures &a, const Figures &b) { return a.wallMs < b.wallMs; });
        return list.at(list.size() / 2);
    };
    std::printf("median of %d rounds:\n", rounds);
    print("Load", model, median(loads));
    print("Save", model, median(saves));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    benchmark(QStringLiteral("RW6539"), QStringLiteral("RW6539 telvar_v2.0"), rounds);
    benchmark(QStringLiteral("KM5939"), QStringLiteral("KM5939 V1.1"), rounds);
    return 0;
}
