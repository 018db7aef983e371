#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QsciScintilla;
class SourceFind;
class TThemedDBGrid;
class TfmEditPL;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
} // namespace oracle
namespace widgets {
class DataSource;
}

// The tools panel beside the PL/SQL editor: the columns of a table to paste, the text templates of the
// tool schema, and a second file to look at and copy from. Its statements run in the background (`paWait`,
// over the panel): the panel shows the elapsed seconds, Esc or Break ends the statement, the controls that
// need the session wait for the answer, and steps run one after another on the answers.
class TEditPLTools : public QWidget {
    Q_OBJECT
public:
    TEditPLTools(TfmMain& context, TfmEditPL& editor, QWidget* parent = nullptr);

    void setTexts(bool slovenian);
    // The panel was opened or closed.
    void opened();
    void closed();
    bool busy() const; // a statement of the panel runs

    // Structure page.
    void lcbUsersChange();
    void lcbTablesChange();
    void sgColumnsDblClick(int row);
    void spInsertClick();
    void btConstraintsClick();
    void btRefClick();
    // Template page.
    void btFindTplClick();
    void btNewClick();
    void btUpdateClick();
    void btCancelClick();
    void btSaveTemplateClick();
    void btCopyClick();
    // File page: opens a file into the second editor.
    bool OpenFile();

    QToolButton* spUtilStructure = nullptr;
    QToolButton* spUtilTemplate = nullptr;
    QToolButton* spUtilFile = nullptr;
    QToolButton* spUtilBack = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* tabUtilTable = nullptr;
    QWidget* tabUtilTemplate = nullptr;
    QWidget* TabUtilFile = nullptr;
    QLabel* laUsers = nullptr;
    QLabel* laTables = nullptr;
    QComboBox* lcbUsers = nullptr;
    QComboBox* lcbTables = nullptr;
    QTableWidget* sgColumns = nullptr;
    QToolButton* spInsert = nullptr;
    QPushButton* btConstraints = nullptr;
    QPushButton* btRef = nullptr;
    QLineEdit* edTemplate = nullptr;
    QLabel* laDesc = nullptr;
    QLineEdit* edDesc = nullptr;
    QToolButton* btFindTpl = nullptr;
    TThemedDBGrid* dbgTemplate = nullptr;
    QPlainTextEdit* meTemplate = nullptr;
    QPushButton* btNew = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btSaveTemplate = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btCopy = nullptr;
    QsciScintilla* meCompare = nullptr;
    QToolButton* spCompareOpen = nullptr;
    QToolButton* spCompareCopy = nullptr;
    QToolButton* spCompareSelectAll = nullptr;
    QToolButton* spCompareLarger = nullptr;
    QToolButton* spCompareSmaller = nullptr;
    QToolButton* spCompareFind = nullptr;
    SourceFind* findCompare = nullptr;
    QLabel* wpStatusBar = nullptr;
    oracle::DataSet* quUsers = nullptr;
    oracle::DataSet* quTables = nullptr;
    oracle::DataSet* quColumns = nullptr;
    oracle::DataSet* quTemplate = nullptr;
    oracle::Query* quUpdate = nullptr;
    oracle::Query* quTransaction = nullptr; // the template's commit, or the rollback of a failed save
    WindowWait* paWait = nullptr;
    widgets::DataSource* dsTemplate = nullptr;

    QString nizTooLong;
    QString nizFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStructurePage();
    void buildTemplatePage();
    void buildFilePage();
    void showTemplateRow();
    void setTemplateEditing(bool editing);
    void checked(const std::function<void()>& work);
    // Opens `query` in the background; `read` takes its rows. A failure is shown; a failure, a break or the
    // panel closed meanwhile ends the action.
    void openStep(oracle::DataSet& query, const std::function<void()>& read);
    // The save's statement has ended: commit it, or roll it back and show why it failed.
    void templateWritten(const oracle::RunAnswer& answer);
    void endTransaction(const QString& sql, const std::function<void(const oracle::RunAnswer&)>& done);
    void templateSaved();

    TfmMain& fmMain;
    TfmEditPL& editor_;
};
