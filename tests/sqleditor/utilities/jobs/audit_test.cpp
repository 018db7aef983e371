/*
 * Checks the audit window in its two variants, TfmAudit on dba_jobs and TfmAuditOra19 on the
 * scheduler views, against a scripted Oracle server. The fixture's constructor scripts the answers
 * that activation reads, so a test adds just the statements of its own action. Each test opens a
 * variant, arms the confirmation dialog where one will appear, clicks, settles, and then compares
 * statements, binds, commits and prompts. The commit counter is a running total and is compared as
 * such, while recorded calls are cleared between steps when a later count must start from zero.
 * The menu test builds its own main form for each server version.
 */
#include "sqleditor/utilities/jobs/audit.h"

#include "common/windowwait.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "tests/sqleditor/utilities/jobs/confirmnext.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Row;

// The two fragments tell the variants apart: each is escaped to script a header answer, and the
// second also serves to find the header reads among the recorded calls.
const QString kAuditHeader = QStringLiteral("from dba_jobs where upper(what) like '%PCKAUDITSERVER.SERVER%'");
const QString kAuditHeaderOra19 = QStringLiteral("from all_scheduler_jobs where job_name = 'AUDIT_JOB' and state = 'RUNNING'");

class AuditWindow : public EditorWindowTest {
protected:
    // Both variants' header answers are scripted here, so a test may open either one, or one after
    // the other, without further setup.
    AuditWindow()
    {
        server().onPattern("^select val1_107 from vesk\\.pr107par where attr_007 ='Auditing'").returns({{"VAL1_107"}}, {{"TRUE"}});
        // Two audit tables with their host tables' triggers, one without, one whose name is too short.
        server().onPattern("^select \\* from all_tables where owner='MIVO_AUDIT'")
            .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"MIVO_AUDIT", "AUD_ORDERS"}, {"MIVO_AUDIT", "AUD_CUSTOMERS"},
                                                   {"MIVO_AUDIT", "AUD"}});
        // The answer depends on the bind: AUD_ORDERS is looked up as ORDERS and gets a trigger,
        // AUD_CUSTOMERS as CUSTOMERS and gets no row. Bind names are recorded in upper case, hence
        // TABELA for :tabela.
        server().onPattern("^select \\* from all_triggers where owner='VESK' and table_name=:tabela").answers([](const Call& call) {
            oracle::scripted::Response response;
            response.columns = {{"OWNER"}, {"TRIGGER_NAME"}, {"STATUS"}};
            if (call.binds.value("TABELA") == "ORDERS")
                response.rows.append(Row{"VESK", "AUDIT_ORDERS", "ENABLED"});
            return response;
        });
        server().onPattern("^select status,count\\(\\*\\) stevilo from all_triggers")
            .returns({{"STATUS"}, {"STEVILO", FieldType::Integer}}, {{"ENABLED", 1}, {"DISABLED", 2}});
        server().onPattern(QRegularExpression::escape(kAuditHeader))
            .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"},
                      {"FAILURES", FieldType::Integer}},
                     {{77, "SCOTT", QDateTime(QDate(2026, 12, 13), QTime(8, 0)), "N",
                       "begin vesk.pckAuditServer.server; end;", 0}});
        server().onPattern(QRegularExpression::escape(kAuditHeaderOra19))
            .returns({{"JOB_NAME"}, {"OWNER"}, {"LAST_START_DATE", FieldType::Date}, {"STATE"}, {"JOB_ACTION"},
                      {"FAILURE_COUNT", FieldType::Integer}},
                     {{"AUDIT_JOB", "SCOTT", QDateTime(QDate(2026, 12, 13), QTime(8, 0)), "RUNNING",
                       "BEGIN VESK.PCKAUDITSERVER.SERVER; END;", 0}});
        // The insert reports an open transaction, so the log row is kept only if the window
        // commits it.
        server().onPattern("^insert into vesk\\.job_start_log").rowsProcessed(1).inTransaction(true);
    }

    // Builds the chosen variant, hands it to `owned` and returns it under its own type.
    // FormActivate is called directly, and the settle after it lets the activation's reads finish
    // before the test goes on. Opening a second window destroys the one held before, so older
    // pointers must not be used afterwards.
    template <class Window>
    Window* open()
    {
        auto* window = new Window(*main);
        owned.reset(window);
        window->show();
        window->FormActivate();
        settle(window);
        return window;
    }

    // An ASSERT leaves just the function it stands in, so a timeout here is recorded as a failure
    // while the calling test carries on.
    static void settle(TfmAudit* window)
    {
        ASSERT_TRUE(fixtures::processEventsUntil([window] {
            return !window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive();
        }));
    }

    std::unique_ptr<TfmAudit> owned;
};

