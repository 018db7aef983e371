#pragma once

#include "common/openwork.h"
#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/core/worksheet/worksheetthreads.h"
#include "sqleditor/core/worksheet/wsring.h"
#include "sqleditor/core/worksheet/wsstatement.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QsciScintilla;
class TfmMain;
class TThemedDBGrid;
class TWsEditorTools;
class TWsHelpPage;
class TWsProcPage;
class TWsTablePage;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
class BackgroundRun;
class Session;
struct RunAnswer;
}
namespace widgets {
class DataSource;
class LastRecordFetch;
class TDBMemo;
class TDBNavigator;
}

// The SQL worksheet: one statement or PL/SQL block typed in the editor and run with F9, Ctrl+Enter or the
// Execute button. A query runs in a TSelectThread and its rows appear in the grid, fetched as the user
// scrolls; any other statement runs in a TSQLThread and the output page shows the completion word, the rows
// processed, compilation errors of stored code it changed and the server's output. An error is shown with
// the statement and a marker line under the failing token. The window stays usable while a statement runs;
// pressing Execute again breaks it on the server. Around that road: the window's own logon session, the
// stored history (MIVO_UTIL.MIVO_HIST), the execution plan (MIVO_UTIL.MIVO_PLAN_TABLE) and the session
// statistics of each run.
class TfmWorkSheet : public EditorWindow<QMainWindow>, public OpenWorkOwner {
    Q_OBJECT
    // The logon dialog writes the caption of an own logon as this text followed by the user and database.
    Q_PROPERTY(QString sCaption MEMBER sCaption)
public:
    explicit TfmWorkSheet(TfmMain& context, QWidget* parent = nullptr);
    ~TfmWorkSheet() override;

    // Open work on the window's session: its transaction, rows edited in its grid.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void sendOpenWork() override;
    QList<oracle::DataSet*> openWorkDataSets() const override;
    void openWorkEnded(OpenWorkEnd end) override;

    // ---- the road of a statement ----
    void spExeClick();      // runs the editor's statement, or breaks the running one
    void runFromKeyboard(); // F9 and Ctrl+Enter: a run; ignored while a statement runs or disconnected
    void spBackClick();
    void spNextClick();
    void btCommitClick();
    void btRollbackClick();
    void miAdjustColumnsClick();
    void dbgSelectTitleClick(int column);
    // Ctrl+End in the grid: the last record becomes current in one press. The rows still on the server come
    // in slices between the window's events; meanwhile the Execute button breaks the fetch, and a new run,
    // another logon or closing the window ends it. The rows fetched so far stay.
    void dbgSelectCtrlEnd();
    // A double click on a cell of a BLOB, LONG RAW, CLOB or LONG column opens the BLOB viewer on it.
    void dbgSelectDblClick(const QModelIndex& index);
    void pmWorkMacrosClick(int macro); // pop-up macro number `macro` (from 1) inserted at the caret
    // From the press until the run's last step (the statistics after it) has its answer.
    bool running() const { return m_runActive; }

signals:
    // A run started (true) or has completed (false): what uses the session or the result waits for it.
    void runningChanged(bool running);

public:

    // ---- session, history, plan, statistics ----
    void mmConnectClick();
    void mmDisconnectClick();
    void spSaveHistClick();
    void mmHistoryClick();
    void spUpdateHistClick();
    void spDeleteHistClick();
    void spExplainClick();
    void mmStatisticsClick();
    // The opening statements, in the background on the window's session one after another (`wait`): the
    // stored history into the ring, the server's output buffer, the session's number. The window is usable
    // meanwhile; its history buttons wait for the answers.
    void readOpening(bool creating);
    bool opening() const;

    // ---- program context and sessions ----
    oracle::Session* currDataBase = nullptr;
    oracle::Session* tmpDataBase = nullptr;
    int WorkStevec = 0;
    int ORACLESid = -1;
    QString ORACLEVersion;

    // ---- state of the road ----
    bool lSelect = false;
    bool lUpdate = false;
    bool lDelete = false;
    bool lInsert = false;
    bool pTipkaF9 = false;
    bool lError = false;
    QDateTime dtOra;
    QString zadnjiEkran;
    StatementRing ring;
    PreparedStatement prepared; // the statement of the last run

