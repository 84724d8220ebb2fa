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
    // A request of the step itself is scheduled when the step is over.
    if (running)
        return;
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
    running = true;
    drawStep();
    running = false;
    // A whole frame after the step's end, however long the step took: a step
    // that asks for more (the Data view behind a fast stream) must not run on
    // without a break, or the tick and the rest of the window would starve.
    if (requested)
        timer.start(kFrameMs);
}
