#pragma once

#include "sqleditor/core/querywindows/sqlpartstatements.h"
#include "common/openwork.h"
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

namespace oracle {
class DataSet;
}
namespace widgets {
class DataSource;
class TDBNavigator;
}

// The multi-statement window ("WorkSheet-SCRIPT"): a text of SQL statements and PL/SQL blocks separated by
// lines that begin with "/". The user steps from statement to statement and runs the current one, or all
// from the caret on, on the main session; a query's rows appear in an editable grid, other statements show
// the server's output or "Done", a failure its error block.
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
    void spExeClick();
    void spAllClick();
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
    void openWorkEnded(OpenWorkEnd end) override;

    void btCommitClick();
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

signals:
    // The unattended run ended; `failed` as in runFailed.
    void runCompleted(bool failed);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setTexts() override;

private:
    void buildLayout();
    // Runs the statement of the memo.
    // Nothing: the statement was empty, nothing was sent; Busy: another window's statement held the session.
    enum class Outcome { Nothing, Done, Failed, Busy };
    Outcome executeCurrent();
    // The Execute button's step; false when the statement failed.
    bool executeStep();
    bool m_busy = false; // the last step met a busy session
    void selectRange(const StatementRange& range);
    const StatementText& statements();
    void showResultPage(QWidget* page);
    void addResult(const QStringList& lines);
    // The rows of quDyn as text, into the report (unattended) or the result memo.
    void writeRowsAsText();
    void enableTransactionButtons(bool on);
    void updateTransactionButtons();
    void runUnattended();
    // The report head and every statement into the report; false when something failed (the report holds
    // its error block).
    bool runReport();
    void checked(const std::function<void()>& work);
    // Before the statement text is replaced or dropped: when the user changed it since it was loaded or
    // saved, asks whether to save it; false when the user cancels (or the save was not done).
    bool settleEditedText();

    std::optional<StatementText> m_statements; // the memo's text with its separators, until the text changes
    std::unique_ptr<ReportFile> m_report;       // the report of the unattended run being made
    QString m_statement;                        // the statement last sent
    bool m_activated = false;
};
