#pragma once

#include "monitor/shell/monitorchild.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}
namespace widgets {
class TDBEdit;
}

// "Analiza tabel": the tables of the database with their storage and statistics, and the computing and
// deleting of their statistics.
class TfmAnalyze : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmAnalyze(TfmMonitor& context);

    oracle::DataSet* quTabela;
    oracle::DataSet* quLastAnalyze;
    oracle::DataSet* quBlockSize;
    oracle::Query* quDyn;
    TThemedDBGrid* DBGrid1;
    QLineEdit* edUpor;
    QLineEdit* edTabela;
    QPushButton* btRefresh;
    // The storage and statistics of the current table, by field name.
    QList<widgets::TDBEdit*> dataEdits;
    QLabel* DBText1;
    QLabel* laBlockSize;
    QLabel* laProgress;
    QPushButton* btEstimate;
    QPushButton* btDelete;
    QPushButton* btExit;
    QPushButton* btShowConst;
    WindowWait* paWait; // every read and ANALYZE runs in the background

    void FormCreate();
    void btRefreshClick();
    void btEstimateClick();
    void btDeleteClick();
    void DBGrid1CellClick();
    void DBGrid1DblClick();
    void btShowConstClick();

private:
    void setTexts() override;
    void openList();
    void runLastAnalyze();
    // Shows a failure the user did not ask for with Break, after `prefix`; true when the statement worked.
    bool shown(const oracle::RunAnswer& answer, const QString& prefix = QString());
    bool lastAnalyzePending_ = false; // the current row moved while a statement ran
    void showListedColumns();
    // Runs an ANALYZE of the current table; `rights` is the text of a refusal.
    void analyzeCurrent(const QString& progress, const QString& action, const QString& rights);
    bool hasCurrentTable() const;
};
