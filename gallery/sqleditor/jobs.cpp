// The server-job windows: the lock window on each page, its scheduler variant's header and the confirmation.
#include "gallery/sqleditor/editorgallery.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/aly.h"
#include "sqleditor/utilities/jobs/audit.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/lock.h"
#include "platform/oracle/dataset.h"

#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <Qsci/qsciscintilla.h>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace {

using gallery::expect;
using gallery::processEvents;
using oracle::FieldType;

// Both conditions must hold at the same moment: an active refresh timer means that a job query is
// still to come, even if the wait panel is idle right now. Waiting for the panel alone could end
// between the two and show a header without its job.
void settle(TfmLock* window)
{
    gallery::waitFor([window] { return !window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive(); });
    processEvents(100);
}

// The lock server's parameters as the host's parameter table holds them.
void settleAudit(TfmAudit* window)
{
    // The same two conditions as for the lock window, needed separately because the audit window
    // is another type with its own wait panel and job header.
    gallery::waitFor([window] { return !window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive(); });
    processEvents(100);
}

// Answers the single-parameter query from a map and the parameter list from fixed rows. Called by
// scriptLockServer.
void scriptLockParameters(oracle::scripted::ScriptedServer& server)
{
    const QMap<QString, QString> values = {{"aiLockingMode", "LockingModeNew"}, {"LockEnabled", "TRUE"},
                                           {"AlarmEnabled", "FALSE"},          {"aiLockingDurationTime", "30"},
                                           {"aiLockingCleaningPeriod", "60"},  {"aiLockingPreserveLocks", "120"}};
    // The map is captured by value because the answer runs long after this function has returned.
    // An attribute that is not in the map still gets one row, with an empty value, rather than no
    // row. For example, aiLockingDurationTime returns "30", which the parameter page is later
    // checked to show.
    server.onPattern("^select val1_107 from vesk\\.pr107par where attr_007=:attr").answers([values](const oracle::scripted::Call& call) {
        oracle::scripted::Response response;
        response.columns = {{"VAL1_107"}};
        response.rows.append(oracle::scripted::Row{values.value(call.binds.value(QStringLiteral("ATTR")).toString())});
        return response;
    });
    server.onPattern("from v\\$parameter where upper\\(name\\)='JOB_QUEUE_PROCESSES'").returns({{"VALUE"}}, {{"4"}});
    // The first row names no user or station, and the other three set a mode for one user and
    // station each. The parameter page is checked for exactly these four rows.
    server.onPattern("^select rowid, sifra007, app__007, userdef1, wksid107, sifrax31, val1_107, sifra107 from VESK\\.PR107PAR")
        .returns({{"ROWID", FieldType::RowId}, {"SIFRA007", FieldType::Integer}, {"APP__007"}, {"USERDEF1"},
                  {"WKSID107"}, {"SIFRAX31", FieldType::Integer}, {"VAL1_107"}, {"SIFRA107", FieldType::Integer}},
                 {{"AAAR15", 15, "VSK", QVariant(), QVariant(), QVariant(), "LockingModeNew", 15},
                  {"AAAR16", 15, "VSK", "SCOTT", "PC-01", 1, "LockingModeNew", 16},
                  {"AAAR17", 15, "VSK", "CLERK", "PC-02", 2, "LockingModeNone", 17},
                  {"AAAR18", 15, "VSK", "HR", "PC-03", 3, "LockingModeGuid", 18}});
}

