// Prints how long choosing a model takes, from the Model list change to the
// built pages: RW6539 (thirteen pages, tree and channel tables), the largest
// DTU model, and a made-up model whose one page holds 2,000 rows. A language
// switch repeats a model switch up to three times.
#include "mainwindow.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRounds = 30;
constexpr int kLongPageRounds = 10;
constexpr int kLongPageRows = 2000;

void measure(MainWindow &window, const QString &model, const QString &other,
             const char *label = nullptr, int rounds = kRounds)
{
    auto *list = window.findChild<QComboBox *>(QStringLiteral("comboBox_8"));
    const int index = list->findText(model);
    const int otherIndex = list->findText(other);
    QList<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        list->setCurrentIndex(otherIndex);
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        list->setCurrentIndex(index);
        times.append(clock.nsecsElapsed());
        // Deferred deletions and layout requests of the rebuild.
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const int tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->count();
    std::printf("%-8s %2d tabs%s: median %6.1f ms, min %6.1f ms, max %6.1f ms (%d rounds)\n",
                qPrintable(model), tabs, label ? label : "", times.at(rounds / 2) / 1e6,
                times.first() / 1e6, times.last() / 1e6, rounds);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFolder folder;
    folder.addAllBundledModels();
    folder.writeFile(QStringLiteral("Model/KM5639.xml"), longPageModel("KM5639", kLongPageRows));
    auto window = makeWindow();
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
    measure(*window, QStringLiteral("RW6539"), QStringLiteral("KM5539S"));
    measure(*window, QStringLiteral("KM5939"), QStringLiteral("KM5539S"));
    measure(*window, QStringLiteral("KM5639"), QStringLiteral("KM5539S"), ", 2000 rows",
            kLongPageRounds);
    return 0;
}
