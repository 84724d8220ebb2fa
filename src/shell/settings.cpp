#include "mainwindow.h"

#include "mainwindowform.h"
#include "xmlfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

namespace {

const QString checkAttribute = QStringLiteral("check");
const QString indexAttribute = QStringLiteral("index");
const QString textAttribute = QStringLiteral("text");

QString checkText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A value that is not a number reads as 0, like an unchecked box.
int numberOf(const QDomElement &element, const QString &attribute)
{
    return element.attribute(attribute).toInt();
}

// Calls apply with the element's "check" value when the element has one; a
// missing element or attribute leaves the control alone.
template <typename Apply>
void applyCheck(const QDomElement &parent, const QString &name, Apply apply)
{
    const QDomElement element = parent.firstChildElement(name);
    if (element.hasAttribute(checkAttribute))
        apply(numberOf(element, checkAttribute) != 0);
}

void applyIndex(const QDomElement &parent, const QString &name, QComboBox *list)
{
    const QDomElement element = parent.firstChildElement(name);
    if (element.hasAttribute(indexAttribute))
        list->setCurrentIndex(numberOf(element, indexAttribute));
}

// An element without its text attribute selects the first item.
void applyText(const QDomElement &parent, const QString &name, QComboBox *list,
               Qt::MatchFlags flags)
{
    const QDomElement element = parent.firstChildElement(name);
    if (element.isNull())
        return;
    if (!element.hasAttribute(textAttribute))
        list->setCurrentIndex(0);
    else
        list->setCurrentIndex(list->findText(element.attribute(textAttribute), flags));
}

void applyCheckBox(const QDomElement &parent, const QString &name, QCheckBox *box)
{
    applyCheck(parent, name, [box](bool on) { box->setChecked(on); });
}

void storeList(QDomElement element, const QComboBox *list)
{
    element.setAttribute(textAttribute, list->currentText());
    element.setAttribute(indexAttribute, QString::number(list->currentIndex()));
}

} // namespace

bool MainWindow::saveConfigXml(const QString &fileName, QDomDocument *doc, const QString &section)
{
    // The reader drives slots that save; none of that may reach the file.
    if (!startupLoaded)
        return false;

    QDomElement root = ensureRootElement(doc);

    auto storeCheck = [this, doc](QDomNode &parent, const QString &name, bool on) {
        childElement(doc, parent, name).setAttribute(checkAttribute, checkText(on));
    };

    if (section == sectionConfigAll || section == sectionTools) {
        QDomElement tools = childElement(doc, root, sectionTools);
        storeCheck(tools, QStringLiteral("BatchMode"), ui->actionBatch_Mode->isChecked());
        QDomElement style = childElement(doc, tools, QStringLiteral("Style"));
        storeCheck(style, QStringLiteral("WindowsXP"), ui->actionWindowsXP->isChecked());
        storeCheck(style, QStringLiteral("Plastique"), ui->actionPlastique->isChecked());
        storeCheck(style, QStringLiteral("Cleanlooks"), ui->actionCleanlooks->isChecked());
        storeCheck(style, QStringLiteral("Windows"), ui->actionWindows->isChecked());
        storeCheck(style, QStringLiteral("CDE"), ui->actionCDE->isChecked());
        storeCheck(style, QStringLiteral("Motif"), ui->actionMotif->isChecked());
        QDomElement language = childElement(doc, tools, QStringLiteral("Language"));
        storeCheck(language, QStringLiteral("English"), ui->actionEnglish->isChecked());
        storeCheck(language, QStringLiteral("Chinese"), ui->actionChinese->isChecked());
    }

    if (section == sectionConfigAll || section == sectionSerial) {
        QDomElement serial = childElement(doc, root, sectionSerial);
        storeList(childElement(doc, serial, QStringLiteral("Port")), ui->comboBox);
        storeList(childElement(doc, serial, QStringLiteral("BaudRate")), ui->comboBox_2);
        storeList(childElement(doc, serial, QStringLiteral("Databits")), ui->comboBox_3);
        storeList(childElement(doc, serial, QStringLiteral("Parity")), ui->comboBox_4);
        storeList(childElement(doc, serial, QStringLiteral("Stopbits")), ui->comboBox_5);
        storeList(childElement(doc, serial, QStringLiteral("FlowCTRL")), ui->comboBox_6);
    }

    if (section == sectionConfigAll || section == sectionOther) {
        QDomElement other = childElement(doc, root, sectionOther);
        storeList(childElement(doc, other, QStringLiteral("CurrentType")), ui->comboBox_7);
        storeList(childElement(doc, other, QStringLiteral("CurrentModel")), ui->comboBox_8);
        storeCheck(other, QStringLiteral("ReceiveAsHEX"), ui->checkBox->isChecked());
        storeCheck(other, QStringLiteral("ReceiveAddLF"), ui->checkBox_4->isChecked());
        storeCheck(other, QStringLiteral("SendAsHEX"), ui->checkBox_3->isChecked());
        storeCheck(other, QStringLiteral("SendAddCR"), ui->checkBox_5->isChecked());
        storeCheck(other, QStringLiteral("SendAddLF"), ui->checkBox_6->isChecked());
        childElement(doc, other, QStringLiteral("LoopSend"))
            .setAttribute(QStringLiteral("interval"), ui->lineEdit_2->text());
        childElement(doc, other, QStringLiteral("SendData"))
            .setAttribute(textAttribute, ui->textEdit_3->toPlainText());
    }

    // A fresh working folder has no Config/ yet. The caller learns whether the
    // file really holds the new values; the document keeps them either way.
    QDir().mkpath(QFileInfo(fileName).path());
    return saveXmlDocument(fileName, *doc);
}

