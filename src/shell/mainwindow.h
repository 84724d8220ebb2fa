#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "commandrecord.h"
#include "transfermode.h"
#include "zigbee.h"

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QResizeEvent;
class QTabWidget;
class QTimer;
class QTranslator;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CheckGroup;
class DataView;
class FramePacer;
class ModuleInfo;
struct SettingEntry;
class SerialPort;
class XmlNodeModel;

class MainWindowForm;

// Strings shared by the whole program; only currentLanguage changes at run time.
extern QString brandName;
extern QString logoName;
extern QString currentLanguage;
extern QString configFileName;
extern QString moduleFileName;
extern QString sectionConfigAll;
extern QString sectionTools;
extern QString sectionSerial;
extern QString sectionOther;
extern QString sectionModuleAll;
extern QString sectionType;
extern QString sectionCheck;
extern QString sectionLogo;
extern QString sectionDebug;
extern QString sectionModelAll;
extern QString sectionModel;
extern QString sectionModelOther;
extern QString sectionTree;

// Work mode of the window (radio buttons "Configuration" / "Communication").
enum WorkMode { Configuration = 0, Communication = 1 };

// Index of the Type list.
enum DeviceType { DtuDevice = 0, ZigBeeDevice = 1 };

enum ReplyError { NoReplyError = 0, ErrorReply = 1, ReplyTimeout = 2 };
enum PendingOperation { NoOperation = 0, LoadOperation = 1, SaveOperation = 2 };

enum OperationStep {
    StepIdle = 0,
    StepEnterConfiguration = 1,
    StepAtTest = 2,
    StepCloseEcho = 3,
    StepVersionThenLoad = 4,
    StepGetOperateMode = 5,
    StepGetVersion = 7,
    StepGetCommandList = 8,
    StepRestoreFactory = 9,
    StepAtTestBeforeCheck = 11,
    StepModuleCheck = 12,
    StepGetImei = 15,
    StepGetImsi = 16,
    StepBinaryLoad = 17,
    StepBinarySave = 18,
    StepResetIntoCommunication = 20,
    StepDelayedSaveAll = 21,
    StepSetTime = 22,
    StepGetTime = 23,
    StepIdentifyModel = 24
};

enum WakeVariant { WakeTenS = 0, WakeTriplePlus = 1 };

