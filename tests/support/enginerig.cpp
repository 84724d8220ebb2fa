/*
 * Drives the window's command engine without a device. Tables built in a QDomDocument are wrapped
 * as XmlNodeModels and appended to the window's parameter or channel lists. Each tick calls
 * runCommandEngine and moves txBuffer into sent, and deviceSends appends bytes to rxBuffer. The
 * models are children of owner and not of the window, so the destructor empties the window's lists
 * before the window is destroyed.
 */
#include "enginerig.h"

#include "mainwindow.h"
#include "pty.h"
#include "xmlnodemodel.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <utility>

namespace {

void addCell(QDomDocument &doc, QDomElement &row, const QString &tag, const QString &value)
{
    QDomElement cell = doc.createElement(tag);
    cell.setAttribute(QStringLiteral("value"), value);
    row.appendChild(cell);
}

} // namespace

EngineRig::EngineRig()
{
    folder.addBundled(QStringLiteral("Model/module.xml"));
    folder.addBundled(QStringLiteral("Model/tree.xml"));
    window = makeWindow();
    // The root element gives addTable a documentElement to append each page to.
    doc.appendChild(doc.createElement(QStringLiteral("root")));
}

EngineRig::~EngineRig()
{
    // The tables belong to the rig; the window must not outlive them.
    window->parameterModels.clear();
    window->channelModels.clear();
    window.reset();
}

XmlNodeModel *EngineRig::addTable(const QList<EngineRow> &rows, bool channelTable)
{
    QDomElement table = doc.createElement(QStringLiteral("page"));
    doc.documentElement().appendChild(table);
    for (const EngineRow &spec : rows) {
        QDomElement row = doc.createElement(QStringLiteral("row"));
        row.setAttribute(QStringLiteral("editor"), QStringLiteral("2.LineEdit"));
        // Nine cells are written in this order: check, name, value, description, command, timeout,
        // timewait, ackok, ackerror. This matches the column count of 9 passed to XmlNodeModel.
        addCell(doc, row, QStringLiteral("check"), QString::number(spec.check));
        addCell(doc, row, QStringLiteral("name"), spec.name);
        addCell(doc, row, QStringLiteral("value"), spec.value);
        addCell(doc, row, QStringLiteral("description"), QString());
        addCell(doc, row, QStringLiteral("command"), spec.command);
        addCell(doc, row, QStringLiteral("timeout"), QString::number(spec.timeout));
        addCell(doc, row, QStringLiteral("timewait"), QString::number(spec.timewait));
        addCell(doc, row, QStringLiteral("ackok"), spec.ackok);
        addCell(doc, row, QStringLiteral("ackerror"), spec.ackerror);
        table.appendChild(row);
    }
    // The model's parent is owner, so it lives as long as the rig, whatever happens to the window.
    auto *model = new XmlNodeModel(table, 9, &owner);
    if (channelTable)
        window->channelModels.append(model);
    else
        window->parameterModels.append(model);
    return model;
}

void EngineRig::showPass(int pass)
{
    window->passIndex = pass;
    window->channelModelsPass = pass;
}

void EngineRig::tick(int count)
{
    for (int i = 0; i < count; ++i) {
        window->runCommandEngine();
        // std::exchange takes txBuffer and leaves it empty, so each tick's output is added to sent
        // exactly once.
        sent += std::exchange(window->txBuffer, QByteArray());
    }
}

int EngineRig::tickUntil(const std::function<bool()> &done, int limit)
{
    // Counting starts at 1 and done is checked only after a tick. A condition already true before
    // any tick still costs one tick and returns 1.
    for (int ticks = 1; ticks <= limit; ++ticks) {
        tick();
        if (done())
            return ticks;
    }
    return -1;
}

QByteArray EngineRig::takeSent()
{
    return std::exchange(sent, QByteArray());
}

void EngineRig::deviceSends(const QByteArray &bytes)
{
    window->rxBuffer += bytes;
}

QStringList EngineRig::logLines() const
{
    // The log view is found by its object name; SkipEmptyParts drops the empty piece after the
    // final line break.
    return window->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))
        ->toPlainText()
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool EngineRig::logHas(const QString &line) const
{
    // Only whole lines match: "OK" does not match a line "OK done".
    return logLines().contains(line);
}

void EngineRig::invoke(const char *slot)
{
    // A slot name the window cannot invoke is fatal, so a misspelt name cannot let a test pass
    // silently.
    if (!QMetaObject::invokeMethod(window.get(), slot))
        qFatal("no slot %s", slot);
}

bool EngineRig::openPort()
{
    pty = std::make_unique<PtyPair>();
    // A pty pair that failed to open gives up before the window is asked to open anything.
    if (!pty->isOpen() || !window->openSerialPort(pty->slavePath(), QStringLiteral("115200"),
                                                  QStringLiteral("8"), QStringLiteral("None"),
                                                  QStringLiteral("1"), QStringLiteral("None"), 0))
        return false;
    window->pollTimer->stop();
    return true;
}
