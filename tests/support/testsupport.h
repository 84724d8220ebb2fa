#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QDialogButtonBox>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class MainWindow;
class XmlNodeModel;

// A fresh temporary working folder, made current for the lifetime of the
// object; it holds only the files a test puts there.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    QString path() const { return dir.path(); }
    // Copies a bundled file (relative to data/, e.g. "Model/module.xml").
    void addBundled(const QString &relativePath);
    // Copies every bundled Model file.
    void addAllBundledModels();
    // Copies a fixture from tests/data to the given place in the folder.
    void addFixture(const QString &fixture, const QString &target);
    void writeFile(const QString &relativePath, const QByteArray &content);
    QByteArray readFile(const QString &relativePath) const;
    bool exists(const QString &relativePath) const;
    // Copies Qt's and the program's catalogues from the staged working folder.
    void addTranslations();

private:
    QTemporaryDir dir;
    QString previous;
};

// Answers every modal box and dialog that opens while it lives, and records
// what it saw. Message boxes get the queued buttons in order (the default
// button when the queue is empty); file dialogs get the queued file names
// (an empty name cancels).
class BoxAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QString title;
        QString text;
    };

    explicit BoxAnswerer(QObject *parent = nullptr);

    void queueButton(QMessageBox::StandardButton button) { buttons.append(button); }
    void queueFile(const QString &fileName) { files.append(fileName); }

    QList<Box> boxes;

private:
    void answer();

    QTimer timer;
    QList<QPointer<QWidget>> answering;
    QList<QMessageBox::StandardButton> buttons;
    QStringList files;
};

// Builds the window the way main() does, in the current working folder.
std::unique_ptr<MainWindow> makeWindow();

// Draws at once what the window keeps for the next screen frame (received
// text for the Data view, the status-bar counts), so that a test reads the
// views without waiting for the frame.
void drawPending(MainWindow *window);

// The first parameter row with the command, as (table, row); (nullptr, -1)
// when no table has it.
QPair<XmlNodeModel *, int> rowOf(MainWindow &window, const QString &command);
// The value cell of that row (a null string when there is none).
QString valueOf(MainWindow &window, const QString &command);

// A model file whose one page holds the given number of rows, in the bundled
// row form (every cell, a spin box editor), one row a line without indentation:
// some 250 bytes a row.
QByteArray longPageModel(const QByteArray &name, int rows);

// Runs fn in a child process and gives its exit code (or -1 when it was killed
// or did not end within the time limit).
int exitCodeOf(const std::function<void()> &fn, int timeoutMs = 20000);

// A FIFO at path (made by the constructor) whose write end is opened, and
// closed again at once, whenever a reader waits on it: code that opens the
// FIFO by mistake reads an empty file instead of waiting for ever.
class WaitingFifo
{
public:
    explicit WaitingFifo(const QString &path);
    ~WaitingFifo();
    WaitingFifo(const WaitingFifo &) = delete;
    WaitingFifo &operator=(const WaitingFifo &) = delete;

    bool isMade() const { return made; }
    // Whether a reader ever opened it.
    bool wasOpened() const { return opened; }

private:
    QByteArray path;
    bool made = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    std::thread writer;
};

#endif // TESTSUPPORT_H
