/*
 * Helpers shared by the tests. TestFolder makes its dir the current directory for its lifetime and
 * fills it with bundled data, fixtures and written files. BoxAnswerer polls for modal message
 * boxes and file dialogs and answers them from queued lists, recording what each showed. Free
 * functions build a Model file with a long page, find a command's row in MainWindow's parameter
 * models, and run a function in a forked child to learn its exit status. WaitingFifo creates a
 * FIFO and a thread that keeps trying to open its write end, recording whether a reader ever had
 * it open.
 */
#include "testsupport.h"

#include "mainwindow.h"
#include "xmlnodemodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

QString bundledDataDir()
{
    return QStringLiteral(TUNEVANE_SOURCE_DIR "/data");
}

bool copyInto(const QString &source, const QString &target)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first, after its
    // folder is made.
    QFileInfo info(target);
    QDir().mkpath(info.absolutePath());
    QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

QByteArray longPageModel(const QByteArray &name, int rows)
{
    // Row n gets name "Row n", value n and command "Pn"; with rows = 2 the commands are P0 and P1.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<model name=\"" + name +
                      "\" text=\"Long page\" columncount=\"9\" display=\"0\">\n"
                      "<page name=\"Rows\" column=\"0=Select;1=Name;2=Value;3=Description\">\n";
    for (int row = 0; row < rows; ++row) {
        const QByteArray n = QByteArray::number(row);
        text += "<row editor=\"2.SpinBox:0~65535;\"><check value=\"0\"/><name value=\"Row " + n +
                "\"/><value value=\"" + n + "\"/><description value=\"Parameter " + n +
                "\"/><command value=\"P" + n +
                "\"/><timeout value=\"1000\"/><timewait value=\"20\"/><ackok value=\"OK\"/>"
                "<ackerror value=\"ERROR\"/></row>\n";
    }
    return text + "</page>\n</model>\n<other/>\n</root>\n";
}

TestFolder::TestFolder() : previous(QDir::currentPath())
{
    // The destructor restores the saved directory, so relative paths in a test resolve inside the
    // folder only while it lives.
    QDir::setCurrent(dir.path());
}

TestFolder::~TestFolder()
{
    QDir::setCurrent(previous);
}

void TestFolder::addBundled(const QString &relativePath)
{
    // qFatal ends the test run when the copy fails.
    if (!copyInto(bundledDataDir() + QLatin1Char('/') + relativePath, dir.filePath(relativePath)))
        qFatal("cannot copy bundled file %s", qPrintable(relativePath));
}

void TestFolder::addAllBundledModels()
{
    const QDir models(bundledDataDir() + QStringLiteral("/Model"));
    // Copies only plain files of the Model folder, not its subfolders.
    for (const QString &name : models.entryList(QDir::Files))
        addBundled(QStringLiteral("Model/") + name);
}

void TestFolder::addFixture(const QString &fixture, const QString &target)
{
    if (!copyInto(QStringLiteral(TUNEVANE_TEST_DATA_DIR "/") + fixture, dir.filePath(target)))
        qFatal("cannot copy fixture %s", qPrintable(fixture));
}

void TestFolder::writeFile(const QString &relativePath, const QByteArray &content)
{
    const QString target = dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // Fatal on a failed open or a short write; parent folders are created first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(relativePath));
}

