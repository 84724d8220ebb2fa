// Prints how long the one writer takes to save two large documents, beside
// QDom's own serialisation of the same documents: a model file whose one page
// holds 12,000 rows (loaded first, as a user would open it), and the factory's
// definition file of 6,000 groups. Run it from the build tree:
// tests/bench_files [rounds] [rows] [groups]
#include "pf_dialog.h"
#include "testsupport.h"
#include "xmlfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kRounds = 5;
constexpr int kRows = 12000;
constexpr int kGroups = 6000;

struct Figure
{
    double median = 0;
    double min = 0;
};

// Milliseconds of rounds runs of work, each after the events of the one before.
Figure timeOf(int rounds, const std::function<void()> &work)
{
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.append(clock.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.first()};
}

// What QDom writes for doc in the writer's form: UTF-8, an indent of 4.
QByteArray serialised(const QDomDocument &doc)
{
    return xmlWrittenText(doc).toUtf8();
}

void print(const char *what, const Figure &f, const Figure &base)
{
    std::printf("  %-34s median %9.1f ms  min %9.1f ms  %5.2f x QDom\n", what, f.median, f.min,
                f.median / base.median);
}

void printBase(const Figure &f, qsizetype bytes)
{
    std::printf("  %-34s median %9.1f ms  min %9.1f ms  (%lld bytes)\n", "QDom serialisation",
                f.median, f.min, static_cast<long long>(bytes));
}

void benchModel(int rounds, int rows, BoxAnswerer &answerer)
{
    const QByteArray file = longPageModel("KM5639", rows);
    TestFolder folder;
    folder.writeFile(QStringLiteral("model.xml"), file);
    std::printf("model file, %d rows, %lld bytes as read\n", rows,
                static_cast<long long>(file.size()));

    QDomDocument doc;
    bool loaded = false;
    const Figure load = timeOf(rounds, [&] {
        doc.clear();
        loaded = loadXmlDocument(QStringLiteral("model.xml"), &doc);
    });
    std::printf("  %-34s median %9.1f ms  min %9.1f ms  %s\n", "loadXmlDocument", load.median,
                load.min, loaded ? "" : "refused");
    if (!loaded)
        return;

    const Figure base = timeOf(rounds, [&] { serialised(doc); });
    printBase(base, serialised(doc).size());
    bool saved = false;
    const qsizetype boxes = answerer.boxes.size();
    const Figure save =
        timeOf(rounds, [&] { saved = saveXmlDocument(QStringLiteral("out.xml"), doc); });
    print(saved ? "saveXmlDocument" : "saveXmlDocument (refused)", save, base);
    if (answerer.boxes.size() > boxes)
        std::printf("  %s\n", qPrintable(answerer.boxes.last().text));
}

void benchFactory(int rounds, int groups, BoxAnswerer &answerer)
{
    TestFolder folder;
    PF_Dialog dialog;
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBox"))->setValue(0);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_2"))->setValue(groups - 1);
    std::printf("factory file, %d groups of one page, Node Level %d\n", groups,
                dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_4"))->value());

    bool written = false;
    const qsizetype boxes = answerer.boxes.size();
    const Figure write =
        timeOf(rounds, [&] { written = dialog.writeXml(QStringLiteral("out.xml"), dialog.doc); });
    const QDomDocument &doc = dialog.doc;
    const Figure base = timeOf(rounds, [&] { serialised(doc); });
    printBase(base, serialised(doc).size());
    print(written ? "writeXml (build and save)" : "writeXml (refused)", write, base);
    bool saved = false;
    const Figure save =
        timeOf(rounds, [&] { saved = saveXmlDocument(QStringLiteral("out.xml"), dialog.doc); });
    print(saved ? "saveXmlDocument" : "saveXmlDocument (refused)", save, base);
    if (answerer.boxes.size() > boxes)
        std::printf("  %s\n", qPrintable(answerer.boxes.last().text));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : kRounds;
    const int rows = argc > 2 ? std::max(1, atoi(argv[2])) : kRows;
    const int groups = argc > 3 ? std::max(1, atoi(argv[3])) : kGroups;
    // A refused save shows its box; the figures say so instead.
    BoxAnswerer answerer;
    benchModel(rounds, rows, answerer);
    benchFactory(rounds, groups, answerer);
    return 0;
}
