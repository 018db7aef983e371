#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/rowstore.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"

#include <QThread>

#include <gtest/gtest.h>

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
    while (server->statements().isEmpty())
        QThread::msleep(1);
    QThread::msleep(20);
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

TEST_F(SessionTest, ABreakBetweenTwoFetchesStopsFetchingEveryRow)
{
    // The break arrives while the rows are read, between two calls, as a Break button pressed during a
    // long fetch does: the open fails as cancelled and the session goes on.
    server->on("select n from big").generates({{"N", FieldType::Integer}}, 1'000'000,
                                               [this](qint64 row, RowStore& into) {
                                                   if (row == 250)
                                                       session->breakExecution();
                                                   into.appendInteger(row);
                                               });
    server->on("select 1 from dual").returns({{"X", FieldType::Integer}}, {{1}});
    DataSet rows(session.get());
    rows.setSQL("select n from big");
    rows.setQueryAllRecords(true);
    try {
        rows.open();
        ADD_FAILURE() << "the fetch ran to the end";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::UserCancelled);
    }
    EXPECT_FALSE(rows.active());
    Query query(session.get());
    query.setSQL("select 1 from dual");
    query.execute();
    EXPECT_EQ(query.field(0)->asInteger(), 1);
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

TEST_F(SessionTest, ThreadSafeModeSerialisesCallsFromSeveralThreads)
{
    server->on("begin slow; end;").answers([](const Call&) {
        QThread::msleep(30);
        return scripted::Response{};
    });
    QStringList faults;
    server->setUnmatchedHandler([&](const QString& problem) { faults.append(problem); });
    auto runTogether = [&] {
        auto other = std::async(std::launch::async, [&] {
            Query query(session.get());
            query.setSQL("begin slow; end;");
            query.execute();
        });
        Query query(session.get());
        query.setSQL("begin slow; end;");
        QThread::msleep(5);
        try {
            query.execute();
        } catch (const OracleError&) {
        }
        try {
            other.get();
        } catch (const OracleError&) {
        }
    };
    session->setThreadSafe(true);
    runTogether();
    EXPECT_TRUE(faults.isEmpty());
    session->setThreadSafe(false); // the scripted server notices the overlap
    runTogether();
    EXPECT_EQ(faults, QStringList{"two calls at once on one connection: begin slow; end;"});
}
