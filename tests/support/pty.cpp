#include "pty.h"

#include "mainwindow.h"
#include "mainwindowform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QPushButton>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool makeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

void pumpOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
}

} // namespace

PtyPair::PtyPair()
{
    // QtSerialPort closes a device before it drops the device's lock file, so
    // a test process running beside this one may give back a pty whose lock
    // it still holds for a moment, and a port opened on it then fails. Such a
    // pair is held open, out of the way, until a pair without a lock is found.
    QList<int> setAside;
    for (int attempt = 0; attempt < 16; ++attempt) {
        openPair();
        if (!isOpen() || !lockedByAnother())
            break;
        setAside << master << slave;
        master = slave = -1;
        path.clear();
    }
    for (const int fd : std::as_const(setAside))
        ::close(fd);
}

void PtyPair::openPair()
{
    // The same pair as openpty() gives; <pty.h> is shadowed by this header.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    char name[256] = {};
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0 ||
        (slave = ::open(name, O_RDWR | O_NOCTTY)) < 0) {
        closeDevice();
        return;
    }
    path = QString::fromLocal8Bit(name);
    if (!makeRaw(master) || !makeRaw(slave) ||
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
        closeDevice();
        path.clear();
    }
}

bool PtyPair::lockedByAnother() const
{
    // QtSerialPort's lock file: "LCK.." and the name below /dev with "_" for
    // "/", in the first of these folders that it may write.
    QString lockName = path;
    lockName.remove(0, QStringLiteral("/dev/").size()).replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"})
        if (QFileInfo::exists(QLatin1String(folder) + QStringLiteral("/LCK..") + lockName))
            return true;
    return false;
}

PtyPair::~PtyPair()
{
    closeDevice();
}

bool PtyPair::write(const QByteArray &bytes, int timeoutMs)
{
    if (master < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (clock.elapsed() > timeoutMs)
            return false;
        drain();
        pumpOnce();
    }
    return true;
}

bool readAvailable(int fd, QByteArray &into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        return n < 0 && errno == EAGAIN;
    }
}

void PtyPair::drain()
{
    if (master >= 0)
        readAvailable(master, collected);
}

int PtyPair::readSome(int maxBytes)
{
    if (master < 0 || maxBytes <= 0)
        return 0;
    QByteArray buffer(maxBytes, Qt::Uninitialized);
    ssize_t n = 0;
    do {
        n = ::read(master, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    collected.append(buffer.constData(), n);
    return int(n);
}

const QByteArray &PtyPair::received()
{
    drain();
    return collected;
}

QByteArray PtyPair::takeReceived()
{
    drain();
    QByteArray all;
    all.swap(collected);
    return all;
}

bool PtyPair::waitForBytes(int count, int timeoutMs)
{
    return waitFor([count](const QByteArray &bytes) { return bytes.size() >= count; }, timeoutMs);
}

bool PtyPair::waitFor(const std::function<bool(const QByteArray &)> &done, int timeoutMs)
{
    return pumpUntil(
        [this, &done] {
            drain();
            return done(collected);
        },
        timeoutMs);
}

bool PtyPair::pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        pumpOnce();
    }
}

void PtyPair::closeDevice()
{
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
    slave = master = -1;
}

bool openPortThroughForm(MainWindow *window, const QString &path)
{
    window->ui->comboBox->setEditText(path);
    window->ui->pushButton->click();
    return window->serialPort != nullptr;
}