// Scripts one consistent story of 1 March 2024 for the lock windows: the job headers, the history,
// the open semaphores and the statistics. The replies are fixed, so statements that change
// something, such as the shutdown, leave the later answers as they are.
void scriptLockServer(oracle::scripted::ScriptedServer& server)
{
    scriptLockParameters(server);
    server.on(QStringLiteral("begin vesk.pckSemaphor.ShutdownSemaphor; end;"));
    server.onPattern("^insert into vesk\\.job_start_log").rowsProcessed(1).inTransaction(true);
    const QDateTime started(QDate(2024, 3, 1), QTime(7, 0));
    // The job header of the plain lock window reads this reply and the scheduler variant reads the
    // next one. Both are scripted on the same server, so either window can open; they are told
    // apart by job 42 and LOCK_JOB.
    server.onPattern("from dba_jobs where upper\\(what\\) like '%PCKSEMAPHORSERVER.SERVER%'")
        .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"},
                  {"FAILURES", FieldType::Integer}},
                 {{42, "SCOTT", started, "N", "begin vesk.pckSemaphorServer.server; end;", 0}});
    server.onPattern("from all_scheduler_jobs where job_name = 'LOCK_JOB' and state = 'RUNNING'")
        .returns({{"JOB_NAME"}, {"OWNER"}, {"LAST_START_DATE", FieldType::Date}, {"STATE"}, {"JOB_ACTION"},
                  {"FAILURE_COUNT", FieldType::Integer}},
                 {{"LOCK_JOB", "VESK", started, "RUNNING", "BEGIN VESK.PCKSEMAPHORSERVER.SERVER; END;", 1}});
    server.onPattern("as LDATE from mivo_util\\.mivo_lock").returns({{"TIME"}, {"LDATE"}}, {{"08:52", "01.03.2024"}});
    // Turns a minute into a time after 09:00 on that day, so at(7) is 09:07. The history and the
    // open semaphores share it, which keeps their times in line: CLERK's semaphore and the lock
    // entry that set it are both at(6).
    const auto at = [](int minute) { return QDateTime(QDate(2024, 3, 1), QTime(9, minute)); };
    // Newest first: connection 12 locked order 4711 and released it; connection 15 locked it after and
    // still holds it.
    const QList<oracle::scripted::Row> rows = {
        {at(7), "S#LOCK12#SCOTT#17#ORDERS#4711#", "LOCKED", QVariant(), "4711", "SCOTT", 17, 12, 3},
        {at(6), "Z#LOCK15#CLERK#18#ORDERS#4711#", "OK", "0", "4711", "CLERK", 18, 15, 4},
        {at(5), "O#LOCK12#SCOTT#17#ORDERS#4711#", "OK", "0", "4711", "SCOTT", 17, 12, 3},
        {at(4), "AI#ALARM12#SCOTT#17#STOP#night run#", "OK", "1", "9001", "SCOTT", 17, 12, 3},
        {at(3), "Z#LOCK12#SCOTT#17#ORDERS#4711#", "OK", "0", "4711", "SCOTT", 17, 12, 3},
    };
    // Each row must follow this column order. Read from the oldest up, connection 12 locks order
    // 4711 at 09:03 and releases it at 09:05, connection 15 locks it at 09:06, and the request of
    // connection 12 at 09:07 is answered LOCKED, with no duration. The list of open locks must
    // therefore name CLERK(15).
    server.onPattern("^select /\\*\\+ first_rows \\*/ lockDate,lockMess")
        .returns({{"LOCKDATE", FieldType::Date}, {"LOCKMESS"}, {"LOCKRESP"}, {"DURATIONINSEC", FieldType::Number},
                  {"LOCKHASH"}, {"LOCKUSER"}, {"LOCKSEJA", FieldType::Integer}, {"LOCKCONN", FieldType::Integer},
                  {"LOCKSERI", FieldType::Integer}},
                 rows);
    // These two semaphores must agree with the counts per connection and the total of 2 scripted
    // below, which the window shows in laVseh.
    server.onPattern("from vesk\\.mivosemaphor\\s+where")
        .returns({{"CONN_SEM", FieldType::Integer}, {"USER_SEM"}, {"SEJA_SEM", FieldType::Integer},
                  {"DATUMSEM", FieldType::Date}, {"TIP__SEM"}, {"VRED_SEM"}, {"UUSERSEM"}, {"UDATUSEM", FieldType::Date}},
                 {{15, "CLERK", 18, at(6), "ORDERS", "4711", "", QVariant()},
                  {101, "SCOTT", 17, at(0), "CUSTOMERS", "88", "", QVariant()}});
    // The alarm repeats the STOP message "night run" that connection 12 sends at 09:04 in the
    // history.
    server.onPattern("from vesk\\.mivo_alm where").returns({{"CONN"}, {"TIP__ALM"}, {"VRED_ALM"}},
                                                           {{"12", "STOP", "night run"}});
    server.on("begin vesk.pcksemaphor.showAllSemaphor; end;");
    server.onPattern("select conn_sem conn,count").returns({{"CONN"}, {"STEVILO", FieldType::Integer}},
                                                           {{"15", 1}, {"101", 1}});
    server.on("select count(*) stevilo from vesk.mivosemaphor").returns({{"STEVILO", FieldType::Integer}}, {{2}});
    // One entry for each minute from 09:03 to 09:07, matching the five history rows, so the
    // statistics add up to 5.
    server.onPattern("cas, count\\(\\*\\) stevilo from mivo_util\\.mivo_lock")
        .returns({{"CAS"}, {"STEVILO", FieldType::Integer}},
                 {{"01.03.2024 09:03", 1}, {"01.03.2024 09:04", 1}, {"01.03.2024 09:05", 1}, {"01.03.2024 09:06", 1},
                  {"01.03.2024 09:07", 1}});
}

