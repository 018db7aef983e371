#pragma once

#include "common/openwork.h"

#include <QMainWindow>
#include <QStyle>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ActivationWatcher;
class LogonReads;
class WindowWait;

class Prompts;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;

namespace oracle {
class DataSet;
class Query;
class OracleError;
class Session;
}

// The editor program's main window: an MDI frame that owns the program's session `osOracle` and serves
// every other window as the program context, reached through the global `fmMain`. Other windows read and
// write its public fields directly.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` are the command-line parameters after the program name.
    explicit TfmMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfmMain() override;

    // ---- start-up and activation ----
    // Settings, stored passwords, the command list and its start-up commands, the texts and the caption.
    void FormCreate();
    // Runs on every real activation: logon when not connected, the hosting mark, the caption, the batch
    // run of the first activation, the macro file.
    void FormActivate();
    // Every text and caption of the window in the interface language, and the version suffix.
    void setLanguageTexts();

    // The batch interpreter: receives the command list `meVhodParam` on the first activation after a
    // successful logon with parameters; `hostingRun` is true for the run over every hosted installation.
    using BatchInterpreter = std::function<void(TfmMain& context, bool hostingRun)>;
    void setBatchInterpreter(BatchInterpreter interpreter) { batchInterpreter_ = std::move(interpreter); }
    // The program's parameters after the program name.
    const QStringList& runParameters() const { return runParameters_; }

    // ---- logon ----
    // The logon procedure of the main session: the dialog, then the reads that follow it in the background
    // (LogonReads), one after another, with the wait shown over the window; `then` runs after the last
    // answer (also when the logon was left or a read failed).
    void tbConnectClick(std::function<void()> then = {});
    // True from the logon until the last read after it has its answer.
    bool readingAfterLogon() const { return readingAfterLogon_; }
    // For the unattended batch only: processes events until the reads after the logon have their answers.
    void waitForLogonReads();
    WindowWait* paWait = nullptr;
    // Whether leaving the logon dialog without logging on ends the program (true); the batch runs that go
    // on with their next database or installation clear it while they log on without a display.
    bool endProgramWithoutLogon = true;
    void mmConnectClick();     // forgets the password, then logs on
    void mmDisconnectClick();
    void enableConnectionTools(bool on);
    void SaveLoginData(const QString& AUser, const QString& APassword, const QString& AAlias);
    void ReadLoginData();
    void ClearLoginData();
    // The file that keeps the stored login data (a settings file in the user's configuration folder).
    static QString loginDataPath();
    // Major server version; the minor part into `minor`; sets ORACLEVersionAll.
    QString getOracleVersion(oracle::Session& session, QString& minor);
    // Where the audit tables live ("Z", "L" or "N"); sets p_hostAuditUpor and p_hostAuditHost.
    QString auditHostKind();

    // The program's one guard of open work (common/openwork.h): before `action` commits or drops work on
    // `session` that it does not own, asks once, naming the owners; false when the action must not go on.
    bool settleOpenWork(oracle::Session& session, const OpenWorkAction& action);
    // The guard's question for the program's own actions, in the interface language: "Disconnect", ...
    QString openWorkAction(const char* english, const char* slovenian) const;
    // Closes every other window of the program through its own close handler; false when one stays open.
    bool closeProgramWindows();

    // ---- public helpers ----
    bool sporocilo(const QString& niz);
    bool execDyn(const QString& niz);
    void FileDirName(const QString& niz, QString& fileName, QString& FileDir) const;
    QString zamenjave(const QString& niz, const QString& tip) const;
    QString zamenjaj(const QString& text, const QString& oldWord, const QString& newWord) const;
    void userVhodniParametri();
    bool changeDateFormat(oracle::Session& session, const QString& format);
    QString postaviLiveQuery(const QString& text);
    void pretvoriDescriptor(QString& separator) const;
    QString f_venPodpicje(const QString& text) const;
    void BeriParameter(const QString& key, QString& value, QString& description);
    QString GetParam107(const QString& name);
    bool tableExists(const QString& owner, const QString& table);
    // The large rollback segment toggle: switches the segment offline while the item is checked, online
    // otherwise, and flips the check mark on success.
    void mmActivateLargeRBClick();
    void setLargeRBChecked(bool checked);
    bool largeRBChecked() const { return largeRBChecked_; }
    void setRestrictedSession(const QString& mode);
    // Sessions outside the privileged group: mode "K" returns the list, any other mode shows it.
    void listUnrestrictedSessions(const QString& mode, QString& list);
    // Reduces the window to its tool bar, or restores it; `force` always reduces.
    void minimizeMain(bool force);
    // Pops up the windows whose names begin with `prefix` and an item "New" that runs `opener`; returns
    // true, without a pop-up, when there is no such window and the caller opens a new one itself.
    bool showWindowPicker(const QString& prefix, int offset, std::function<void()> opener);
    void tbOknaClick();
    // A menu item of a window that other modules provide: chosen, it runs `open`. Items without an opener
    // stay disabled.
    void setWindowOpener(QAction* item, std::function<void()> open);

    // ---- macro helpers of the worksheet and the PL/SQL editor ----
    // Parses the loaded macro file once per run and appends one item per pop-up macro to `pmMacros`, owned
    // by `editForma` and named "Macro" + its number from 1; choosing it calls `onMacro` with that number.
    void preberiMacroTipke(QObject* editForma, QMenu* pmMacros, const std::function<void(int)>& onMacro);
    // The text to insert for a macro: each ":?" becomes the short clipboard text, `p_newLine` around it
    // when `newline` is set.
    QString prepareInsertTemplate(bool newline, const QString& niz) const;
    QString getClipboard() const;
    QString brezNL(const QString& niz) const;

    // The message boxes (tests put a recorder in their place).
    Prompts& prompts() const { return *prompts_; }
    void setPrompts(std::unique_ptr<Prompts> prompts);

    // The program-wide short date format (Qt form), set with the sessions' date format.
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QChar dateSeparator = QLatin1Char('.');

    // ---- menu ----
    QMenu* mmConnectSetup = nullptr;
    QAction* mmConnect = nullptr;
    QAction* mmDisconnect = nullptr;
    QAction* mmSetup = nullptr;
    QAction* mmUserComments = nullptr;
    QMenu* mmWorkSheet = nullptr;
    QAction* mmNormal = nullptr;
    QAction* mmMasterDetail = nullptr;
    QAction* mmScript = nullptr;
    QMenu* mmProject = nullptr;
    QAction* Project1 = nullptr;
    QAction* mmVersionCheck = nullptr;
    QAction* mmInstalations = nullptr;
    QAction* mmEditPL = nullptr;
    QAction* mmExecScript = nullptr;
    QMenu* mmStructures = nullptr;
    QAction* mmTabStru = nullptr;
    QAction* mmPLSQLStru = nullptr;
    QAction* mmGrantRevokerights = nullptr;
    QAction* mmStatus = nullptr;
    QMenu* mmCompare = nullptr;
    QAction* mmActivateLargeRB = nullptr;
    QAction* mmShowLog = nullptr;
    QAction* mmMivoLog = nullptr;
    QAction* mmShowOraclesfile = nullptr;
    QAction* mmPipe = nullptr;
    QAction* mmSistemskiParametri = nullptr;
    QAction* mmRestrictedEnable = nullptr;
    QAction* mmRestrictedDisable = nullptr;
    QAction* mmShowSession = nullptr;
    QAction* mmLongLogin = nullptr;
    QAction* mmRefreshTables = nullptr;
    QAction* mmCompare2 = nullptr;
    QAction* mmChecktables = nullptr;
    QAction* mmRepairtables = nullptr;
    QAction* mmConstraints = nullptr;
    QAction* mmSearchfordisabledtriggers = nullptr;
    QAction* mmSQLUtil = nullptr;
    QAction* mmTablesreccount = nullptr;
    QAction* mmSistem = nullptr;
    QAction* mmGenerateProc = nullptr;
    QAction* mmMoreUsersSeparator = nullptr;
    QAction* mmInstalationsformoreusers = nullptr;
    QMenu* mmSystemJobs = nullptr;
    QAction* mmLock = nullptr;
    QAction* mmAudit = nullptr;
    QAction* mmKocka = nullptr;
    QAction* mmMonitor = nullptr;
    QAction* mmTableLength = nullptr;
    QAction* mmAnalyzeTable = nullptr;
    QAction* mmAbout = nullptr;
    QAction* mmExit = nullptr;

    // ---- tool bar ----
    QToolBar* tbMain = nullptr;
    QAction* tbConnect = nullptr;
    QAction* tbWorkSheet = nullptr;
    QAction* tbMasterDetail = nullptr;
    QAction* tbWSPart = nullptr;
    QAction* tbEditPL = nullptr;
    QAction* tbOpenProject = nullptr;
    QAction* tbExecScript = nullptr;
    QAction* tbErrors = nullptr;
    QAction* tbStructures = nullptr;
    QAction* tbPLBlocks = nullptr;
    QAction* tbMin = nullptr;
    QAction* tbOkna = nullptr;
    QAction* ToolButton4 = nullptr;
    QAction* tbExit = nullptr;

    // ---- pop-up menus and the picture panel ----
    QMenu* popMain = nullptr;
    QAction* miVersion = nullptr;
    QAction* miServer = nullptr;
    QAction* miUser = nullptr;
    QMenu* pmOkna = nullptr;
    QWidget* paMain = nullptr;

    // ---- components other windows use ----
    oracle::Session* osOracle = nullptr;      // the program's main session
    oracle::DataSet* quDynSistem = nullptr;   // scratch queries: callers replace the SQL and open them
    oracle::DataSet* quDynSistem1 = nullptr;
    oracle::Query* quDyn = nullptr;           // statement runner of execDyn
    oracle::Query* quTemporary = nullptr;     // scratch statements of the logon and the helpers
    QStringList meVhod;                       // report head of batch reports; scratch lists of the batch
    QStringList meVhodParam;                  // the batch command list, one command per line
    QStringList meMU;                         // scratch copy of "vecInstalacij"
    QTimer* tiCloseForm = nullptr;            // closes the main window after a batch run

    // ---- logon ----
    QString connUser;          // user of the main logon (upper case unless taken from the stored login data)
    QString connPassword;      // password of the main logon
    QString connPasswordUtil;  // password of the tool schema user MIVO_UTIL on connServer
    QString connServer;        // database alias of the main logon

    // ---- settings (section PL/SQL of "MONITOR.INI" unless noted) ----
    QString currOwner;
    QString currOwnerFile;
    QString currLanguage;      // "SLO" selects Slovenian texts, anything else English
    QString currentDateFormat;
    QString currShrani;        // section MONITOR; "ECM1" = passwords are saved
    QString CurrentEditInitDir;
    QString TmpCurrentEditInitDir;
    QString currEditPLFont;
    int currEditWidth = 0;
    int currEditHeight = 0;
    QString CurrentMDQInitDir;
    QString CurrentMDQLast;
    QString CurrentPartInitDir;
    QString CurrentPartFile;
    QString CurrentCheckInitDir;
    QString CurrentActiveProject;
    QString CurrentActiveType;
    QString currentScript;
    QString currentScriptDir;
    QString currentRefreshDir;
    QString CurrStructureSelected;  // "D" or "N"
    QString CurrentUserIpl;
    QString currVerOwner;
    QString currVerFile;
    QString currVerType;
    QString currLastVer;
    QString currMacroFile;
    QString currLargeRBName;   // upper case
    QString currLargeRB;       // "0" at start, "D" while switched online by a batch command, "N" after
    QString currDescriptor;    // text export column separator: "#" + character code, or the separator itself
    QString currTARVELODir;    // section ALIAS; folder of "TNSNAMES.INI"
    QString currCommentsFile;  // folder of comment and script files, always ending in a separator
    QString currShowLogType;
    QString currLoader;
    QString currForceOCI;
    bool currUnicode = false;
    QString currCharset;
    QString currCubeCompany;
    QString currMinimizedMain; // "D" = start reduced to the tool bar
    int currMinTop = 0;
    int currMinLeft = 0;

    // ---- hosted installations ----
    bool currMoreInstall = false;
    int currUserIndex = -1;
    QString currInstanceAs;
    QString currUserAsVesk;
    QString currPassAsVesk;
    QString currUserAsRuzivi;
    QString currPassAsRuzivi;

    // ---- connected server ----
    QString ORACLEVersion;     // major version, e.g. "19"
    QString ORACLEVersionDod;  // minor part
    QString ORACLEVersionAll;  // whole version text

    // ---- run state ----
    bool pAutoG = false;           // an unattended logon is under way
    bool p_ScriptAudit = false;    // audit mode requested by the password code
    QString p_hostAudit;           // "Z", "L" or "N"
    QString p_hostAuditUpor;
    QString p_hostAuditHost;
    bool pExecuteScriptNapaka = false;
    bool VersionOK = false;
    bool bSaveLoginData = false;
    bool bUseLoginData = false;
    bool bClearLoginData = false;
    int workSheetStevec = 0;
    int datasetStevec = 0;
    QString mainString;            // the caption before start-up changed it

    // ---- texts in the interface language ----
    QString nizError;
    QString nizStart;
    QString nizStop;
    QString nizCommit;
    QString nizRollback;
    QString nizExit;
    QString nizSave;
    QString nizRefresh;
    QString nizDone;
    QString nizErrorRB;
    QString nizMissingRights;
    QString napakaRestricted;
    QString nizRestricted;

    // ---- macros ----
    QString p_newLine;             // line break of inserted macro texts: one carriage return
    QStringList currMacros;        // the loaded macro file, one line per entry
    QString mcKeys;                // keys of the shortcut macros, one character each, in file order
    QStringList mcMacro;           // texts of the shortcut macros, same order as mcKeys
    QStringList mcMacroHeader;     // captions of the pop-up macros
    QStringList stMacro;           // texts of the pop-up macros
    int nrMacros = 0;

    bool bHaveToSaveLoginData = false;  // the next logon saves the login data