TEST_F(AuditWindow, ActivationRegistersTheUserInHostingModeThenReadsParameterTablesHeaderAndCounts)
{
    // Hosting mode has to be on before the window opens, because the registration is part of the
    // activation that open() runs.
    main->currMoreInstall = true;
    server().on("begin vesk.pckAuditKlient.setAuditUser(:upor); end;");
    server().clearCalls();
    TfmAudit* window = open<TfmAudit>();

    const QList<Call> calls = server().executed();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.first().sql.contains("setAuditUser")) << "before anything is read";
    EXPECT_EQ(calls.first().binds.value("UPOR"), "SCOTT");
    EXPECT_EQ(window->windowTitle(), "AUDIT SCOTT@TEST");
    EXPECT_EQ(window->cbAudit->currentText(), "TRUE");
    // One line per audit table, in the order the server returned them. ORDERS has a trigger and
    // gets the long form; CUSTOMERS has none and AUD leaves no host name after the prefix, so both
    // stay bare.
    EXPECT_EQ(window->meAudit->toPlainText(),
              "MIVO_AUDIT.AUD_ORDERS\t\tORDERS\t\ttrigger:AUDIT_ORDERS (ENABLED)\nMIVO_AUDIT.AUD_CUSTOMERS\nMIVO_AUDIT.AUD");
    // Three tables but two lookups: AUD is listed without asking for its triggers.
    EXPECT_EQ(executedMatching("from all_triggers where owner='VESK'").size(), 2) << "no lookup for a short name";
    EXPECT_EQ(window->Panel1->dbeJob->text(), "77");
    EXPECT_EQ(window->laEnabledTriggers->text(), "1");
    EXPECT_EQ(window->laDisabledTriggers->text(), "2");

    // Outside hosting mode the user is not registered.
    main->currMoreInstall = false;
    server().clearCalls();
    window->FormActivate();
    settle(window);
    EXPECT_TRUE(executedMatching("setAuditUser").isEmpty());
    // The parameter is still read, which proves that the second activation ran and skipped the
    // registration alone.
    EXPECT_EQ(executedMatching("attr_007 ='Auditing'").size(), 1);
}

