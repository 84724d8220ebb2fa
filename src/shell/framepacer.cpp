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
    schedule();
}

void FramePacer::schedule()
{
    // A request from the step itself waits for the next frame (see run()).
    if (running || holds > 0)
        return;
    const qint64 since = sinceRun.isValid() ? sinceRun.elapsed() : kFrameMs;
    if (since >= kFrameMs)
        run();
    else
        timer.start(int(kFrameMs - since));
}

void FramePacer::release()
{
    if (--holds == 0 && requested && !timer.isActive())
        schedule();
}

void FramePacer::flush()
{
    if (requested && !running)
        run();
}

void FramePacer::run()
{
    timer.stop();
    requested = false;
    running = true;
    drawStep();
    running = false;
    // The frame counts from the end of the step: a step that takes longer
    // than a frame (a slow or loaded machine) still leaves the next frame's
    // time to the rest of the program instead of running again at once.
    sinceRun.start();
    if (requested)
        timer.start(kFrameMs);
}
