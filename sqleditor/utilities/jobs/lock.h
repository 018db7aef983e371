#pragma once

#include "sqleditor/utilities/jobs/jobwindow.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "sqleditor/utilities/jobs/lockhistory.h"
#include "sqleditor/utilities/jobs/lockparams.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class JobServerActions;
class QCheckBox;
class QComboBox;
class QTimer;
class TdmUsers;
class QLabel;
class QLineEdit;
class QPushButton;
class QsciScintilla;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TThemedDBGrid;
class TfmMain;

namespace widgets {
class DataSource;
}
namespace oracle {
class DataSet;
class OracleError;
class Query;
} // namespace oracle


// The lock server window ("LOCKING"): the semaphore server's job in the header, with its start and stop
// (name and reason logged) and the stop of its job. Closing hides it; the program shows it again.
class TfmLock : public JobWindow {
    Q_OBJECT
public:
    explicit TfmLock(TfmMain& context, QWidget* parent = nullptr);
    ~TfmLock() override;

    void btStartClick();
    void btStopClick();
    void btStopJobClick();
    void btJobRefreshClick();
    void FormActivate() override;
    void FormShow();
    // Current actions page.
    void RefreshSemAlm(const std::function<void()>& then = {});
    void btRefreshClick();
    void btListClick();
    void btCloseConnClick();
    void btCheckResultsClick();
    void rbSemaphorClick();
    // Action history page.
    void btLRefreshClick();
    void rbLSemaphorClick();
    void dbgLogDblClick();
    void btLogDeleteClick();
    void btTruncateTableClick();
    void spPrintClick();
    void btListOpenClick();
    void btDetStatClick();
    void btNazajClick();
    // Locking parameters page: read when shown and on activation, unless it holds unsaved changes.
    void pcListChange(const std::function<void()>& then = {});
    void quLockingBeforePost();
    void btSaveParamClick();
    bool edDurationTimeExit(); // false (after the message) when the duration is no whole number above 9
    void btChangeJobClick();
    bool paramsChanged() const;
    // Stops and removes the job shown in the header and logs "STOP JOB".
    virtual void StopServerJob(const QString& SurnameName, const QString& Reason);

    QTabWidget* pcList;
    QPushButton* btExit;
    QWidget* tabList;
    TThemedDBGrid* dbgList;
    QLabel* laConn;
    QLineEdit* edConn;
    QLabel* laUpor;
    QLineEdit* edUpor;
    QLabel* laTip;
    QLineEdit* edTip;
    QLabel* laContent;
    QLineEdit* edContent;
    QRadioButton* rbSemaphor;
    QRadioButton* rbAlarm;
    QPushButton* btList;
    QPushButton* btRefresh;
    QPushButton* btCloseConn;
    QLabel* laStAlarmov;
    QLabel* laVseh;
    QPushButton* btCheckResults;
    oracle::DataSet* quList;
    oracle::DataSet* quMivo_alm;
    oracle::Query* quPrepSem;
    oracle::Query* quPrepAlm;
    oracle::DataSet* quConnStevilo;
    oracle::DataSet* quStevSem;
    oracle::DataSet* quStevAlm;
    oracle::Query* quCloseConn;
    QWidget* tabHist;
    QWidget* tabMemo;
    QWidget* p_lastTab;
    QsciScintilla* meTmp;
    QPushButton* btNazaj;
    TThemedDBGrid* dbgLog;
    QRadioButton* rbLSemaphor;
    QRadioButton* rbLAlarm;
    QLabel* laLconn;
    QLineEdit* edLConn;
    QLabel* laLType;
    QLineEdit* edLType;
    QLabel* laLValue;
    QLineEdit* edLValue;
    QLabel* lalTraja;
    QLineEdit* edLTraja;
    QLabel* laLdate;
    QLineEdit* edLDate;
    QLabel* laTimeFrom;
    QLineEdit* edTimeFrom;
    QLabel* laTimeTo;
    QLineEdit* edTimeTo;
    QLabel* laLUser;
    QLineEdit* edLUser;
    QPushButton* btLRefresh;
    QToolButton* spPrint;
    QStackedWidget* pcCB;
    QWidget* tabS;
    QWidget* tabA;
    QCheckBox *cbLock, *cbUnlock, *cbUnlockI, *cbUnlockAll, *cbCheck, *cbShow, *cbEnd;
    QCheckBox *cbAInterest, *cbADelete, *cbAEnable, *cbADisable, *cbAShow, *cbANotify;
    QLabel* laDeleteLog;
    QLineEdit* edDateDelete;
    QPushButton* btLogDelete;
    QPushButton* btTruncateTable;
    QPushButton* btListOpen;
    QLineEdit* edDatum;
    QLineEdit* edNr;
    QRadioButton* rbVecje;
    QRadioButton* rbManjse;
    QLineEdit* edOdUra;
    QLineEdit* edOdMin;
    QLineEdit* edDoUra;
    QLineEdit* edDoMin;
    QCheckBox* cbSemaphor;
    QCheckBox* cbAlarm;
    QPushButton* btDetStat;
    oracle::DataSet* quLog;
    oracle::DataSet* quLogAll; // the same rows, all of them, for the printable list and the replay
    oracle::Query* quDeleteLog;
    oracle::Query* quTruncateTable;
    oracle::DataSet* quDetStat;
    oracle::DataSet* quLastLockTime;
    QWidget* tabParam;
    TThemedDBGrid* ThemedDBGrid1;
    QComboBox* cbLockEnabled;
    QComboBox* cbAlarmEnabled;
    QComboBox* cbLockingMode;
    QLineEdit* edDurationTime;
    QLineEdit* edCleaningPeriod;
    QLineEdit* edPreserveLocks;
    QPushButton* btSaveParam;
    QLineEdit* edJob;
    QPushButton* btChangeJob;
    oracle::DataSet* quLocking;
    oracle::DataSet* quLoadParam;
    oracle::Query* quSaveParam;
    oracle::Query* quSaveParamSpec;
    oracle::DataSet* quNrJobs;
    oracle::Query* quChangeJob;
    TdmUsers* FdmUsers;
    QStringList FLockingModeParams; // keys (SIFRA107) of the per-user rows changed since the last save
    QString nizWrongDate;
    QString nizPrepare;
    oracle::Query* quStart;
    oracle::Query* quStop;
    oracle::Query* quDyn;
    oracle::Query* quStopJob;

