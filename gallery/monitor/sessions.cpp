// The session monitor's windows in the gallery: every page of the system window with fixture data, the
// statement memos and the locked-row preview, the open cursors, the dictionary preview and the rollback
// transactions.

#include "gallery/monitor/monitorgallery.h"

#include "common/windowwait.h"

#include "monitor/sessions/opencur.h"
#include "monitor/sessions/pregled.h"
#include "monitor/sessions/rbstran.h"
#include "monitor/sessions/sistem.h"
#include "monitor/sessions/transactiongrid.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

using oracle::FieldType;
using oracle::scripted::Row;

} // namespace

void scriptMonitorSessionsServer(oracle::scripted::ScriptedServer& server)
{
    const QDateTime logon(QDate(2026, 12, 12), QTime(7, 58, 12));
    server.onPattern("from v\\$session\\s+(left outer join|where)")
        .returns({{"I_USERNAME"}, {"LOG_IPLUSER"}, {"LOG_DATEFROM", FieldType::Date}, {"SID", FieldType::Integer},
                  {"I_OSUSER"}, {"LOGON_TIME", FieldType::Date}, {"TERMINAL"}, {"I_PROGRAM"}, {"STATUS"},
                  {"SERIAL#", FieldType::Integer}, {"PADDR"}, {"SQL_HASH_VALUE", FieldType::Integer}},
                 {{"SCOTT", "mnovak", logon, 57, "mnovak", logon, "PC-017", "Mivo_sql", "ACTIVE", 1001, "00AB",
                   4000000000LL},
                  {"BLAKE", "akranjc", logon, 63, "akranjc", logon, "PC-022", "EXCEL.EXE", "INACTIVE", 2002, "00AC",
                   QVariant()},
                  {"VESK", QVariant(), QVariant(), 12, "oracle", logon, "srv1", "JDBC Thin Client", "INACTIVE", 3003,
                   "00AD", 11}});
    server.onPattern("from v\\$sess_io")
        .returns({{"SID", FieldType::Integer}, {"BLOCK_GETS", FieldType::Integer}, {"CONSISTENT_GETS", FieldType::Integer},
                  {"PHYSICAL_READS", FieldType::Integer}, {"BLOCK_CHANGES", FieldType::Integer},
                  {"CONSISTENT_CHANGES", FieldType::Integer}},
                 {{57, 1204, 88213, 312, 540, 17}});
    server.onPattern("from v\\$sesstat")
        .returns({{"Statistic Name"}, {"System Value", FieldType::Integer}, {"Session Value", FieldType::Integer}},
                 {{"logons cumulative", 18211, 1}, {"user commits", 902113, 412}, {"session logical reads", 7712310, 89417}});
    server.onPattern("from v\\$sql where")
        .returns({{"SQL_TEXT"}}, {{"select * from vesk.pr107par where par_id = :1"}});
    const QList<oracle::scripted::Column> transaction = {
        {"USERNAME"}, {"CONN"}, {"SEC", FieldType::Float}, {"STARTTIME"}, {"CHANGED", FieldType::Integer},
        {"GET", FieldType::Integer}, {"USED", FieldType::Integer}, {"SERIAL", FieldType::Integer},
        {"CURRSQL", FieldType::Integer}};
    server.onPattern("from v\\$transaction tr, v\\$session se")
        .returns(transaction, {{"SCOTT", "57", 9.5, "12/12/26 10:00:00", 3, 12, 4, 1001, 77},
                               {"BLAKE", "63", 312.0, "12/12/26 09:54:47", 0, 2, 1, 2002, 78}});
    QList<oracle::scripted::Column> objects = {{"ADDR"}, {"OBJECTNAME"}};
    objects += transaction;
    server.onPattern("from v\\$transaction tr, v\\$locked_object")
        .returns(objects, {{"A1", "EMP", "SCOTT", "57", 9.5, "12/12/26 10:00:00", 3, 12, 4, 1001, 77},
                           {"A2", "DEPT", "BLAKE", "63", 312.0, "12/12/26 09:54:47", 0, 2, 1, 2002, 78}});
    server.onPattern("v\\$sqltext_with_newLines")
        .returns({{"SQL_TEXT"}}, {{"update dept set loc = :loc"}, {" where deptno = :deptno"}});
    server.onPattern("mivo_util.showlock")
        .out("RESULT", "1001#*EMP#*57#*312#*AAAR3sAAEAAAACXAAA#*SCOTT#*77#*##"
                       "2002#*DEPT#*63#*45#*AAAR3qAAEAAAACHAAB#*SCOTT#*78#*##");
    server.onPattern("^SELECT \\* FROM \"SCOTT\"\\.\"EMP\"")
        .returns({{"EMPNO", FieldType::Integer}, {"ENAME"}, {"JOB"}, {"SAL", FieldType::Float}},
                 {{7369, "SMITH", "CLERK", 800.0}});
    server.onPattern("from v\\$open_cursor")
        .returns({{"USERNAME"}, {"TEKST"}}, {{"SCOTT", "select * from emp"}, {"BLAKE", "update dept set loc = :loc"}});
    server.onPattern("from dba_jobs$")
        .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"BROKEN"}, {"INTERVAL"}, {"WHAT"}},
                 {{41, "VESK", "N", "sysdate+1/24", "vesk.pck_cube.refresh;"}});
    server.onPattern("from dba_jobs_running")
        .returns({{"JOB", FieldType::Integer}, {"SID", FieldType::Integer}, {"SERIAL#", FieldType::Integer}, {"SPID"}},
                 {{41, 90, 77, "20411"}});
    server.onPattern("from v\\$sqlarea")
        .returns({{"TEXT"}, {"EXEC"}, {"LOADS"}, {"ROWS_PROC"}, {"PARSE_C"}, {"SQL_TEXT_CEL"}},
                 {{"select value from v$parameter where name=:1", "    41211", "        3", "      41211", "      12",
                   "select value from v$parameter where name=:1"}});
    server.onPattern("from v\\$libraryCache")
        .returns({{"NAMESPACE"}, {"GETS", FieldType::Integer}, {"GETHITRATIO"}},
                 {{"SQL AREA", 912331, " 99.8"}, {"TABLE/PROCEDURE", 44120, " 97.1"}});
    server.onPattern("V\\$Sess_io io")
        .returns({{"USERNAME"}, {"PROGRAM"}, {"READS", FieldType::Integer}, {"HIT_RATIO"}, {"STATUS"}},
                 {{"SCOTT", "Mivo_sql", 312, " .9965", "ACTIVE"}});
    server.onPattern("from v\\$db_object_cache")
        .returns({{"OWNER"}, {"NAME"}, {"TYPE"}, {"SHR_MEM", FieldType::Integer}},
                 {{"VESK", "PR107PAR", "TABLE", 4096}});
    server.onPattern("from dict")
        .returns({{"TABLENAME"}, {"COMMENTS"}}, {{"DBA_USERS", "Information about all users of the database"}});
    server.onPattern("from DBA_TAB_COLUMNS")
        .returns({{"COLUMNNAME"}, {"TTPE"}, {"DATALENGTH", FieldType::Integer}, {"NULL1"}},
                 {{"USERNAME", "VARCHAR2", 128, "N"}, {"USER_ID", "NUMBER", 22, "N"}});
    server.onPattern("from v\\$parameter\\s+where")
        .returns({{"NAME"}, {"VALUE"}}, {{"compatible", "19.0.0"}, {"open_cursors", "300"}});
    server.onPattern("from dba_scheduler_jobs")
        .returns({{"OWNER"}, {"JOB_NAME"}, {"JOB_TYPE"}, {"ENABLED"}}, {{"VESK", "CUBE_REFRESH", "STORED_PROCEDURE", "TRUE"}});
    server.onPattern("from DBA_SCHEDULER_JOB_RUN_DETAILS")
        .returns({{"LOG_ID", FieldType::Integer}, {"JOB_NAME"}, {"STATUS"}}, {{1201, "CUBE_REFRESH", "SUCCEEDED"}});
    server.onPattern("from dba_scheduler_running_jobs").returns({{"OWNER"}, {"JOB_NAME"}});
    server.onPattern("from GV\\$OPEN_CURSOR where sid")
        .returns({{"SQL_TEXT"}}, {{"select * from emp"}, {"select value from v$parameter where name=:1"}});
    server.onPattern("select \\* from \"DBA_USERS\"")
        .returns({{"USERNAME"}, {"USER_ID", FieldType::Integer}}, {{"SCOTT", 111}, {"VESK", 102}});
    server.onPattern("from v\\$lock l")
        .returns({{"ROLLBACK_SEG"}, {"ORACLE_PID", FieldType::Integer}, {"SYSTEM_PID"}, {"TRANSACTION"}, {"TERMINAL"}},
                 {{"_SYSSMU1$", 57, "20411", "oracle", "PC-017"}, {"_SYSSMU2$", QVariant(), QVariant(), "NO_TRANSACTION", QVariant()}});
}

