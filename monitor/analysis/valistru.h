#pragma once

#include "monitor/shell/monitorchild.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}

// "Validacija Struktur": validates the structure of one owner's tables, one or all of the listed ones,
// and collects the errors. The list and each validation run in the background, one table after another;
// "Prekini" stops after the table being validated, Break ends the run at once.
class TfmValiStru : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmValiStru(TfmMonitor& context);

    bool pKonec = false; // a stop was asked for

    oracle::DataSet* quTables;
    oracle::Query* quDyn;
    QLineEdit* edUser;
    QLineEdit* edTabFilter;
    QPushButton* btRefresh;
    QWidget* paValid;
    TThemedDBGrid* dbgTables;
    QCheckBox* cbCascade;
    QPushButton* btAnal;
    QPushButton* btAnalyzeAll;
    QPushButton* btCancel;
    QLabel* laAnalTable;
    QPlainTextEdit* meNapake;
    QPushButton* Button1;
    WindowWait* paWait;

    void FormCreate();
    void btRefreshClick();
    void btAnalClick();
    void btAnalyzeAllClick();
    void btCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setTexts() override;
    // Validates the listed tables from `row` on, one after another; `last` validates only that row.
    bool mayValidate();
    void ValidateTable(int row, bool last);
    // The end of a run: the box that says so, unless the user broke it.
    void endRun(bool broken, bool all);

    QString listedOwner_;
};