    QString nizStopError;
    QString nizStartError;
    QString nizStartGrant;
    QString nizKillUser;
    QString nizKillJobNo;
    QString nizKillJobYes;

protected:
    std::unique_ptr<JobServerActions> actions_; // start, stop and the stop of the job

    // What a variant puts into the window: its header columns and its statements.
    struct Variant {
        jobsql::JobColumns columns;
        QString jobs;
        QString start;
        QString stop;
        QString stopJob;
    };
    TfmLock(TfmMain& context, const Variant& variant, QWidget* parent);

    void setTexts() override;
    // The window's questions and notices: the program's own box in Slovenian, else the plain ones.
    bool AskYesNo(const QString& question);
    void ShowNotice(const QString& notice);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createActionsPage();
    void setActionsTexts();
    QWidget* createHistoryPage();
    QWidget* createResultsPage();
    void setHistoryTexts();
    QWidget* createParamPage();
    void setParamTexts();
    void LoadParams(const std::function<void()>& then = {});
    void LoadJobQueue(const std::function<void()>& then = {});
    QStringList paramValues() const;
    void saveSteps(const QList<lockparams::SaveStep>& steps, int index, const QStringList& missing);
    void inputError(const lockhistory::InputError& error, QLineEdit* edit);
    void withAllRows(const std::function<void()>& walk);
    // The results memo's text (UTF-8), and the same with the results page shown.
    void setResultsText(const QByteArray& utf8);
    void showResults(const QByteArray& utf8);
    void FindLastLockTime(int statement);
    void refreshAfterDelete();
    // The activation's work: the job header, then the history; after the last-lock search when it runs.
    void activationWork();
    void runPendingActivation();

    bool disconnectedShown_ = false;
    bool shown_ = false;
    bool activationPending_ = false;
    lockhistory::Statement lastStatement_;
    widgets::DataSource* dsList_ = nullptr;
    oracle::Query* quRollback = nullptr;
    QTimer* tiParamLoad = nullptr;
    bool paramsLoaded_ = false;
    bool checkingDuration_ = false;
    int resultsTabWidth_ = 8; // characters a tab spans in the results memo
    QStringList loadedParams_;
};

// The lock server window of a server with the scheduler: the job is VESK.LOCK_JOB, stopped and disabled
// through the scheduler.
class TfmLockOra19 : public TfmLock {
    Q_OBJECT
public:
    explicit TfmLockOra19(TfmMain& context, QWidget* parent = nullptr);

    void StopServerJob(const QString& SurnameName, const QString& Reason) override;
};
