#ifndef PTY_H
#define PTY_H

#include <QByteArray>
#include <QString>

#include <functional>

class MainWindow;

// A pseudo-terminal pair for serial tests: the window opens the slave's path
// as its port, the test plays the device on the master. Both ends are raw
// (no echo, no line editing, no CR/LF translation); the master does not block.
//
// The helper keeps its own slave descriptor open, so the master stays usable
// while the window closes and reopens its port. Everything the window sends is
// collected in received(); the wait helpers pump the Qt event loop meanwhile.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isOpen() const { return master >= 0; }
    QString slavePath() const { return path; }
    int masterFd() const { return master; }

    // Writes bytes as the device; pumps the event loop while the slave side
    // is full. False when not everything went out within the time limit.
    bool write(const QByteArray &bytes, int timeoutMs = 30000);

    // Collects what has arrived so far (without waiting) and returns all of it.
    const QByteArray &received();
    // A far end that reads slowly: collects at most maxBytes of what has
    // arrived, without waiting, and gives the number collected.
    int readSome(int maxBytes);
    // Takes and returns everything collected so far.
    QByteArray takeReceived();
    void clearReceived() { collected.clear(); }

    // Pumps the event loop until at least count bytes were collected.
    bool waitForBytes(int count, int timeoutMs = 20000);
    // Pumps the event loop until the predicate holds for the collected bytes.
    bool waitFor(const std::function<bool(const QByteArray &)> &done, int timeoutMs = 20000);
    // Pumps the event loop until the predicate holds (for window state).
    static bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 20000);

    // The device goes away: the master and the helper's slave are closed, so
    // the window's end reads end of file and its writes fail.
    void closeDevice();

private:
    void openPair();
    bool lockedByAnother() const;
    void drain();

    int master = -1;
    int slave = -1;
    QString path;
    QByteArray collected;
};

// Appends everything a non-blocking descriptor holds now to into; false when
// the far end is gone (end of file, or an error other than "try again").
bool readAvailable(int fd, QByteArray &into);

// Types path into the window's editable Port list and clicks "Open"; true when
// the window then holds an open port.
bool openPortThroughForm(MainWindow *window, const QString &path);

#endif // PTY_H
