/*
 * Checks the export of the window's parameter document to an XML file and its import back, first
 * with no port open (TestExportImport), then against a scripted device behind DtuSession
 * (TestExportImportDevice). Helpers in the anonymous namespace edit parameter and channel tables
 * as a user would, and turn documents, tables and the lines a whole-set save should send into
 * lists that compare directly. Each offline test gets a new folder whose home subfolder becomes
 * HOME, a BoxAnswerer fed with queued file names and buttons, a DialogRecorder that sees every
 * file dialog's Show event, and a window; cleanup releases them in reverse order. Device tests
 * compare what reached the device with wholeSetLines computed from the exported file. main moves
 * the XDG folders into a temporary directory before the application starts and then runs both
 * suites.
 */
#include "dtusession.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "testsupport.h"
#include "xmlnodemodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// What a file dialog showed when it opened, before the answerer filled it in.
struct DialogSeen
{
    QString title;
    QString directory;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    // Text of the dialog's file-name edit at the moment it opened, which is the name the window
    // proposes; left empty if no child called fileNameEdit is found.
    QString proposedName;
    QStringList nameFilters;
    QString defaultSuffix;
    QFileDialog::ViewMode viewMode = QFileDialog::Detail;
    QDir::Filters filter;
};

// Installed on the whole application, so it sees the Show event of every file dialog the window
// opens; tests check how many entries arrived and read their fields.
class DialogRecorder : public QObject
{
public:
    QList<DialogSeen> seen;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Only Show is used, so each dialog opening adds exactly one entry.
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(object)) {
                DialogSeen entry;
                entry.title = dialog->windowTitle();
                // Stored as an absolute path so it compares directly with desktop() or
                // QDir::currentPath().
                entry.directory = dialog->directory().absolutePath();
                entry.acceptMode = dialog->acceptMode();
                entry.fileMode = dialog->fileMode();
                if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    entry.proposedName = edit->text();
                entry.nameFilters = dialog->nameFilters();
                entry.defaultSuffix = dialog->defaultSuffix();
                entry.viewMode = dialog->viewMode();
                entry.filter = dialog->filter();
                seen.append(entry);
            }
        }
        // Returning false lets the event reach the dialog unchanged; the recorder only watches.
        return false;
    }
};

// Every "value" below root, keyed by its element path; check cells only when
// asked for. Sections named in skip are left out.
void collectValues(const QDomElement &element, const QString &path, bool withChecks,
                   QStringList &out)
{
    // A check element is dropped together with its whole subtree, yet the caller's loop still
    // advances its index, so the paths of the siblings after it are the same with or without
    // checks.
    if (!withChecks && element.tagName() == QLatin1String("check"))
        return;
    if (element.hasAttribute(QStringLiteral("value")))
        out.append(path + QLatin1Char('=') + element.attribute(QStringLiteral("value")));
    // A child's path segment is its tag plus its position among all element siblings, not among
    // same-named ones: a row holding check, name, value and command gives row0/check0, row0/name1,
    // row0/value2 and row0/command3.
    int index = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(), ++index)
        collectValues(child, path + QLatin1Char('/') + child.tagName() + QString::number(index),
                      withChecks, out);
}

// Flattens a document into "path=value" strings with one walk per direct child of the root, using
// that section's tag as the first path segment; the root's own attributes are never listed. Two
// documents give equal lists when every value attribute sits at the same path with the same text.
QStringList documentValues(const QDomDocument &doc, bool withChecks,
                           const QStringList &skip = QStringList())
{
    QStringList out;
    const QDomElement root = doc.documentElement();
    for (QDomElement section = root.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        if (!skip.contains(section.tagName()))
            collectValues(section, section.tagName(), withChecks, out);
    }
    return out;
}

// On malformed input only a warning is printed and the empty document is returned, so a later
// comparison against its toString() fails instead of the test stopping here.
QDomDocument parsed(const QByteArray &content)
{
    QDomDocument doc;
    if (!doc.setContent(content))
        qWarning("not a well-formed document");
    return doc;
}

// Returns an empty array both when the file cannot be opened and when it is empty; callers
// comparing content cannot tell these apart.
QByteArray readAbsolute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Every cell of every parameter table, as the tables show it.
QStringList tableValues(MainWindow *window)
{
    // Keys are "table/row/column=" with tables numbered in parameterModels order; column 0 is read
    // through the check-state role and the others through the display role, so a change to any
    // value or tick changes the list.
    QStringList out;
    for (int t = 0; t < window->parameterModels.size(); ++t) {
        XmlNodeModel *model = window->parameterModels.at(t);
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex cell = model->index(row, c);
                const QVariant shown =
                    c == 0 ? cell.data(Qt::CheckStateRole) : cell.data(Qt::DisplayRole);
                out.append(QStringLiteral("%1/%2/%3=").arg(t).arg(row).arg(c) + shown.toString());
            }
        }
    }
    return out;
}

// "check:value" of every row of the channel tables held.
QStringList channelValues(MainWindow *window)
{
    // One "check:value" entry per row, read from the row's child elements rather than from the
    // view, for every table in channelModels in order.
    QStringList out;
    for (XmlNodeModel *model : std::as_const(window->channelModels)) {
        for (int row = 0; row < model->rowCount(); ++row)
            out.append(model->childValue(row, QStringLiteral("check")) + QLatin1Char(':') +
                       model->childValue(row, QStringLiteral("value")));
    }
    return out;
}

void doubleClickChannel(MainWindow *window, int entry)
{
    // entry indexes the children of the tree's first top-level item, which must exist; a missing
    // child makes QVERIFY return from this helper only, while the calling test keeps running with
    // the failure recorded.
    QTreeWidgetItem *item = window->channelTree->topLevelItem(0)->child(entry);
    QVERIFY(item);
    // Calls the window's showSelectedImage slot by name with the item and column 0, as opening a
    // channel from the tree does, without any real mouse event.
    QMetaObject::invokeMethod(window, "showSelectedImage", Q_ARG(QTreeWidgetItem *, item),
                              Q_ARG(int, 0));
}

