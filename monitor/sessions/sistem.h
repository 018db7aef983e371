#pragma once

#include "monitor/shell/monitorchild.h"
#include "common/timedrefresh.h"

#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;
class QTimer;
class TThemedDBGrid;
class TfmMonitor;
class TransactionGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}
namespace widgets {
class DataSource;
class TDBEdit;
class TDBMemo;
}

// The system window "SQL MONITOR": sessions with their statistics, kill and trace; open transactions and
// locks refreshed by timers; and the server's information pages. Each page is refreshed when it is shown
// and closes its data sets or stops its timer when left; every activation shows the sessions page again.
class TfmSistem : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmSistem(TfmMonitor& context);
    ~TfmSistem() override;

    // Pages of pcGlavni, in order.
    enum Page {
        TabSession, tabTransakcijeSeje, tabAktTran, TabLock, tabCursors, tabJobs, tabSQLArea, tabCaching,
        tabHitRatio, tabObjCache, TabDict, TabParam, tabEmpty, TabScheduler
    };

    // The time limit of each list query: a server that does not answer does not hold the window.
    static constexpr int kListCallLimitMs = 60000;

    void FormActivate() override;
    void openAll();
    // Asks "KILL SESSION :<sid>", then kills the session in the background and says how it went. An empty
    // SID does nothing; a SID and serial number that name no session are refused before anything runs.
    void killSession(const QString& sid, const QString& serial);
    void setUserFilter(const QString& user);
    void setKillJobMode(bool killJob);

    // ---- page control ----
    QTabWidget* pcGlavni;
    // The wait of the window's statements: every list runs in the background, one at a time.
    WindowWait* paWait;

    // ---- sessions ----
    QLineEdit* edUpor;
    QLineEdit* edOSUpor;
    QLineEdit* edProg;
    QPushButton* btSession;
    QPushButton* btSessKillSess;
    QPushButton* btTraceON;
    QPushButton* btTraceOff;
    QPushButton* btAnalyze;
    QCheckBox* cbActive;
    QCheckBox* cbImmediate;
    QCheckBox* cbLOG_IPLUSER;
    TThemedDBGrid* sbgSession;
    TThemedDBGrid* dbgSessInfo;
    QList<widgets::TDBEdit*> sessInfoFields; // Block Gets ... Consistent Changes
    QPlainTextEdit* mePrikaziSQL;
    oracle::DataSet* quSession;
    oracle::DataSet* quSessInfo;
    oracle::DataSet* quAllSessInfo;
    oracle::DataSet* quActSQL;
    oracle::DataSet* quProcess;
    oracle::Query* quDyn;

    void btSessionClick();
    void sbgSessionTitleClick(int column);
    void cbActiveClick();
    void sessionRowChanged();
    void sbgSessionCellClick();
    void sbgSessionDblClick();
    void btSessKillSessClick();
    void btTraceONClick();
    void btTraceOffClick();
    void btAnalyzeClick();

    // ---- transactions ----
    oracle::DataSet* quTransakcijeSeje;
    oracle::DataSet* quAktTran;
    oracle::DataSet* quCurrSQL;
    TransactionGrid* cxGridDBTableView1;
    TransactionGrid* grAktTranObjDBTableView1;
    QPlainTextEdit* meSQLTextSeje;
    QPlainTextEdit* meSQLText;
    QSlider* trbarTranSeje;
    QSlider* trbarAktTran;
    QCheckBox* cbTranSeje;
    QCheckBox* cbAktTran;
    QPushButton* btTranSeje;
    QPushButton* btAktTran;
    QPushButton* btTranSejeKill;
    QPushButton* btAktTranKill;
    QTimer* tiAktTranSeje;
    QTimer* tiAktTran;

    void refreshTranSessions(const TimedRefresh::Finish& finish);
    void refreshTranObjects(const TimedRefresh::Finish& finish);
    void btTranSejeKillClick();
    void btAktTranKillClick();

    // ---- locks ----
    QCheckBox* cbWait;
    QSlider* trbarLock;
    QCheckBox* cbLock;
    QPushButton* btLock;
    QPushButton* btLockKill;
    QTimer* tiLock;
    QTableWidget* sgLock;
    QWidget* paShowLock;
    TThemedDBGrid* dbgShowLock;
    TThemedDBGrid* dbgShowCurrSQL;
    oracle::DataSet* quShowLock;
    oracle::Query* spShowLock;

    void showLocks(const TimedRefresh::Finish& finish);
    void fillLocks(); // the lock report just read into the grid
    void sgLockClick(int row);
    void btLockKillClick();

    // ---- information pages ----
    QLineEdit* edCursorsTekst;
    QLineEdit* edCursorsUpor;
    QPushButton* btCursors;
    QPushButton* btCountCursors;
    oracle::DataSet* quCursors;
    TThemedDBGrid* dbgCursors;

    oracle::DataSet* quJobs;
    oracle::DataSet* quJobsRunning;
    TThemedDBGrid* dbgJobs;
    TThemedDBGrid* dbgJobsRunning;
    QPushButton* btJobs;
    QPushButton* btKillJob;
    bool p_killJob = false;

    QLineEdit* edSqlAreaText;
    QLineEdit* exSqlAreaExec;
    QLineEdit* edSqlAreaProc;
    QPushButton* btSqlArea;
    oracle::DataSet* quSQLArea;
    TThemedDBGrid* dbgSQLArea;
    widgets::TDBMemo* meSqlAreaText;

    QPushButton* btCache;
    oracle::DataSet* quCache;
    TThemedDBGrid* dbgCache;

    QLineEdit* edHitUser;
    QLineEdit* edHitProg;
    QPushButton* btHitRatio;
    oracle::DataSet* quHitRatio;
    TThemedDBGrid* dbgHitRatio;

    QLineEdit* edObjCacheUpor;
    QLineEdit* edObjCacheObjekt;
    QComboBox* cbObjCache;
    QPushButton* btObjCache;
    oracle::DataSet* quObjCache;
    TThemedDBGrid* dbgObjCache;

    QLineEdit* edDict;
    QCheckBox* cbTabela;
    QCheckBox* cbCol;
    QPushButton* btDict;
    oracle::DataSet* quDict;
    oracle::DataSet* quCol;
    TThemedDBGrid* dbgDict;
    TThemedDBGrid* dbgCol;

    QLineEdit* edParamIme;
    QLineEdit* edParamVred;
    QPushButton* btParam;
    oracle::DataSet* quParam;
    TThemedDBGrid* dbgParam;

    oracle::DataSet* quOpravila;
    oracle::DataSet* quOpravilaLog;
    oracle::DataSet* quOpravilaVIzvajanju;
    QPushButton* btOpravila;

    void refreshCursors();
    void refreshJobs();
    void refreshSQLArea();
    void refreshCache();
    void refreshHitRatio();
    void refreshObjCache();
    void refreshDict();
    void refreshParam();
    void refreshScheduler();
    void btKillJobClick();
    void dbgDictDblClick();
    void dictRowChanged(); // the columns of the dictionary's current table

