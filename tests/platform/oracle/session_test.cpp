#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/rowstore.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

using namespace oracle;
using oracle::scripted::Call;

namespace {

class SessionTest : public fixtures::ScriptedSessionTest {};

} // namespace

TEST(SessionLogon, FailsClearlyWithoutADriver)
{
    setDefaultDriver(nullptr);
    Session session;
    try {
        session.logOn("scott", "tiger", "PROD");
        FAIL() << "logged on without a driver";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.text(), "No Oracle driver is available to log on to PROD");
    }
    EXPECT_FALSE(session.connected());
}

TEST(SessionLogon, UsesTheDefaultDriverAndPassesTheLogon)
{
    auto server = scripted::ScriptedServer::create();
    setDefaultDriver(server->driver());
    {
        Session session;
        session.setConnectAs(Session::ConnectAs::SysDba);
        session.logOn("sys", "pw", "PROD");
        EXPECT_TRUE(session.connected());
    }
    setDefaultDriver(nullptr);
    const QList<Call> calls = server->calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].kind, Call::Kind::LogOn);
    EXPECT_EQ(calls[0].binds.value("USER"), QVariant("sys"));
    EXPECT_EQ(calls[0].binds.value("DATABASE"), QVariant("PROD"));
    EXPECT_EQ(calls[0].binds.value("SYSDBA"), QVariant(true));
    EXPECT_EQ(calls[1].kind, Call::Kind::LogOff);
}

TEST_F(SessionTest, TransactionFollowsDmlCommitAndRollback)
{
    server->on("update t set a = 1").rowsProcessed(1);
    Query query(session.get());
    query.setSQL("update t set a = 1");
    EXPECT_FALSE(session->inTransaction());
    query.execute();
    EXPECT_TRUE(session->inTransaction());
    session->commit();
    EXPECT_FALSE(session->inTransaction());
    query.execute();
    session->rollback();
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(server->commits(), 1);
    EXPECT_EQ(server->rollbacks(), 1);
}

TEST_F(SessionTest, LostConnectionCodesLeaveTheSessionDisconnected)
{
    const struct {
        int code;
        bool lost;
    } cases[] = {{3113, true}, {3114, true}, {3135, true}, {942, false}, {1013, false}};
    for (const auto& c : cases) {
        if (!session->connected())
            session->logOn();
        server->on("select * from x").fails(c.code, "failure").once();
        Query query(session.get());
        query.setSQL("select * from x");
        try {
            query.execute();
            ADD_FAILURE() << "no error for " << c.code;
        } catch (const OracleError& error) {
            EXPECT_EQ(error.code(), c.code);
        }
        EXPECT_EQ(session->connected(), !c.lost) << c.code;
    }
}

TEST_F(SessionTest, BreakFromAnotherThreadCancelsTheRunningCallOnly)
{
    server->on("begin long_job; end;").blocksUntilBreak();
    server->on("select 1 from dual").returns({{"X", FieldType::Integer}}, {{1}});
    session->setThreadSafe(true);
    session->breakExecution(); // nothing runs: no effect on the next call

    auto running = std::async(std::launch::async, [&] {
        Query query(session.get());
        query.setSQL("begin long_job; end;");
        try {
            query.execute();
        } catch (const OracleError& error) {
            return error.code();
        }
        return 0;
    });
    ASSERT_TRUE(server->waitForBlockedCall());
    session->breakExecution();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(running.get(), OracleError::UserCancelled);

    EXPECT_TRUE(session->connected());
    Query query(session.get());
    query.setSQL("select 1 from dual");
    query.execute();
    EXPECT_EQ(query.field(0)->asInteger(), 1);
    EXPECT_EQ(server->breaks(), 2);
}

TEST_F(SessionTest, CallTimeLimitEndsAHeldCallAndOnlyWithinItsScope)
{
    server->on("select * from v$session").blocksUntilBreak();
    server->on("select 1 from dual").returns({{"X", FieldType::Integer}}, {{1}});
    Query held(session.get());
    held.setSQL("select * from v$session");
    {
        CallTimeLimit limit(*session, 50);
        try {
            held.execute();
            ADD_FAILURE() << "the held call returned";
        } catch (const OracleError& error) {
            EXPECT_EQ(error.code(), OracleError::UserCancelled);
            EXPECT_TRUE(error.text().contains("limit of 50 ms")) << error.text().toStdString();
        }
        // A quick call under the limit is not broken afterwards.
        Query quick(session.get());
        quick.setSQL("select 1 from dual");
        quick.execute();
        EXPECT_EQ(quick.field(0)->asInteger(), 1);
    }
    EXPECT_EQ(session->callTimeLimit(), 0);
    EXPECT_EQ(server->breaks(), 1);
    EXPECT_TRUE(session->connected());
}