    // ---- components ----
    QsciScintilla* meWork = nullptr;
    QMenu* pmWorkMacros = nullptr; // the editor's pop-up macros
    QWidget* paLeft = nullptr;
    QToolButton* spExe = nullptr;
    QToolButton* spBack = nullptr;
    QToolButton* spNext = nullptr;
    QToolButton* spClearMemo = nullptr;
    QToolButton* spSaveHist = nullptr;
    QToolButton* spExplain = nullptr;
    QTabWidget* pcResp = nullptr;
    QWidget* TabRespGrid = nullptr;
    QWidget* TabRespSQL = nullptr;
    QWidget* TabRespError = nullptr;
    QWidget* tabExplain = nullptr;
    QWidget* tabSesStat = nullptr;
    QWidget* tabHist = nullptr;
    TThemedDBGrid* dbgSelect = nullptr;
    widgets::TDBMemo* dbmMemo = nullptr;
    widgets::DataSource* dsDynWork = nullptr;
    widgets::TDBNavigator* oNavigator = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miAdjustColumns = nullptr;
    QPlainTextEdit* meRespSQL = nullptr;
    QPlainTextEdit* meRespError = nullptr;
    QPlainTextEdit* meExplain = nullptr;
    QToolButton* spClear = nullptr;
    QPushButton* btCommit = nullptr;
    QPushButton* btRollback = nullptr;
    QLabel* laNazivCas = nullptr;
    QLabel* laTime = nullptr;
    QTimer* tiCas = nullptr;
    QLabel* laStatistics = nullptr;
    QLabel* laBlocks = nullptr;
    QLabel* laConsGets = nullptr;
    QLabel* laPhReads = nullptr;
    QLabel* laConsChanges = nullptr;
    QLabel* laBlockChanges = nullptr;
    QLineEdit* edOwner = nullptr;
    TThemedDBGrid* dbgHist = nullptr;
    widgets::DataSource* dsHistory = nullptr;
    QToolButton* spUpdateHist = nullptr;
    QToolButton* spDeleteHist = nullptr;
    QToolButton* spRefreshHist = nullptr;

    oracle::DataSet* quDynWork = nullptr;
    widgets::LastRecordFetch* fetchToLast = nullptr; // the grid's Ctrl+End
    oracle::Query* quDynQuery = nullptr;
    oracle::DataSet* quGetTime = nullptr;
    oracle::DataSet* quError = nullptr;
    oracle::DataSet* quTmp = nullptr;
    oracle::DataSet* quHistory = nullptr;
    oracle::Query* quPutInHistory = nullptr;
    oracle::Query* quUpdateHist = nullptr;
    oracle::Query* quDeleteHistory = nullptr;
    oracle::DataSet* quExplain = nullptr;
    oracle::DataSet* quSesStat = nullptr;
    oracle::DataSet* quSid = nullptr;
    oracle::Query* quOutputOn = nullptr;     // the server's output buffer, as the window opens
    oracle::Query* quOutputEnable = nullptr; // the same before each run
    oracle::Query* quOutputLine = nullptr; // one line of the server's output, after a run
    WindowWait* wait = nullptr;          // the opening statements
    WindowWait* commitWait = nullptr;    // Commit: the rows edited in the grid and the commit

    // ---- menu ----
    QMenu* ConnectDisconnect1 = nullptr;
    QMenu* mmView = nullptr;
    QMenu* mmSetup = nullptr;
    QMenu* mmUtilities = nullptr;
    QAction* mmConnect = nullptr;
    QAction* mmDisconnect = nullptr;
    QAction* SelectGrid1 = nullptr;
    QAction* mmStatisticsView = nullptr;
    QAction* Response1 = nullptr;
    QAction* mmStatistics = nullptr;
    QAction* mmQueryAllRecords = nullptr;
    QAction* mmQueryByExample = nullptr;
    QAction* mmDBMS_Output = nullptr;
    QAction* mmClearOutputON = nullptr;
    QAction* mmEchoON = nullptr;
    QAction* mmHistory = nullptr;
    QAction* Exit1 = nullptr;
    QAction* LargeRBONLINE = nullptr;

    // ---- statement builders and editor tools (created by `tools`) ----
    TWsEditorTools* tools = nullptr;
    TWsProcPage* tabProcFunc = nullptr;
    TWsTablePage* tabTabela = nullptr;
    TWsHelpPage* TabHelp = nullptr;
    QToolButton* spConvertToAscii = nullptr;
    QToolButton* btLive = nullptr;
    QAction* Open2 = nullptr;
    QAction* Save2 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* PrepareSelectStatement1 = nullptr;
    QAction* ExecuteFunction1 = nullptr;
    QAction* CovertDelphiString1 = nullptr;
    QAction* MakeQueryLive1 = nullptr;
    QAction* Help1 = nullptr;

