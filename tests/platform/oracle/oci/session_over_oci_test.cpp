#include "standin_fixture.h"

#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <deque>

using namespace ocitest;
using oracle::oci::SQLT_CHR;
using oracle::oci::SQLT_NUM;
using oracle::OracleError;
using oracle::Query;
using oracle::Session;
using oracle::VariableType;

// The access layer's own session and queries, running on the client driver over the stand-in library.
class SessionOverOci : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        session.setDriver(driver);
        session.logOn(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("ORCL"));
    }

    void TearDown() override
    {
        session.logOff();
        StandInTest::TearDown();
    }

    Session session;
};

TEST_F(SessionOverOci, QueryWithABindRunsAndReadsItsRows)
{
    standin::Result emp;
    emp.columns = {{"ENAME", SQLT_CHR, 10, 10}, {"SAL", SQLT_NUM, 22, 0, 7, 2}};
    emp.rows = {{"KING", "5000"}, {"CLARK", "2450.5"}};
    standin::onStatement("from emp where deptno", emp);
    Query query(&session);
    query.setSQL(QStringLiteral("select ename, sal from emp where deptno = :deptno"));
    query.declareVariable(QStringLiteral("deptno"), VariableType::Integer);
    query.setVariable(QStringLiteral("deptno"), 10);
    query.execute();
    EXPECT_EQ(query.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("KING"));
    query.next();
    EXPECT_DOUBLE_EQ(query.fieldByName(QStringLiteral("SAL"))->asFloat(), 2450.5);
    query.next();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(standin::executions()[0].bind(":DEPTNO")->value, "10");
}

TEST_F(SessionOverOci, DmlBindsAreSizedToTheirValues)
{
    standin::Result updated;
    updated.rowsProcessed = 2;
    standin::onStatement("update emp", updated);
    Query query(&session);
    query.setSQL(QStringLiteral("update emp set job = :job where deptno = :deptno"));
    query.declareVariable(QStringLiteral("job"), VariableType::String);
    query.declareVariable(QStringLiteral("deptno"), VariableType::Integer);
    query.setVariable(QStringLiteral("job"), QStringLiteral("CLERK"));
    query.setVariable(QStringLiteral("deptno"), 20);
    query.execute();
    EXPECT_EQ(query.rowsProcessed(), 2);
    EXPECT_TRUE(session.inTransaction());
    // A VARCHAR2 bind wider than 4000 bytes would reach plain SQL as a LONG.
    EXPECT_EQ(standin::executions()[0].bind(":JOB")->capacity, 5);
    EXPECT_EQ(query.getVariable(QStringLiteral("job")), QVariant(QStringLiteral("CLERK")));
    session.rollback();
}

TEST_F(SessionOverOci, InsertReturnsTheRowIdOfTheNewRow)
{
    standin::Result inserted;
    inserted.rowsProcessed = 1;
    inserted.outs[":RID"] = "AAAR3sAAEAAAACXAAB";
    standin::onStatement("insert into dept", inserted);
    Query query(&session);
    query.setSQL(QStringLiteral("insert into dept (dname) values (:dname) returning rowid into :rid"));
    query.declareVariable(QStringLiteral("dname"), VariableType::String);
    query.declareVariable(QStringLiteral("rid"), VariableType::String);
    query.setVariable(QStringLiteral("dname"), QStringLiteral("RESEARCH"));
    query.execute();
    EXPECT_EQ(query.getVariable(QStringLiteral("rid")), QVariant(QStringLiteral("AAAR3sAAEAAAACXAAB")));
    session.rollback();
}

TEST_F(SessionOverOci, ServerOutputLinesAreReadUntilTheBufferIsEmpty)
{
    auto waiting = std::make_shared<std::deque<std::string>>(std::deque<std::string>{"first", "", "Šest"});
    standin::onStatement("dbms_output.enable", standin::Result{});
    standin::Result getLine;
    getLine.action = [waiting](standin::Execution& e) {
        if (waiting->empty()) {
            e.answer.outs[":LINE"] = std::nullopt;
            e.answer.outs[":STATUS"] = "1";
            return;
        }
        e.answer.outs[":LINE"] = waiting->front().empty() ? standin::Value() : standin::Value(waiting->front());
        e.answer.outs[":STATUS"] = "0";
        waiting->pop_front();
    };
    standin::onStatement("dbms_output.get_line", getLine);
    session.enableServerOutput(100000);
    EXPECT_EQ(standin::executions()[0].bind(":BUFFER_SIZE")->value, "100000");
    EXPECT_EQ(session.serverOutputLines(), (QStringList{"first", "", QStringLiteral("Šest")}));
}

TEST_F(SessionOverOci, ParseErrorPointsAtTheLineAndColumnOfTheFailingToken)
{
    standin::Result failing;
    failing.errorCode = 942;
    failing.errorMessage = "table or view does not exist";
    failing.errorOffset = int(std::string("select *\n  from ").size());
    standin::onStatement("from nothing", failing);
    Query query(&session);
    query.setSQL(QStringList{QStringLiteral("select *"), QStringLiteral("  from nothing")});
    EXPECT_THROW(query.execute(), OracleError);
    EXPECT_EQ(query.errorLine(), 2);
    EXPECT_EQ(query.errorPosition(), 8);
}