TEST_F(SessionTest, ABreakStopsOnlyTheDataSetItWasMeantFor)
{
    // Two windows read every row of their own select on one session; one is broken between two of its
    // fetches while the other reads on: only the broken one stops, and the session goes on.
    server->on("select n from mine").generates({{"N", FieldType::Integer}}, 100'000,
                                                [](qint64 row, RowStore& into) { into.appendInteger(row); });
    DataSet mine(session.get());
    mine.setSQL("select n from mine");
    mine.open();
    ASSERT_TRUE(mine.canFetchMore());
    server->on("select n from other").generates({{"N", FieldType::Integer}}, 1'000,
                                                 [&](qint64 row, RowStore& into) {
                                                     if (row == 250)
                                                         mine.breakExecution();
                                                     into.appendInteger(row);
                                                 });
    DataSet other(session.get());
    other.setSQL("select n from other");
    other.setQueryAllRecords(true);
    other.open();
    EXPECT_EQ(other.recordCount(), 1'000);
    try {
        mine.fetchAll();
        ADD_FAILURE() << "the broken data set read on";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::UserCancelled);
    }
    EXPECT_FALSE(mine.canFetchMore());
    mine.close();
    mine.open(); // the break was spent by the call it stopped
    EXPECT_TRUE(mine.active());
}

TEST_F(SessionTest, ABreakBeforeTheCallIsKeptUntilACallSpendsItOrItIsCleared)
{
    server->on("begin job; end;").rowsProcessed(0);
    Query query(session.get());
    query.setSQL("begin job; end;");
    query.breakExecution(); // pressed after the run started, before the statement reached the server
    try {
        query.execute();
        ADD_FAILURE() << "the kept break was dropped";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::UserCancelled);
    }
    EXPECT_TRUE(server->statements().isEmpty());
    query.execute();
    query.breakExecution();
    query.clearBreak();
    query.execute();
    EXPECT_EQ(server->statements().size(), 2);
}

namespace {

// Runs `sql` on a thread of its own as `runningIn` does; the result is the error code (0: none).
std::future<int> runOnWorker(Query& query, const QString& sql, const QString& runningIn)
{
    query.setSQL(sql);
    return std::async(std::launch::async, [&query, runningIn] {
        RunningIn name(runningIn);
        try {
            query.execute();
        } catch (const OracleError& error) {
            return error.code();
        }
        return 0;
    });
}

} // namespace

TEST_F(SessionTest, TheUserInterfaceNeverWaitsForAnotherThreadsCall)
{
    server->on("begin long_job; end;").blocksUntilBreak();
    server->on("select 1 from dual").returns({{"X", FieldType::Integer}}, {{1}});
    session->setThreadSafe(true);
    Query worker(session.get());
    std::future<int> running = runOnWorker(worker, "begin long_job; end;", "WorkSheet (SCOTT@PROD)");
    while (server->statements().isEmpty())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(session->busyElsewhere());

    Query query(session.get());
    query.setSQL("select 1 from dual");
    const std::function<void()> calls[] = {[&] { query.execute(); }, [&] { (void)session->inTransaction(); },
                                           [&] { session->commit(); }};
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "the user-interface thread waited for the worker";
        } catch (const OracleError& error) {
            EXPECT_TRUE(error.isSessionBusy());
            EXPECT_EQ(error.text(), "A statement is running in WorkSheet (SCOTT@PROD); wait for it or break it.");
        }
    }
    EXPECT_EQ(server->breaks(), 0);

    worker.breakExecution();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(running.get(), OracleError::UserCancelled);
    EXPECT_FALSE(session->busyElsewhere());
    query.execute();
    EXPECT_EQ(query.field(0)->asInteger(), 1);
}