QByteArray TestFolder::readFile(const QString &relativePath) const
{
    QFile file(dir.filePath(relativePath));
    // A missing file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TestFolder::exists(const QString &relativePath) const
{
    return QFileInfo::exists(dir.filePath(relativePath));
}

void TestFolder::addTranslations()
{
    const QDir staged(QStringLiteral(TUNEVANE_RUN_DIR "/Language"));
    // A failing copy is ignored here, unlike in addBundled.
    for (const QString &name : staged.entryList({QStringLiteral("*.qm")}, QDir::Files))
        copyInto(staged.filePath(name), dir.filePath(QStringLiteral("Language/") + name));
}

BoxAnswerer::BoxAnswerer(QObject *parent) : QObject(parent)
{
    connect(&timer, &QTimer::timeout, this, &BoxAnswerer::answer);
    // Polls for a modal every 10 ms for as long as the answerer lives.
    timer.start(10);
}

void BoxAnswerer::answer()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A modal already in answering has its queued answer pending and is not answered twice.
    if (!modal || !modal->isVisible() || answering.contains(modal))
        return;

    // The answer is given from a queued call, so that a box it opens in turn
    // (an overwrite question, say) finds this timer free to answer it.
    QPointer<QWidget> target(modal);
    answering.append(target);
    std::function<void()> act;

    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxes.append({box->windowTitle(), box->text()});
        QAbstractButton *button = nullptr;
        // The queued button comes first, then the default, then the first button. A button the box
        // lacks, or one gone by the time of the click, makes the box reject.
        if (!buttons.isEmpty())
            button = box->button(buttons.takeFirst());
        else if (box->defaultButton())
            button = box->defaultButton();
        else if (!box->buttons().isEmpty())
            button = box->buttons().first();
        QPointer<QAbstractButton> chosen(button);
        act = [box, chosen] {
            if (chosen)
                chosen->click();
            else
                box->reject();
        };
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        boxes.append({dialog->windowTitle(), dialog->directory().absolutePath()});
        // An empty queue or an empty name rejects the dialog.
        const QString file = files.isEmpty() ? QString() : files.takeFirst();
        act = [dialog, file] {
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            // The name field wins over selectFile() once it has focus, and a
            // proposed name may have selected another file in the list.
            dialog->selectFile(file);
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(file);
            // accept() is protected in QFileDialog; it is still a slot.
            QMetaObject::invokeMethod(dialog, "accept");
        };
    } else {
        // Any other modal is left alone and not marked as answered.
        answering.removeAll(target);
        return;
    }

    QMetaObject::invokeMethod(
        this,
        [this, target, act] {
            // The QPointer turns null if the modal closed meanwhile, and then nothing is done.
            answering.removeAll(target);
            if (target)
                act();
        },
        Qt::QueuedConnection);
}

std::unique_ptr<MainWindow> makeWindow()
{
    return std::make_unique<MainWindow>(nullptr);
}

QPair<XmlNodeModel *, int> rowOf(MainWindow &window, const QString &command)
{
    // The first match across the models in their order; {nullptr, -1} when none has the command.
    for (XmlNodeModel *model : std::as_const(window.parameterModels)) {
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
            if (model->childValue(row, QStringLiteral("command")) == command)
                return {model, row};
        }
    }
    return {nullptr, -1};
}

QString valueOf(MainWindow &window, const QString &command)
{
    const auto [model, row] = rowOf(window, command);
    // Empty when no row has the command.
    return model ? model->childValue(row, QStringLiteral("value")) : QString();
}

void drawPending(MainWindow *window)
{
    window->flushDrawing();
}

int exitCodeOf(const std::function<void()> &fn, int timeoutMs)
{
    const pid_t child = fork();
    if (child == 0) {
        fn();
        // _exit skips atexit handlers and destructors in the child; 99 means fn returned.
        _exit(99);
    }
    if (child < 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    // Polls every 5 ms. A timeout kills and reaps the child and gives -1, as do a failed fork and
    // death by a signal.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (clock.elapsed() > timeoutMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        usleep(5000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

WaitingFifo::WaitingFifo(const QString &fifoPath) : path(QFile::encodeName(fifoPath))
{
    // When mkfifo fails, for example on an existing path, no thread is started.
    made = mkfifo(path.constData(), 0600) == 0;
    if (!made)
        return;
    writer = std::thread([this] {
        while (!stop) {
            // Without a reader a non-blocking open fails at once (ENXIO).
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                // Set once any reader has the FIFO open, and never cleared.
                opened = true;
                ::close(fd);
            }
            usleep(1000);
        }
    });
}

WaitingFifo::~WaitingFifo()
{
    // The thread checks stop within about a millisecond, so the join returns soon.
    stop = true;
    if (writer.joinable())
        writer.join();
}
