#include "framepacer.h"

#include <utility>

FramePacer::FramePacer(std::function<void()> draw, QObject *parent)
    : QObject(parent), drawStep(std::move(draw))
{
    timer.setSingleShot(true);
    // A coarse timer may fire a twentieth late, past the frame.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &FramePacer::run);
}

void FramePacer::request()
{
    if (requested)
        return;
    requested = true;
    const qint64 since = sinceRun.isValid() ? sinceRun.elapsed() : kFrameMs;
    if (since >= kFrameMs)
        run();
    else
        timer.start(int(kFrameMs - since));
}

void FramePacer::flush()
{
    if (requested)
        run();
}

void FramePacer::run()
{
    timer.stop();
    requested = false;
    sinceRun.start();
    drawStep();
}