private:
    void setTexts() override;
    QWidget* createSessionsPage();
    QWidget* createTransactionPage(bool objects);
    QWidget* createLockPage();
    void createInformationPages();
    void pageChanged(int page);
    void enterPage(int page);
    void leavePage(int page);
    void setTrace(bool on);
    struct KillTarget {
        QString sid;
        QString serial;
    };
    // Kills the sessions one after another in the background (the question was asked), then names those
    // not killed. A Break stops the kills: the session broken and those not tried are named with it.
    void killSessions(QList<KillTarget> targets, bool immediate, QStringList notKilled);
    // Runs quDyn in the background on the window's wait; `done` gets the answer. A start that fails is an
    // answer with its error.
    void executeDyn(const std::function<void(const oracle::RunAnswer&)>& done);
    void showTransactionSql(oracle::DataSet* dataSet, QPlainTextEdit* memo, QCheckBox* refresh);
    void userFilterEdited(QLineEdit* edit);
    QString sessionOrder();
    // Opens the lists one after another in the background under the list call limit, then calls `then`.
    // An error is shown (a Break the user pressed is not), or handed to `finish` when a timed refresh asked.
    // While another statement of the window runs, a list asked for by the user fails with the busy error
    // and a timed one skips its tick.
    void openLists(QList<oracle::DataSet*> lists, std::function<void()> then = {},
                   TimedRefresh::Finish finish = {});
    void finishRun(const TimedRefresh::Finish& finish, const oracle::RunAnswer& answer);
    // Work asked for while a statement ran (a page shown, the sessions' current row moved) runs after it.
    void runPending();

    TfmMonitor& context_;
    int currentPage_ = -1;
    int pendingPage_ = -1;
    bool killing_ = false;
    std::function<void()> pendingRow_; // following a list's current row, asked for while a statement ran
    widgets::DataSource* dsSession;
    widgets::DataSource* dsSessInfo;
    widgets::DataSource* dsAllSessInfo;
    TimedRefresh* tranSejeRefresh_;
    TimedRefresh* aktTranRefresh_;
    TimedRefresh* lockRefresh_;
};
