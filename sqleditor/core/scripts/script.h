#pragma once

#include "sqleditor/core/scripts/scriptreader.h"
#include "common/openwork.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class StatementRunner;
struct RowResult;
struct RunnerCalls;
class WindowWait;
class TThemedDBGrid;
class TfmMain;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}

namespace widgets {
class DataSource;
class TDBMemo;
}

// What an unattended run of the script runner did.
struct ScriptRunOutcome {
    // True when the script was not stored and run whole, or any of its statements failed (the value the
    // run leaves in `TfmMain::pExecuteScriptNapaka`). A script already in the store is not run again and
    // does not fail.
    bool failed = false;
    // Rows run, failed and the first failure; or why nothing ran.
    QString text;
};

// The script runner: loads a script file, stores it as numbered statements in MIVO_UTIL.MIVO_EXS and runs
// the stored statements in number order, writing each one's outcome back into its row. Its search,
// statistics and bulk-delete pages look at the whole store. Frees itself when closed; closing it, or the
// main window, is refused while a statement runs on the statement thread.
//
// Unattended (`p_auto`), as soon as it is shown, it loads "<folder>/<name>.sql", stores it, runs every
// stored statement and closes itself one second later. Without a display (`NoDisplay::active()`) no file
// dialog opens (a missing file fails the run), every box is recorded instead of shown, and the window
// closes itself after the run whatever happened. With a display a run that stopped on an error ("Break on
// error") leaves the window open for the user; one that ended with failed rows closes once its message is
// confirmed.
class TfmScript : public EditorWindow<QWidget>, public OpenWorkOwner {
    Q_OBJECT
public:
    explicit TfmScript(TfmMain& context, QWidget* parent = nullptr);
    ~TfmScript() override;

    // The batch command SCRIPT: runs the script `name` from `folder` unattended in a new runner (into
    // `fmScript`, modal) and returns when that window has closed. Nothing waits for a user without a
    // display. `TfmMain::pExecuteScriptNapaka` is set as the outcome's `failed`.
    static ScriptRunOutcome runUnattended(TfmMain& main, const QString& name, const QString& folder);

    // ---- fields other windows read and set ----
    bool p_auto = false;        // unattended run
    bool p_napaka = false;      // the last whole run stopped on an error
    bool threadNadaljuj = true; // false while a statement runs on the statement thread
    bool threadsqlNapaka = false;
    QString threadSQLErr;
    // What the last unattended run did: rows run, failed, the first failure.
    QString outcomeText;

    // ---- handlers ----
    void FormCreate();
    void tbOpenFClick();
    void tbRunClick();
    void btOpenFileClick();
    void btScriptPutClick();
    void btSaveScriptClick();
    void cbAllScriptsClick();
    void spFltScriptClick();
    void cbShowTypeChange();
    void btRefreshClick();
    void spDeleteClick();
    void spExecOneClick();
    void spExecAllScriptClick();
    void btStopClick() { konec = true; }
    void sbNeizvedenoClick();
    void spDeleteAllClick();
    void Delete1Click();
    // Open work on the main session: the reset of the statements' states, until it is committed.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void openWorkEnded(OpenWorkEnd end) override;

    void btCommitClick();
    void btRollbackClick();
    void tbLargeRBClick();
    void tbExitClick() { close(); }
    void ToolButton2Click();
    // Search, statistics and bulk delete.
    void tbSearchClick();
    void btFindClick();
    void dbgSearchDblClick();
    void tbStatClick();
    void btStatRefreshClick();
    void btShowScriptClick();
    void tbDeleteMoreClick();
    void btDeleteClick();

    // Runs the current row in the background and writes its outcome back; `done` gets what it came to (a
    // stop names the statement).
    void runCurrentRow(std::function<void(const RowResult&)> done);
    // Opens the runner on a stored script (the tenant pages' entry).
    void showStoredScript(const QString& name);
    // The large files' limit: above it the memo shows only the file's head and cannot be edited.
    static constexpr qint64 kMemoLimit = 4 * 1024 * 1024;

