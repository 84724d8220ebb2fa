// Starts the main window in the current working folder, as the program does,
// and saves a picture of it: tool_screenshot OUTPUT.png
// scripts/screenshot prepares the folders and runs it.
#include "mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>

namespace {

// Layouts and style polish settle over a few turns of the event loop.
constexpr int kSettleMs = 500;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }

    auto *window = new MainWindow(nullptr);
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const bool saved = window->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    delete window;
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
