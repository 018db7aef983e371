#pragma once

#include "platform/oracle/oracleerror.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/plsql/compileblocks.h"
#include "sqleditor/core/plsql/filehistory.h"
#include "sqleditor/core/plsql/macrokeys.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FileDialogs;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QsciScintilla;
class TEditPLTools;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}

// The PL/SQL editor: one script text, compiled block by block against the main session with F9, Ctrl+Enter
// or the Compile button; the compile errors of the objects created appear in the error panel, and Previous
// and Next put the caret on each. The compile runs in the background (`wait`): for each block the server's
// time, the block and its errors, one statement after another; Break (or Esc) ends it, closing the window
// drops it. Files are loaded and saved in the encoding they had; the recent files are
// kept in "PL_SQL.INI". Nothing unsaved is lost: New, Load and closing ask first, and Cancel leaves the
// text as it was. An ordinary top-level window that frees itself when closed.
class TfmEditPL : public EditorWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TfmEditPL(TfmMain& context, QWidget* parent = nullptr);
    ~TfmEditPL() override;

    // Set before a compile: a compile without errors then closes the window.
    bool AutoCompile = false;
    // Loads a file into the editor; false, with a message, when it does not exist or cannot be read.
    bool naloziFile(const QString& fileName);

    // Starts the compile; compileEnded() follows once it has ended (also after Break or a failure).
    void spCompileClick();
    bool compiling() const { return compile_.has_value(); }
    // Shows the current error moved by `step` (-1 Previous, +1 Next, 0 the current one).
    void showError(int step);
    void spLoadClick();
    void spSaveClick();
    void spSaveAsClick();
    void spNewClick();
    void spErrorsClick();
    void spDataBaseClick();
    void spFindEQClick();
    // Pop-up macro number `macro` (from 1) inserted with line breaks.
    void pmMacrosClick(int macro);
    // The text, prepared as a macro or template, inserted at the caret.
    void insertMacroText(const QString& text, bool newLine);
    // Plain text inserted at the caret, the caret after it.
    void insertAtCaret(const QString& text);
    // Asks whether to save a changed text: true when the caller may go on (saved, unchanged, or No).
    bool askSaveChanges();
    bool textChanged() const;

    // The history list: a double click on line `row` loads that file; "Delete" removes it.
    void lbHistFileDblClick(int row);
    void miHistFileDeleteClick();

    // Dialogs and the place of "PL_SQL.INI" (tests put their own in place).
    void setFileDialogs(std::shared_ptr<FileDialogs> dialogs);
    FileDialogs& fileDialogs() const { return *dialogs_; }
    void setHistoryPath(const QString& path) { historyPath_ = path; }
    QString historyPath() const { return historyPath_; }
    const CompileErrors& compileErrors() const { return errors_; }

    // ---- fields ----
    QString currFName;
    QString CurrentFile;
    int pozicijaLeft = 0;
    int SirinaLeft = 480;
    int SirinaAll = 620;
    QString formCaption;
    QString nizNoActive;
    QString nizLine;
    QString nizFile;
    QString neObstaja;
    QString nizNoText;
    QString nizSaveChanges;
    QStringList currCont;  // the text as last loaded or saved

    // ---- components ----
    QsciScintilla* mePLSQL = nullptr;
    QMenu* pmMacros = nullptr;
    QWidget* paPLSQLError = nullptr;
    QPlainTextEdit* meError = nullptr;
    QLabel* laError = nullptr;
    QLabel* laStErr = nullptr;
    QLabel* laAllErr = nullptr;
    QToolButton* spbNazaj = nullptr;
    QToolButton* spbNaprej = nullptr;
    QPushButton* btErrCodeNr = nullptr;
    QPushButton* btCloseErrorScreen = nullptr;
    QToolButton* spLoad = nullptr;
    QToolButton* spNew = nullptr;
    QToolButton* spSave = nullptr;
    QToolButton* spSaveAs = nullptr;
    QToolButton* spCompile = nullptr;
    QLineEdit* edStatus = nullptr;
    QToolButton* spDebug = nullptr;
    QToolButton* spErrors = nullptr;
    QCheckBox* cbTranslate = nullptr;
    QToolButton* spDataBase = nullptr;
    QToolButton* spFindEQ = nullptr;
    QToolButton* spExit = nullptr;
    QLabel* sbEditLine = nullptr;
    QLabel* sbEditFile = nullptr;
    QListWidget* lbHistFile = nullptr;
    QAction* miHistFileDelete = nullptr;
    TEditPLTools* paPLUtil = nullptr;
    oracle::DataSet* quError = nullptr;
    oracle::DataSet* quGetTime = nullptr;
    oracle::Query* quDyn = nullptr;
    WindowWait* wait = nullptr;

signals:
    // The window closed (the project window waits for it).
    void closed();
    // A compile has ended: its outcome is shown (before an automatic close).
    void compileEnded();

protected:
    void setTexts() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void FormCreate();
    QStringList lines() const;
    void translateText();
    // The compile's steps, each chained on the last one's answer: the server's time, the block, its errors.
    void compileNextBlock();
    void blockTimeRead(const oracle::RunAnswer& answer);
    void blockSent(const oracle::RunAnswer& answer, const QDateTime& trenCas);
    void compileErrorsRead(const oracle::RunAnswer& answer, const std::optional<oracle::OracleError>& warning,
                           int before);
    // Starts a step; a start that fails at once (no session) fails the block.
    void startStep(const std::function<void()>& start);
    // A step failed: the block is rejected; Break, a busy or lost session end the compile.
    void stepFailed(const oracle::OracleError& error, bool broken);
    void finishCompile();
    void writeTenantCopy();
    bool saveTo(const QString& fileName);
    void takeSnapshot();
    void updateCaption();
    void updateStatusBar();
    void loadHistory();
    void saveHistory();
    void showHistoryList();
    void openLoadDialog();
    bool handleKeyPress(QKeyEvent* key);
    void typeInserts(const QList<MacroKeys::Insert>& inserts);
    void checked(const std::function<void()>& work);

    std::shared_ptr<FileDialogs> dialogs_;
    std::unique_ptr<MacroKeys> macroKeys_;
    CompileErrors errors_;
    QList<CompileBlock> blocks_;
    FileHistory history_;
    QString historyPath_;
    std::optional<TextFormat> fileFormat_;

    // The compile under way.
    struct CompileRun {
        QString owner;               // whose errors are read
        qsizetype next = 0;          // the block being compiled
        bool rejected = false;       // a block failed, or the compile was broken
        QStringList unlisted;        // warnings of blocks whose errors could not be read
    };
    std::optional<CompileRun> compile_;
    bool closed_ = false; // the window closed: answers still arriving are dropped
};

// Opens a new PL/SQL editor.
TfmEditPL* openEditPL(TfmMain& context);
