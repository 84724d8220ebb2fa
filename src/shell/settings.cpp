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
#include <QValidator>

// One persisted control: where the settings file keeps it and how its value
// is stored and applied. The reader and the writer walk the same list.
struct SettingEntry
{
    enum Kind {
        ActionCheck,     // "check": the action's mark, applied through its slot
        BoxCheck,        // "check": a check box
        ListByText,      // "text" and "index"; read back by text, ignoring case
        ListByExactText, // the same, read back by text with case
        ListByIndex,     // "text" and "index"; read back by index
        LineText,        // "interval": the LoopSend interval field
        SendArea,        // "text": the Send Area's plain text
    };

    QString section;
    QString group; // the element between section and setting, or empty
    QString element;
    Kind kind;
    QObject *control;
    void (MainWindow::*slot)(bool) = nullptr; // ActionCheck only
};

namespace {

const QString checkAttribute = QStringLiteral("check");
const QString indexAttribute = QStringLiteral("index");
const QString textAttribute = QStringLiteral("text");
const QString intervalAttribute = QStringLiteral("interval");
// Set on "SendData" when its text is in the form of xmlEscapedText.
const QString escapedAttribute = QStringLiteral("escaped");

// Far beyond what anyone types or pastes into the Send Area, and small enough
// that the file stays well inside what the loader takes: six bytes a
// character at most, escaped or written as an entity.
constexpr int kMaxSendAreaText = 256 * 1024;

QString checkText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A value that is not a number reads as 0, like an unchecked box.
int numberOf(const QDomElement &element, const QString &attribute)
{
    return element.attribute(attribute).toInt();
}

// False when the control's value is not kept: a Send Area text too long.
bool storeSetting(QDomElement element, const SettingEntry &entry)
{
    switch (entry.kind) {
    case SettingEntry::ActionCheck:
        element.setAttribute(checkAttribute,
                             checkText(static_cast<QAction *>(entry.control)->isChecked()));
        break;
    case SettingEntry::BoxCheck:
        element.setAttribute(checkAttribute,
                             checkText(static_cast<QCheckBox *>(entry.control)->isChecked()));
        break;
    case SettingEntry::ListByText:
    case SettingEntry::ListByExactText:
    case SettingEntry::ListByIndex: {
        const auto *list = static_cast<QComboBox *>(entry.control);
        element.setAttribute(textAttribute, list->currentText());
        element.setAttribute(indexAttribute, QString::number(list->currentIndex()));
        break;
    }
    case SettingEntry::LineText:
        element.setAttribute(intervalAttribute, static_cast<QLineEdit *>(entry.control)->text());
        break;
    case SettingEntry::SendArea: {
        // A text the reader would not apply is not kept either.
        QString text = static_cast<QTextEdit *>(entry.control)->toPlainText();
        const bool kept = text.size() <= kMaxSendAreaText;
        if (!kept)
            text.clear();
        // Control characters typed as hex pairs (Ctrl+Z, say) have no place
        // in an XML file: such a text is stored escaped, and marked so.
        if (firstNonXmlCharacter(text) < 0) {
            element.setAttribute(textAttribute, text);
            element.removeAttribute(escapedAttribute);
        } else {
            element.setAttribute(textAttribute, xmlEscapedText(text));
            element.setAttribute(escapedAttribute, QStringLiteral("1"));
        }
        return kept;
    }
    }
    return true;
}

// A missing element or attribute leaves the control alone.
void applySetting(MainWindow &window, const QDomElement &element, const SettingEntry &entry)
{
    switch (entry.kind) {
    case SettingEntry::ActionCheck:
        if (element.hasAttribute(checkAttribute)) {
            const bool on = numberOf(element, checkAttribute) != 0;
            static_cast<QAction *>(entry.control)->setChecked(on);
            (window.*entry.slot)(on);
        }
        break;
    case SettingEntry::BoxCheck:
        if (element.hasAttribute(checkAttribute))
            static_cast<QCheckBox *>(entry.control)
                ->setChecked(numberOf(element, checkAttribute) != 0);
        break;
    case SettingEntry::ListByText:
    case SettingEntry::ListByExactText: {
        // An element without its text attribute selects the first item.
        if (element.isNull())
            break;
        auto *list = static_cast<QComboBox *>(entry.control);
        const Qt::MatchFlags flags = entry.kind == SettingEntry::ListByText
                                         ? Qt::MatchFixedString
                                         : Qt::MatchExactly | Qt::MatchCaseSensitive;
        if (!element.hasAttribute(textAttribute))
            list->setCurrentIndex(0);
        else
            list->setCurrentIndex(list->findText(element.attribute(textAttribute), flags));
        break;
    }
    case SettingEntry::ListByIndex:
        if (element.hasAttribute(indexAttribute))
            static_cast<QComboBox *>(entry.control)
                ->setCurrentIndex(numberOf(element, indexAttribute));
        break;
    case SettingEntry::LineText: {
        // The field's own validator decides: a value it would not take as
        // typed (outside its range, "1,000", "-5") is not applied.
        auto *field = static_cast<QLineEdit *>(entry.control);
        QString text = element.attribute(intervalAttribute);
        int position = 0;
        if (element.hasAttribute(intervalAttribute) &&
            (!field->validator() ||
             field->validator()->validate(text, position) == QValidator::Acceptable))
            field->setText(text);
        break;
    }
    case SettingEntry::SendArea: {
        if (!element.hasAttribute(textAttribute))
            break;
        QString text = element.attribute(textAttribute);
        if (numberOf(element, escapedAttribute) != 0)
            text = xmlUnescapedText(text);
        if (text.size() > kMaxSendAreaText) {
            window.appendLog(MainWindow::tr("The saved Send Area text is longer than %1 "
                                            "characters and was not restored.")
                                 .arg(kMaxSendAreaText));
            break;
        }
        // Plain text: the writer stores the plain text, and a text that looks
        // like markup must come back as typed.
        static_cast<QTextEdit *>(entry.control)->setPlainText(text);
        break;
    }
    }
}

} // namespace