// New texts (which tick their rows), and ticks taken off and put on elsewhere.
void editParameters(MainWindow *window, const QString &tag)
{
    // Which cells are touched depends only on the row number, so two calls edit the same cells in
    // the same way and differ only by tag.
    for (int t = 0; t < window->parameterModels.size(); ++t) {
        XmlNodeModel *model = window->parameterModels.at(t);
        for (int row = 0; row < model->rowCount(); ++row) {
            // Every third row gets new text in column 2, for example e0.3 for tag e, table 0, row
            // 3; a cell the model marks as not editable gets the bare tag written straight into
            // the row's value element.
            if (row % 3 == 0) {
                const QModelIndex cell = model->index(row, 2);
                if (model->flags(cell) & Qt::ItemIsEditable)
                    QVERIFY(model->setData(cell, tag + QStringLiteral("%1.%2").arg(t).arg(row),
                                           Qt::EditRole));
                else
                    model->setChildValue(row, QStringLiteral("value"), tag);
            }
            if (row % 4 == 1)
                QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
            // Runs after the text edit of the same row: rows 0, 6, 12 and so on get new text,
            // which ticks them, and then lose the tick. Row 9 is a text row and also has row % 4
            // == 1, so it ends ticked.
            if (row % 6 == 0)
                QVERIFY(model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole));
        }
    }
}

void editChannels(MainWindow *window, const QString &tag)
{
    for (int t = 0; t < window->channelModels.size(); ++t) {
        XmlNodeModel *model = window->channelModels.at(t);
        for (int row = 0; row < model->rowCount(); ++row) {
            // Values carry tag, table and row, so tag c0 gives c0.0.0 for the first row of the
            // first table; the device tests look for these strings in the exported file and in
            // what the device stores.
            model->setChildValue(row, QStringLiteral("value"),
                                 tag + QStringLiteral(".%1.%2").arg(t).arg(row));
            // Even rows are ticked with 2, the value the tool-bar round trip later expects in
            // every check cell.
            if (row % 2 == 0)
                model->setRowChecked(row, 2);
        }
    }
}

// Value attribute of the row's first child with the given tag; a row without that child yields an
// empty string.
QString cellValue(const QDomElement &row, const char *tag)
{
    return row.firstChildElement(QLatin1String(tag)).attribute(QStringLiteral("value"));
}

// The lines that writing a parameter file's whole set sends: one set line per
// row of its pages and, for a collector, one line per channel section (the
// serial port, the second row of a table, counts from 1 on the wire).
QList<QByteArray> wholeSetLines(const QDomDocument &file, int channelSections)
{
    // The expected lines are built from the exported file, not from the window, so the tests check
    // that the save sends exactly what the file holds and in the file's order: pages and rows
    // first, then channel sections 0 to channelSections-1.
    QList<QByteArray> lines;
    const QDomElement root = file.documentElement();
    // Only the first model element is read; every child of it counts as a page and every child of
    // a page as a row, whatever its tag.
    for (QDomElement page = root.firstChildElement(QStringLiteral("model")).firstChildElement();
         !page.isNull(); page = page.nextSiblingElement()) {
        for (QDomElement row = page.firstChildElement(); !row.isNull();
             row = row.nextSiblingElement())
            lines.append(
                ("AT+" + cellValue(row, "command") + '=' + cellValue(row, "value")).toLocal8Bit());
    }
    // Each pass gives one line even if the file has no such section: a missing section gives an
    // empty value list and a line such as AT+CHANNEL=7,;
    for (int pass = 0; pass < channelSections; ++pass) {
        QStringList values;
        const QDomElement section = root.firstChildElement(QStringLiteral("pass%1").arg(pass));
        for (QDomElement table = section.firstChildElement(); !table.isNull();
             table = table.nextSiblingElement()) {
            // The row index restarts in each table, so the port rule applies to the second row of
            // every table in the section.
            int index = 0;
            for (QDomElement row = table.firstChildElement(); !row.isNull();
                 row = row.nextSiblingElement(), ++index) {
                const QString value = cellValue(row, "value");
                const bool port =
                    index == 1 && cellValue(row, "name").contains(QLatin1String("SerialPort"));
                // Example: a second row whose name contains SerialPort and whose value is 0 is
                // expected on the wire as 1; a non-numeric value converts to 0 and so is also
                // expected as 1.
                values.append(port ? QString::number(value.toInt() + 1) : value);
            }
        }
        // The values of all tables in the section are joined into one comma list after the pass
        // number, so pass 3 with values A, 1 and B gives AT+CHANNEL=3,A,1,B;
        lines.append(QStringLiteral("AT+CHANNEL=%1,%2;")
                         .arg(pass)
                         .arg(values.join(QLatin1Char(',')))
                         .toLocal8Bit());
    }
    return lines;
}

// Joins expected lines into the form the window's commandQueue is compared in: one byte array,
// each line ended by CR LF.
QByteArray queued(const QList<QByteArray> &lines)
{
    QByteArray all;
    for (const QByteArray &line : lines)
        all += line + "\r\n";
    return all;
}

// Number of channel sections, pass0 to pass19, that a collector's whole set covers; the
// refused-channel test expects this many distinct pass numbers, the last being one less.
constexpr int kCollectorChannelSections = 20;

// The user's home, and with it the desktop folder, inside the test's folder.
void useHomeIn(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/home/Desktop"));
    // Only HOME changes; the tests expect the dialogs of the export and import buttons to open in
    // home/Desktop under the given folder, and read the exported files from there.
    qputenv("HOME", QFile::encodeName(folder + QStringLiteral("/home")));
}

} // namespace

class TestExportImport : public QObject
{
    Q_OBJECT

private:
    // init rebuilds each member and cleanup releases it for every test function, so no test sees
    // another's files, dialogs or window.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<BoxAnswerer> answerer;
    std::unique_ptr<DialogRecorder> recorder;
    std::unique_ptr<MainWindow> window;

    // The same Desktop folder that useHomeIn creates under the test folder.
    QString desktop() const { return folder->path() + QStringLiteral("/home/Desktop"); }
    QString desktopFile(const QString &name) const { return desktop() + QLatin1Char('/') + name; }
    // The main form's model list; its current text is the model whose pages are built.
    QComboBox *modelList() const { return window->ui->comboBox_8; }
    QString log() const { return window->ui->textEdit->toPlainText(); }

    void select(const QString &model)
    {
        // Clearing the selection first makes the next setCurrentIndex a real change even when the
        // same model is chosen again, so the pages are rebuilt from the Model file and earlier
        // edits are dropped; the round-trip tests rely on that.
        modelList()->setCurrentIndex(-1);
        const int index = modelList()->findText(model);
        QVERIFY(index >= 0);
        modelList()->setCurrentIndex(index);
        // A failed lookup or an empty page list returns from select only; the calling test goes on
        // with the failure recorded.
        QVERIFY(!window->parameterModels.isEmpty());
        // The buttons are enabled once the port is opened; here no port is.
        window->setBusy(0);
    }

