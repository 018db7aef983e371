#include "sqleditor/utilities/jobs/jobheader.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QTimer>
#include <QWidget>

namespace {

using oracle::FieldType;

const QString kJobs = QStringLiteral("select job, log_user, last_date, broken, what, failures from probe_jobs");

// A job window reduced to what the header needs: the window, its wait and the header on the main session.
class JobHeaderRefresh : public EditorWindowTest {
protected:
    JobHeaderRefresh() : wait(&window), header(main->osOracle, wait, jobsql::JobColumns::dictionary(), &window)
    {
        header.setJobSql(kJobs);
        window.show();
    }

    void scriptJob()
    {
        server().on(kJobs).returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"LAST_DATE", FieldType::Date},
                                    {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer}},
                                   {{42, "SCOTT", QDateTime(QDate(2024, 3, 1), QTime(7, 0)), "N", "begin x; end;", 0}});
    }

    // Asks for a refresh whose answer is recorded under `name`.
    void ask(const QString& name)
    {
        header.RefreshJob([this, name](const oracle::OracleError& error) { events.append(name + ": " + error.text()); },
                          [this, name] { events.append(name + (header.quJobs->active() ? ": job " + header.jobText() : ": no job")); });
    }

    bool settled()
    {
        return fixtures::processEventsUntil(
            [this] { return !wait.running() && !header.tiRefreshJobs->isActive() && !header.refreshingJobs(); });
    }

    QWidget window;
    WindowWait wait;
    JobHeader header;
    QStringList events;
};

// A refresh asked for while another statement of the window runs waits for the one-shot timer, and what it
// was asked to do next still follows its answer.
TEST_F(JobHeaderRefresh, ARefreshAskedWhileTheWindowWaitsFollowsItsAnswerAfterTheTimer)
{
    scriptJob();
    server().on("begin held; end;").blocksUntilBreak();
    oracle::Query held(main->osOracle);
    held.setSQL("begin held; end;");
    wait.execute(held, [](const oracle::RunAnswer&) {});
    ASSERT_TRUE(server().waitForBlockedCall());

    ask("first");
    EXPECT_TRUE(header.tiRefreshJobs->isActive());
    wait.breakRun();
    ASSERT_TRUE(settled());
    EXPECT_EQ(events, QStringList{"first: job 42"});
    EXPECT_EQ(server().statements().count(kJobs), 1);
}

// Askers served by one refresh: every `then` in the order asked, the error shown once, a Break shown not at all.
TEST_F(JobHeaderRefresh, AskersOfTheSameRefreshAreAnsweredInOrderWithOneBox)
{
    struct Case {
        const char* name;
        std::function<void(oracle::scripted::ScriptedServer&)> script;
        bool breakIt;
        QStringList events;
    };
    const QList<Case> cases = {
        {"rows", [](auto&) {}, false, {"first: job 42", "second: job 42"}},
        {"error", [](auto& server) { server.on(kJobs).fails(942, "table or view does not exist").once(); }, false,
         {"first: ORA-00942: table or view does not exist", "first: no job", "second: no job"}},
        {"break", [](auto& server) { server.on(kJobs).blocksUntilBreak().once(); }, true,
         {"first: no job", "second: no job"}},
    };
    scriptJob();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(server());
        events.clear();
        ask("first");
        ask("second");
        if (c.breakIt) {
            ASSERT_TRUE(server().waitForBlockedCall());
            wait.breakRun();
        }
        ASSERT_TRUE(settled());
        EXPECT_EQ(events, c.events);
    }
}

} // namespace
