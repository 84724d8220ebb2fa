/*
 * Device command buttons for the Configuration mode: version, factory restore, command list, IMEI,
 * IMSI and the clock. Each handler fills in a FixedCommandButton: the step that reads the replies,
 * the full command line, the time-out, the acknowledgement text, and the log announcement. For
 * commands that the model chosen in comboBox_8 does not support, it also sets a refusal text.
 * startFixedCommand either passes all of this to startFixedStep or, when a refusal is set, stops
 * at once.
 */
#include "mainwindow.h"

#include "atprotocol.h"
#include "fixedcommand.h"
#include "mainwindowform.h"

#include <QComboBox>
#include <QDateTime>

namespace {

struct FixedCommandButton
{
    // The operation step that will read this command's replies.
    int step;
    QString name;
    QString command;
    // In engine ticks. The factory restore and the command list use the slower time-out.
    int timeout;
    // Empty when no fixed acknowledgement ends the command.
    QString ackok;
    QString announcement;
    QString refusal; // empty when the current model supports the command
};

// The common body of the device command buttons: a one-shot command whose
// replies the button's operation step reads.
void startFixedCommand(MainWindow &window, const FixedCommandButton &button)
{
    // A refused command never goes out. The engine's queue and exchange are cleared, the step
    // returns to idle and the busy state drops, then the announcement and the refusal are logged
    // in that order.
    if (!button.refusal.isEmpty()) {
        window.resetCommandEngine();
        window.operationStep = StepIdle;
        window.setBusy(0);
        window.appendLog(button.announcement);
        window.appendLog(button.refusal);
        return;
    }
    window.startFixedStep(button.step, button.name, button.command, button.timeout, button.ackok,
                          button.announcement);
}

// IMEI and IMSI: refused for both families, and for KM5939 once it was woken
// with "+++".
bool refusesModemIdentity(const QString &model, int wakeVariant)
{
    return isSetAModel(model) || isSetBModel(model) ||
           (model == QLatin1String("KM5939") && wakeVariant == WakeTriplePlus);
}

// Get and set the clock: refused for set A, KM5939 and KM5999V6.
bool refusesClock(const QString &model)
{
    return isSetAModel(model) || model == QLatin1String("KM5939") ||
           model == QLatin1String("KM5999V6");
}

} // namespace

void MainWindow::on_pushButton_9_clicked()
{
    // Every handler does nothing unless the window is in Configuration mode.
    if (workMode != Configuration)
        return;
    startFixedCommand(*this, {StepGetVersion, tr("Get Version"), QStringLiteral("AT+VER\r\n"),
                              kFixedCommandTimeout, QStringLiteral("OK"), tr(">>>Get Version..."),
                              QString()});
}

void MainWindow::on_pushButton_8_clicked()
{
    if (workMode != Configuration)
        return;
    startFixedCommand(*this,
                      {StepRestoreFactory, tr("Restore Factory"), QStringLiteral("AT+FACTORY\r\n"),
                       kSlowFixedCommandTimeout, QStringLiteral("OK"),
                       tr(">>>Restore Factory,Please Wait..."), QString()});
}

void MainWindow::on_pushButton_10_clicked()
{
    if (workMode != Configuration)
        return;
    const QString model = ui->comboBox_8->currentText();
    // Most models end the list without an "OK": the device's answer settles it.
    const bool endsWithOk = model == QLatin1String("KM5939") || model == QLatin1String("KM5999V6");
    startFixedCommand(*this,
                      {StepGetCommandList, tr("Get Command"), QStringLiteral("AT+LIST\r\n"),
                       kSlowFixedCommandTimeout, endsWithOk ? QStringLiteral("OK") : QString(),
                       tr(">>>Get Command,Please Wait..."), QString()});
}

void MainWindow::on_pushButton_15_clicked()
{
    if (workMode != Configuration)
        return;
    // The model is read from comboBox_8 at the moment of the click, so the refusal follows
    // whatever is chosen then.
    const bool refused = refusesModemIdentity(ui->comboBox_8->currentText(), wakeVariant);
    startFixedCommand(*this, {StepGetImei, tr("Get IMEI"), QStringLiteral("AT+GSN\r\n"),
                              kFixedCommandTimeout, QStringLiteral("OK"), tr(">>>Get IMEI..."),
                              refused ? tr("Get IMEI:Current Model Not Support!") : QString()});
}

void MainWindow::on_pushButton_16_clicked()
{
    if (workMode != Configuration)
        return;
    const bool refused = refusesModemIdentity(ui->comboBox_8->currentText(), wakeVariant);
    startFixedCommand(*this, {StepGetImsi, tr("Get IMSI"), QStringLiteral("AT+CIMI\r\n"),
                              kFixedCommandTimeout, QStringLiteral("OK"), tr(">>>Get IMSI..."),
                              refused ? tr("Get IMSI:Current Model Not Support!") : QString()});
}

void MainWindow::on_pushButton_18_clicked()
{
    if (workMode != Configuration)
        return;
    const bool refused = refusesClock(ui->comboBox_8->currentText());
    // No acknowledgement: the device's answer settles the command.
    startFixedCommand(*this, {StepGetTime, tr("Get TIME"), QStringLiteral("AT+GETTIME\r\n"),
                              kFixedCommandTimeout, QString(), tr(">>>Get TIME..."),
                              refused ? tr("Get TIME:Current Model Not Support!") : QString()});
}

void MainWindow::on_pushButton_13_clicked()
{
    if (workMode != Configuration)
        return;
    const bool refused = refusesClock(ui->comboBox_8->currentText());
    // The clock is set from the host's local time, written in the form yyyy-MM-dd/hh:mm:ss.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd/hh:mm:ss"));
    startFixedCommand(*this, {StepSetTime, tr("Set TIME"),
                              QStringLiteral("AT+SETTIME=") + now + QStringLiteral("\r\n"),
                              kFixedCommandTimeout, QStringLiteral("OK"), tr(">>>Set TIME..."),
                              refused ? tr("Set TIME:Current Model Not Support!") : QString()});
}
