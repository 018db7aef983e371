#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TThemedDBGrid;

namespace oracle {
class DataSet;
class Query;
}
namespace widgets {
class DataSource;
class TDBMemo;
}

// The invalid-objects window: the stored program objects and views of one owner in three views (the invalid
// ones, the state of all with search and order, the compile errors), compiling the current object or every
// listed one, and dropping an object. The batch command ERRORS drives it through `edOwner`, `tbInvalidClick`,
// `tbCompileAllClick` and `quInvalid`. An ordinary top-level window that frees itself when closed.
class TfmErrors : public EditorWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TfmErrors(TfmMain& context, QWidget* parent = nullptr);
    ~TfmErrors() override;

    void tbInvalidClick();
    void tbSPClick();
    void tbErrorsClick();
    // Compiles the current row; `lNapaka` tells whether the object stayed invalid. False when the server
    // rejected the statement (its message was shown).
    bool tbCompileClick();
    void tbCompileAllClick();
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

protected:
    void setTexts() override;

private:
    void buildWindow();
    void FormCreate();
    void openObjectList(const QString& mode);
    void reopenList(const QString& stat, const QString& name);
    void showStateItems(bool on);
    void checked(const std::function<void()>& work);
    QString rowText(const char* field) const;
    bool stopCompiling_ = false; // the last compile met a busy or lost session
};

// Opens a new invalid-objects window.
TfmErrors* openErrors(TfmMain& context);