TEST_F(SessionTest, WorkersQueueAndABreakReachesOnlyTheQueryItWasMeantFor)
{
    server->on("begin long_job; end;").blocksUntilBreak();
    server->on("begin short_job; end;").rowsProcessed(0);
    QStringList faults;
    server->setUnmatchedHandler([&](const QString& problem) { faults.append(problem); });
    session->setThreadSafe(true);
    Query first(session.get());
    std::future<int> running = runOnWorker(first, "begin long_job; end;", "WorkSheet (SCOTT@PROD)");
    while (server->statements().isEmpty())
        QThread::yieldCurrentThread();

    // The second worker queues behind the first; its break stops it, waiting or not, and not the first.
    Query second(session.get());
    std::future<int> queued = runOnWorker(second, "begin short_job; end;", "WorkSheet (SCOTT@PROD) 2");
    second.breakExecution();
    ASSERT_EQ(queued.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(queued.get(), OracleError::UserCancelled);
    EXPECT_EQ(running.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(server->breaks(), 0);

    // A third worker waits for the first to end, then runs.
    Query third(session.get());
    std::future<int> later = runOnWorker(third, "begin short_job; end;", "WorkSheet (SCOTT@PROD) 3");
    first.breakExecution();
    EXPECT_EQ(running.get(), OracleError::UserCancelled);
    EXPECT_EQ(later.get(), 0);
    EXPECT_EQ(server->statements(), (QStringList{"begin long_job; end;", "begin short_job; end;"}));
    EXPECT_TRUE(faults.isEmpty());
}

TEST_F(SessionTest, ServerOutputIsReadOnlyWhenEnabled)
{
    server->on("begin report; end;").serverOutput({"first line", "", "third"});
    Query query(session.get());
    query.setSQL("begin report; end;");
    query.execute();
    EXPECT_TRUE(session->serverOutputLines().isEmpty());
    session->enableServerOutput(100000);
    EXPECT_EQ(server->executed().last().binds.value("BUFFER_SIZE"), QVariant(qint64(100000)));
    query.execute();
    EXPECT_EQ(session->serverOutputLines(), (QStringList{"first line", "", "third"}));
    EXPECT_TRUE(session->serverOutputLines().isEmpty());
    session->disableServerOutput();
    query.execute();
    EXPECT_TRUE(session->serverOutputLines().isEmpty());
}

TEST_F(SessionTest, ServerVersionAndMajorVersion)
{
    const struct {
        const char* banner;
        int major;
    } cases[] = {
        {"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production", 19},
        {"Oracle9i Enterprise Edition Release 9.2.0.1.0 - Production", 9},
        {"Oracle Database 23ai Free, Release 23.0.0.0.0", 23},
        {"Personal Oracle 8.1.7", 8},
    };
    for (const auto& c : cases) {
        server->setServerVersion(c.banner);
        session->logOn(); // the banner is read once per logon
        EXPECT_EQ(session->serverVersion(), c.banner);
        EXPECT_EQ(session->serverMajorVersion(), c.major) << c.banner;
    }
}

TEST_F(SessionTest, CloneLogsOnAgainAndKeepsItsOwnTransaction)
{
    std::unique_ptr<Session> second = session->clone();
    ASSERT_TRUE(second->connected());
    EXPECT_EQ(second->logonUsername(), "SCOTT");
    server->on("insert into t values (1)").rowsProcessed(1);
    Query query(second.get());
    query.setSQL("insert into t values (1)");
    query.execute();
    EXPECT_TRUE(second->inTransaction());
    EXPECT_FALSE(session->inTransaction());

    query.setSession(session.get()); // re-bound queries run on the other session
    query.execute();
    EXPECT_EQ(server->executed().at(0).connection, 2);
    EXPECT_EQ(server->executed().at(1).connection, 1);
}

TEST_F(SessionTest, CheckConnectionNoticesALostServer)
{
    EXPECT_TRUE(session->checkConnection());
    server->dropConnections();
    EXPECT_FALSE(session->checkConnection());
    EXPECT_FALSE(session->connected());
    Query query(session.get());
    query.setSQL("select * from dual");
    try {
        query.execute();
        FAIL() << "ran without a connection";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::NotLoggedOn);
    }
}

TEST_F(SessionTest, ThreadSafeModeQueuesWorkerCallsAndWithoutItTheyMeetOnTheConnection)
{
    server->on("begin long_job; end;").blocksUntilBreak();
    server->on("begin short_job; end;");
    QStringList faults;
    server->setUnmatchedHandler([&](const QString& problem) { faults.append(problem); });
    // Both queries are made here; only their calls run on the workers.
    auto runBoth = [&] {
        Query held(session.get());
        held.setSQL("begin long_job; end;");
        Query second(session.get());
        second.setSQL("begin short_job; end;");
        auto first = std::async(std::launch::async, [&] {
            try {
                held.execute();
            } catch (const OracleError&) {
            }
        });
        EXPECT_TRUE(server->waitForBlockedCall());
        auto other = std::async(std::launch::async, [&] {
            try {
                second.execute();
            } catch (const OracleError&) {
            }
        });
        if (!session->threadSafe())
            other.get(); // it reached the connection while the first call is still held there
        session->breakExecution();
        first.get();
        if (other.valid())
            other.get();
    };
    session->setThreadSafe(true);
    runBoth();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(server->statements().mid(server->statements().size() - 2),
              (QStringList{"begin long_job; end;", "begin short_job; end;"}));

    session->setThreadSafe(false);
    runBoth();
    EXPECT_EQ(faults, QStringList{"two calls at once on one connection: begin short_job; end;"});
}