TEST_F(AuditWindow, SwitchingTriggersAltersEachInItsOwnersSchemaInBothVariants)
{
    for (const bool scheduler : {false, true}) {
        SCOPED_TRACE(scheduler ? "scheduler" : "dictionary");
        TfmAudit* window = scheduler ? static_cast<TfmAudit*>(open<TfmAuditOra19>()) : open<TfmAudit>();
        // The second trigger belongs to HR, so an ALTER that assumed one fixed schema would fail
        // the comparison below.
        server().onPattern("^select owner, trigger_name from all_triggers where trigger_name like 'AUDIT_%'")
            .returns({{"OWNER"}, {"TRIGGER_NAME"}}, {{"VESK", "AUDIT_ORDERS"}, {"HR", "AUDIT_EMP"}});
        server().onPattern("^ALTER TRIGGER");
        server().clearCalls();
        window->btEnableTrigg->click();
        settle(window);
        // The bind carries the status word ENABLED, while the ALTER statement needs the verb
        // ENABLE.
        EXPECT_EQ(executedMatching("from all_triggers where trigger_name like").at(0).binds.value("TRIGGSTATUS"), "ENABLED");
        EXPECT_EQ(server().statements().filter("ALTER TRIGGER"),
                  (QStringList{"ALTER TRIGGER \"VESK\".\"AUDIT_ORDERS\" ENABLE", "ALTER TRIGGER \"HR\".\"AUDIT_EMP\" ENABLE"}));
        EXPECT_EQ(executedMatching("group by status").size(), 1) << "the counts are read again";

        // Nothing to switch: nothing altered, the counts stay.
        server().onPattern("^select owner, trigger_name from all_triggers where trigger_name like 'AUDIT_%'")
            .returns({{"OWNER"}, {"TRIGGER_NAME"}});
        server().clearCalls();
        window->btDisableTrigg->click();
        settle(window);
        EXPECT_EQ(executedMatching("from all_triggers where trigger_name like").at(0).binds.value("TRIGGSTATUS"), "DISABLED");
        EXPECT_TRUE(executedMatching("ALTER TRIGGER").isEmpty());
        EXPECT_TRUE(executedMatching("group by status").isEmpty());
        // The window goes before the next round opens the other variant.
        owned.reset();
    }
}

TEST_F(AuditWindow, ChangeSavesTheSwitchWithOneCommitAndNamesAMissingRow)
{
    TfmAudit* window = open<TfmAudit>();
    server().onPattern("getUser from dual").returns({{"GETUSER"}}, {{"SCOTT"}});
    // The lambda holds `rows` by reference, so setting it to 0 later changes the server's answer
    // without scripting the statement again. A transaction is reported only when a row was
    // changed.
    int rows = 1;
    server().onPattern("^update vesk\\.pr107par set val1_107=:val where attr_007='Auditing'").answers([&rows](const Call&) {
        oracle::scripted::Response response;
        response.rowsProcessed = rows;
        response.transaction = rows > 0;
        return response;
    });
    window->cbAudit->setCurrentText("FALSE");
    window->btChangeAudit->click();
    settle(window);
    const QList<Call> updates = executedMatching("update vesk.pr107par");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).binds.value("VAL"), "FALSE");
    EXPECT_EQ(server().commits(), 1);

    rows = 0;
    window->btChangeAudit->click();
    settle(window);
    // The total stays at 1: an update that met no row is reported as an error and not committed.
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(prompts->errors, QStringList{"VESK.PR107PAR has no active Auditing row; nothing was saved."});
}

TEST_F(AuditWindow, StopJobInBothVariantsLogsTheAuditJobAndRefreshesOnlyWhenConfirmed)
{
    TfmAudit* window = open<TfmAudit>();
    server().on(jobsql::lock::stopJobSql());
    // The dialog is modal and blocks inside click(), so its answer must be armed before the button
    // is pressed.
    confirmNext("Novak Ana", "hangs");
    window->Panel1->btStopJob->click();
    settle(window);
    const QList<Call> stops = executedMatching("dbms_job.broken");
    ASSERT_EQ(stops.size(), 1);
    // The job number comes from the header the activation read, not from the test.
    EXPECT_EQ(stops.at(0).binds.value("JOB").toLongLong(), 77);
    const QList<Call> logs = executedMatching("insert into vesk.job_start_log");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.at(0).sql.contains("'AUDIT_JOB'"));
    EXPECT_EQ(logs.at(0).binds.value("ACTION"), "STOP JOB");
    EXPECT_EQ(prompts->messages, QStringList{"JOB JE UGASNJEN!"});

    server().clearCalls();
    confirmNext("Novak Ana", "", false);
    window->Panel1->btStopJob->click();
    settle(window);
    EXPECT_TRUE(server().executed().isEmpty()) << "a cancelled stop reads nothing again";
    owned.reset();

    TfmAudit* ora19 = open<TfmAuditOra19>();
    // In the scheduler variant the job is known by its name, so the same field shows AUDIT_JOB
    // where the other one shows 77.
    EXPECT_EQ(ora19->Panel1->dbeJob->text(), "AUDIT_JOB");
    EXPECT_EQ(ora19->Panel1->laBroken->text(), "State :");
    server().on(jobsql::audit::stopJobSqlOra19());
    // Clearing after the opening makes sure that a header read found below can only come from the
    // stop.
    server().clearCalls();
    confirmNext("Novak Ana", "hangs");
    ora19->Panel1->btStopJob->click();
    settle(ora19);
    EXPECT_EQ(executedMatching("dbms_scheduler.stop_job(job_name=>'VESK.AUDIT_JOB'").size(), 1);
    EXPECT_TRUE(executedMatching("dbms_job.broken").isEmpty());
    EXPECT_FALSE(executedMatching(kAuditHeaderOra19).isEmpty()) << "the header is read again";
}

