/*
 * Pins down how the scripted server behaves, driving it through ordinary sessions, queries and
 * data sets. The first tests cover its rules: how a statement finds one, which wins when several
 * match, and how a reply is built from fixed rows, a callback or a generator. The others cover
 * what the server keeps besides rules, such as the transaction state, logon errors and warnings,
 * and calls held until a break. Rules and settings act on calls made after them, so the order of
 * the set-up lines matters.
 */
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/schemaobjects.h"
#include "tests/fixtures/scriptedtest.h"

#include <gtest/gtest.h>

#include <future>

using namespace oracle;
using oracle::scripted::Call;
using oracle::scripted::Response;

namespace {

class ScriptedServerTest : public fixtures::ScriptedSessionTest {
protected:
    // Executes the text in a fresh query on the fixture's session and turns the outcome into a
    // number: 0 for success, otherwise the code of the OracleError. This lets the table-driven
    // tests go on after a refused statement.
    int run(const QString& sql)
    {
        Query query(session.get());
        query.setSQL(sql);
        try {
            query.execute();
        } catch (const OracleError& error) {
            return error.code();
        }
        return 0;
    }
};

} // namespace

TEST_F(ScriptedServerTest, RulesMatchNormalisedTextOrPatterns)
{
    // A plain rule ignores case and spacing but has to match the whole statement, so dual2 finds
    // no answer.
    server->on("SELECT  *\n FROM   Dual");
    // The closing $ refuses the text with a where clause: \w+ stops at the blank after audit_log,
    // where the pattern wants the end.
    server->onPattern("^delete from audit_\\w+$").rowsProcessed(3);
    const struct {
        const char* sql;
        bool answered;
    } cases[] = {
        {"select * from dual", true},
        {"  select *   from DUAL  ", true},
        {"select * from dual2", false},
        {"DELETE FROM AUDIT_LOG", true},
        {"delete from audit_log where 1=1", false},
    };
    QStringList unanswered;
    server->setUnmatchedHandler([&](const QString& sql) { unanswered.append(sql); });
    for (const auto& c : cases)
        EXPECT_EQ(run(c.sql) == 0, c.answered) << c.sql;
    // Unmatched statements are reported in the caller's own case, unlike unusedRules(), which
    // gives rule texts in capitals.
    EXPECT_EQ(unanswered, (QStringList{"select * from dual2", "delete from audit_log where 1=1"}));
    EXPECT_EQ(server->unmatched(), unanswered);
    // Run after the comparisons because it adds another unmatched statement. Having a handler does
    // not make such a statement succeed: it still fails with 20999.
    EXPECT_EQ(run("select * from dual2"), 20999);
}

TEST_F(ScriptedServerTest, OnceRulesAnswerOnceAndLaterRulesFirst)
{
    server->on("select * from t").returns({{"A"}}, {{"always"}});
    // The newest matching rule is tried first. Once this one is used up, the earlier rule answers
    // again, which gives first, always, always.
    server->on("select * from t").returns({{"A"}}, {{"first"}}).once();
    server->on("select * from never");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        Query query(session.get());
        query.setSQL("select * from t");
        query.execute();
        seen.append(query.field(0)->asString());
    }
    EXPECT_EQ(seen, (QStringList{"first", "always", "always"}));
    EXPECT_EQ(server->unusedRules(), QStringList{"SELECT * FROM NEVER"});
}

TEST_F(ScriptedServerTest, CallbacksKeepStateBetweenCalls)
{
    int counter = 0;
    server->on("begin :n := next_number; end;").answers([&](const Call& call) {
        // The variable never gets a value before the first call, yet being declared is enough for
        // it to be among the binds, under its upper-case name.
        EXPECT_TRUE(call.binds.contains("N"));
        Response response;
        response.outValues.insert("N", ++counter);
        return response;
    });
    Query query(session.get());
    query.setSQL("begin :n := next_number; end;");
    query.declareVariable("n", VariableType::Integer);
    query.execute();
    query.execute();
    // The second run overwrites the out value of the first, so the query shows 2.
    EXPECT_EQ(query.getVariable("n"), QVariant(qint64(2)));
}

TEST_F(ScriptedServerTest, TransactionStateFollowsStatementKinds)
{
    // The catch-all has to come first: rules added later take precedence, so the block below still
    // gets its own answer.
    server->onPattern(".*");
    // The text of a PL/SQL block does not tell whether it leaves a transaction open, so the rule
    // states it.
    server->on("begin pck.work; end;").inTransaction(true);
    // The steps share one session and each expects the state left by those before it: the same
    // select gives false at the start and true after the insert.
    const struct {
        const char* sql;
        bool inTransaction;
    } steps[] = {
        {"select * from t", false},
        {"insert into t values (1)", true},
        {"select * from t", true},
        {"commit", false},
        {"select * from t for update", true},
        {"rollback", false},
        {"begin pck.work; end;", true},
        {"alter session set nls_date_format = 'DD.MM.YYYY'", true},
        {"create table x (a number)", false},
    };
    for (const auto& s : steps) {
        run(s.sql);
        EXPECT_EQ(server->inTransaction(), s.inTransaction) << s.sql;
        EXPECT_EQ(session->inTransaction(), s.inTransaction) << s.sql;
    }
    // Only the explicit commit is counted. The create table also ends the transaction, as DDL does
    // in Oracle, without raising this number.
    EXPECT_EQ(server->commits(), 1);
    EXPECT_EQ(server->rollbacks(), 1);
}