// The one top-level window. Its methods are spread over the subsystem folders:
// shell/ (start-up, views, chrome, language, settings), pages/ (catalogue,
// model pages, channel tree, export/import) and comm/ (serial link, tick,
// engine, steps, buttons, ZigBee, frames).
//
// Data members and plain methods are public so that the tests can drive and
// inspect the window; the slots are private and reached through the form.
// Every member starts at zero, false, null or empty; the constructor then
// gives the engine its defaults in the order start-up needs them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    int wakeAttempt = 0;
    int wakeVariant = WakeTenS;
    int passIndex = 0;
    MainWindowForm *ui = nullptr;
    QLabel *sendCountLabel = nullptr;
    QLabel *receiveCountLabel = nullptr;
    QLabel *portStateLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QDomDocument configDoc;
    QDomDocument moduleDoc;
    QDomDocument modelDoc;
    QList<XmlNodeModel *> parameterModels;
    QList<XmlNodeModel *> channelModels;
    // The pass page that the tables of channelModels belong to, as the
    // multichannel page built them; -1 while there are none, or while they
    // are the off-screen tables of an import's Save, which no page shows.
    int channelModelsPass = -1;
    // The tables of channelModels are those of the pass page shown.
    bool channelTablesShown() const { return passIndex >= 0 && channelModelsPass == passIndex; }
    QTranslator *appTranslator = nullptr;
    QTranslator *qtTranslator = nullptr;
    QTimer *pollTimer = nullptr;
    SerialPort *serialPort = nullptr;
    bool startupLoaded = false;
    int ticksSinceSend = 0;
    int loopSendInterval = 0;
    int loopSendCountdown = 0;
    QByteArray txBuffer;
    QByteArray rxBuffer;
    QByteArray displayPending;
    QByteArray commandQueue;
    QByteArray replyLine;
    QByteArray currentCommandLine;
    // A byte passed the bound of the line (see isCutLine).
    bool replyLineCut = false;
    bool commandLineCut = false;
    QByteArray loadFrameBuffer;
    QByteArray saveFrameBuffer;
    QByteArray zigbeeCommand;
    QByteArray zigbeeValue;
    // A parameter table refresh for a row that received bytes changed, done
    // once at the end of the tick. Bytes that change no row refresh nothing:
    // a refresh resets the tables and closes an open editor.
    bool tableRefreshDue = false;
    // Where the ZigBee decoder looks for the reply to the last frame: a reply
    // spans ticks, and the engine empties rxBuffer every tick.
    ZigbeeReplyWindow zigbeeReply;
    CommandRecord currentCommand;
    int baudScanIndex = 0;
    int baudScanActive = 0;
    int baudScanTicks = 0;
    int transferMode = TransferNone;
    int workMode = Configuration;
    int operationStep = StepIdle;
    int batchMode = 0;
    int replyTimeoutCountdown = 0;
    int timeWaitCountdown = 0;
    int retryCount = 0;
    int awaitingReply = 0;
    int replyError = NoReplyError;
    int busy = 0;
    int pendingOperation = NoOperation;
    // A set of the pending operation was given up: its end is no completion.
    bool pendingOperationFailed = false;
    // 64 bits: a stream at full speed passes 2 GiB within minutes.
    qint64 sentByteCount = 0;
    qint64 receivedByteCount = 0;
    int stepCountdown = 0;
    int checkGroupIndex = 0;
    int checkItemIndex = 0;
    int checkItemPassed = 0;
    int moduleTypeMatched = 0;
    QList<CheckGroup *> checkGroups;
    QList<ModuleInfo *> moduleList;
    QStringList pageNames;
    int startWait = 0;
    int writeByteInt = 0;
    int pressTimeInt = 0;
    int maxRetry = 0;
    int multipleOperate = 0;
    bool announceReady = false;
    int moduleType = 0;
    int moduleModel = 0;
    int moduleVersion = 0;
    QPoint dragOffset;
    bool dragging = false;
    QRect unmaximizedGeometry;
    bool importInProgress = false;
    int portOpened = 0;
    QWidget *lastPage = nullptr;
    QGridLayout *lastPageLayout = nullptr;
    QTreeWidget *channelTree = nullptr;
    QTabWidget *channelTabs = nullptr;
    // The Data view's text not drawn yet, and the drawing of it and of the
    // status-bar counts, at most once per screen frame while bytes stream.
    DataView *dataView = nullptr;
    FramePacer *drawingPacer = nullptr;
    bool statusBarDue = false;
    // A model file naming another model re-selects the Model list, whose load
    // runs inside the first; that inner load may not hop again.
    bool modelReselecting = false;
    bool modelHopRefused = false;
    // The Send Area text is longer than the settings keep; the Log said so at
    // the save where it first was.
    bool sendAreaNotKept = false;

    // Shell: XML helpers, views, busy state, settings.
    QDomElement childElement(QDomDocument *doc, QDomNode &parent, const QString &name);
    void appendLog(const QString &text);
    void appendData(const QString &text);
    void setUpViews();
    // Draws now what waits for the next screen frame.
    void flushDrawing();
    void setBusy(int value);
    bool loadConfigXml(const QString &fileName, QDomDocument *doc, const QString &section);
    bool saveConfigXml(const QString &fileName, QDomDocument *doc, const QString &section);
    // The persisted controls in the order of the settings file, which the
    // reader and the writer walk; the element that stores control (the style
    // actions' elements are the style names).
    QList<SettingEntry> settingEntries();
    QString settingElement(const QObject *control);

    // Parameter pages.
    bool loadModuleXml(const QString &fileName, QDomDocument *doc, const QString &section);
    bool saveModuleXml(const QString &fileName, QDomDocument *doc, const QString &section);
    bool loadModelXml(const QString &fileName, QDomDocument *doc, const QString &section);
    bool saveModelXml(const QString &fileName, QDomDocument *doc, const QString &section);
    void refreshParameterTables();
    void refreshChannelTables();
    bool readTreeIndexFile(const QString &fileName);
    void parseTreeIndex(const QDomElement &root);
    void addTreeEntry(const QDomElement &element, QTreeWidgetItem *parent);
    bool loadPassPage(const QString &fileName, QDomDocument *doc, const QString &section, int index,
                      QWidget *page, QGridLayout *layout);
    void buildChannelTabs(const QDomElement &element, QWidget *page, QGridLayout *layout, int mode);
    // The Model list's slot. Qt 6 has no currentIndexChanged(QString), so the
    // constructor connects currentIndexChanged(int) to it with the item text;
    // it is kept out of the slots so that connectSlotsByName does not look for
    // the old signal.
    void on_comboBox_8_currentIndexChanged(const QString &model);

    // Device communication.
    void clearCommandRecord(CommandRecord &record);
    void initSerialControls();
    int fillPortList();
    bool openSerialPort(const QString &port, const QString &baudRate, const QString &dataBits,
                        const QString &parity, const QString &stopBits, const QString &flowControl,
                        int queryMode);
    bool closeSerialPort();
    void updateStatusBar();
    // The Send and Receive counts alone, as the frames show them.
    void updateCountLabels();
    // The counts changed: the status bar shows them with the next frame.
    void updateStatusBarSoon();
    void runCommandEngine();
    void resetCommandEngine();
    void saveParameters();
    void loadChannels();
    bool buildChannelCommand(int index, QDomDocument *doc, const QString &section);
    void runOperationStep();
    // A one-shot command with its operation step: the engine starts afresh
    // with it queued, the window busy and the announcement logged.
    void startFixedStep(int step, const QString &name, const QString &command, int timeout,
                        const QString &ackok, const QString &announcement);
    // Enter configuration. No widget carries this name; Open and the
    // "Configuration" radio button call it, so it stays out of the slots that
    // connectSlotsByName looks at.
    void on_pushButton_12_clicked();
    void sendHexWithChecksum(QByteArray &hexText);
    // Writes the frame of a hex text as sendHexWithChecksum does; badPairLine
    // is the Log line for each pair that is no hex number.
    void sendZigbeeFrame(QByteArray &hexText, const QString &badPairLine);
    // A frame goes out now: the decoder looks for its reply in what arrives
    // from now on.
    void awaitZigbeeReply();
    void zigbeeWriteParameter();
    void zigbeeDecodeReply();
    // Once a tick, after the bytes are read: a reply is judged once the line
    // has gone quiet after it.
    void zigbeeReplyTick();
    void zigbeeScanBaudRate();
    void makeOkReply();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The stages of runCommandEngine, in the order a tick runs them.
    bool engineTimeWait();
    bool engineStepHandOver();
    bool engineHasWork() const;
    void engineCompletion();
    void engineReplyLines();
    void engineBackspace();
    void engineReplyLine();
    void engineTimeout();
    void engineGiveUp();
    void engineDispatch();
    void engineFillFromRows();

    // runOperationStep: the reply lines by the rules of the step, then the
    // step's own action, one helper per step.
    QByteArray stepReplyLines();
    void stepReplyLine(const QString &line, QByteArray &replyText);
    void binarySaveLine(const QString &line);
    void identifyModelLine(const QString &line);
    void enterConfigurationLine(const QString &line);
    void genericStepLine(const QString &line, QByteArray &replyText);
    void stepCommandDone();
    bool stepCommandFinished() const;
    void endStep();
    bool endOneShotStep(const QString &success);
    void singleOperateThenLoad();
    void logStepReply(const QByteArray &replyText);
    void stepEnterConfiguration();
    void wakeUpCycle();
    void stepIdentifyModel();
    void stepGetVersion();
    void stepGetCommandList();
    void stepRestoreFactory();
    void stepSetTime();
    void stepGetTime(const QByteArray &replyText);
    void stepGetImsi(const QByteArray &replyText);
    void stepGetImei(const QByteArray &replyText);
    void stepResetIntoCommunication();
    void stepAtTest();
    void stepCloseEcho();
    void stepGetOperateMode();
    void stepVersionThenLoad();
    void stepAtTestBeforeCheck();
    void stepBinaryLoad(const QByteArray &replyText);
    void stepBinarySave();
    void stepDelayedSaveAll();