TEST_F(AuditWindow, StartAndStopUseTheAuditServersBlocks)
{
    main->connUser = "VESK";
    TfmAuditOra19* window = open<TfmAuditOra19>();
    // The start block reports through its out value `rez`; OK lets the window treat the job as
    // created and write the log.
    server().onPattern("^declare").out("rez", "OK");
    server().on("begin\n  vesk.PCKAUDITKLIENT.SHUTDOWNAUDIT;\nend;");
    confirmNext("Novak Ana", "");
    window->Panel1->btStart->click();
    settle(window);
    const QList<Call> starts = executedMatching("CREATE_JOB");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(starts.at(0).sql.contains("job_action => 'BEGIN VESK.PCKAUDITSERVER.SERVER; END;'"));
    EXPECT_TRUE(starts.at(0).sql.contains("comments => 'Job za AUDIT. Stalno tece.'"));
    EXPECT_EQ(starts.at(0).sql.count("SET_ATTRIBUTE(name => 'VESK.AUDIT_JOB'"), 7);

    confirmNext("Novak Ana", "night");
    window->Panel1->btStop->click();
    settle(window);
    EXPECT_EQ(executedMatching("SHUTDOWNAUDIT").size(), 1);
    const QList<Call> logs = executedMatching("insert into vesk.job_start_log");
    // No calls were cleared in between, so the list holds both actions in the order they ran, and
    // the two commits belong to one action each.
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs.at(0).binds.value("ACTION"), "START");
    EXPECT_EQ(logs.at(1).binds.value("ACTION"), "STOP");
    EXPECT_EQ(server().commits(), 2);
}

TEST_F(AuditWindow, TheMenuOpensTheServersKindOnceAndShowsItAgain)
{
    // Version 19 must give the scheduler window and 12 the dictionary one. As TfmAuditOra19 is
    // also a TfmAudit, findChild finds either, and the cast tells which it is.
    for (const char* version : {"19", "12"}) {
        SCOPED_TRACE(version);
        TfmMain shell;
        shell.setPrompts(std::make_unique<RecordingPrompts>());
        shell.osOracle->logOn("SCOTT", "TIGER", "TEST");
        shell.connUser = "SCOTT";
        shell.ORACLEVersion = version;
        registerEditorWindows(shell);
        shell.mmAudit->trigger();
        auto* window = shell.findChild<TfmAudit*>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(qobject_cast<TfmAuditOra19*>(window) != nullptr, QString(version) == "19");
        fixtures::processEventsUntil([window] { return !window->paWait->running(); });
        // Closing hides the window and keeps the object, so the next trigger shows the same one
        // and the child count stays 1.
        window->close();
        EXPECT_FALSE(window->isVisible());
        shell.mmAudit->trigger();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(shell.findChildren<TfmAudit*>().size(), 1);
        fixtures::processEventsUntil([window] { return !window->paWait->running(); });
    }
}

} // namespace
