#pragma once

#include "sqleditor/core/querywindows/sqlpartstatements.h"
#include "common/openwork.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class ReportFile;
class TfmMain;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}
namespace widgets {
class DataSource;
class TDBNavigator;
}

// The multi-statement window ("WorkSheet-SCRIPT"): a text of SQL statements and PL/SQL blocks separated by
// lines that begin with "/". The user steps from statement to statement and runs the current one, or all
// from the caret on, on the main session; a query's rows appear in an editable grid, other statements show
// the server's output or "Done", a failure its error block. The statements run in the background (`wait`),
// one after another, each with the server's output buffer switched on before it and its output lines read
// after it; Break (or Esc) ends the statement and the run, closing the window drops it.
//
// Unattended (presets `pAuto`, `pFile`, `pShraniFile` set between creation and showing), activation starts
// `tiStart`; its tick runs the whole file and writes every statement with its result into the report file
// as it goes (the result memo shows the report's last lines); the report replaces the file only when it is
// complete. A failing statement ends the run: the report keeps the error block and all before it,
// `runFailed` is set and the window stays open.
class TfmSQLPart : public EditorWindow<QMainWindow>, public OpenWorkOwner {
    Q_OBJECT
public:
    explicit TfmSQLPart(TfmMain& context, QWidget* parent = nullptr);
    ~TfmSQLPart() override;

    // ---- unattended run ----
    bool pAuto = false;
    QString pFile;
    QString pShraniFile;
    bool runFailed = false; // the unattended run stopped on an error or could not write its report
    // Statements that succeeded with the server's information (a unit compiled with errors) since the
    // window opened; each one's warning follows its "Done".
    int warnedStatements = 0;

    // ---- handlers ----
    void FormActivate() override;
    // Runs the current statement; runs the statements from the caret on. Each starts in the background and
    // returns; nothing starts while a run goes on.
    void spExeClick();
    void spAllClick();
    bool running() const { return m_run.has_value(); }
    void spBackClick();
    void spNextClick();
    void spEditClick(bool on);
    void spClearMemoClick();
    void spShraniVTextClick();
    // Open work on the main session: the transaction its statements opened, a row being edited.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void sendOpenWork() override;
    QList<oracle::DataSet*> openWorkDataSets() const override;
    void openWorkEnded(OpenWorkEnd end) override;

    void btCommitClick();
    void commitWork();
    void btRollbackClick();
    void mmLoadClick();
    void mmSaveAsClick();
    void mmNewClick();
    void tiStartTimer();

    // Files without their dialogs: the folder and name go to the program context.
    void loadFile(const QString& path);
    void saveFile(const QString& path);

    // ---- state ----
    QString currentFile;
    QString nizClear;
    QString nizSaveText;
    QString nizEnd;
    int lLastPoz = -1;
    bool lIzvediVse = false;

    // ---- components ----
    QPlainTextEdit* mePart = nullptr;
    QStackedWidget* pcPart = nullptr;
    QWidget* tabResult = nullptr;
    QWidget* tabMemo = nullptr;
    TThemedDBGrid* dgResult = nullptr;
    QToolButton* spShraniVText = nullptr;
    QPlainTextEdit* MeResult = nullptr;
    QToolButton* spExe = nullptr;
    QToolButton* spBack = nullptr;
    QToolButton* spNext = nullptr;
    QToolButton* spEdit = nullptr;
    QToolButton* spClearMemo = nullptr;
    QToolButton* spAll = nullptr;
    QPushButton* btCommit = nullptr;
    QPushButton* btRollback = nullptr;
    widgets::TDBNavigator* dbNavigator = nullptr;
    widgets::DataSource* dsDyn = nullptr;
    oracle::DataSet* quDyn = nullptr;
    QAction* mmFile = nullptr;
    QAction* mmLoad = nullptr;
    QAction* mmSaveAs = nullptr;
    QAction* mmNew = nullptr;
    QAction* mmExecute = nullptr;
    QAction* mmExit = nullptr;
    QTimer* tiStart = nullptr;
    oracle::Query* quOutputOn = nullptr;  // switches the server's output buffer on before each statement
    oracle::Query* quOutputLine = nullptr; // reads one line of the server's output
    WindowWait* wait = nullptr;

signals:
    // The unattended run ended; `failed` as in runFailed.
    void runCompleted(bool failed);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setTexts() override;

private:
    void buildLayout();
    // Nothing: the statement was empty, nothing was sent; Busy: another window's statement held the session.
    enum class Outcome { Nothing, Done, Failed, Busy };
    using OutcomeDone = std::function<void(Outcome)>;
    // Runs the statement of the memo; `done` follows on its answer.
    void executeCurrent(const OutcomeDone& done);
    void statementAnswered(const oracle::RunAnswer& answer, const OutcomeDone& done);
    void statementFailed(const oracle::RunAnswer& answer, const OutcomeDone& done);
    // Reads the server's output lines one after another, then shows them (or "Done").
    void readOutputLine(const std::shared_ptr<QStringList>& lines, const std::optional<oracle::OracleError>& warning,
                        const OutcomeDone& done);
    // The statements of a run: the current one, or those of `ranges` one after another.
    void startRun(bool all, QList<StatementRange> ranges, std::function<void()> ended = {});
    void runNext();
    void stepEnded(Outcome outcome);
    void stepWritten(Outcome outcome); // the step's rows are in the report
    void endRun();
    // A step of the run from an answer: what it raises ends the run with its message.
    void guarded(const std::function<void()>& step);
    void runRaised(const QString& message);
    void selectRange(const StatementRange& range);
    const StatementText& statements();
    void showResultPage(QWidget* page);
    void addResult(const QStringList& lines);
    // The rows of quDyn as text, into the report (unattended) or the result memo; the rows still on the
    // server are fetched in the background first. `then` gets the error that ended it (a break included).
    using RowsWritten = std::function<void(const std::optional<oracle::OracleError>&)>;
    struct RowsAsText {
        QString separator;
        int rows = 0;  // rows written
        QString shown; // the rows the memo shows (without a report)
    };
    void writeRowsAsText(const RowsWritten& then);
    void writeFetchedRows(const std::shared_ptr<RowsAsText>& text, const RowsWritten& then);
    // Writes the fetched rows not yet written; the error when the report refused them.
    std::optional<oracle::OracleError> writeRows(RowsAsText& text);
    void showRowsWritten(const RowsAsText& text);
    void enableTransactionButtons(bool on);
    void updateTransactionButtons();
    // The unattended run: the report head and every statement into the report; `ended` follows.
    void runUnattended(const std::function<void()>& ended);
    void finishReport(const std::function<void()>& ended);
    void checked(const std::function<void()>& work);
    // Before the statement text is replaced or dropped: when the user changed it since it was loaded or
    // saved, asks whether to save it; false when the user cancels (or the save was not done).
    bool settleEditedText();

    // The run under way.
    struct StatementRun {
        bool all = false;                 // execute all: the statements of `ranges`
        QList<StatementRange> ranges;
        qsizetype next = 0;
        bool ok = true;                   // the last statement did not fail
        std::function<void()> ended;
    };
    std::optional<StatementRun> m_run;
    bool m_busy = false;      // the last step met a busy session
    bool m_broken = false;    // the last step was broken by the user
    bool m_closed = false;    // the window closed: answers still arriving are dropped
    bool m_transaction = false; // what Commit and Rollback show: the session's transaction
    std::optional<StatementText> m_statements; // the memo's text with its separators, until the text changes
    std::unique_ptr<ReportFile> m_report;       // the report of the unattended run being made
    QString m_statement;                        // the statement last sent
    bool m_activated = false;
};