namespace {

// The windows read their lists in the background: a picture waits for the answers.
void settle(const WindowWait& wait)
{
    const QDeadlineTimer deadline(10'000);
    while (wait.running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    gallery::expect(!wait.running(), "the window's statement answered");
}

} // namespace

void shootMonitorSessionsWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"sistem_sessions", "sistem_sessions_sql", "sistem_transaction_sessions",
                             "sistem_transaction_objects", "sistem_locks", "sistem_cursors", "sistem_jobs",
                             "sistem_sqlarea", "sistem_cache", "sistem_hitratio", "sistem_objcache", "sistem_dict",
                             "sistem_params", "sistem_scheduler", "opencur", "pregled", "rbstran"});
    scriptMonitorSessionsServer(monitor.server);
    TfmMonitor& frame = monitor.monitor;
    frame.mnSistem->trigger();
    auto* window = qobject_cast<TfmSistem*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(window != nullptr, "the system window");
    window->cbLOG_IPLUSER->setChecked(true);
    window->FormActivate();
    settle(*window->paWait);
    gallery::expect(window->quSession->recordCount() == 3, "the session list");
    monitor.gallery.shoot(&frame, QStringLiteral("sistem_sessions"));
    window->cbActive->click();
    settle(*window->paWait);
    window->sbgSessionCellClick();
    settle(*window->paWait);
    gallery::expect(!window->mePrikaziSQL->toPlainText().isEmpty(), "the session's statement");
    monitor.gallery.shoot(&frame, QStringLiteral("sistem_sessions_sql"));

    window->pcGlavni->setCurrentIndex(TfmSistem::tabTransakcijeSeje);
    settle(*window->paWait);
    emit window->cxGridDBTableView1->cellClicked();
    settle(*window->paWait);
    gallery::expect(window->meSQLTextSeje->isVisibleTo(window), "the transaction's statement");
    monitor.gallery.shoot(&frame, QStringLiteral("sistem_transaction_sessions"));
    window->pcGlavni->setCurrentIndex(TfmSistem::tabAktTran);
    settle(*window->paWait);
    monitor.gallery.shoot(&frame, QStringLiteral("sistem_transaction_objects"));
    window->pcGlavni->setCurrentIndex(TfmSistem::TabLock);
    settle(*window->paWait);
    window->sgLockClick(0);
    settle(*window->paWait);
    gallery::expect(window->sgLock->rowCount() == 2 && window->paShowLock->isVisibleTo(window), "the locked row");
    monitor.gallery.shoot(&frame, QStringLiteral("sistem_locks"));

    const std::pair<TfmSistem::Page, const char*> pages[] = {
        {TfmSistem::tabCursors, "sistem_cursors"},   {TfmSistem::tabJobs, "sistem_jobs"},
        {TfmSistem::tabSQLArea, "sistem_sqlarea"},   {TfmSistem::tabCaching, "sistem_cache"},
        {TfmSistem::tabHitRatio, "sistem_hitratio"}, {TfmSistem::tabObjCache, "sistem_objcache"},
        {TfmSistem::TabDict, "sistem_dict"},         {TfmSistem::TabParam, "sistem_params"},
        {TfmSistem::TabScheduler, "sistem_scheduler"}};
    for (const auto& [page, name] : pages) {
        window->pcGlavni->setCurrentIndex(page);
        settle(*window->paWait);
        if (page == TfmSistem::TabDict)
            window->cbCol->setChecked(true);
        monitor.gallery.shoot(&frame, QString::fromLatin1(name));
    }

    window->pcGlavni->setCurrentIndex(TfmSistem::TabSession);
    settle(*window->paWait);
    window->quSession->first();
    settle(*window->paWait);
    window->sbgSessionDblClick();
    auto* cursors = qobject_cast<TfmOpenCur*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(cursors != nullptr, "the open cursors window");
    cursors->FormActivate();
    settle(*cursors->paWait);
    monitor.gallery.shoot(cursors, QStringLiteral("opencur"));
    cursors->close();

    window->pcGlavni->setCurrentIndex(TfmSistem::TabDict);
    settle(*window->paWait);
    QTimer::singleShot(100, [&monitor] {
        auto* preview = qobject_cast<TfmPregled*>(QApplication::activeModalWidget());
        gallery::expect(preview != nullptr, "the dictionary preview");
        settle(*preview->paWait);
        monitor.gallery.shoot(preview, QStringLiteral("pregled"));
        preview->accept();
    });
    window->dbgDictDblClick();
    window->close();

    frame.RBSUNUSED1->trigger();
    auto* rbs = qobject_cast<TfmRBSTran*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(rbs != nullptr, "the rollback transactions");
    rbs->FormActivate();
    settle(*rbs->paWait);
    monitor.gallery.shoot(rbs, QStringLiteral("rbstran"));
    rbs->close();
}
