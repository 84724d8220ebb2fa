#include "mainwindow.h"

#include "mainwindowform.h"
#include "xmlfile.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QTabWidget>
#include <QTranslator>

namespace {

bool isBrand(const char *name)
{
    return brandName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A style's standard palette leaves some roles (the highlight among them) at
// their defaults without marking them set, and QApplication::setPalette fills
// unset roles from the platform theme; marking every role set applies the
// standard palette whole.
QPalette wholePalette(QPalette palette)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            palette.setBrush(g, r, palette.brush(g, r));
        }
    }
    return palette;
}

} // namespace

void MainWindow::on_actionEnglish_triggered(bool checked)
{
    if (!checked)
        return;
    currentLanguage = QStringLiteral("English");
    QApplication::removeTranslator(qtTranslator);
    QApplication::removeTranslator(appTranslator);
    ui->retranslateUi(this);
    retranslateStrings();
}

void MainWindow::on_actionChinese_triggered(bool checked)
{
    if (!checked)
        return;
    currentLanguage = QStringLiteral("Chinese");
    // A missing file leaves its translator empty; the texts then stay English.
    (void)qtTranslator->load(QStringLiteral("Language/") + QStringLiteral("qt_zh_CN.qm"));
    QApplication::installTranslator(qtTranslator);
    (void)appTranslator->load(QStringLiteral("Language/") + QStringLiteral("app_zh.qm"));
    QApplication::installTranslator(appTranslator);
    ui->retranslateUi(this);
    retranslateStrings();
}

// Retranslating refills the Type list and with it the Model list, which then
// shows its first model; restoring the noted index reloads the model that was
// selected before, or removes the pages when there was none.
void MainWindow::changeLanguage(int index)
{
    if (index != 0 && index != 1)
        return;
    const int model = ui->comboBox_8->currentIndex();
    QComboBox *list = ui->comboBox_9;
    // The settings file records the language by these two actions, so a
    // user's choice marks them; the start-up fill of the list is no choice and
    // leaves the form's marks.
    if (startupLoaded) {
        ui->actionChinese->setChecked(index == 0);
        ui->actionEnglish->setChecked(index == 1);
    }
    if (index == 0) {
        list->setItemText(0, QStringLiteral("中文"));
        list->setItemText(1, QStringLiteral("英文"));
        on_actionChinese_triggered(true);
    } else {
        list->setItemText(0, QStringLiteral("Chinese"));
        list->setItemText(1, QStringLiteral("English"));
        on_actionEnglish_triggered(true);
    }
    ui->comboBox_8->setCurrentIndex(model);
}

void MainWindow::retranslateStrings()
{
    if (isBrand("Telvar"))
        setWindowTitle(tr("Tunevane (Telvar Instruments Co., Ltd.  www.telvar.example)"));
    else if (isBrand("Morvane"))
        setWindowTitle(tr("Tunevane (Morvane Networks Ltd.  www.morvane.example  +1-555-0142)"));
    else if (isBrand("Parlune"))
        setWindowTitle(
            tr("Tunevane (Parlune Telemetry Co., Ltd.  www.parlune.example  +1-555-0178)"));
    else
        setWindowTitle(tr("Tunevane"));

    for (int i = 0; i < ui->tabWidget_3->count() && i < pageNames.size(); ++i)
        ui->tabWidget_3->setTabText(i, pickLanguageText(currentLanguage, pageNames.at(i)));

    updateStatusBar();
    saveConfigXml(configFileName, &configDoc, sectionTools);
}

void MainWindow::changeStyle(const QString &styleName)
{
    QApplication::setStyle(styleName);
    QApplication::setPalette(wholePalette(QApplication::style()->standardPalette()));
    saveConfigXml(configFileName, &configDoc, sectionTools);
}

void MainWindow::on_actionMotif_triggered(bool checked)
{
    if (checked)
        changeStyle(settingElement(ui->actionMotif));
}

void MainWindow::on_actionCDE_triggered(bool checked)
{
    if (checked)
        changeStyle(settingElement(ui->actionCDE));
}

void MainWindow::on_actionWindows_triggered(bool checked)
{
    if (checked)
        changeStyle(settingElement(ui->actionWindows));
}

void MainWindow::on_actionCleanlooks_triggered(bool checked)
{
    if (checked)
        changeStyle(settingElement(ui->actionCleanlooks));
}

void MainWindow::on_actionPlastique_triggered(bool checked)
{
    if (checked)
        changeStyle(settingElement(ui->actionPlastique));
}

void MainWindow::on_actionWindowsXP_triggered(bool checked)
{
    if (checked)
        changeStyle(settingElement(ui->actionWindowsXP));
}

void MainWindow::on_actionAbout_triggered()
{
    QString text = tr("\nVersion %1\n").arg(QStringLiteral("5.6.2"));
    if (isBrand("Telvar"))
        text += tr("Homepage www.telvar.example\n");
    else if (isBrand("Morvane"))
        text += tr("Homepage www.morvane.example\n");
    else if (isBrand("Parlune"))
        text += tr("Homepage www.parlune.example\n");

    if (isBrand("Telvar"))
        text += tr("Copyright (C) 2009-2026 Telvar Instruments Co., Ltd. All rights reserved.\n");
    else if (isBrand("Parlune"))
        text += tr("Copyright (C) 2026\n");
    else // "Morvane", "Kemo" and any other brand
        text += tr("Copyright (C) 2009-2026\n");
    QMessageBox::about(this, tr("About Tunevane"), text);
}