    QStringList tableValues() const { return ::tableValues(window.get()); }
    QStringList channelValues() const { return ::channelValues(window.get()); }
    void doubleClickChannel(int entry) { ::doubleClickChannel(window.get(), entry); }
    void editParameters(const QString &tag) { ::editParameters(window.get(), tag); }
    void editChannels(const QString &tag) { ::editChannels(window.get(), tag); }

    // Edits as a user makes them; for a collector also channel rows of the
    // hidden first channel and of a channel opened from the tree.
    void editEverywhere(const QString &tag)
    {
        editParameters(tag);
        if (window->channelModels.isEmpty())
            return;
        // The hidden first channel is edited before channel 5 is opened; the tag suffixes c0 and
        // c5 keep the two sets of edits apart in the document.
        editChannels(tag + QStringLiteral("c0"));
        doubleClickChannel(5);
        // Confirms the tables now stand on channel 5 before they are edited a second time.
        QCOMPARE(window->passIndex, 5);
        editChannels(tag + QStringLiteral("c5"));
    }

    void exportTo(const QString &name)
    {
        // The queued name answers the dialog that the click opens; callers read the result as soon
        // as the click returns.
        answerer->queueFile(name);
        window->ui->exportBtn->click();
    }

    void importFrom(const QString &name)
    {
        answerer->queueFile(name);
        window->ui->importBtn->click();
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        folder->addAllBundledModels();
        useHomeIn(folder->path());
        answerer = std::make_unique<BoxAnswerer>();
        recorder = std::make_unique<DialogRecorder>();
        // The recorder is installed before the window is made, so every dialog the window shows is
        // recorded.
        qApp->installEventFilter(recorder.get());
        window = makeWindow();
    }

    void cleanup()
    {
        // The window goes first, while the answerer, recorder and folder still exist; the filter
        // is removed before the recorder is deleted so the application never keeps a filter object
        // that no longer exists.
        window.reset();
        qApp->removeEventFilter(recorder.get());
        recorder.reset();
        answerer.reset();
        folder.reset();
        // The global language is set back so every test starts from the same language.
        currentLanguage = QStringLiteral("Chinese");
    }

