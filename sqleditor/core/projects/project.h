#pragma once

#include "common/openwork.h"
#include "sqleditor/core/projects/projectfiles.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ProjectDialogs;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TThemedDBGrid;
class TfmEditPL;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}
namespace widgets {
class DataSource;
class TDBMemo;
}

// The project window: the source files of a project kept in the tool schema, each shown, opened in the
// PL/SQL editor or compiled, all of them compiled or searched for a text, and joined into one script.
// Its statements run in the background; editing the list applies each change with a commit, after the
// open-work guard has settled other windows' work. A top-level window that frees itself when closed.
class TfmProject : public EditorWindow<QWidget>, public OpenWorkOwner {
    Q_OBJECT
public:
    explicit TfmProject(TfmMain& context, QWidget* parent = nullptr);
    ~TfmProject() override;

    // A project file of the current row on this system.
    projects::RowFile currentRowFile() const;
    const projects::DirectoryMap& directoryMap() const { return dirBuf; }

    void cbActiveProjectChange();
    void cbTypeChange();
    void tbInsertClick();
    void tbDeleteClick();
    void miFindPathClick();
    void showCurrentFile();
    void tbEditPLClick();
    void btCompileClick();
    void btCompileAllClick();
    void BitBtn1Click();
    void tbNotCompiledClick();
    void tbGrantsClick();
    void tbVersionClick();
    void tbCreateScriptClick();

    // A statement or compile-all is under way.
    bool busy() const;
    bool compiling() const;
    // A search is under way (it may wait for an editor it opened).
    bool searching() const;
    // The search waits for the editor it opened to close.
    bool searchWaiting() const { return !nadaljuj; }

    void setDialogs(std::shared_ptr<ProjectDialogs> dialogs);
    ProjectDialogs& dialogs() const { return *dialogs_; }

    // ---- fields ----
    projects::DirectoryMap dirBuf;
    QString activeFile;
    bool nadaljuj = true;
    QString nizActT, nizActP, nizDef, nizIzberi, nizEdit;

    // ---- components ----
    QComboBox* cbActiveProject;
    QComboBox* cbType;
    QLineEdit* edName;
    QLineEdit* edSearch;
    QPushButton* BitBtn1;
    TThemedDBGrid* dbgProject;
    QAction* miFindPath;
    widgets::TDBMemo* meComment;
    QPlainTextEdit* meFileCont;
    QToolButton *tbInsert, *tbDelete, *btCompile, *btCompileAll, *tbEditPL, *tbNotCompiled, *tbCreateScript, *tbGrants,
        *tbVersion, *tbExit;
    WindowWait* paWait;
    oracle::DataSet* quALLProjects;
    oracle::DataSet* quMIVO_PL;
    oracle::DataSet* quDir;
    oracle::Query* quDyn;
    widgets::DataSource* dsMIVO_PL;

    // The list's changes not yet saved are the window's open work.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override;
    void sendOpenWork() override;
    void openWorkEnded(OpenWorkEnd end) override;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BuildRow {
        QString name;
        projects::RowFile file;
    };
    struct CompileRun;
    struct Search;

    void FormCreate();
    void openProjectRows(std::function<void(bool opened)> then = {});
    void rowsOpened();
    void fillProjects();
    void loadDirectoryMap();
    bool directoryProject() const;
    QString fieldText(const char* name) const;
    void setField(const char* name, const QVariant& value);
    void newRecord();
    void beforePost();
    void afterPost();
    // Applies the list's pending changes with a commit; false, with the changes taken back, when they
    // could not be applied or the user cancelled the guard's question.
    // Sends the list's changes and commits them in the background; `then` follows when they are in.
    void applyWithCommit(std::function<void()> then = {});
    // The lines of a row's file; TextFileError with the reason when it cannot be read.
    QStringList readRowFile(const BuildRow& row) const;
    // Runs a step of compile-all or the search; a failure is shown and ends them.
    void runStep(const std::function<void()>& step);
    TfmEditPL* openInEditor(const projects::RowFile& file, bool compile);
    QList<BuildRow> rowsFrom(int record, bool onlyBuilt) const;

    void compileNextFile();
    void compileNextBlock();
    void compileFileFailed(const QString& reason);
    void finishCompileAll();
    void searchNextFile();
    void endSearch();

    std::shared_ptr<ProjectDialogs> dialogs_;
    std::unique_ptr<CompileRun> compileRun_;
    std::unique_ptr<Search> search_;
    QList<QLabel*> labels_;
    bool insertingFiles_ = false;
    bool applying_ = false;
};

// Opens a new project window.
TfmProject* openProject(TfmMain& context);