    // ---- components ----
    QToolButton* tbOpenF;
    QToolButton* tbRun;
    QToolButton* tbSearch;
    QToolButton* tbStat;
    QToolButton* tbLargeRB;
    QToolButton* ToolButton2;
    QToolButton* tbDeleteMore;
    QToolButton* tbExit;
    QLabel* laLastVersion;
    QLabel* laVerzija;
    QFrame* paGlava;
    QLabel* laSkripta;
    QComboBox* cbAllScripts;
    QLabel* LabelType;
    QComboBox* cbStat;
    QLineEdit* edFilter;
    QLabel* laFltErr;
    QLineEdit* edNapaka;
    QToolButton* spFltScript;
    QStackedWidget* pcExec;
    QWidget* tabEmpty;
    QWidget* tabOpenFile;
    QWidget* tabExec;
    QWidget* TabDeleteMore;
    QWidget* TabSearch;
    QWidget* tabStat;
    // file page
    QLabel* laSkriptName;
    QLineEdit* edSkripta;
    QLabel* Label4;
    QLineEdit* edDir;
    QPushButton* btOpenFile;
    QPushButton* btScriptPut;
    QLabel* Label9;
    QLabel* laLargeRBStat;
    QPushButton* btSaveScript;
    QPlainTextEdit* meVse;
    // execution page
    TThemedDBGrid* dbgSkripte;
    QToolButton* spExecOne;
    QToolButton* spExecAllScript;
    QCheckBox* cbStopOnError;
    QCheckBox* cbThread;
    QCheckBox* cbMess;
    QPushButton* btStop;
    QPushButton* btCommit;
    QPushButton* btRollback;
    QToolButton* sbNeizvedeno;
    QToolButton* spDelete;
    QToolButton* spDeleteAll;
    QLabel* Label5;
    QComboBox* cbShowType;
    QFrame* paStat;
    QLabel* laCurrent;
    QLabel* laStevec;
    QLabel* laSkriptNumber;
    QLabel* laErrors;
    QPlainTextEdit* meTekocaSkripta;
    QPlainTextEdit* meLong;
    widgets::TDBMemo* dbmError;
    // search page
    TThemedDBGrid* dbgSearch;
    widgets::TDBMemo* DBMemo1;
    widgets::TDBMemo* DBMemo2;
    QLineEdit* edFindScript;
    QLineEdit* edFindFlt;
    QLineEdit* edFindErr;
    QComboBox* cbFIndStat;
    QPushButton* btFind;
    // statistics page
    QTableWidget* sgStat;
    QLineEdit* edStatScript;
    QCheckBox* cbN;
    QCheckBox* cbE;
    QCheckBox* cbD;
    QPushButton* btStatRefresh;
    QPushButton* btShowScript;
    // bulk-delete page
    QListWidget* lbSkripte;
    QPushButton* btDelete;
    QTimer* tiClose;

