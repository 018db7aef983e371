#pragma once

#include "sqleditor/utilities/jobs/jobwindow.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TfmMain;
class QCloseEvent;
class ToolParams;

namespace oracle {
class DataSet;
class OracleError;
class Query;
} // namespace oracle
namespace tablesize {
struct Report;
}
namespace widgets {
class TDBComboBox;
class TDBEdit;
class TDBMemo;
} // namespace widgets

// The table-size window ("Calculate Tables size"): the tool schema's daily job that counts the rows of
// tables, its settings, and a report of the tables' growth between two dates. Every statement runs in the
// background on the main session.
class TFmDolTabel : public JobWindow {
    Q_OBJECT
public:
    explicit TFmDolTabel(TfmMain& context, QWidget* parent = nullptr);

    void btJobRefreshClick();
    void btStartClick();
    void btStopClick();
    void btOsveziClick();

    QTabWidget* pcDT;
    QWidget* tsNastavitve;
    QWidget* tsPregledi;
    QLabel* laNextDate;
    widgets::TDBEdit* dbeNextDate;
    QLabel* laSetup;
    QLabel* laOwners;
    widgets::TDBEdit* DBEdit3;
    QLabel* laDay;
    widgets::TDBComboBox* DBComboBox1;
    QLabel* laFrom;
    widgets::TDBEdit* DBEdit5;
    QLabel* laTo;
    widgets::TDBEdit* DBEdit6;
    QLabel* laRecords;
    widgets::TDBEdit* DBEdit4;
    widgets::TDBMemo* DBMemo1;
    ToolParams* params;
    QTableWidget* sgRez;
    QLineEdit* edDatumOD;
    QLineEdit* edDatumDo;
    QLineEdit* edTabela;
    QLineEdit* edZapisov;
    QPushButton* btOsvezi;
    QPushButton* btExit;

    oracle::Query* quStart;
    oracle::Query* quStopJob;
    oracle::DataSet* quRuns;
    oracle::DataSet* quCounts;

    bool p_jobIsRunning = false;

    QString nizStartJobYN;
    QString nizStartGrant;
    QString nizStartError;
    QString nizKillUser;
    QString nizKillMess;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RefreshJob();
    void showJobState();
    void submit(int hour);
    void showReport(const tablesize::Report& report);
    void readCounts(bool summary, qint64 threshold);
};
