#pragma once

#include "monitor/shell/monitorchild.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TThemedDBGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}
namespace widgets {
class DataSource;
class TDBEdit;
}

// "PERFORMANCE  MONITOR": sessions ranked by one statistic with each session's share of the system's
// statistics for a chosen set (a ".sta" selection file), the shared SQL area ranked by disk reads per
// execution with its text report, the objects that occupy many buffers, and the sessions' PGA memory.
class TfmPerfSistem : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmPerfSistem(TfmMonitor& context);
    ~TfmPerfSistem() override;

    enum Page { tabSession, TabSQLArea, tabBlock, tabPGA, tabEmpty };

    QString nizStat;       // the selected statistic numbers: ",9,12,"
    QString nizKomentar;   // the comment of the selection file
    QString cChangeFilter; // "0" no session filter, "1" a filter was typed, "X" the summary was built
    qint64 nDBBlockBuffers = 0;
    qint64 nDBBlockSize = 0;

    QTabWidget* pcPerf;
    // The wait of the window's statements: each runs in the background, one at a time, further steps
    // chained on the answers.
    WindowWait* paWait;

    // ---- Session ----
    QLineEdit* edUser;
    QLineEdit* edOSUser;
    QLineEdit* edProg;
    QLineEdit* edProcSession;
    QLineEdit* edProcSummary;
    QComboBox* cbOrder;
    QLabel* laKomentar;
    QPushButton* btRefresh;
    QPushButton* btLoadStat;
    TThemedDBGrid* dbgSession;
    TThemedDBGrid* dbgAllSessInfo;
    QWidget* paSummary;
    TThemedDBGrid* dbgPartSession;
    QList<widgets::TDBEdit*> sessInfoFields; // Block Gets ... Consistent Changes, Logon Time
    oracle::DataSet* quSession;
    oracle::DataSet* quAllSessInfo;
    oracle::DataSet* quPartSession;
    oracle::DataSet* quSessInfo;
    oracle::DataSet* quOrder;

    // Reads the current selection file into nizStat and nizKomentar and refills the order box, then `then`.
    void readStat(std::function<void()> then = {});
    void btRefreshClick();
    void btLoadStatClick();
    // The statistics of the current session, then `then`.
    void showSessionStatistics(std::function<void()> then = {});
    // The summary's binds: its SID lists, nizStat and procent.
    void declarePartSessionVariables(int sidLists);

    // ---- TabSQLArea ----
    QLineEdit* edSqlText;
    QLineEdit* edExec;
    QLineEdit* edExecDo;
    QLineEdit* edLoads;
    QLineEdit* edRPerExec;
    QCheckBox* cbSqlAll;
    QComboBox* cbSqlSort;
    QPushButton* btSqlRefresh;
    QPushButton* btReport;
    QPushButton* btFirstLoad;
    QLabel* laFirstLoad;
    QPushButton* btClipboard;
    TThemedDBGrid* dbgSQLArea;
    QPlainTextEdit* meSQLText;
    oracle::DataSet* quSQLArea;
    oracle::DataSet* quSqlText;
    oracle::DataSet* quSqlTextNl;
    oracle::DataSet* quFirstLoad;

    void btSqlRefreshClick();
    void btReportClick();
    void btFirstLoadClick();
    void btClipboardClick();
    // Shows the full text of the current row of the SQL-area list.
    void showSqlText();
    // The full text of a listed statement: the whole text when short, else rebuilt from its pieces read in
    // the background; `done` gets it.
    void readFullSqlText(const QString& whole, qint64 hash, std::function<void(const QString&)> done);

    // ---- DB_BLOCK_BUFFERS ----
    QLineEdit* edOwner;
    QLineEdit* edFaktor;
    QLineEdit* edBlockBuffers;
    QLineEdit* edBlockSize;
    QPushButton* btBlockRefresh;
    TThemedDBGrid* dbgBlock;
    oracle::DataSet* quBlock;
    oracle::Query* quParameter;

    void btBlockRefreshClick();

    // ---- PGA ----
    QLineEdit* edNad;
    QPushButton* btPGARefresh;
    QLabel* laPGAMemory;
    QLabel* laPrijavljenih;
    QLabel* laNad;
    QWidget* paPGAStat;
    QLabel* laAggregate;
    QLabel* laAuto;
    QLabel* laMax;
    TThemedDBGrid* dbgPGA;
    oracle::DataSet* quPGA;
    oracle::Query* quPGASum;
    oracle::Query* quPGAStat;

    void btPGARefreshClick();
    void readPgaStat(); // the PGA targets, when the server has V$PGASTAT

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts() override;
    QWidget* createSessionPage();
    QWidget* createSqlAreaPage();
    QWidget* createBlockPage();
    QWidget* createPGAPage();
    void pageChanged(int page);
    void filterEdited();
    void procSessionEdited();
    // Runs `work`; an error is shown and the window goes on. False when it failed.
    bool guarded(const std::function<void()>& work);
    // Opens `list` (or executes `query`) in the background under the list call limit, then calls `then`. An
    // error goes to `failed`, or is shown in a box when there is none (a Break the user pressed is not).
    void openThen(oracle::DataSet& list, std::function<void()> then = {});
    void executeThen(oracle::Query& query, std::function<void()> then,
                     std::function<void(const oracle::RunAnswer&)> failed = {});
    using Starter = std::function<void(std::function<void(const oracle::RunAnswer&)>)>;
    void run(const Starter& start, std::function<void()> then, std::function<void(const oracle::RunAnswer&)> failed);
    // Runs `work` now, or after the running statement when one runs (following a list's current row).
    void whenIdle(std::function<void()> work);
    void runPending();
    // The session list's answer shown: the chosen session's statistics, or the summary of every session.
    void showSessions(std::optional<qint64> summary);
    // The report: each listed row's values and text, the full texts read one after another.
    struct ReportSource {
        QStringList values;
        QString whole;
        qint64 hash = 0;
    };
    void readReportTexts(const QList<ReportSource>& sources, QStringList texts);
    void writeReport(const QList<ReportSource>& sources, const QStringList& texts);
    // The whole number in a field, or a message naming the field.
    std::optional<qint64> numberIn(QLineEdit* edit, const QString& field, std::optional<qint64> emptyValue = {});

    TfmMonitor& context_;
    QString sqlAreaSort_; // the sort column of the list the report is written from
    bool sqlAreaShown_ = false;
    std::function<void()> pending_; // asked for while a statement ran
};