TEST_F(ScriptedServerTest, GeneratedRowsAreMadeOnDemand)
{
    // The generator gets a row number counted from zero and must append one cell for each column,
    // in column order.
    server->on("select * from huge").generates({{"N", FieldType::Integer}, {"T"}}, 1000000, [](qint64 row, RowStore& into) {
        into.appendInteger(row);
        into.appendText(u"x");
    });
    DataSet huge(session.get());
    huge.setSQL("select * from huge");
    huge.open();
    // Opening has fetched only the first 100 of the million rows.
    EXPECT_EQ(huge.recordCount(), 100);
    // The data set stands on row 0 after opening, so this lands on the row whose N is 499999.
    huge.moveBy(499999);
    EXPECT_EQ(huge.field(0)->asInteger(), 499999);
}

TEST_F(ScriptedServerTest, LogonErrorsReachTheCaller)
{
    server->setLogonError(OracleError::server(1017, "invalid username/password; logon denied"));
    try {
        session->logOn();
        FAIL() << "logged on";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 1017);
    }
    EXPECT_FALSE(session->connected());
}

TEST_F(ScriptedServerTest, SchemaFixturesAnswerTheirTables)
{
    fixtures::addSchemaRules(*server);
    const struct {
        const char* sql;
        const char* field;
        const char* first;
    } cases[] = {
        {"select * from vesk.isec_users", "USERNAME", "SCOTT"},
        {"select * from VESK.PR107PAR where attr_007 = 'LogDirPath'", "VAL1_107", "/var/log/vesk"},
        {"select * from mivo_util.tarvelosys", "SYSSPREM", "OracleVersion"},
        {"select * from MIVO_UTIL.MIVO_INSTALATIONS order by userIndex", "USER_VESK", "VESK1"},
    };
    for (const auto& c : cases) {
        DataSet data(session.get());
        data.setSQL(c.sql);
        data.open();
        // Reads the row the data set stands on right after opening, so the expected values depend
        // on which row the fixture puts first.
        EXPECT_EQ(data.fieldByName(c.field)->asString(), c.first) << c.sql;
    }
}

TEST_F(ScriptedServerTest, AUnitWithCompilationErrorsSucceedsWithTheWarningAsTheClientGivesIt)
{
    server->onPattern("^create or replace procedure").compilesWithErrors();
    server->on("begin null; end;");
    Query query(session.get());
    query.setSQL(QStringLiteral("create or replace procedure p is begin x; end;"));
    query.execute();
    // Compilation errors do not make execute() throw; they are left as a warning on the query.
    ASSERT_TRUE(query.warning().has_value());
    EXPECT_EQ(query.warning()->code(), 24344);
    EXPECT_EQ(query.warning()->text(), QStringLiteral("ORA-24344: success with compilation error"));
    query.setSQL(QStringLiteral("begin null; end;"));
    query.execute();
    // The warning belongs to the latest execution, so a clean statement clears it.
    EXPECT_FALSE(query.warning().has_value());

    server->setLogonWarning(OracleError::server(28002, QStringLiteral("the password will expire within 7 days")));
    Session warned;
    warned.setDriver(server->driver());
    warned.logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
    ASSERT_TRUE(warned.logonWarning().has_value());
    EXPECT_EQ(warned.logonWarning()->code(), 28002);
    // This session ran its statements before the warning was set and must not pick it up.
    EXPECT_FALSE(session->logonWarning().has_value());
}

TEST_F(ScriptedServerTest, AHeldStatementWaitsOnTheServerUntilItsHoldEndsOrABreak)
{
    server->on("select 1 from dual").returns({{"X", FieldType::Integer}}, {{1}});
    // Needed because the break comes from this thread while the statement is still running on
    // another.
    session->setThreadSafe(true);
    // Held for an hour: only the break can end the call while the test runs.
    server->holdEveryStatement(std::chrono::hours(1));
    for (const char* sql : {"select 1 from dual", "commit"}) {
        // With launch::async the call gets a thread of its own; a deferred one would not start
        // until get(), and nothing would be blocked to break.
        auto running = std::async(std::launch::async, [&] { return run(sql); });
        // The break must not be sent before the call is being held, or there would be nothing for
        // it to interrupt.
        ASSERT_TRUE(server->waitForBlockedCall()) << sql;
        session->breakExecution();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready) << sql;
        EXPECT_EQ(running.get(), OracleError::UserCancelled) << sql;
    }
    EXPECT_EQ(server->commits(), 0) << "a commit broken during its hold never reached the server";

    // A hold that simply runs out lets the statement finish normally, and the session broken twice
    // above still works.
    server->holdEveryStatement(std::chrono::milliseconds(1));
    Query query(session.get());
    query.setSQL("select 1 from dual");
    query.execute();
    EXPECT_EQ(query.field(0)->asInteger(), 1);
    EXPECT_TRUE(session->connected());
}
