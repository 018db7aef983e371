#pragma once

#include "monitor/shell/monitorchild.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TThemedDBGrid;

namespace oracle {
class DataSet;
class Query;
}

// "Validacija Struktur": validates the structure of one owner's tables, one or all of the listed ones,
// and collects the errors.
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

    void FormCreate();
    void btRefreshClick();
    void btAnalClick();
    void btAnalyzeAllClick();
    void btCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setTexts() override;
    // Validates the current table; false when the session was lost.
    bool ValidateTable();
    // While a validation runs, only "Prekini" and closing are open to the user.
    void setRunning(bool running);

    QString listedOwner_;
};