QList<SettingEntry> MainWindow::settingEntries()
{
    using E = SettingEntry;
    const QString style = QStringLiteral("Style");
    const QString language = QStringLiteral("Language");
    // The reader applies them in this order: the last checked style stays,
    // English goes before Chinese (with both checked the interface ends in
    // Chinese), and the language switch refills the Type and Model lists
    // before they are set. "SendAsHEX" converts the Send Area while it is
    // still empty; the saved text, set after it, is not converted again.
    return {
        {sectionTools,
         {},
         "BatchMode",
         E::ActionCheck,
         ui->actionBatch_Mode,
         &MainWindow::on_batchModeBtn_clicked},
        {sectionTools, style, "WindowsXP", E::ActionCheck, ui->actionWindowsXP,
         &MainWindow::on_actionWindowsXP_triggered},
        {sectionTools, style, "Plastique", E::ActionCheck, ui->actionPlastique,
         &MainWindow::on_actionPlastique_triggered},
        {sectionTools, style, "Cleanlooks", E::ActionCheck, ui->actionCleanlooks,
         &MainWindow::on_actionCleanlooks_triggered},
        {sectionTools, style, "Windows", E::ActionCheck, ui->actionWindows,
         &MainWindow::on_actionWindows_triggered},
        {sectionTools, style, "CDE", E::ActionCheck, ui->actionCDE,
         &MainWindow::on_actionCDE_triggered},
        {sectionTools, style, "Motif", E::ActionCheck, ui->actionMotif,
         &MainWindow::on_actionMotif_triggered},
        {sectionTools, language, "English", E::ActionCheck, ui->actionEnglish,
         &MainWindow::on_actionEnglish_triggered},
        {sectionTools, language, "Chinese", E::ActionCheck, ui->actionChinese,
         &MainWindow::on_actionChinese_triggered},
        {sectionSerial, {}, "Port", E::ListByExactText, ui->comboBox},
        {sectionSerial, {}, "BaudRate", E::ListByIndex, ui->comboBox_2},
        {sectionSerial, {}, "Databits", E::ListByIndex, ui->comboBox_3},
        {sectionSerial, {}, "Parity", E::ListByIndex, ui->comboBox_4},
        {sectionSerial, {}, "Stopbits", E::ListByIndex, ui->comboBox_5},
        {sectionSerial, {}, "FlowCTRL", E::ListByIndex, ui->comboBox_6},
        {sectionOther, {}, "CurrentType", E::ListByText, ui->comboBox_7},
        {sectionOther, {}, "CurrentModel", E::ListByText, ui->comboBox_8},
        {sectionOther, {}, "ReceiveAsHEX", E::BoxCheck, ui->checkBox},
        {sectionOther, {}, "ReceiveAddLF", E::BoxCheck, ui->checkBox_4},
        {sectionOther, {}, "SendAsHEX", E::BoxCheck, ui->checkBox_3},
        {sectionOther, {}, "SendAddCR", E::BoxCheck, ui->checkBox_5},
        {sectionOther, {}, "SendAddLF", E::BoxCheck, ui->checkBox_6},
        {sectionOther, {}, "LoopSend", E::LineText, ui->lineEdit_2},
        {sectionOther, {}, "SendData", E::SendArea, ui->textEdit_3},
    };
}

QString MainWindow::settingElement(const QObject *control)
{
    for (const SettingEntry &entry : settingEntries()) {
        if (entry.control == control)
            return entry.element;
    }
    return QString();
}

bool MainWindow::saveConfigXml(const QString &fileName, QDomDocument *doc, const QString &section)
{
    // The reader drives slots that save; none of that may reach the file.
    if (!startupLoaded)
        return false;

    QDomElement root = ensureRootElement(doc);
    bool sendAreaDropped = sendAreaNotKept;
    for (const SettingEntry &entry : settingEntries()) {
        if (section != sectionConfigAll && section != entry.section)
            continue;
        QDomElement parent = childElement(doc, root, entry.section);
        if (!entry.group.isEmpty())
            parent = childElement(doc, parent, entry.group);
        const bool stored = storeSetting(childElement(doc, parent, entry.element), entry);
        if (entry.kind == SettingEntry::SendArea)
            sendAreaDropped = !stored;
    }
    // The Send Area saves at every keystroke: said once, when the text grows
    // past the length, not at every save after.
    if (sendAreaDropped && !sendAreaNotKept)
        appendLog(tr("The Send Area text is longer than %1 characters and is not kept in the "
                     "settings: the next start shows an empty Send Area.")
                      .arg(kMaxSendAreaText));
    sendAreaNotKept = sendAreaDropped;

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

    // Each value is applied, with what its control sets off, before the next
    // one is read.
    for (const SettingEntry &entry : settingEntries()) {
        if (section != sectionConfigAll && section != entry.section)
            continue;
        QDomElement parent = root.firstChildElement(entry.section);
        if (!entry.group.isEmpty())
            parent = parent.firstChildElement(entry.group);
        if (!parent.isNull())
            applySetting(*this, parent.firstChildElement(entry.element), entry);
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
