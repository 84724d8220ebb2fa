#ifndef FRAMEPACER_H
#define FRAMEPACER_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs a drawing step at most once per screen frame: at once when the last run
// ended a frame or more ago (a lone change shows without delay), otherwise when
// that frame is over. What changes in between is drawn together; what the step
// itself requests is drawn a frame after it.
class FramePacer : public QObject
{
public:
    FramePacer(std::function<void()> draw, QObject *parent);

    // A screen refresh, in milliseconds.
    static constexpr int kFrameMs = 16;

    void request();
    // Runs a requested step now.
    void flush();
    bool isRequested() const { return requested; }

    // While one lives, requests wait for its end, so that what one piece of
    // work changes (the poll tick's text and counts) is drawn in one step.
    class Hold
    {
    public:
        explicit Hold(FramePacer &pacer) : pacer(pacer) { ++pacer.holds; }
        ~Hold() { pacer.release(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        FramePacer &pacer;
    };

private:
    void schedule();
    void release();
    void run();

    std::function<void()> drawStep;
    QTimer timer;
    QElapsedTimer sinceRun;
    bool requested = false;
    bool running = false;
    int holds = 0;
};

#endif // FRAMEPACER_H