    void dialogSetUp_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("onDesktop");
        // Buttons open their dialog on the desktop and actions in the working folder; the
        // exporting column decides title, accept mode and file mode.
        QTest::newRow("export button") << "exportBtn" << true << true;
        QTest::newRow("export action") << "actionExport" << true << false;
        QTest::newRow("import button") << "importBtn" << false << true;
        QTest::newRow("import action") << "actionImport" << false << false;
    }

    // Cancelled: nothing is logged, written or read, and no import stays open.
    void dialogSetUp()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, exporting);
        QFETCH(bool, onDesktop);
        select(QStringLiteral("KM5539"));
        const QString logBefore = log();
        const QStringList before = tableValues();
        const int tabsBefore = window->ui->tabWidget_3->count();

        // An empty name cancels the dialog.
        answerer->queueFile(QString());
        if (trigger.startsWith(QLatin1String("action")))
            window->findChild<QAction *>(trigger)->trigger();
        else
            window->findChild<QPushButton *>(trigger)->click();

        // Exactly one dialog is shown per trigger, and its settings are checked field by field.
        QCOMPARE(recorder->seen.size(), 1);
        const DialogSeen &seen = recorder->seen.first();
        QCOMPARE(seen.title, exporting ? QStringLiteral("Export") : QStringLiteral("Import"));
        QCOMPARE(seen.directory, onDesktop ? desktop() : QDir::currentPath());
        QCOMPARE(seen.acceptMode, exporting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(seen.fileMode, exporting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The proposal carries no suffix; the dialog's default suffix supplies xml when a file is
        // saved.
        QCOMPARE(seen.proposedName, QStringLiteral("KM5539_value"));
        QCOMPARE(seen.nameFilters,
                 QStringList{QStringLiteral("Extensible Markup Language(*.xml)")});
        QCOMPARE(seen.defaultSuffix, QStringLiteral("xml"));
        QCOMPARE(seen.viewMode, QFileDialog::List);
        QCOMPARE(seen.filter, QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);

        QCOMPARE(log(), logBefore);
        QCOMPARE(tableValues(), before);
        QCOMPARE(window->ui->tabWidget_3->count(), tabsBefore);
        QVERIFY(!window->importInProgress);
        QVERIFY(QDir(desktop()).isEmpty());
        QVERIFY(window->commandQueue.isEmpty());
    }

    void exportWritesTheChosenFile_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        // The three rows cover the proposal, an own name without suffix that gets .xml from the
        // default suffix, and a name already ending in .xml that does not get a second one.
        QTest::newRow("proposal") << "KM5539_value"
                                  << "KM5539_value.xml";
        QTest::newRow("own name gets the suffix") << "mine"
                                                  << "mine.xml";
        QTest::newRow("name with suffix") << "set.xml"
                                          << "set.xml";
    }

    void exportWritesTheChosenFile()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        select(QStringLiteral("KM5539"));
        editEverywhere(QStringLiteral("e"));
        const QString logBefore = log();

        exportTo(answer);

        QCOMPARE(log(), logBefore + QStringLiteral(">>>Export Parameter...\n"
                                                   "Export Parameter: Success!\n"));
        const QByteArray content = readAbsolute(desktopFile(written));
        // The file must start with exactly this declaration and line feed; the parsed content is
        // then compared with the window's document.
        QVERIFY(content.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        QCOMPARE(parsed(content).toString(), window->modelDoc.toString());
        // Only the one written file is on the desktop, so no temporary file or second copy is left
        // behind.
        QCOMPARE(QDir(desktop()).entryList(QDir::Files), QStringList{written});
    }

    // The action's dialog starts in the working folder.
    void exportActionWritesIntoTheWorkingFolder()
    {
        select(QStringLiteral("KM5539"));
        answerer->queueFile(QStringLiteral("KM5539_value"));
        window->ui->actionExport->trigger();
        // The relative answer is resolved in the working folder the action's dialog opened in,
        // which this test expects to be the test folder.
        QCOMPARE(parsed(folder->readFile(QStringLiteral("KM5539_value.xml"))).toString(),
                 window->modelDoc.toString());
    }

    void exportWithoutModelDocument_data()
    {
        QTest::addColumn<bool>("channelMissing");
        QTest::newRow("no model chosen") << false;
        // The failed channel load clears the document while the pages stay.
        QTest::newRow("channel section missing") << true;
    }

    // No parameter set to write: the failure is reported, and the file the
    // user agreed to replace keeps its content.
    void exportWithoutModelDocument()
    {
        QFETCH(bool, channelMissing);
        if (channelMissing) {
            // Cutting pass5 out of the collector's Model file makes opening channel 5 fail, which
            // clears modelDoc while the 13 page tabs stay.
            QByteArray collector = folder->readFile(QStringLiteral("Model/RW6539.xml"));
            const int from = collector.indexOf("<pass5 ");
            const int to = collector.indexOf("</pass5>");
            QVERIFY(from > 0 && to > from);
            // The removed range runs from the start of <pass5 to the end of its closing tag, whose
            // length qstrlen supplies.
            collector.remove(from, to + int(qstrlen("</pass5>")) - from);
            folder->writeFile(QStringLiteral("Model/RW6539.xml"), collector);
            select(QStringLiteral("RW6539"));
            doubleClickChannel(5);
            QCOMPARE(window->ui->tabWidget_3->count(), 13);
        } else {
            modelList()->setCurrentIndex(-1);
            window->setBusy(0);
        }
        // Both data rows reach the export with a null document.
        QVERIFY(window->modelDoc.isNull());
        const QByteArray good = folder->readFile(QStringLiteral("Model/KM5539.xml"));
        folder->writeFile(QStringLiteral("home/Desktop/kept.xml"), good);
        const QString logBefore = log();

        // Yes answers the question whether to replace kept.xml; that the question was asked is
        // checked through the texts of the boxes shown.
        answerer->queueButton(QMessageBox::Yes);
        exportTo(QStringLiteral("kept.xml"));

        QStringList texts;
        for (const BoxAnswerer::Box &box : answerer->boxes)
            texts.append(box.text);
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(QLatin1String("replace")),
                 qPrintable(texts.join(QLatin1Char('\n'))));
        // The failed export must not touch the file the user agreed to replace.
        QCOMPARE(readAbsolute(desktopFile(QStringLiteral("kept.xml"))), good);
        QCOMPARE(log(), logBefore + QStringLiteral(">>>Export Parameter...\n"
                                                   "Export Parameter: Failed!\n"));
        // Called directly with the null document, the save reports failure and creates no file.
        QVERIFY(!window->saveModelXml(desktopFile(QStringLiteral("other.xml")), &window->modelDoc,
                                      sectionModelAll));
        QVERIFY(!QFile::exists(desktopFile(QStringLiteral("other.xml"))));
    }

    // A place that cannot take the file: the failure is reported and nothing
    // is left behind.
    void exportFailureIsReported()
    {
        select(QStringLiteral("KM5539"));
        const QString plain = desktopFile(QStringLiteral("plain"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        const QString target = plain + QStringLiteral("/out.xml");
        const QString logBefore = log();

        exportTo(target);

        QCOMPARE(log(), logBefore + QStringLiteral(">>>Export Parameter...\n"
                                                   "Export Parameter: Failed!\n"));
        QCOMPARE(readAbsolute(plain), QByteArray("kept"));
        // Hidden entries are listed too, showing that no temporary file is left next to plain.
        QCOMPARE(QDir(desktop()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("plain")});
        // The same target fails when saved directly, while a writable path succeeds with the same
        // document, so the failure comes from the place and not from the content.
        QVERIFY(!window->saveModelXml(target, &window->modelDoc, sectionModelAll));
        QVERIFY(window->saveModelXml(desktopFile(QStringLiteral("ok.xml")), &window->modelDoc,
                                     sectionModelAll));
    }

    // A value as a device may send it, with a control character: the export
    // names it and writes nothing, instead of a file no reader takes.
    void exportOfAValueNoFileCanHold()
    {
        select(QStringLiteral("KM5539"));
        QDomElement value = window->modelDoc.documentElement()
                                .firstChildElement(QStringLiteral("model"))
                                .firstChildElement(QStringLiteral("page"))
                                .firstChildElement(QStringLiteral("row"))
                                .firstChildElement(QStringLiteral("value"));
        // The control character goes straight into the document, past the tables.
        value.setAttribute(QStringLiteral("value"), QStringLiteral("9600\x1a"));
        const QString logBefore = log();

        exportTo(QStringLiteral("device"));

        QCOMPARE(log(), logBefore + QStringLiteral(">>>Export Parameter...\n"
                                                   "Export Parameter: Failed!\n"));
        QCOMPARE(answerer->boxes.last().title, QStringLiteral("Save Error"));
        // The expected message names the attribute, the element's path with model and page names
        // in brackets and the row counted from 1, and the character as a code point.
        QVERIFY2(answerer->boxes.last().text.contains(
                     QStringLiteral("the attribute \"value\" of root/model[KM5539]/page[Serial "
                                    "Port|串口设置]/row[1]/value holds the character U+001A")),
                 qPrintable(answerer->boxes.last().text));
        // Nothing is written, not even a partial file.
        QVERIFY(QDir(desktop()).entryList(QDir::Files).isEmpty());
    }

    void roundTripThroughTheActions_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("DTU") << "KM5539";
        QTest::newRow("collector") << "RW6539";
    }

    // The action import does not tick: values and check cells come back as
    // exported. Outside an import the hidden first channel gets its defaults
    // when the pages are built, so it is compared in the tool-bar test.
    void roundTripThroughTheActions()
    {
        QFETCH(QString, model);
        select(model);
        editEverywhere(QStringLiteral("a"));
        const QStringList tables = tableValues();
        // Channel values are read with check cells included, because this import keeps the ticks
        // as exported.
        const QStringList channels =
            documentValues(window->modelDoc, true, {QStringLiteral("pass0")});
        // The answer is an absolute path without suffix; the import below names the file with
        // .xml.
        answerer->queueFile(desktopFile(model + QStringLiteral("_value")));
        window->ui->actionExport->trigger();

        // Reselecting rebuilds the pages; the checks that follow prove the edits are gone before
        // the import brings them back.
        select(model);
        QVERIFY(tableValues() != tables);
        QVERIFY(documentValues(window->modelDoc, true, {QStringLiteral("pass0")}) != channels);

        answerer->queueFile(desktopFile(model + QStringLiteral("_value.xml")));
        window->ui->actionImport->trigger();

        QCOMPARE(tableValues(), tables);
        QCOMPARE(documentValues(window->modelDoc, true, {QStringLiteral("pass0")}), channels);
        QVERIFY(log().endsWith(QStringLiteral(">>>Import Parameter...\n"
                                              "Import Parameter: Success!\n")));
        // The action import leaves no import running and queues nothing for a device.
        QVERIFY(!window->importInProgress);
        QVERIFY(window->commandQueue.isEmpty());
    }

    void roundTripThroughTheToolBar_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("title");
        QTest::newRow("DTU") << "KM5539"
                             << "KM5539 GPRS数据终端";
        QTest::newRow("collector") << "RW6539"
                                   << "RW6539数据采集仪";
    }

    // The tool-bar import brings every value back, channel sections included,
    // and ticks every row; the tables then edit the imported document.
    void roundTripThroughTheToolBar()
    {
        QFETCH(QString, model);
        QFETCH(QString, title);
        select(model);
        editEverywhere(QStringLiteral("t"));
        // Only a collector has channel tables; for a DTU this step is skipped.
        if (!window->channelModels.isEmpty()) {
            // The hidden first channel is what the tables hold after a build.
            doubleClickChannel(0);
            editChannels(QStringLiteral("t0"));
        }
        // Check cells are left out because this import ticks every row, so only values are
        // compared.
        const QStringList values = documentValues(window->modelDoc, false);
        exportTo(model + QStringLiteral("_value"));

        select(model);
        QVERIFY(documentValues(window->modelDoc, false) != values);

        importFrom(model + QStringLiteral("_value.xml"));

        QCOMPARE(documentValues(window->modelDoc, false), values);
        // The log starts with the title: the rebuild cleared it, and the import's lines are the
        // first logged after it.
        QVERIFY(log().startsWith(title + QStringLiteral("\n>>>Import Parameter...\n"
                                                        "Import Parameter: Success!\n")));
        // rows counts every row of every table; requiring more than 20 keeps the tick check from
        // passing on empty tables.
        int rows = 0;
        for (XmlNodeModel *table : window->parameterModels) {
            for (int row = 0; row < table->rowCount(); ++row, ++rows)
                QCOMPARE(table->childValue(row, QStringLiteral("check")), QStringLiteral("2"));
        }
        QVERIFY(rows > 20);
        // The save waits for a port with the whole set queued, the channel
        // sections of a collector included.
        const bool collector = model == QLatin1String("RW6539");
        const QByteArray file = readAbsolute(desktopFile(model + QStringLiteral("_value.xml")));
        // With no port open, the save keeps the whole set in commandQueue; it must equal the
        // file's lines exactly and in order.
        QCOMPARE(window->commandQueue,
                 queued(wholeSetLines(parsed(file), collector ? kCollectorChannelSections : 0)));
        // t0.0.0 is the first value typed into the hidden first channel, so the pass0 line must
        // carry it between commas.
        if (collector)
            QVERIFY(window->commandQueue.contains(",t0.0.0,"));
        QVERIFY(!window->importInProgress);

        // What the tables edit now is what the next export writes (the save
        // keeps the buttons busy, the action is there all the same).
        XmlNodeModel *first = window->parameterModels.first();
        // Row 1, column 2 of the first parameter table becomes after; the action export must write
        // the very document the tables now edit.
        QVERIFY(first->setData(first->index(1, 2), QStringLiteral("after"), Qt::EditRole));
        answerer->queueFile(desktopFile(QStringLiteral("again")));
        window->ui->actionExport->trigger();
        const QDomDocument again = parsed(readAbsolute(desktopFile(QStringLiteral("again.xml"))));
        QCOMPARE(again.toString(), window->modelDoc.toString());
        QVERIFY(again.toString().contains(QLatin1String("value=\"after\"")));
    }

    void importOfAnotherModel_data()
    {
        QTest::addColumn<bool>("modelFileOnDisk");
        QTest::newRow("model file present") << true;
        QTest::newRow("model file missing") << false;
    }

    // A collector's file imported while a DTU is selected: the list follows the
    // file, and the document that the tables, the channel pages and the next
    // export use is the imported one.
    void importOfAnotherModel()
    {
        QFETCH(bool, modelFileOnDisk);
        select(QStringLiteral("RW6539"));
        editEverywhere(QStringLiteral("o"));
        const QStringList values = documentValues(window->modelDoc, true);
        exportTo(QStringLiteral("collector"));
        select(QStringLiteral("KM5539"));
        // The relative path is resolved in the working folder that holds the Model folder; without
        // the file the import must still build the collector's pages.
        if (!modelFileOnDisk)
            QVERIFY(QFile::remove(QStringLiteral("Model/RW6539.xml")));

        answerer->queueFile(desktopFile(QStringLiteral("collector.xml")));
        window->ui->actionImport->trigger();

        // The model list follows the file, and the collector's 13 tabs appear.
        QCOMPARE(modelList()->currentText(), QStringLiteral("RW6539"));
        QCOMPARE(window->ui->tabWidget_3->count(), 13);
        QVERIFY(log().endsWith(QStringLiteral("Import Parameter: Success!\n")));
        // The action import gives the hidden first channel its defaults; the
        // rest is the file.
        const QStringList skipFirst{QStringLiteral("pass0")};
        QStringList expected;
        // Drops every pass0 entry; the prefix pass0 cannot match pass1 to pass19, whose paths
        // start with their own tags.
        for (const QString &value : values) {
            if (!value.startsWith(QLatin1String("pass0")))
                expected.append(value);
        }
        QCOMPARE(documentValues(window->modelDoc, true, skipFirst), expected);
        XmlNodeModel *first = window->parameterModels.first();
        // Row 0 of the first table starts with the parameter tag o, so the tables were rebuilt on
        // the imported document.
        QVERIFY(first->childValue(0, QStringLiteral("value")).startsWith(QLatin1String("o")));

        // The channel page reads the imported channel: the check cells are the
        // file's (the values get their defaults outside an import).
        doubleClickChannel(5);
        QStringList checks;
        for (const QString &cell : channelValues())
            checks.append(cell.section(QLatin1Char(':'), 0, 0));
        // Even rows of channel 5 were ticked before the export, so at least one check cell must
        // read 2.
        QVERIFY(checks.contains(QStringLiteral("2")));

        exportTo(QStringLiteral("again"));
        const QStringList again =
            documentValues(parsed(readAbsolute(desktopFile(QStringLiteral("again.xml")))), true);
        QCOMPARE(again, documentValues(window->modelDoc, true));
        // Path of the first row's value element under the model section: page 0, row 0, third
        // child; its value o0.0 is what editParameters typed into table 0, row 0.
        QVERIFY(again.contains(QStringLiteral("model/page0/row0/value2=o0.0")));
    }

    void badImportFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        // A minimal well-formed page with a single row, shared by the rows that need a page.
        const QByteArray page = "<page name='P'><row><check value='0'/><name value='N'/>"
                                "<value value='1'/><command value='X'/></row></page>";
        // box holds the title of the expected error box; an empty one means the file is refused
        // without a Load Error box.
        QTest::newRow("empty") << QByteArray() << "Load Error";
        QTest::newRow("not XML") << QByteArray("<root><model name='RW6539'>") << "Load Error";
        QTest::newRow("no model") << QByteArray("<root><other/></root>") << QString();
        QTest::newRow("no other") << QByteArray("<root><model name='RW6539'>" + page +
                                                "</model></root>")
                                  << QString();
        QTest::newRow("unknown model")
            << QByteArray("<root><model name='XX1'>" + page + "</model><other/></root>")
            << QString();
        QTest::newRow("no root") << QByteArray("<?xml version='1.0'?><!-- x -->") << "Load Error";
        QByteArray huge = "<root><model name='RW6539'>" + page + "</model><other/><!--";
        // A 5 MiB comment keeps the document well-formed; the row expects it refused with a Load
        // Error box.
        huge += QByteArray(5 * 1024 * 1024, 'x');
        huge += "--></root>";
        QTest::newRow("huge") << huge << "Load Error";
        // An attribute far above any real table size; the import must fail, without a Load Error
        // box, instead of building the tables.
        QTest::newRow("column count far too large")
            << QByteArray("<root><model name='RW6539' columncount='20000000'>" + page +
                          "</model><other/></root>")
            << QString();
        QTest::newRow("channel column count far too large")
            << QByteArray("<root><model name='RW6539'>" + page +
                          "</model><other/><pass0 columncount='20000000'/></root>")
            << QString();
        // Well-formed, and enough to overflow the stack of the document builder.
        const int depth = 200000;
        // 200000 nested n elements inside a row, all closed again, so only the depth is wrong.
        QByteArray deep = "<root><model name='RW6539'><page name='P'><row><check value='0'/>";
        deep += QByteArray("<n>").repeated(depth) + QByteArray("</n>").repeated(depth);
        deep += "</row></page></model><other/></root>";
        QTest::newRow("deeply nested") << deep << "Load Error";
    }

    // Each fails the import and sends nothing: the pages are gone, and the
    // save that follows finds nothing to queue.
    void badImportFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        select(QStringLiteral("RW6539"));
        folder->writeFile(QStringLiteral("home/Desktop/bad.xml"), content);

        importFrom(QStringLiteral("bad.xml"));

        QVERIFY2(log().contains(QStringLiteral(">>>Import Parameter...\n"
                                               "Import Parameter: Failed!\n")),
                 qPrintable(log()));
        QStringList titles;
        for (const BoxAnswerer::Box &seen : answerer->boxes)
            titles.append(seen.title);
        // A Load Error box appears exactly for the rows that name one.
        QCOMPARE(titles.contains(QStringLiteral("Load Error")), !box.isEmpty());
        // After any failure the pages are torn down: no tabs, no tables, no document and nothing
        // queued.
        QCOMPARE(window->ui->tabWidget_3->count(), 0);
        QVERIFY(window->parameterModels.isEmpty());
        QVERIFY(window->modelDoc.isNull());
        QVERIFY(window->commandQueue.isEmpty());
    }

    void communicationModeDoesNothing_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("export button") << "on_exportBtn_clicked";
        QTest::newRow("export action") << "on_actionExport_triggered";
        QTest::newRow("import button") << "on_importBtn_clicked";
        QTest::newRow("import action") << "on_actionImport_triggered";
    }

    void communicationModeDoesNothing()
    {
        QFETCH(QString, slot);
        select(QStringLiteral("KM5539"));
        // In Communication mode each of the four slots must return before showing anything.
        window->workMode = Communication;
        const QString logBefore = log();
        answerer->queueFile(QStringLiteral("KM5539_value"));
        // invokeMethod returns false for an unknown name, so this also checks that each slot
        // exists.
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot.toLatin1().constData()));
        // No dialog was shown, so the queued file name stays unused.
        QVERIFY(recorder->seen.isEmpty());
        QCOMPARE(log(), logBefore);
        QVERIFY(!window->importInProgress);
        QVERIFY(QDir(desktop()).isEmpty());
    }

    // After a cancelled tool-bar import the channel pages get their defaults
    // again, as without an import.
    void cancelledImportLeavesNoImportState()
    {
        select(QStringLiteral("RW6539"));
        importFrom(QString());
        QVERIFY(!window->importInProgress);
        doubleClickChannel(3);
        // Channel 3 shows its defaults, among them an unticked row with value 115200, rather than
        // values left from an import.
        QVERIFY(channelValues().contains(QStringLiteral("0:115200")));
    }
};

