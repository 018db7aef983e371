#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FileDialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;
class SourceFind;
class TfmEditPL;
class WindowWait;

namespace oracle {
class DataSet;
struct RunAnswer;
} // namespace oracle

// The PL/SQL source browser: the procedures, functions, packages, package bodies and triggers of an owner,
// filtered by name and by text, with the source of the chosen unit, which can be saved or opened in a new
// PL/SQL editor. An ordinary top-level window that frees itself when closed. Its reads run in the background
// (`paWait`): the window shows the elapsed seconds, Esc or Break ends the read, closing the window drops it;
// a unit chosen while a read runs is shown after its answer.
class TfmplSQLStru : public EditorWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TfmplSQLStru(TfmMain& context, QWidget* parent = nullptr);
    ~TfmplSQLStru() override;

    // Lists the units; does nothing while a read runs.
    void btRefreshClick();
    void tvSQLClick(QTreeWidgetItem* item);
    bool busy() const; // a read runs
    void spButtonClick();
    // Opens the shown source in a new PL/SQL editor, its first line made a CREATE OR REPLACE statement.
    TfmEditPL* SpeedButton1Click();

    void setFileDialogs(std::shared_ptr<FileDialogs> dialogs);

    QStringList zacLista;
    QLabel* laOwner = nullptr;
    QComboBox* cbUpor = nullptr;
    QLabel* laName = nullptr;
    QLineEdit* edObjekt = nullptr;
    QLabel* laFilter = nullptr;
    QLineEdit* edFilter = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btExit = nullptr;
    QTreeWidget* tvSQL = nullptr;
    QTreeWidgetItem* tnProc = nullptr;
    QTreeWidgetItem* tnFunc = nullptr;
    QTreeWidgetItem* tnpack = nullptr;
    QTreeWidgetItem* tnPackB = nullptr;
    QTreeWidgetItem* tnTrigger = nullptr;
    QsciScintilla* meSource = nullptr;
    QToolButton* spButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* spCopy = nullptr;
    QToolButton* spSelectAll = nullptr;
    QToolButton* spFind = nullptr;
    SourceFind* findSource = nullptr;
    QToolButton* spLarger = nullptr;
    QToolButton* spSmaller = nullptr;
    oracle::DataSet* quUsers = nullptr;
    oracle::DataSet* quObjekti = nullptr;
    oracle::DataSet* quSource = nullptr;
    oracle::DataSet* quTrigger = nullptr;
    WindowWait* paWait = nullptr;

protected:
    void setTexts() override;

private:
    struct Unit {
        QString type;
        QString name;
    };
    void FormCreate();
    void checked(const std::function<void()>& work);
    // Opens `query` in the background; `read` takes its rows. A failure is shown and, like a break, ends the
    // action and drops a unit chosen meanwhile; after a read that starts nothing more the unit chosen
    // meanwhile is read.
    void openStep(oracle::DataSet& query, const std::function<void()>& read);
    void readUnit(const Unit& unit);
    void showSource(const QStringList& lines);

    std::optional<Unit> chosen_; // a unit clicked while a read ran

    std::shared_ptr<FileDialogs> dialogs_;
};

// Opens a new PL/SQL source browser.
TfmplSQLStru* openPlSqlStru(TfmMain& context);
