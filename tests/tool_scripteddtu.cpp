// Runs the scripted DTU by hand on one end of a pseudo-terminal pair, so that
// Tunevane can be driven against it on the other end (see README.md).

#include "scripteddtu.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// The parsed options fully configure the ScriptedDtu before the device is opened; app.exec then
// keeps it answering on the pty.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scripted DTU on a pseudo-terminal"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("device"),
                                 QStringLiteral("The device end of the pty pair"));
    // The model defaults to the bundled KM5539 file under TUNEVANE_SOURCE_DIR, given at build
    // time.
    const QCommandLineOption model({QStringLiteral("m"), QStringLiteral("model")},
                                   QStringLiteral("Model file whose commands the device keeps"),
                                   QStringLiteral("file"),
                                   QStringLiteral(TUNEVANE_SOURCE_DIR "/data/Model/KM5539.xml"));
    const QCommandLineOption banner({QStringLiteral("b"), QStringLiteral("banner")},
                                    QStringLiteral("Version banner line (repeatable)"),
                                    QStringLiteral("text"));
    const QCommandLineOption wake(QStringLiteral("wake"),
                                  QStringLiteral("Wake strings answered: plus, tens or both"),
                                  QStringLiteral("which"), QStringLiteral("both"));
    const QCommandLineOption echo(QStringLiteral("echo"), QStringLiteral("Echo every line"));
    const QCommandLineOption error(QStringLiteral("error"),
                                   QStringLiteral("Answer ERROR to this command (repeatable)"),
                                   QStringLiteral("command"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Never answer this command (repeatable)"),
                                    QStringLiteral("command"));
    const QCommandLineOption late(QStringLiteral("late"),
                                  QStringLiteral("Answer every line this many ms late"),
                                  QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({model, banner, wake, echo, error, silent, late});
    parser.process(app);
    // Exactly one positional argument, the device end of the pty, is required; otherwise help is
    // printed and the process exits with code 1.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    ScriptedDtu dtu;
    QTextStream out(stdout);
    // The model is read first, so an unreadable file ends with code 1 before any device is opened.
    if (!dtu.loadModelFile(parser.value(model))) {
        out << "cannot read " << parser.value(model) << Qt::endl;
        return 1;
    }
    // The banner is replaced only when at least one --banner is given; each value becomes one
    // line.
    if (parser.isSet(banner))
        dtu.setBanner(parser.values(banner));
    const QString which = parser.value(wake);
    // "plus" enables only the first wake string, "tens" only the second, and "both" or any other
    // text enables both: each flag is off only for the other choice.
    dtu.setWake(which != QLatin1String("tens"), which != QLatin1String("plus"));
    dtu.setEcho(parser.isSet(echo));
    // For each command, --silent faults are applied after --error faults.
    for (const QString &command : parser.values(error))
        dtu.setFault(command, ScriptedDtu::AnswerError);
    for (const QString &command : parser.values(silent))
        dtu.setFault(command, ScriptedDtu::StaySilent);
    // A non-numeric --late value gives 0 from toInt, which means no delay.
    dtu.setReplyDelay(parser.value(late).toInt());

    const QString device = parser.positionalArguments().first();
    // An unopenable device also ends with code 1.
    if (!dtu.openDevice(device)) {
        out << "cannot open " << device << Qt::endl;
        return 1;
    }
    // Each line the DTU receives is printed with "<< " before it, so the operator sees what the
    // other end sends.
    QObject::connect(&dtu, &ScriptedDtu::lineReceived, [&out](const QByteArray &line) {
        out << "<< " << QString::fromLatin1(line) << Qt::endl;
    });
    out << "DTU on " << device << " with " << dtu.commands().size() << " commands" << Qt::endl;
    return app.exec();
}
