#include "mainwindow.h"

#include "catalogue.h"
#include "mainwindowform.h"
#include "terminal.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTranslator>

#include <cstdlib>

namespace {

// Whether b is a with some of its digits replaced by other digits.
bool differsOnlyInDigits(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !(a[i].isDigit() && b[i].isDigit()))
            return false;
    }
    return true;
}

// Holds a status-bar label whose text changes with every frame of a stream
// (the byte counts). At each new text a label asks its parent to lay it out
// again, and the status bar answers that by repainting itself whole; the
// holder passes the request on only when the label's size hints changed, so
// that a new count repaints the label alone. The hints cost a layout of the
// text: a label of fixed width whose count only changed its digits (same
// font, same number of characters) keeps the height of its line, and so its
// place, without them.
class CountHolder : public QWidget
{
public:
    explicit CountHolder(QLabel *label) : label(label)
    {
        label->setParent(this);
        setMinimumWidth(label->minimumWidth());
        setMaximumWidth(label->maximumWidth());
        setSizePolicy(label->sizePolicy());
    }

    QSize sizeHint() const override { return label->sizeHint(); }
    QSize minimumSizeHint() const override { return label->minimumSizeHint(); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && !sameLine()) {
            passedText = label->text();
            passedFont = label->font();
            const QSize hint = label->sizeHint();
            const QSize minimumHint = label->minimumSizeHint();
            if (hint != passedHint || minimumHint != passedMinimumHint) {
                passedHint = hint;
                passedMinimumHint = minimumHint;
                updateGeometry();
            }
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *) override { label->setGeometry(rect()); }

private:
    bool sameLine() const
    {
        return passedHint.isValid() && label->minimumWidth() == label->maximumWidth() &&
               label->font() == passedFont && differsOnlyInDigits(passedText, label->text());
    }

    QLabel *label;
    QSize passedHint;
    QSize passedMinimumHint;
    QString passedText;
    QFont passedFont;
};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new MainWindowForm)
{
    // Resources live in the static core library; nothing references them by symbol.
    Q_INIT_RESOURCE(resources);

    ui->setupUi(this);
    setUpViews();
    // Qt 6 dropped currentIndexChanged(QString); the text comes from the index.
    connect(ui->comboBox_8, &QComboBox::currentIndexChanged, this, [this](int index) {
        on_comboBox_8_currentIndexChanged(ui->comboBox_8->itemText(index));
    });

    // No system title bar: the form's title-bar row takes its place.
    setWindowFlags(Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_MouseTracking);
    unmaximizedGeometry = geometry();
    ui->centralwidget->layout()->setSpacing(0);
    ui->centralwidget->layout()->setContentsMargins(1, 1, 1, 1);
    resizeTilebarBtn();

    ui->lineEdit_2->setValidator(newLoopSendValidator(this));

    sendCountLabel = new QLabel(this);
    receiveCountLabel = new QLabel(this);
    portStateLabel = new QLabel(this);
    versionLabel = new QLabel(this);
    sendCountLabel->setMinimumWidth(140);
    sendCountLabel->setMaximumWidth(140);
    receiveCountLabel->setMinimumWidth(140);
    receiveCountLabel->setMaximumWidth(140);
    const QSize emptyLabelSize = portStateLabel->sizeHint();
    portStateLabel->setMinimumSize(emptyLabelSize);
    versionLabel->setMinimumSize(emptyLabelSize);
    ui->statusbar->addPermanentWidget(new CountHolder(sendCountLabel), 20);
    ui->statusbar->addPermanentWidget(new CountHolder(receiveCountLabel), 20);
    ui->statusbar->addPermanentWidget(portStateLabel, 220);
    ui->statusbar->addPermanentWidget(versionLabel, 100);

    if (logoName.compare(QLatin1String("Quor"), Qt::CaseInsensitive) == 0)
        versionLabel->setText(QStringLiteral("QUOR Configuration V2.0.0"));
    else
        versionLabel->setText(QStringLiteral("TELVAR Configuration V2.1.2"));

    ui->label_6->hide();
    ui->comboBox_6->hide();
    ui->batchModeBtn->hide();

    appTranslator = new QTranslator(this);
    qtTranslator = new QTranslator(this);

    configDoc.clear();
    moduleDoc.clear();
    modelDoc.clear();
    parameterModels.clear();
    serialPort = nullptr;
    pollTimer = nullptr;
    ticksSinceSend = 0;
    loopSendInterval = 0;
    loopSendCountdown = 0;
    txBuffer.clear();
    rxBuffer.clear();
    displayPending.clear();
    sentByteCount = 0;
    receivedByteCount = 0;
    loadFrameBuffer.clear();
    saveFrameBuffer.clear();
    pendingOperation = NoOperation;
    stepCountdown = 0;
    checkGroupIndex = 0;
    checkItemIndex = 0;
    checkItemPassed = 0;
    moduleTypeMatched = 0;
    checkGroups.clear();
    moduleList.clear();
    pageNames.clear();
    startWait = 0;
    writeByteInt = 10;
    pressTimeInt = 200;
    maxRetry = 3;

    resetCommandEngine();

    workMode = Configuration;
    operationStep = StepIdle;
    batchMode = 0;
    announceReady = false;
    moduleType = 0;
    moduleModel = 0;
    moduleVersion = 0;
    multipleOperate = 0;

    setBusy(1);

    // Filling the language list switches the interface to Chinese at once.
    initSerialControls();

    startupLoaded = false;
    wakeAttempt = 0;
    wakeVariant = WakeTenS;
    passIndex = -1;
    portOpened = 0;
    channelModels.clear();
    channelModelsPass = -1;
    importInProgress = false;

    if (!loadModuleXml(moduleFileName, &moduleDoc, sectionModuleAll)) {
        QMessageBox::information(this, tr("ERROR"), moduleFileName + tr(": File Error!"),
                                 QMessageBox::Ok);
        std::exit(0);
    }

    loadConfigXml(configFileName, &configDoc, sectionConfigAll);

    startupLoaded = true;

    if (brandName.compare(QLatin1String("Telvar"), Qt::CaseInsensitive) == 0) {
        ui->statusbar->setStyleSheet(
            QStringLiteral("background: url(:/telvar/images/telvar/bg-r.png)"));
        setWindowIcon(QIcon(QStringLiteral("Default.ico")));
    } else if (brandName.compare(QLatin1String("Parlune"), Qt::CaseInsensitive) == 0) {
        setWindowIcon(QIcon(QStringLiteral(":/images/parlune/parlune_logo_48.png")));
    } else if (brandName.compare(QLatin1String("Quor"), Qt::CaseInsensitive) == 0) {
        setWindowIcon(QIcon(QStringLiteral("Quor.ico")));
    } else {
        setWindowIcon(QIcon(QStringLiteral("Default.ico")));
    }

    updateStatusBar();
}

// The widgets, labels, translators, validator and poll timer are children of
// the window, and the table models belong to their page widgets. The port is
// closed by closeEvent. The catalogue records are freed here as well, so that
// a window that goes without closeEvent leaves nothing behind.
MainWindow::~MainWindow()
{
    qDeleteAll(moduleList);
    moduleList.clear();
    deleteCheckGroups(checkGroups);
    delete ui;
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
}