// The audit server: its job, the Auditing switch, three audit tables and the triggers of two owners.
void scriptAuditServer(oracle::scripted::ScriptedServer& server)
{
    const QDateTime started(QDate(2024, 3, 1), QTime(7, 5));
    server.onPattern("from dba_jobs where upper\\(what\\) like '%PCKAUDITSERVER.SERVER%'")
        .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"},
                  {"FAILURES", FieldType::Integer}},
                 {{77, "SCOTT", started, "N", "begin vesk.pckAuditServer.server; end;", 0}});
    // The scheduler variant of the audit window reads its header from this reply instead of job 77
    // above, and its state RUNNING is what the check on that window looks for.
    server.onPattern("from all_scheduler_jobs where job_name = 'AUDIT_JOB' and state = 'RUNNING'")
        .returns({{"JOB_NAME"}, {"OWNER"}, {"LAST_START_DATE", FieldType::Date}, {"STATE"}, {"JOB_ACTION"},
                  {"FAILURE_COUNT", FieldType::Integer}},
                 {{"AUDIT_JOB", "VESK", started, "RUNNING", "BEGIN VESK.PCKAUDITSERVER.SERVER; END;", 0}});
    // The attribute is a literal in this statement, so it does not match the pattern with the bind
    // :attr in scriptLockParameters and needs its own answer.
    server.onPattern("^select val1_107 from vesk\\.pr107par where attr_007 ='Auditing'").returns({{"VAL1_107"}}, {{"TRUE"}});
    server.onPattern("^select \\* from all_tables where owner='MIVO_AUDIT'")
        .returns({{"OWNER"}, {"TABLE_NAME"}},
                 {{"MIVO_AUDIT", "AUD_ORDERS"}, {"MIVO_AUDIT", "AUD_CUSTOMERS"}, {"MIVO_AUDIT", "AUD_INVOICES"}});
    // Gives one case of each kind: ORDERS has an enabled trigger, CUSTOMERS a disabled one and
    // INVOICES none, so its reply has columns but no rows. The table name is expected without the
    // AUD_ prefix of the audit table: ORDERS yields AUDIT_ORDERS, while AUD_ORDERS would yield a
    // disabled AUDIT_AUD_ORDERS.
    server.onPattern("^select \\* from all_triggers where owner='VESK' and table_name=:tabela").answers([](const oracle::scripted::Call& call) {
        oracle::scripted::Response response;
        response.columns = {{"OWNER"}, {"TRIGGER_NAME"}, {"STATUS"}};
        const QString table = call.binds.value(QStringLiteral("TABELA")).toString();
        if (table != QLatin1String("INVOICES"))
            response.rows.append(oracle::scripted::Row{"VESK", QStringLiteral("AUDIT_") + table,
                                                       table == QLatin1String("ORDERS") ? "ENABLED" : "DISABLED"});
        return response;
    });
    // The totals repeat the triggers above, one enabled and one disabled, and the list that
    // follows names the disabled one. Change the three replies together.
    server.onPattern("^select status,count\\(\\*\\) stevilo from all_triggers")
        .returns({{"STATUS"}, {"STEVILO", FieldType::Integer}}, {{"ENABLED", 1}, {"DISABLED", 1}});
    server.onPattern("^select owner, trigger_name from all_triggers where trigger_name like 'AUDIT_%'")
        .returns({{"OWNER"}, {"TRIGGER_NAME"}}, {{"VESK", "AUDIT_CUSTOMERS"}});
    // Accepts the statement for whichever trigger it names, but the status replies above stay
    // fixed, so a refresh afterwards still reports one disabled trigger.
    server.onPattern("^ALTER TRIGGER");
}