bool MainWindow::loadConfigXml(const QString &fileName, QDomDocument *doc, const QString &section)
{
    // A file that does not parse has shown its box; whatever the parser built
    // before the error is still applied.
    if (doc->isNull())
        loadXmlDocument(fileName, doc);
    const QDomElement root = doc->documentElement();

    const QDomElement tools = root.firstChildElement(sectionTools);
    if ((section == sectionConfigAll || section == sectionTools) && !tools.isNull()) {
        applyCheck(tools, QStringLiteral("BatchMode"), [this](bool on) {
            ui->actionBatch_Mode->setChecked(on);
            on_batchModeBtn_clicked(on);
        });

        // In this order, so that the last checked style is the one that stays.
        struct StyleEntry
        {
            const char *name;
            QAction *action;
            void (MainWindow::*slot)(bool);
        };
        const StyleEntry styles[] = {
            {"WindowsXP", ui->actionWindowsXP, &MainWindow::on_actionWindowsXP_triggered},
            {"Plastique", ui->actionPlastique, &MainWindow::on_actionPlastique_triggered},
            {"Cleanlooks", ui->actionCleanlooks, &MainWindow::on_actionCleanlooks_triggered},
            {"Windows", ui->actionWindows, &MainWindow::on_actionWindows_triggered},
            {"CDE", ui->actionCDE, &MainWindow::on_actionCDE_triggered},
            {"Motif", ui->actionMotif, &MainWindow::on_actionMotif_triggered},
        };
        const QDomElement style = tools.firstChildElement(QStringLiteral("Style"));
        if (!style.isNull()) {
            for (const StyleEntry &entry : styles) {
                applyCheck(style, QLatin1String(entry.name), [this, &entry](bool on) {
                    entry.action->setChecked(on);
                    (this->*entry.slot)(on);
                });
            }
        }

        // English first: with both checked the interface ends in Chinese.
        const QDomElement language = tools.firstChildElement(QStringLiteral("Language"));
        if (!language.isNull()) {
            applyCheck(language, QStringLiteral("English"), [this](bool on) {
                ui->actionEnglish->setChecked(on);
                on_actionEnglish_triggered(on);
            });
            applyCheck(language, QStringLiteral("Chinese"), [this](bool on) {
                ui->actionChinese->setChecked(on);
                on_actionChinese_triggered(on);
            });
        }
    }

    const QDomElement serial = root.firstChildElement(sectionSerial);
    if ((section == sectionConfigAll || section == sectionSerial) && !serial.isNull()) {
        applyText(serial, QStringLiteral("Port"), ui->comboBox,
                  Qt::MatchExactly | Qt::MatchCaseSensitive);
        applyIndex(serial, QStringLiteral("BaudRate"), ui->comboBox_2);
        applyIndex(serial, QStringLiteral("Databits"), ui->comboBox_3);
        applyIndex(serial, QStringLiteral("Parity"), ui->comboBox_4);
        applyIndex(serial, QStringLiteral("Stopbits"), ui->comboBox_5);
        applyIndex(serial, QStringLiteral("FlowCTRL"), ui->comboBox_6);
    }

    const QDomElement other = root.firstChildElement(sectionOther);
    if ((section == sectionConfigAll || section == sectionOther) && !other.isNull()) {
        applyText(other, QStringLiteral("CurrentType"), ui->comboBox_7, Qt::MatchFixedString);
        applyText(other, QStringLiteral("CurrentModel"), ui->comboBox_8, Qt::MatchFixedString);
        applyCheckBox(other, QStringLiteral("ReceiveAsHEX"), ui->checkBox);
        applyCheckBox(other, QStringLiteral("ReceiveAddLF"), ui->checkBox_4);
        // Converts the Send Area while it is still empty; the saved text,
        // set below, is not converted again.
        applyCheckBox(other, QStringLiteral("SendAsHEX"), ui->checkBox_3);
        applyCheckBox(other, QStringLiteral("SendAddCR"), ui->checkBox_5);
        applyCheckBox(other, QStringLiteral("SendAddLF"), ui->checkBox_6);
        const QDomElement loopSend = other.firstChildElement(QStringLiteral("LoopSend"));
        if (loopSend.hasAttribute(QStringLiteral("interval")))
            ui->lineEdit_2->setText(loopSend.attribute(QStringLiteral("interval")));
        // Plain text: the writer stores the plain text, and a text that looks
        // like markup must come back as typed.
        const QDomElement sendData = other.firstChildElement(QStringLiteral("SendData"));
        if (sendData.hasAttribute(textAttribute))
            ui->textEdit_3->setPlainText(sendData.attribute(textAttribute));
    }

    return true;
}

void MainWindow::on_batchModeBtn_clicked(bool checked)
{
    batchMode = checked ? 1 : 0;
    saveConfigXml(configFileName, &configDoc, sectionTools);
}

void MainWindow::on_actionBatch_Mode_triggered(bool checked)
{
    batchMode = checked ? 1 : 0;
    setBusy(busy);
    saveConfigXml(configFileName, &configDoc, sectionTools);
}

void MainWindow::on_textEdit_3_textChanged()
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::on_lineEdit_2_textChanged(const QString &)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::on_checkBox_6_stateChanged(int)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::on_checkBox_5_stateChanged(int)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::on_checkBox_4_stateChanged(int)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::on_checkBox_stateChanged(int)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}

void MainWindow::on_tabWidget_currentChanged(int)
{
    saveConfigXml(configFileName, &configDoc, sectionOther);
}
