#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}
namespace widgets {
class DataSource;
class TDBMemo;
}

// The invalid-objects window: the stored program objects and views of one owner in three views (the invalid
// ones, the state of all with search and order, the compile errors), compiling the current object or every
// listed one, and dropping an object. Its statements run in the background (`wait`); a compile-all is a
// chain of them, one object after another. The batch command ERRORS drives it through `edOwner`,
// `tbInvalidClick`, `tbCompileAllClick`, `busy` and `quInvalid`. An ordinary top-level window that frees
// itself when closed.
class TfmErrors : public EditorWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TfmErrors(TfmMain& context, QWidget* parent = nullptr);
    ~TfmErrors() override;

    void tbInvalidClick();
    void tbSPClick();
    void tbErrorsClick();
    // Compiles the current row; `lNapaka` then tells whether the object stayed invalid. `done` gets false
    // when the server rejected the statement (its message was shown).
    void tbCompileClick(std::function<void(bool)> done = {});
    // Compiles every listed object in turn and lists the invalid ones again; `done` runs at the end (also
    // after Cancel or a stop).
    void tbCompileAllClick(std::function<void()> done = {});
    // A statement runs or a compile-all goes on.
    bool busy() const;
    void btRefreshClick();
    void btDropObjectClick();
    void setObjectOrder();

    QString currAction;
    bool lNapaka = false;
    QString nizInvalid;
    QString nizState;
    QString nizErrors;
    QString nizErrDrop;
    QString nizDrop;
    QString nizDroped;

    QToolButton* tbInvalid = nullptr;
    QToolButton* tbSP = nullptr;
    QToolButton* tbErrors = nullptr;
    QToolButton* tbCompile = nullptr;
    QToolButton* tbCompileAll = nullptr;
    QToolButton* tbExit = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* tabInvalid = nullptr;
    QWidget* tabErrors = nullptr;
    TThemedDBGrid* dbgInvalid = nullptr;
    TThemedDBGrid* dbgErrors = nullptr;
    widgets::TDBMemo* meErrorText = nullptr;
    QLabel* laOwner = nullptr;
    QLineEdit* edOwner = nullptr;
    QCheckBox* cbPrekini = nullptr;
    QWidget* paDesno = nullptr;
    QLabel* laSearch = nullptr;
    QLineEdit* edSearch = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btDropObject = nullptr;
    QGroupBox* gbOrder = nullptr;
    QRadioButton* rbType = nullptr;
    QRadioButton* rbObject = nullptr;
    QRadioButton* rbLast = nullptr;
    QCheckBox* cbInvalid = nullptr;
    oracle::DataSet* quInvalid = nullptr;
    oracle::DataSet* quErrors = nullptr;
    oracle::DataSet* quCheckInvalid = nullptr;
    oracle::Query* quExecute = nullptr;
    oracle::Query* quDyn = nullptr;
    widgets::DataSource* dsInvalid = nullptr;
    widgets::DataSource* dsErrors = nullptr;
    WindowWait* wait = nullptr;

protected:
    void setTexts() override;

private:
    void buildWindow();
    void FormCreate();
    void openObjectList(const QString& mode);
    void reopenList(const QString& stat, const QString& name, std::function<void()> then = {});
    void showStateItems(bool on);
    void checked(const std::function<void()>& work);
    void showFailure(const oracle::RunAnswer& answer, const QString& prefix = QString());
    void compileNext();
    void finishCompileAll();
    QString rowText(const char* field) const;
    bool stopCompiling_ = false; // the last compile met a busy or lost session
    bool compilingAll_ = false;
    std::function<void()> compileAllDone_;
};

// Opens a new invalid-objects window.
TfmErrors* openErrors(TfmMain& context);