    oracle::DataSet* quSkripte;
    oracle::DataSet* quAllScripts;
    oracle::DataSet* quCount;
    oracle::DataSet* quStevecUkazov;
    oracle::DataSet* quFltScripts;
    oracle::DataSet* quFind;
    oracle::DataSet* quStat;
    oracle::DataSet* quLargerb;
    oracle::DataSet* quScriptDateOwner;
    oracle::Query* quSql;
    oracle::Query* quRollback;
    // The search's and the statistics' statements run in the background with the wait shown here.
    WindowWait* paWait;
    widgets::DataSource* dsSkripte;
    widgets::DataSource* dsFind;
    std::unique_ptr<StatementRunner> runner;

signals:
    // An unattended run has ended (stored and run, or refused); `p_napaka` and `outcomeText` tell how.
    void unattendedRunEnded();

protected:
    void setTexts() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A filter's bind: the text, or "A" (any) when it is empty.
    static QString orAll(const QString& text);
    void setPageTexts(const QStringList& types);
    void buildToolBar();
    void buildHeader();
    void buildFilePage();
    void buildExecPage();
    void buildSearchPage();
    void buildStatPage();
    void buildDeletePage();
    void connectHandlers();
    void setListingSql();
    // The opening's reads, one after another: the large rollback segment, the optional columns, the list.
    void openingReads();
    void lookForOptionalColumns(const std::function<void()>& then);
    // The script names into the box; the opening's read waits for a busy session.
    void fillScriptBox(bool waitForSession = false);
    // Runs a statement of the window in the background; `done` gets its answer on this thread (what it
    // raises is shown), then the work asked for meanwhile runs. A break drops that work.
    void inBackground(oracle::DataSet& dataSet, std::function<void(const oracle::RunAnswer&)> done, bool waitForSession = false);
    void inBackground(oracle::Query& query, std::function<void(const oracle::RunAnswer&)> done, bool waitForSession = false);
    // Starts a step of a chain; a start that fails (no session) answers at once with its error, so that the
    // chain ends through its answers.
    using Answer = std::function<void(const oracle::RunAnswer&)>;
    static void startStep(const std::function<void(Answer)>& start, const Answer& done);
    // The session's commit in the background, as inBackground runs a statement.
    void commitInBackground(std::function<void(const oracle::RunAnswer&)> done);
    // The answer of a statement of the window handed to `done`, then the work asked for meanwhile.
    std::function<void(const oracle::RunAnswer&)> afterAnswer(std::function<void(const oracle::RunAnswer&)> done);
    // The runner's calls through the window's wait; the stored statement on its own thread with "Thread".
    RunnerCalls backgroundCalls();
    // Commits through the guard of open work, in the background; `then` gets the commit's answer, none when
    // the guard's Cancel left the commit out.
    void commitRun(std::function<void(const std::optional<oracle::RunAnswer>&)> then);
    void whenFree(std::function<void()> step);
    void runPending();
    // A failed answer's error in a box; nothing for a break.
    void showFailure(const oracle::RunAnswer& answer);
    // Lists the rows of the chosen script, then `then` (also after a failure or a break).
    void listRows(std::function<void()> then);
    // Counts the rows of script `name`; `then` gets the answer and, when it worked, the count (a failure
    // has been shown).
    void countRowsThen(const QString& name, std::function<void(const oracle::RunAnswer&, int)> then);
    // Stores the script `name` whose rows were just counted as none, reading its lines (the memo's when the
    // user edited it, else the file's) and sending each condition and insert with its commit in the
    // background, one after another; `then` learns whether it was stored whole.
    void storeScript(const QString& name, std::function<void(bool stored)> then);
    struct Storing;
    std::shared_ptr<Storing> startStoring(const QString& name);
    void storeNext(const std::shared_ptr<Storing>& storing);
    void runCondition(const std::shared_ptr<Storing>& storing);
    void storeStatement(const std::shared_ptr<Storing>& storing);
    bool afterStoring(const QString& name, const ScriptReadResult& result);
    void showPage(QWidget* page, bool header);
    bool loadFile();
    void loadMemo(const QString& path);
    void showCurrentText();
    void meLongExit();
    void writeRowText(const QString& rowId, const QString& text);
    // After a failed write: the session's transaction rolled back in the background, the error shown.
    void rollBackAfter(const oracle::RunAnswer& answer);
    void rollBackInBackground(std::function<void(const oracle::RunAnswer&)> done);
    void filterScripts();
    void fillFilteredScripts();
    // Put into Table: `then` learns whether the script was stored whole.
    void putIntoTable(std::function<void(bool stored)> then);
    // Runs every row not executed; `ended` follows the run (also a run that could not start).
    void runAll(std::function<void()> ended);
    struct RunTally;
    void runRows(const std::function<void()>& ended);
    void runNextRow(const std::shared_ptr<RunTally>& tally, const std::function<void()>& ended);
    void finishRun(const RunTally& tally, const std::function<void()>& ended);
    void endRun(int failed, int warned, const QString& stopReason, const std::function<void()>& ended);
    void deleteRows(QStringList rowIds, std::function<void()> then);
    void deleteScripts(QStringList names);
    void restoreRunPage();
    void setRunControlsEnabled(bool on);
    void runOnThread(oracle::Query& statement);
    void unattendedRun();
    // A step of the unattended run: what it raises fails the run and ends it.
    void unattendedStep(const std::function<void()>& step);
    void unattendedRunAll();
    void endUnattended();
    void failUnattended(const QString& why);
    void refillDeletePage();
    // Raises the session's busy error at once when another thread's statement holds the session (the
    // runner's own statement thread): a search or statistics press is told what runs instead of queueing.
    void refuseWhileSessionBusy() const;
    void fillStatistics();
    // A box through the program's prompts (recorded, not shown, without a display).
    void message(const QString& text);
    bool ask(const QString& text);
    QString noticeText(const ScriptNotice& notice) const;
    QString currentRowId() const;
    QString logonUser() const;

    bool konec = false;
    bool p_owner = false;
    bool p_scriptDateOwner = false;
    bool scriptDateOwnerKnown_ = false;  // the optional columns were looked for (not yet: the session was busy)
    QString zadnjaSkripta;
    QString tekocaScr;
    bool brezVprasanja = false;
    QString p_zadVnosFilterSkripta;
    QString currFile;
    bool memoEdited_ = false;   // the user changed meVse since it was loaded
    bool memoIsHead_ = false;   // meVse shows only the head of a large file
    bool fileFromDialog_ = false;
    bool running_ = false;
    QString lastWarning_;        // the warning of the row run last (a unit compiled with errors); empty: none
    bool autoStarted_ = false;
    QString scriptPath_;         // the script file that meVse was loaded from
    QList<std::function<void()>> pending_; // work asked for while a statement of the window ran
    bool textQueued_ = false;    // the current row's text is read once the window's statement has answered

    // texts
    QString nizErrorAdd, nizActScript, nizSkrPrazna, nizRec, nizdelPerm, nizUspesno, nizNeuspesno, nizEnaUspesno,
        nizEnaNeUspesno, nizChange, nizNi, nizDelete, nizAll, nizNoFile, nizDoesntExist, nizNameTooLong,
        nizNoSeparator, nizAfterLast, nizIfWithoutEndif, nizStopped, nizUnknownOutcome, nizNotStored,
        nizRunning, nizFileMissing, nizNoSelected, nizHeadOnly, nizWarned;
};

// The runner last opened.
extern TfmScript* fmScript;
