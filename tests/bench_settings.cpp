// Times a language switch (which rebuilds the selected model's pages) and one
// save of the settings file, in a working folder with every bundled Model
// file. Run it from the build tree: tests/bench_settings [switches] [saves]
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

struct Figures
{
    double min = 0;
    double median = 0;
    double mean = 0;
    double max = 0;
};

Figures figuresOf(QList<double> times)
{
    std::sort(times.begin(), times.end());
    Figures f;
    if (times.isEmpty())
        return f;
    f.min = times.first();
    f.max = times.last();
    f.median = times.at(times.size() / 2);
    for (double t : times)
        f.mean += t;
    f.mean /= times.size();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-34s min %8.3f  median %8.3f  mean %8.3f  max %8.3f ms\n", what, f.min, f.median,
                f.mean, f.max);
}

// RW6539 when its file is there, else the first model that has a file.
int pickModel(const QComboBox *models)
{
    const int preferred = models->findText(QStringLiteral("RW6539"));
    if (preferred >= 0 && QFile::exists(QStringLiteral("Model/RW6539.xml")))
        return preferred;
    for (int i = 0; i < models->count(); ++i) {
        if (QFile::exists(QStringLiteral("Model/") + models->itemText(i) + QStringLiteral(".xml")))
            return i;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int switches = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    const int saves = argc > 2 ? std::max(1, atoi(argv[2])) : 200;

    TestFolder folder;
    folder.addAllBundledModels();
    folder.addTranslations();
    QDir(folder.path()).mkdir(QStringLiteral("Config"));
    BoxAnswerer answerer;
    auto window = makeWindow();
    MainWindowForm *ui = window->ui;
    // Shown, as a user has it: pages added to a visible window cost more.
    window->show();
    QCoreApplication::processEvents();

    const int model = pickModel(ui->comboBox_8);
    ui->comboBox_8->setCurrentIndex(model);
    std::printf("model: %s, %d page(s)\n",
                model >= 0 ? qPrintable(ui->comboBox_8->itemText(model)) : "(none with a file)",
                int(ui->tabWidget_3->count()));

    QList<double> switchTimes;
    QElapsedTimer clock;
    for (int i = 0; i < switches; ++i) {
        clock.start();
        ui->comboBox_9->setCurrentIndex(i % 2 == 0 ? 1 : 0);
        QCoreApplication::processEvents();
        switchTimes.append(clock.nsecsElapsed() / 1e6);
    }
    std::printf("after the switches: %s, %d page(s)\n", qPrintable(ui->comboBox_8->currentText()),
                int(ui->tabWidget_3->count()));
    print("language switch", figuresOf(switchTimes));

    // A Send Area of a realistic size, since every keystroke saves it.
    ui->textEdit_3->setPlainText(QString(QStringLiteral("AT+CSQ\n")).repeated(40));
    QList<double> otherTimes;
    QList<double> allTimes;
    for (int i = 0; i < saves; ++i) {
        clock.start();
        window->saveConfigXml(configFileName, &window->configDoc, sectionOther);
        otherTimes.append(clock.nsecsElapsed() / 1e6);
        clock.start();
        window->saveConfigXml(configFileName, &window->configDoc, sectionConfigAll);
        allTimes.append(clock.nsecsElapsed() / 1e6);
    }
    print("settings save (\"other\")", figuresOf(otherTimes));
    print("settings save (\"configall\")", figuresOf(allTimes));
    std::printf("settings file: %lld bytes\n",
                static_cast<long long>(QFile(configFileName).size()));
    return 0;
}