// The same round trips against the scripted DTU over a pty: what the tool-bar
// import writes to the device.
class TestExportImportDevice : public QObject
{
    Q_OBJECT

private:
    // Owns the window, test folder, box answerer, log and scripted device of one test; cleanup
    // releases all of it.
    std::unique_ptr<DtuSession> session;

    MainWindow *window() const { return session->window.get(); }
    QString desktopFile(const QString &name) const
    {
        return session->folder.path() + QStringLiteral("/home/Desktop/") + name;
    }

    // A device already awake whose banner picks the model; the first Load done.
    void start(const QString &device, const QString &banner)
    {
        session = std::make_unique<DtuSession>(device);
        useHomeIn(session->folder.path());
        // An empty model selection lets the device's banner choose the model once the port opens.
        session->selectModel(QString());
        session->dtu.setAwake(true);
        session->dtu.setBanner({banner});
        QVERIFY(session->open());
        // Opening the port runs the first Load; the test waits for it to complete, then checks
        // that the banner picked the expected model and left the window idle.
        QVERIFY(session->waitForLog(kLoaded));
        QCOMPARE(session->currentModel(), device);
        QCOMPARE(window()->busy, 0);
    }

    void waitForCount(const QString &line, int count)
    {
        // Waits for an exact count, so a line logged more often than expected keeps the wait going
        // until pumpUntil gives up.
        QVERIFY(session->pumpUntil([&] { return session->log->lines().count(line) == count; }));
    }

