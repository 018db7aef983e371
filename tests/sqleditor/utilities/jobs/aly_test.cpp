/*
 * Drives the TfmAly window against a scripted Oracle server and checks which statements it sends
 * and what it tells the user. The fixture scripts the job header, opens the window and pumps the
 * event loop until the work is finished; a test then presses a button, settles, and compares the
 * recorded calls and prompts. Scripted answers have to be in place before the click that needs
 * them, and recorded calls are cleared where a count must cover one step alone. The last test goes
 * through the menu of its own main form instead.
 */
#include "sqleditor/utilities/jobs/aly.h"

#include "common/windowwait.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;

const QString kAnalyzeHeader = QStringLiteral("from dba_jobs where upper(what) like '%MIVO_ANALYZE%'");

class AnalyzeWindow : public EditorWindowTest {
protected:
    void scriptHeader(const QString& user)
    {
        // The text holds parentheses, which a regular expression would take as a group, so it is
        // escaped to match literally. The single row is job 51, logged by `user`; that name
        // decides later who may stop it.
        server().onPattern(QRegularExpression::escape(kAnalyzeHeader))
            .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"LAST_DATE", FieldType::Date},
                      {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer},
                      {"TOTAL_TIME", FieldType::Integer}},
                     {{51, user, QDateTime(QDate(2026, 12, 13), QTime(1, 0)), QDateTime(QDate(2026, 12, 14), QTime(1, 0)),
                       "N", "begin MIVO_UTIL.MIVO_ANALYZE; end;", 0, 340}});
    }

    TfmAly* open()
    {
        window = new TfmAly(*main);
        window->show();
        return window;
    }

    // A click starts work that ends in the event loop, so results are checked once the wait is
    // idle and the refresh timer is no longer pending. A deleted window also ends the loop,
    // because the QPointer is then null and must not be followed.
    void settle()
    {
        ASSERT_TRUE(fixtures::processEventsUntil([this] {
            return !window || (!window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive());
        }));
    }

    // The QPointer turns null when a test has deleted the window itself, and deleting null does
    // nothing.
    ~AnalyzeWindow() override { delete window; }

    QPointer<TfmAly> window;
};

TEST_F(AnalyzeWindow, TheHeaderIsReadOnlyOnRefresh)
{
    scriptHeader("SCOTT");
    open();
    settle();
    EXPECT_TRUE(executedMatching(kAnalyzeHeader).isEmpty());
    EXPECT_TRUE(window->Panel1->jobText().isEmpty());
    window->Panel1->btJobRefresh->click();
    settle();
    EXPECT_EQ(window->Panel1->jobText(), "51");
    EXPECT_EQ(window->dbeTotalTime->text(), "340");
    EXPECT_EQ(window->windowTitle(), "Analyze");
}

TEST_F(AnalyzeWindow, StartAsksAfterTheRightAndSubmitsTheDailyJob)
{
    struct Case {
        const char* user;
        int granted;
        bool yes;
        bool submitted;
    };
    // A granted value of -1 means that no privilege query is expected, as for VESK. For SCOTT, 0
    // gives a message and no question, 2 with No gives a question and no submit, and 2 with Yes
    // gives both.
    const QList<Case> cases = {{"VESK", -1, true, true}, {"SCOTT", 0, true, false}, {"SCOTT", 2, false, false},
                               {"SCOTT", 2, true, true}};
    scriptHeader("SCOTT");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.granted) + (c.yes ? " yes" : " no"));
        server().onPattern("from dba_sys_privs").returns({{"STEVILO", FieldType::Integer}}, {{c.granted}});
        server().on(jobsql::analyze::startSql());
        main->connUser = c.user;
        open();
        // Calls and prompts pile up across the rounds, so they are emptied here and the counts
        // below belong to this click.
        server().clearCalls();
        prompts->questions.clear();
        prompts->messages.clear();
        prompts->answer = c.yes;
        window->Panel1->btStart->click();
        settle();
        EXPECT_EQ(executedMatching("from dba_sys_privs").size(), c.granted < 0 ? 0 : 1);
        EXPECT_EQ(prompts->questions.filter("POTRDI ZAGON MIVO_ANALYZE !").size(), c.granted == 0 ? 0 : 1);
        if (c.granted == 0) {
            EXPECT_EQ(prompts->messages, QStringList{"User SCOTT need EXECUTE ANY PROCEDURE privilegee"});
        }
        const QList<Call> starts = executedMatching("dbms_job.submit");
        ASSERT_EQ(starts.size(), c.submitted ? 1 : 0);
        if (c.submitted) {
            EXPECT_TRUE(starts.at(0).sql.contains("'begin MIVO_UTIL.MIVO_ANALYZE; end;'"));
            EXPECT_EQ(executedMatching(kAnalyzeHeader).size(), 1) << "the header is read after the start";
        }
        delete window;
    }
}

TEST_F(AnalyzeWindow, StopJobIsTheOwnersAndCommitsTheRemoval)
{
    scriptHeader("SCOTT");
    open();
    window->Panel1->btJobRefresh->click();
    settle();

    prompts->answer = false;
    server().clearCalls();
    window->Panel1->btStopJob->click();
    settle();
    EXPECT_EQ(prompts->questions, QStringList{"STOP THE JOB? "});
    EXPECT_TRUE(executedMatching("dbms_job.remove").isEmpty());
    EXPECT_EQ(executedMatching(kAnalyzeHeader).size(), 1) << "No reads the header again too";

    prompts->answer = true;
    // The block carries its own commit, so it is scripted to leave no transaction open.
    server().on(jobsql::toolJobStopSql()).inTransaction(false);
    window->Panel1->btStopJob->click();
    settle();
    const QList<Call> stops = executedMatching("dbms_job.remove");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.at(0).binds.value("JOB").toLongLong(), 51);
    EXPECT_TRUE(stops.at(0).sql.contains("dbms_job.remove(:job); commit;")) << "the removal is committed";
    EXPECT_EQ(prompts->messages, QStringList{"JOB STOPPED !"});

    // The same statement is scripted again and the new answer takes over, so this press meets
    // ORA-23421.
    server().on(jobsql::toolJobStopSql()).fails(23421, "job number 51 is not a job in the job queue");
    window->Panel1->btStopJob->click();
    settle();
    EXPECT_EQ(prompts->errors, QStringList{"JOB IS NOT STOPED !\nORA-23421: job number 51 is not a job in the job queue"});

    // The header still names SCOTT as the job's user, so HR is refused before a dbms_job statement
    // is sent.
    main->connUser = "HR";
    server().clearCalls();
    window->Panel1->btStopJob->click();
    settle();
    EXPECT_EQ(prompts->messages.last(), "JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !");
    EXPECT_TRUE(executedMatching("dbms_job").isEmpty());
}

TEST_F(AnalyzeWindow, TheMenuShowsAnalyzeTableAndOpensANewWindowEachTime)
{
    TfmMain shell;
    shell.setPrompts(std::make_unique<RecordingPrompts>());
    shell.osOracle->logOn("SCOTT", "TIGER", "TEST");
    registerEditorWindows(shell);
    EXPECT_TRUE(shell.mmAnalyzeTable->isVisible());
    shell.mmAnalyzeTable->trigger();
    shell.mmAnalyzeTable->trigger();
    EXPECT_EQ(shell.findChildren<TfmAly*>().size(), 2);
}

} // namespace