    // ---- texts ----
    QString sCaption;
    QString sUserCaption;
    QString nizSpExeHint;
    QString nizSpExeHintBreak;
    QString nizDoneText;
    QString nizErrStat;
    QString nizErrHist;
    QString nizErrExp;
    QString nizErrOn;
    QString nizCloseForm;
    QString nizComCur;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildMenu();
    void buildShortcuts();
    QWidget* buildResultPages();
    void setTexts() override;
    void FormCreate();
    void FormActivate() override;
    bool FormCloseQuery();
    void FormClose();
    // Whether the session is in a transaction; while another window's statement holds a shared session,
    // what the transaction buttons last showed.
    bool inTransactionNow() const;
    void checked(const std::function<void()>& work);

    // Completions of the background runs, on the user-interface thread.
    // The Ctrl+End fetch has ended; `failure` is the error's text when a fetch failed.
    void fetchToLastEnded(const QString& failure);
    void selectCompleted(const TRunOutcome& outcome);
    void sqlCompleted(const TRunOutcome& outcome);
    void startRun();
    // The steps around the statement, each in the background on the window's session and chained on the
    // last one's answer: the output buffer, the session's number when it is unknown, the statistics before;
    // after it the compile errors, the output lines and the statistics after.
    void switchOutputOn();
    void readSessionNumberForRun();
    void readStatisticsBefore();
    void startTheStatement();
    // A step before the statement failed or was broken: the run ends with its error.
    void endRunBeforeStatement(const oracle::RunAnswer& answer);
    void lookUpCompileErrors(const TRunOutcome& outcome);
    void showStatementOutcome(const TRunOutcome& outcome, bool compileErrors);
    void readOutputLine(bool toErrors);
    void afterRun(const std::function<void()>& then = {});
    void finishRun(const std::function<void()>& then);
    // Start a step of the run (opening `dataSet` whole, or executing `query`); a start that fails at once
    // hands `done` its error.
    using StepDone = std::function<void(const oracle::RunAnswer&)>;
    void openStep(oracle::DataSet& dataSet, const StepDone& done);
    void executeStep(oracle::Query& query, const StepDone& done);
    void startStep(const std::function<std::shared_ptr<oracle::BackgroundRun>(const StepDone&)>& start, const StepDone& done);
    void breakRun();
    void breakStatement();
    void setIdle();
    void setWaitCursor(bool on);
    // Sends the rows edited in the grid and commits in the background; `then` follows a commit that worked.
    void commitWork(std::function<void()> then = {});
    void connectOwnSession();
    void rollbackWork();
    void startSelect(const PreparedStatement& statement);
    void startStatement(const PreparedStatement& statement);
    void setWorking(bool on);
    void showError(int line, int position, const QString& message);
    // Lists the errors of the first object that `quError` read; false when it read none.
    bool showCompileErrors();
    void showElapsed(bool final);
    void editorText(const QString& text);
    QStringList editorLines() const;
    void setTransactionButtons(bool on);

    // Takes the statistics `quSesStat` read; false (with the statistics switched off) when the read failed.
    bool takeStatistics(const oracle::RunAnswer& answer, bool before);
    void showStatistics();
    // The steps of readOpening(), each chained on the last one's answer; `then` is the next step.
    void readStoredHistory(int attempt, const std::function<void()>& then);
    void historyRead(const oracle::RunAnswer& answer, int attempt, const std::function<void()>& then);
    void enableOutputInBackground(bool creating, const std::function<void()>& then);
    void readSessionNumberInBackground();
    // Starts a step; a start that fails at once (no session) goes on with `then`.
    void openingStep(const std::function<void()>& start, const std::function<void()>& then);
    void bindDataSets(oracle::Session* session);
    int listedSlot() const;
    bool runOnTmp(const QString& sql);
    void listHistory(const QString& owner);

    QPointer<TWorkThread> m_worker;
    std::shared_ptr<oracle::BackgroundRun> m_step; // the run's step in the background
    QElapsedTimer currdt;
    QElapsedTimer breakPressed_; // the last press that broke a run: a press right after it is part of it
    QString m_listedOwner;
    qint64 m_before[5] = {};
    qint64 m_after[5] = {};
    QList<QWidget*> m_busyWidgets;   // refused while a statement runs
    QList<QAction*> m_busyActions;
    bool m_closing = false;
    bool m_statisticsRead = false; // the statistics before the current run were read
    bool m_runActive = false;      // a run is under way (see running())
    bool m_runBroken = false;      // the run under way was broken: its remaining steps are left out
    bool m_outputOn = false;       // the run switched the server's output buffer on
    bool m_waitCursor = false;
    bool m_transactionShown = false; // what Commit and Rollback last showed
    bool m_ranStatement = false;     // a run of the user's has started
};

// Opens a new worksheet of the program, named "WorkSheet_" + the program's running number, and shows it.
TfmWorkSheet* openWorkSheet(TfmMain& context);