private slots:
    void on_checkBox_7_toggled(bool checked);
    uint GetCRC(QByteArray &data, int start, int stop);
    bool LoadAll_Pro(QByteArray &buffer);
    bool zigbee_LoadAll_Pro(QByteArray &buffer);
    bool SaveAll_Pro(QByteArray &buffer);
    void RecvCharacterEscape(QByteArray &data);
    void SendCharacterEscape(QByteArray &data);
    void on_tabWidget_3_currentChanged(int index);
    void on_pushButton_16_clicked();
    void on_pushButton_15_clicked();
    void on_textEdit_textChanged();
    void on_textEdit_2_textChanged();
    void on_actionParameter_Factory_triggered();
    void on_pushButton_14_clicked();
    void on_pushButton_11_clicked();
    void on_pushButton_10_clicked();
    void on_pushButton_8_clicked();
    void on_pushButton_13_clicked();
    void on_pushButton_18_clicked();
    void on_pushButton_4_clicked();
    void checkAll(int state);
    void on_pushButton_7_clicked();
    void on_pushButton_6_clicked();
    void on_radioButton_2_clicked();
    void on_radioButton_clicked();
    void on_pushButton_9_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_5_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_checkBox_6_stateChanged(int state);
    void on_checkBox_5_stateChanged(int state);
    void on_checkBox_4_stateChanged(int state);
    void on_textEdit_3_textChanged();
    void on_comboBox_7_currentIndexChanged(int index);
    void ReLoadTabWidget(QDomElement &modelElement, QTabWidget &tabs);
    void on_lineEdit_2_textChanged(const QString &text);
    void on_checkBox_2_stateChanged(int state);
    void on_checkBox_3_stateChanged(int state);
    void on_checkBox_stateChanged(int state);
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();
    void on_actionBatch_Mode_triggered(bool checked);
    void on_actionMotif_triggered(bool checked);
    void on_actionCDE_triggered(bool checked);
    void on_actionWindows_triggered(bool checked);
    void on_actionCleanlooks_triggered(bool checked);
    void on_actionPlastique_triggered(bool checked);
    void on_actionWindowsXP_triggered(bool checked);
    void on_actionChinese_triggered(bool checked);
    void on_actionEnglish_triggered(bool checked);
    void on_actionAbout_triggered();
    void on_actionImport_triggered();
    void on_actionExport_triggered();
    void on_actionExit_triggered();
    void changeStyle(const QString &styleName);
    void retranslateStrings();
    void serialTimerOut();
    void changeLanguage(int index);
    void showSelectedImage(QTreeWidgetItem *item, int column);
    void VRxx52_RecvCharacterEscape(QByteArray &data);
    void VRxx52_SendCharacterEscape(QByteArray &data);
    bool VRxx52_LoadAll_Pro(QByteArray &buffer);
    void VRxx52_on_saveAll_clicked_fun();
    bool VRxx52_SaveAll_Pro(QByteArray &buffer);
    void on_closeBtn_clicked();
    void on_minBtn_clicked();
    void on_maxBtn_clicked();
    void on_importBtn_clicked();
    void on_exportBtn_clicked();
    void on_batchModeBtn_clicked(bool checked);
    void showMax();
    void resizeTilebarBtn();
};

#endif // MAINWINDOW_H
