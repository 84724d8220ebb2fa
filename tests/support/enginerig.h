#ifndef ENGINERIG_H
#define ENGINERIG_H

#include "testsupport.h"

#include <QByteArray>
#include <QDomDocument>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MainWindow;
class PtyPair;
class XmlNodeModel;

// One parameter or channel row, with the cells a model file gives it.
struct EngineRow
{
    QString name;
    QString command;
    int timeout = 100;
    int timewait = 0;
    QString ackok = QStringLiteral("OK");
    QString ackerror = QStringLiteral("ERROR");
    QString value;
    int check = 0;
};

// A window whose engine the test steps by hand, tick by tick, over tables the
// test builds; no port, no model file. The test plays the device by putting
// bytes into rxBuffer and taking the engine's output from txBuffer.
class EngineRig
{
public:
    EngineRig();
    ~EngineRig();
    EngineRig(const EngineRig &) = delete;
    EngineRig &operator=(const EngineRig &) = delete;

    // A new table element with the given rows, shown as a parameter or a channel table.
    XmlNodeModel *addTable(const QList<EngineRow> &rows, bool channelTable = false);
    // The channel tables added are those of this pass page, opened on the
    // multichannel page.
    void showPass(int pass);

    void tick(int count = 1);
    // Ticks until done() holds; returns the ticks used, or -1 past the limit.
    int tickUntil(const std::function<bool()> &done, int limit = 100000);
    // What the engine handed to the port since the last call.
    QByteArray takeSent();
    void deviceSends(const QByteArray &bytes);
    QStringList logLines() const;
    bool logHas(const QString &line) const;
    void invoke(const char *slot);
    // Gives the window a port (the slave of a pty pair) as Open would, with
    // the poll timer stopped, for what runs only while a port exists.
    bool openPort();

    TestFolder folder;
    BoxAnswerer boxes;
    QObject owner;
    std::unique_ptr<MainWindow> window;
    QDomDocument doc;
    std::unique_ptr<PtyPair> pty;

private:
    QByteArray sent;
};

#endif // ENGINERIG_H