signals:
    // The reads after a logon have their answers (or the logon was left).
    void logonReadsEnded();
    // The window has closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A caption in both languages.
    struct Text {
        QAction* action;
        QString english;
        QString slovenian;
    };
    // A tool button that opens a window through the window picker, and the menu item that opens a new one.
    struct Picker {
        QAction* button;
        QAction* newItem;
        QString prefix;  // empty: always a new window, no picker
    };

    void createMenu();
    void createToolBar();
    void createPopups();
    QMenu* topMenu(const char* name, const QString& english, const QString& slovenian);
    QAction* topItem(const char* name, const QString& english, const QString& slovenian);
    QAction* menuItem(QMenu* menu, const char* name, const QString& english, const QString& slovenian);
    QAction* toolButton(const char* name, QStyle::StandardPixmap icon, const QString& english,
                        const QString& slovenian);
    int toolButtonLeft(QAction* button) const;
    void readCommandLine(const QStringList& arguments);
    void applyStartupPass();
    void updateCaption(const QString& mark);
    void loadMacroFile();
    void findHostedInstallation();
    // The part of an activation that needs the session's reads after the logon.
    void continueActivation();
    void readAfterLogon(const QString& rememberedPassword, std::function<void()> then);
    void readSetupAfterLogon(std::function<void()> then);
    void endLogonReads(const std::function<void()>& then);
    // Tells which read after the logon failed, in the user's words.
    void showLogonReadFailure(const QString& step, const oracle::OracleError& error);
    bool runLogonDialog(bool automatic);
    void FormCloseQuery();
    void FormClose();
    void addWindowItems(const QString& prefix, bool skipMain);
    // The full height of the window and the height of its picture panel, as laid out now.
    void rememberHeights();
    // Runs a handler's work; an Oracle or other error is shown in an error box.
    void runChecked(const std::function<void()>& work);
    // Runs automatic work (activation steps): a session busy with another window's statement skips it
    // without a word, to be tried again at the next activation; other errors are shown.
    void runAutomatic(const std::function<void()>& work);

    QLabel* slika_ = nullptr;
    std::unique_ptr<Prompts> prompts_;
    ActivationWatcher* activation_ = nullptr;
    BatchInterpreter batchInterpreter_;
    QStringList runParameters_;
    QList<Text> texts_;
    QList<Text> hints_;
    QList<Picker> pickers_;
    QList<QAction*> openedItems_;  // menu items that have an opener
    bool activating_ = false;
    bool readingAfterLogon_ = false;
    LogonReads* logonReads_ = nullptr;
    bool hostingMarked_ = false;  // the last activation found the hosted installations
    bool largeRBChecked_ = false;

    QString runParamType;
    QString runParamValue1;
    QString runParamValue2;
    QString runParamValue3;
    bool declRunParam = false;
    bool prvicNaFormi = true;
    QString nizMain;
    QString p_verzijaPLSQL;
    int visinaCela = 0;
    int visinaSlika = 0;
    int trenOkna = 0;
    std::function<void()> lastPMFunction;
};

// The program context, set while the main window exists.
extern TfmMain* fmMain;
