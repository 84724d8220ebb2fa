#ifndef ZIGBEERIG_H
#define ZIGBEERIG_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

#include <termios.h>

class MainWindow;
class PtyPair;
class ScriptedZigbee;
class TestFolder;
class XmlNodeModel;

// What the ZigBee tests share: a window with the ZigBee fixture models, its
// rows by command, and a port on the pty with a scripted module behind it.

// A window with the ZigBee fixture model; the Type list gets the ZigBee entry
// that the form does not offer.
std::unique_ptr<MainWindow> zigbeeWindow(TestFolder &folder, bool zigbeeType = true);

// A ZigBee window on the pty whose port stands at the module's rate, opened
// without the scan; the module paces its bytes at that rate, or, instant,
// hands them over as fast as the pty takes them.
std::unique_ptr<MainWindow> pacedWindow(TestFolder &folder, PtyPair &pty, ScriptedZigbee &module,
                                        const QString &rate, bool instant = false);

// Pumps the event loop, with the module answering on its own, until the
// window's baud-rate scan has stopped.
bool scanStops(MainWindow &window, int timeoutMs = 60000);

// The port speed of a rate text of the tests ("2400", "9600", "115200").
speed_t speedOf(const QString &rate);

// A short time-out for the rate: a frame of seven bytes and a reply of
// twelve on the line, the quiet line the reply is read after, and room.
int shortTimeout(const QString &rate);

void setValue(MainWindow &window, const QString &command, const QString &value);

// Only the rows of these commands take part in a Load or a Save (batch mode
// keeps the check cells as set here), each with the time-out.
void takePart(MainWindow &window, const QList<QByteArray> &commands, int timeout);

bool invoke(MainWindow &window, const char *slot);
QStringList logLines(MainWindow &window);
// The Log line of the row's failure.
QString failureLine(MainWindow &window, const QByteArray &command);
// Pumps the event loop until the Log says the Load has completed.
bool loadCompletes(MainWindow &window, int timeoutMs);
// After a Load of the rows: each shows the module's value, or failed and
// keeps what it showed before, which only a Load that must settle never does.
void verifyRowsRead(MainWindow &window, const ScriptedZigbee &module, const QList<QByteArray> &rows,
                    const QMap<QByteArray, QString> &before, bool settles);

// Every queued line has been settled or given up (the LF behind the last one
// may stay queued).
bool engineIdle(const MainWindow &window);

// What goes wrong on the line while a Load of the power, the role, the key
// and the short address runs.
enum class LineTrouble {
    StrayOnce,            // one stray byte 30 ms after the power row's reply
    StrayEach,            // a stray byte after each reply
    RepeatsEach,          // each reply given again
    Reopen,               // Close mid-Load, Open (which scans), a fresh Load
    ReopenByCommunication // Close mid-Load, Open in Communication, back, a fresh Load
};

// The rows of troubledLoad: each trouble with either kind of module, at
// 2400, 9600 and 115200 baud, in time or 1.5 or 3 time-outs late, with no
// retries or three.
void troubledLoadRows(const QList<QPair<LineTrouble, const char *>> &troubles);
// Every row ends with the module's value for it or with its " ERROR!" line,
// and a row that failed keeps what it showed; a module that answers in time
// is read right once it has a retry for a reply that noise spoilt.
void troubledLoad();

Q_DECLARE_METATYPE(LineTrouble)

#endif // ZIGBEERIG_H
