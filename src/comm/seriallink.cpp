#include "mainwindow.h"

#include "mainwindowform.h"

#include <QComboBox>
#include <QLabel>

namespace {

void fillSettingList(QComboBox *list, const QStringList &items, const QString &selected)
{
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(list->findText(selected));
}

} // namespace

void MainWindow::initSerialControls()
{
    ui->pushButton->setEnabled(true);
    ui->pushButton_2->setEnabled(false);
    for (QComboBox *list : {ui->comboBox, ui->comboBox_2, ui->comboBox_3, ui->comboBox_4,
                            ui->comboBox_5, ui->comboBox_6, ui->comboBox_9})
        list->setEditable(true);

    // Connected before the list has items: adding the first one switches the
    // interface to Chinese at once.
    connect(ui->comboBox_9, &QComboBox::currentIndexChanged, this, &MainWindow::changeLanguage);

    ui->comboBox->clear();
    fillPortList();

    fillSettingList(ui->comboBox_2,
                    {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                     QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                     QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200")},
                    QStringLiteral("115200"));
    fillSettingList(ui->comboBox_3, {QStringLiteral("7"), QStringLiteral("8")},
                    QStringLiteral("8"));
    fillSettingList(ui->comboBox_4,
                    {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")},
                    QStringLiteral("None"));
    fillSettingList(ui->comboBox_5, {QStringLiteral("1"), QStringLiteral("2")},
                    QStringLiteral("1"));
    fillSettingList(ui->comboBox_6, {QStringLiteral("None")}, QStringLiteral("None"));

    ui->comboBox_9->clear();
    ui->comboBox_9->addItem(tr("Chinese"));
    ui->comboBox_9->addItem(tr("English"));
    ui->comboBox_9->setCurrentIndex(ui->comboBox_9->findText(QStringLiteral("Chinese")));
}

int MainWindow::fillPortList()
{
    return 0;
}

bool MainWindow::openSerialPort(const QString &, const QString &, const QString &, const QString &,
                                const QString &, const QString &, int)
{
    return false;
}

bool MainWindow::closeSerialPort()
{
    return true;
}

void MainWindow::updateStatusBar()
{
    sendCountLabel->setText(tr("Send:") + QString::number(sentByteCount) + QLatin1Char(' ') +
                            tr("bytes"));
    receiveCountLabel->setText(tr("Receive:") + QString::number(receivedByteCount) +
                               QLatin1Char(' ') + tr("bytes"));
    if (serialPort) {
        portStateLabel->setText(
            tr("Serial Port Opened.") + QLatin1Char(' ') + ui->comboBox->currentText() +
            QLatin1Char(':') + ui->comboBox_2->currentText() + QLatin1Char('.') +
            ui->comboBox_3->currentText() + QLatin1Char('.') + ui->comboBox_4->currentText() +
            QLatin1Char('.') + ui->comboBox_5->currentText());
    } else {
        portStateLabel->setText(tr("Serial Port Closed."));
    }
}

void MainWindow::on_pushButton_clicked() {}

void MainWindow::on_pushButton_2_clicked() {}

void MainWindow::on_pushButton_4_clicked()
{
    sentByteCount = 0;
    receivedByteCount = 0;
    updateStatusBar();
}
