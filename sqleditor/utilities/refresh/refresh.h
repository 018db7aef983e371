#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/refresh/refreshscript.h"
#include "sqleditor/utilities/refresh/refreshthreads.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
class Session;
} // namespace oracle

namespace refresh {

// The filter of the script dialog: ".RFS" in any case.
QString scriptFilter();

// How one table of a script ended, as the run's report names it.
struct TableResult {
    enum class Kind { Refreshed, Refused, Failed, NotCommitted, NotRun };
    Kind kind = Kind::Refreshed;
    QString table; // the destination written, or the group's lines when it names none
    QString text;  // the counts read, written and deleted, or why it did not run
};

// The outcome of a script: each table in order.
struct ScriptOutcome {
    QString file;
    QList<TableResult> tables;
    bool ok() const;
    // "A.T: refused (...); B.U: failed (...)" for the tables that did not end committed.
    QString problems() const;
};

} // namespace refresh

// The table refresh window: a source table (behind a database link or not), a destination table and a unique
// key; the refresh block runs on a session of its own in a thread while a reader thread shows its progress
// from the pipe REFRESH. Refresh scripts name tables to refresh one after the other.
class TfmRefresh : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmRefresh(TfmMain& context, QWidget* parent = nullptr);
    ~TfmRefresh() override;

    void btRefreshClick();
    void btSkriptClick();
    void btCommitClick();
    void btRollbackClick();
    void btRunSkriptClick();
    // Reads a refresh script and runs its tables one after the other.
    void runScriptFile(const QString& fileName);
    // Builds the block from the window's settings; runs it unless `buildOnly`. False when it was refused.
    bool buildRefresh(bool run, bool pipeMode);
    void setTransButtons();
    void loadColumns(std::function<void()> then = {});
    // A name of the column list dropped on the key or on the sequence field.
    void dropOnUnique(int row);
    void dropOnSeqField(int row);

    // A block or a script runs.
    bool running() const;
    bool scriptRunning() const { return scriptActive_; }
    bool busy() const;
    const refresh::ScriptOutcome& scriptOutcome() const { return outcome_; }

    QComboBox *cbUserSource, *cbTableSource, *cbDBLDest, *cbUserDest, *cbTableDest;
    QListWidget* lbUnique;
    QCheckBox *cbUpdate, *cbDelete, *cbPipe, *cbSequence, *cbProc, *cbErrorON;
    QTableWidget* sgSelCol;
    QListWidget* lbDestColType;
    QTabWidget* pcRefresh;
    QWidget *tsRefresh, *tsOptions, *tsErrors, *tsBlock, *tsScriptErrors, *tsHelp;
    QLabel *laStatus, *laCounter, *laUpdated, *laInserted, *laDeleted;
    QPushButton *btRefresh, *btCommit, *btRollback, *Button1, *btRunSkript, *btSkript;
    QWidget* paSequence;
    QLineEdit *edSeqField, *edProcedure;
    QComboBox* cbSeqName;
    QPlainTextEdit *meErr, *meBlock, *meScriptErr, *meHelp, *meRunLog;
    WindowWait* paWait;
    oracle::Session* osOracleThread = nullptr;
    oracle::Session* osPipeRead = nullptr;
    oracle::Query* quDyn;
    oracle::DataSet *quUser, *quTabele, *quCol, *quPKeyColumn, *quLinks, *quSequence;
    QFileDialog* dlgLoad;
    QTimer* tmColumns;
    QTimer* tmDrain;

    bool SQLNapaka = false;
    QString SQLErr;
    QString runSkripta;
    bool commitStat = false;
    bool runScript = false;

signals:
    // A script run (from the button, or `runSkripta`) has ended; scriptOutcome() tells how.
    void scriptFinished();

protected:
    void setTexts() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createRefreshPage();
    QWidget* createOptionsPage();
    void FormCreate();
    void fillUsers(const QString& link, bool emptySource);
    void fillTables(QComboBox* box, const QString& owner, const QString& link);
    void fillSequences();
    // Opens a list in the background; errors are shown and the chain stops.
    void openList(oracle::DataSet& set, std::function<void()> then);
    // Commits or rolls back the refresh session in the background, then `then`.
    void endTransaction(bool commit, std::function<void()> then);
    refresh::RefreshInput currentInput(bool pipeMode) const;
    QList<refresh::ListedColumn> listedColumns() const;
    void setKey(const QList<refresh::KeyColumn>& key);
    void startRun();
    void showMessages(const QStringList& messages);
    void drainRun();
    void finishRun();
    void setRunControls(bool enabled);
    QString destinationName() const;
    void nextScriptTable();
    void runScriptTable(const refresh::ScriptTable& table);
    void tableDone(refresh::TableResult::Kind kind, const QString& text);
    void endScript();
    void showRefusals(const QStringList& refusals);

    std::shared_ptr<refresh::RefreshRunState> runState_;
    std::unique_ptr<refresh::TExecSqlThread> execThread_;
    std::unique_ptr<refresh::TPipeReader> reader_;
    bool endSeen_ = false;
    bool readerStopped_ = false;
    bool closeAfterRun_ = false;
    QString runTable_;
    QString runSource_;
    bool shown_ = false;
    bool closing_ = false;

    bool scriptActive_ = false;
    bool unattended_ = false;
    QList<refresh::ScriptTable> scriptTables_;
    int scriptIndex_ = 0;
    refresh::ScriptOutcome outcome_;
};