// The analyze job, run last night.
void scriptAnalyzeJob(oracle::scripted::ScriptedServer& server)
{
    // The last run at 01:00 on 1 March and the next at 01:00 on 2 March make a daily job.
    server.onPattern("from dba_jobs where upper\\(what\\) like '%MIVO_ANALYZE%'")
        .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"LAST_DATE", FieldType::Date}, {"NEXT_DATE", FieldType::Date},
                  {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer}, {"TOTAL_TIME", FieldType::Integer}},
                 {{51, "SCOTT", QDateTime(QDate(2024, 3, 1), QTime(1, 0)), QDateTime(QDate(2024, 3, 2), QTime(1, 0)), "N",
                   "begin MIVO_UTIL.MIVO_ANALYZE; end;", 0, 340}});
}

} // namespace

// The three groups can share one server because their job queries differ in the procedure or job
// name they look for.
void scriptJobServers(EditorFixture& fixture)
{
    scriptLockServer(*fixture.server);
    scriptAuditServer(*fixture.server);
    scriptAnalyzeJob(*fixture.server);
}

// Drives each window by calling its handlers directly and settles after every step that queries.
// The pages of the lock window are shot from one and the same window, so they depend on the order
// of the steps: the history, for instance, keeps the filter entered before it.
void shootJobWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("lock_actions"), QStringLiteral("lock_alarms"), QStringLiteral("lock_history"), QStringLiteral("lock_openlocks"),
                            QStringLiteral("lock_statistics"), QStringLiteral("lock_print"),
                            QStringLiteral("lock_params"), QStringLiteral("lock_ora19"), QStringLiteral("lock_confirm"),
                            QStringLiteral("audit"), QStringLiteral("audit_ora19"), QStringLiteral("analyze")});
    scriptJobServers(editor.fixture);

    auto* window = new TfmLock(editor.main);
    window->show();
    window->FormActivate();
    settle(window);
    window->btListClick();
    settle(window);
    expect(window->laVseh->text() == "2", "two semaphores are held");
    editor.gallery.shoot(window, QStringLiteral("lock_actions"));
    // In Qt, setChecked does not emit clicked, so the click handler is called by hand, followed by
    // the refresh that loads the alarms.
    window->rbAlarm->setChecked(true);
    window->rbSemaphorClick();
    window->RefreshSemAlm();
    settle(window);
    editor.gallery.shoot(window, QStringLiteral("lock_alarms"));
    window->pcList->setCurrentWidget(window->tabHist);
    // The period starts at 09:00 on the day of the scripted history, just before its oldest entry
    // at 09:03.
    window->edLDate->setText(QStringLiteral("01.03.2024"));
    window->edTimeFrom->setText(QStringLiteral("09:00"));
    window->btLRefreshClick();
    settle(window);
    expect(window->Panel1->dbeJob->text() == "42", "the header shows job 42");
    expect(!window->dbgLog->isHidden(), "the history list is shown");
    editor.gallery.shoot(window, QStringLiteral("lock_history"));
    window->btListOpenClick();
    settle(window);
    // The open locks, the statistics and the printable list all go to meTmp, each replacing what
    // was checked before, so each must be checked and shot before the next is requested.
    expect(window->meTmp->text().contains("CLERK(15)"), "connection 15 still holds order 4711");
    editor.gallery.shoot(window, QStringLiteral("lock_openlocks"));
    window->edDatum->setText(QStringLiteral("01.03.2024"));
    window->edOdUra->setText(QStringLiteral("9"));
    window->edOdMin->setText(QStringLiteral("0"));
    window->edNr->setText(QStringLiteral("1"));
    window->btDetStatClick();
    settle(window);
    expect(window->meTmp->text().contains("SKUPAJ : 5"), "the statistics add up to 5");
    editor.gallery.shoot(window, QStringLiteral("lock_statistics"));
    window->spPrintClick();
    settle(window);
    // The text comes from the history entry of 09:05, in which connection 12 releases order 4711.
    expect(window->meTmp->text().contains("Unlock "), "the printable list names the unlock");
    editor.gallery.shoot(window, QStringLiteral("lock_print"));
    window->pcList->setCurrentWidget(window->tabParam);
    settle(window);
    expect(window->edDurationTime->text() == "30", "the locking duration is 30 minutes");
    expect(window->quLocking->recordCount() == 4, "four locking-mode rows");
    editor.gallery.shoot(window, QStringLiteral("lock_params"));

    // The timer has to be armed before GetConfirmation, because that call does not return until
    // the modal dialog is closed. The dialog's own event loop fires the timer, which finds the
    // dialog as the active modal widget, fills it in and shoots it.
    QTimer::singleShot(200, [&editor] {
        auto* dialog = qobject_cast<TdlgConfirm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->edNameSurname->setText(QStringLiteral("Novak Ana"));
        dialog->edReason->setText(QStringLiteral("nightly maintenance"));
        editor.gallery.shoot(dialog, QStringLiteral("lock_confirm"));
        // Rejecting the dialog ends the modal loop, so that GetConfirmation returns and the
        // remaining windows can be shot.
        dialog->reject();
    });
    TdlgConfirm::GetConfirmation(true, window);
    // The window was handed to the confirmation dialog, so it may be deleted only after
    // GetConfirmation has returned.
    delete window;

    auto* ora19 = new TfmLockOra19(editor.main);
    ora19->show();
    ora19->FormActivate();
    settle(ora19);
    // The scheduler variant is accepted by the same settle as TfmLock, but its header shows a job
    // name instead of a number: LOCK_JOB here, 42 in the plain window.
    expect(ora19->Panel1->dbeJob->text() == "LOCK_JOB", "the scheduler header shows LOCK_JOB");
    editor.gallery.shoot(ora19, QStringLiteral("lock_ora19"));
    delete ora19;

    auto* audit = new TfmAudit(editor.main);
    audit->show();
    audit->FormActivate();
    settleAudit(audit);
    expect(audit->meAudit->toPlainText().contains("trigger:AUDIT_ORDERS (ENABLED)"), "the orders' audit trigger is listed");
    // AUDIT_CUSTOMERS is the one disabled trigger; INVOICES has no trigger and does not count.
    expect(audit->laDisabledTriggers->text() == "1", "one audit trigger is disabled");
    editor.gallery.shoot(audit, QStringLiteral("audit"));
    delete audit;
    auto* auditOra19 = new TfmAuditOra19(editor.main);
    auditOra19->show();
    auditOra19->FormActivate();
    settleAudit(auditOra19);
    // In the scheduler variant the field dbeBroken holds the job's state, where the reply for the
    // plain job has the flag N.
    expect(auditOra19->Panel1->dbeBroken->text() == "RUNNING", "the scheduler header shows the running audit job");
    editor.gallery.shoot(auditOra19, QStringLiteral("audit_ora19"));
    delete auditOra19;

    auto* analyze = new TfmAly(editor.main);
    analyze->show();
    analyze->btJobRefreshClick();
    // This window is neither a TfmLock nor a TfmAudit for the helpers above, so the wait is
    // written out here and looks at the wait panel alone.
    gallery::waitFor([analyze] { return !analyze->paWait->running(); });
    processEvents(100);
    expect(analyze->Panel1->dbeJob->text() == "51", "the analyze job is 51");
    editor.gallery.shoot(analyze, QStringLiteral("analyze"));
    delete analyze;
}