    void exportTo(const QString &name)
    {
        session->boxes.queueFile(name);
        window()->ui->exportBtn->click();
    }

    void importFrom(const QString &name)
    {
        session->boxes.queueFile(name);
        window()->ui->importBtn->click();
    }

    // Opens channel 3 from the tree, sets its rate to 19200 and saves: one
    // line goes out, channel 3's own.
    void saveChannel3With19200()
    {
        // Opening a channel with the port open reads it from the device and logs one more Load
        // line, so the wait counts up from the lines already there.
        const int loaded = int(session->log->lines().count(kLoaded));
        doubleClickChannel(window(), 3);
        waitForCount(kLoaded, loaded + 1);
        XmlNodeModel *first = window()->channelModels.first();
        // Row 2, column 2 of the first channel table takes the value the checks below look for.
        QVERIFY(first->setData(first->index(2, 2), QStringLiteral("19200"), Qt::EditRole));
        session->dtu.clearHistory();
        window()->ui->pushButton_6->click();
        QVERIFY(session->waitForLog(kSaved));
        const QList<QByteArray> lines = session->dtu.lines();
        // Exactly one line is sent, for channel 3, with 19200 between commas, so neither a whole
        // set nor channel 0 went out.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith("AT+CHANNEL=3,"));
        QVERIFY(lines.first().contains(",19200,"));
    }

