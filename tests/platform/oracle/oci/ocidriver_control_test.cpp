#include "standin_fixture.h"

#include <future>

using namespace ocitest;
using oracle::OracleError;
using oracle::StatementKind;

namespace {

class OciBreak : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        logOn();
    }
};

}  // namespace

TEST_F(OciBreak, BreakFromAnotherThreadFailsTheRunningCallAndTheSessionGoesOn)
{
    standin::Result endless;
    endless.blockUntilBreak = true;
    standin::onStatement("dbms_lock.sleep", endless);
    standin::Result dual;
    dual.columns = {{"DUMMY", oracle::oci::SQLT_CHR, 1, 1}};
    dual.rows = {{"X"}};
    standin::onStatement("select", dual);
    auto sleeper = connection->prepare(QStringLiteral("begin dbms_lock.sleep(3600); end;"),
                                       StatementKind::PlSqlBlock);
    auto running = std::async(std::launch::async, [&] {
        try {
            sleeper->execute();
        } catch (const OracleError& error) {
            return error.code();
        }
        return 0;
    });
    standin::waitUntilBlocked();
    connection->breakExecution();
    EXPECT_EQ(running.get(), int(OracleError::UserCancelled));

    auto query = connection->prepare(QStringLiteral("select dummy from dual"), StatementKind::Select);
    query->execute();
    oracle::RowStore store(query->describe());
    EXPECT_EQ(query->fetch(store, 10), 1);
    EXPECT_EQ(store.text(0, 0), QStringLiteral("X"));
    EXPECT_EQ(countOf(standin::calls(), "OCIBreak"), 1);
}

TEST_F(OciBreak, BreakWhileNothingRunsIsKeptForTheNextCallUntilCleared)
{
    // A press while the call is still being handed over: the call stops as it starts, without a round trip.
    connection->breakExecution();
    EXPECT_EQ(countOf(standin::calls(), "OCIBreak"), 0);
    try {
        connection->commit();
        ADD_FAILURE() << "the kept break was dropped";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), int(OracleError::UserCancelled));
    }
    EXPECT_EQ(countOf(standin::calls(), "OCITransCommit"), 0);
    EXPECT_TRUE(connection->ping()); // spent by the call it stopped

    connection->breakExecution();
    connection->clearBreak();
    EXPECT_TRUE(connection->ping());
    EXPECT_EQ(countOf(standin::calls(), "OCIBreak"), 0);
}
