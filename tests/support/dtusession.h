#ifndef DTUSESSION_H
#define DTUSESSION_H

#include "pty.h"
#include "scripteddtu.h"
#include "testsupport.h"

#include <QString>

#include <memory>

class MainWindow;

// The window and a scripted DTU over a pty pair, in a working folder with the
// bundled Model files: the setting of the end-to-end tests and the benchmark.
class DtuSession
{
public:
    // deviceModel names the bundled Model file whose commands the device keeps.
    explicit DtuSession(const QString &deviceModel);
    ~DtuSession();
    DtuSession(const DtuSession &) = delete;
    DtuSession &operator=(const DtuSession &) = delete;

    // Selects an entry of the Model list (an empty name: none).
    void selectModel(const QString &model);
    QString currentModel() const;
    // Opens the pty through the form, as the user would.
    bool open();
    bool waitForLog(const QString &line, int timeoutMs = 60000);
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 60000);
    // Every parameter row whose value differs from the device's, as
    // "command: table value / device value"; empty when all agree.
    QStringList rowsDifferingFromDevice() const;
    // The number of parameter rows that carry a command, and of those checked.
    int commandRows() const;
    int checkedRows() const;

    TestFolder folder;
    BoxAnswerer boxes;
    PtyPair pty;
    ScriptedDtu dtu;
    std::unique_ptr<MainWindow> window;
    LogRecorder *log = nullptr;
};

#endif // DTUSESSION_H