    // Log lines the device tests wait for or count; kNothing is the line a Save logs when it finds
    // nothing to send.
    static inline const QString kLoaded = QStringLiteral("Load Parameter: Completed!");
    static inline const QString kSaved = QStringLiteral("Save Parameter: Completed!");
    static inline const QString kNothing = QStringLiteral("ERROR: Please select parameter!");

private slots:
    void cleanup() { session.reset(); }

    void toolBarImportWritesTheFile_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("selectedAtImport");
        QTest::newRow("DTU") << "KM5539"
                             << "KM5539 V2.2"
                             << "KM5539 GPRS数据终端"
                             << "KM5539";
        QTest::newRow("collector") << "RW6539"
                                   << "RW6539 telvar_v2.0"
                                   << "RW6539数据采集仪"
                                   << "RW6539";
        // The collector's file is imported while the DTU is selected, so the model must switch
        // before anything is sent.
        QTest::newRow("collector's file while a DTU is selected") << "RW6539"
                                                                  << "RW6539 telvar_v2.0"
                                                                  << "RW6539数据采集仪"
                                                                  << "KM5539";
    }

    // Values read from the device and typed, channel rows of the hidden first
    // channel and of a channel opened from the tree: exported, the pages
    // rebuilt from the Model file, then imported from the tool bar. The
    // device gets the whole set of the file, channel sections included.
    void toolBarImportWritesTheFile()
    {
        QFETCH(QString, device);
        QFETCH(QString, banner);
        QFETCH(QString, title);
        QFETCH(QString, selectedAtImport);
        start(device, banner);
        const bool collector = device == QLatin1String("RW6539");

        // Tags p, c0 and c5 mark parameter values, the hidden first channel and channel 5, so the
        // file checks below can find each.
        editParameters(window(), QStringLiteral("p"));
        if (collector) {
            editChannels(window(), QStringLiteral("c0"));
            // With the port open, opening a channel reads it from the device first.
            doubleClickChannel(window(), 5);
            // The second Load line is the reading of channel 5.
            waitForCount(kLoaded, 2);
            QCOMPARE(window()->passIndex, 5);
            editChannels(window(), QStringLiteral("c5"));
        }
        exportTo(device + QStringLiteral("_value"));
        const QByteArray file = readAbsolute(desktopFile(device + QStringLiteral("_value.xml")));
        QVERIFY(file.contains("p0.0"));
        // Channel values exist only for the collector.
        QCOMPARE(file.contains("c0.0.0"), collector);
        QCOMPARE(file.contains("c5.0.0"), collector);

        // Clearing and then reselecting rebuilds the pages from the Model file, dropping every
        // edit before the import.
        session->selectModel(QString());
        session->selectModel(selectedAtImport);
        QCOMPARE(window()->busy, 0);
        session->dtu.clearHistory();
        // The tool-bar import is followed by a Save; the test waits for its completion line.
        importFrom(device + QStringLiteral("_value.xml"));
        QVERIFY(session->waitForLog(kSaved));

        QCOMPARE(session->currentModel(), device);
        const QList<QByteArray> expected =
            wholeSetLines(parsed(file), collector ? kCollectorChannelSections : 0);
        // The device received exactly the file's whole set, in order, with channel sections for
        // the collector.
        QCOMPARE(session->dtu.lines(), expected);
        // After the save no table row differs from what the device holds, and no row stays ticked.
        QCOMPARE(session->rowsDifferingFromDevice(), QStringList());
        if (collector) {
            QVERIFY(session->dtu.channelValues(0).startsWith(QLatin1String("c0.0.0,")));
            QVERIFY(session->dtu.channelValues(5).startsWith(QLatin1String("c5.0.0,")));
        }
        QVERIFY(!window()->importInProgress);
        QCOMPARE(session->checkedRows(), 0);
        QCOMPARE(window()->busy, 0);

        // The rebuild emptied the Log: the title, the import, the save.
        const QString log = window()->ui->textEdit->toPlainText();
        QVERIFY2(log.startsWith(title + QStringLiteral("\n>>>Import Parameter...\n"
                                                       "Import Parameter: Success!\n")),
                 qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("click")));
        QVERIFY(
            session->log->hasInOrder({QStringLiteral("Import Parameter: Success!"),
                                      QStringLiteral(">>>Save Parameter,Please Wait..."), kSaved}));
    }

    void badFileSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray page = "<page name='P'><row><check value='0'/><name value='N'/>"
                                "<value value='1'/><command value='APN'/></row></page>";
        // Each row breaks one thing; the huge one also carries all 20 channel sections, so only
        // its size can make it fail.
        QTest::newRow("not XML") << QByteArray("<root><model name='RW6539'>" + page);
        QTest::newRow("no other") << QByteArray("<root><model name='RW6539'>" + page +
                                                "</model></root>");
        QTest::newRow("unknown model")
            << QByteArray("<root><model name='XX1'>" + page + "</model><other/></root>");
        QByteArray huge = "<root><model name='RW6539'>" + page + "</model><other/>";
        for (int pass = 0; pass < 20; ++pass)
            huge += "<pass" + QByteArray::number(pass) + "/>";
        huge += "<!--" + QByteArray(5 * 1024 * 1024, 'x') + "--></root>";
        QTest::newRow("huge") << huge;
    }

    void badFileSendsNothing()
    {
        QFETCH(QByteArray, content);
        start(QStringLiteral("RW6539"), QStringLiteral("RW6539 telvar_v2.0"));
        session->folder.writeFile(QStringLiteral("home/Desktop/bad.xml"), content);
        session->dtu.clearHistory();

        importFrom(QStringLiteral("bad.xml"));

        // The import fails, and the Save that follows logs that there is nothing to send.
        QVERIFY(session->log->hasInOrder({QStringLiteral(">>>Import Parameter..."),
                                          QStringLiteral("Import Parameter: Failed!"), kNothing}));
        QCOMPARE(window()->ui->tabWidget_3->count(), 0);
        QCOMPARE(window()->busy, 0);
        QVERIFY(window()->commandQueue.isEmpty());
        // Give a stray line the time to arrive.
        QTest::qWait(300);
        // Nothing reached the device, not even during the wait.
        QCOMPARE(session->dtu.lines(), QList<QByteArray>());
    }

    void importWhoseChannelSetsFailThenSave_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("ERROR") << int(ScriptedDtu::AnswerError);
        QTest::newRow("time-out") << int(ScriptedDtu::StaySilent);
    }

    // The import's Save leaves the off-screen tables of its last channel
    // section behind. When the device refuses every channel line, their
    // values are cleared and the row the file ticked stays ticked; a plain
    // Save afterwards must not send them as the channel the page stands on.
    void importWhoseChannelSetsFailThenSave()
    {
        QFETCH(int, fault);
        start(QStringLiteral("RW6539"), QStringLiteral("RW6539 telvar_v2.0"));
        QByteArray file = session->folder.readFile(QStringLiteral("Model/RW6539.xml"));
        // Offsets of the first and last channel sections; the edits below touch only the part from
        // pass0 onward.
        const qsizetype channels = file.indexOf("<pass0");
        const qsizetype last = file.indexOf("<pass19");
        QVERIFY(channels > 0 && last > channels);
        const QByteArray unticked = "<check value=\"0\"/>";
        // The first unticked check after the start of pass19 belongs to the last section's first
        // row, which is ticked in the file.
        const qsizetype firstRow = file.indexOf(unticked, last);
        QVERIFY(firstRow > last);
        file.replace(firstRow, unticked.size(), "<check value=\"2\"/>");
        // A silent device costs the channel lines' whole time-outs.
        QByteArray sections = file.mid(channels);
        // Only timeouts written as 1000 inside the channel sections are shortened, so a silent
        // device fails each channel line after 30 instead.
        sections.replace("<timeout value=\"1000\"/>", "<timeout value=\"30\"/>");
        file = file.left(channels) + sections;
        session->folder.writeFile(QStringLiteral("home/Desktop/refused.xml"), file);

        const QString deviceChannel0 = session->dtu.channelValues(0);
        // Every Set of CHANNEL now gets the chosen fault: an ERROR answer or no answer at all.
        session->dtu.setFault(QStringLiteral("CHANNEL"), ScriptedDtu::Fault(fault),
                              ScriptedDtu::Set);
        session->dtu.clearHistory();
        importFrom(QStringLiteral("refused.xml"));
        // Waits until the import's Save is over, whatever its outcome.
        QVERIFY(session->pumpUntil(
            [&] { return window()->busy == 0 && window()->pendingOperation == NoOperation; }));

        // The import's Save sent every channel section, each refused.
        QList<int> passes;
        for (const QByteArray &line : session->dtu.lines()) {
            if (!line.startsWith("AT+CHANNEL="))
                continue;
            // The pass number sits between the eleven characters of AT+CHANNEL= and the first
            // comma: for AT+CHANNEL=19, the comma is at 13, so mid(11, 2) gives 19.
            const int pass = line.mid(11, line.indexOf(',') - 11).toInt();
            // Repeats are counted once, so passes lists each channel in order of first appearance.
            if (!passes.contains(pass))
                passes.append(pass);
        }
        // All 20 sections were tried, the last being pass19.
        QCOMPARE(passes.size(), kCollectorChannelSections);
        QCOMPARE(passes.last(), kCollectorChannelSections - 1);
        QVERIFY(!session->log->has(kSaved));
        // After the refused save the page stands on channel 0, and its first row keeps the tick
        // the file gave the last section.
        QCOMPARE(window()->passIndex, 0);
        QVERIFY(window()->channelModels.first()->isRowChecked(0));

        // The device takes channel lines again; a plain Save sends none.
        session->dtu.setFault(QStringLiteral("CHANNEL"), ScriptedDtu::Answer);
        session->dtu.clearHistory();
        // A plain Save; with no channel opened from the tree it must send no channel line.
        window()->ui->pushButton_6->click();
        QVERIFY(session->pumpUntil(
            [&] { return window()->busy == 0 && window()->pendingOperation == NoOperation; }));
        // Give a stray line the time to arrive.
        QTest::qWait(100);
        QCOMPARE(session->dtu.lines(), QList<QByteArray>());
        // The device's channel 0 still holds what it held before the import.
        QCOMPARE(session->dtu.channelValues(0), deviceChannel0);
        QVERIFY(session->log->has(kNothing));

        // A channel opened from the tree is saved as before.
        saveChannel3With19200();
        QCOMPARE(session->dtu.channelValues(0), deviceChannel0);
    }

    // A cancelled import leaves no import running: a channel page saved
    // afterwards sends its own line, not the whole set of the document.
    void cancelledImportThenSave()
    {
        start(QStringLiteral("RW6539"), QStringLiteral("RW6539 telvar_v2.0"));
        importFrom(QString());
        QVERIFY(!window()->importInProgress);
        saveChannel3With19200();
    }
};

int main(int argc, char **argv)
{
    // The file dialogs keep their settings in the user's config folder, which
    // the toolkit fixes once per process.
    QTemporaryDir xdg;
    // HOME is kept before any test changes it through useHomeIn, and restored once both suites are
    // done.
    const QByteArray home = qgetenv("HOME");
    // Each XDG folder points into the temporary directory before QApplication exists, so the
    // dialogs' stored settings live only there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("cache"))));

    QApplication app(argc, argv);
    // Sets the source path Qt Test uses to find test data, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    {
        TestExportImport offline;
        // qExec returns the number of failures; OR-ing the results keeps the exit code nonzero if
        // either suite failed. Both suites get the same arguments.
        failed |= QTest::qExec(&offline, argc, argv);
    }
    {
        TestExportImportDevice device;
        failed |= QTest::qExec(&device, argc, argv);
    }
    qputenv("HOME", home);
    return failed;
}

#include "tst_exportimport.moc"
