#include "standin_fixture.h"

#include <cstdio>

using namespace ocitest;
using oracle::OracleError;
using oracle::oci::OCI_HTYPE_ERROR;

namespace {

class OciLogon : public StandInTest {};

std::string attrs(const char* call, int credentials, int mode)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s cred=%d mode=%d", call, credentials, mode);
    return line;
}

}  // namespace

TEST_F(OciLogon, AttachesBeginsEndsAndDetachesInOrderAndFreesEveryHandle)
{
    logOn();
    EXPECT_EQ(standin::environmentMode(), oracle::oci::OCI_THREADED | oracle::oci::OCI_OBJECT);
    EXPECT_EQ(standin::environmentCharset(), oracle::oci::CHARSET_AL32UTF8);
    EXPECT_EQ(standin::environmentNcharset(), oracle::oci::CHARSET_AL32UTF8);
    EXPECT_EQ(connection->serverVersion(),
              QStringLiteral("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"));
    EXPECT_TRUE(connection->ping());
    connection->logOff();
    EXPECT_TRUE(inOrder(standin::calls(), {"OCIServerAttach orcl mode=0", "OCIHandleAlloc type=3",
                                           "OCIHandleAlloc type=9", attrs("OCISessionBegin", 1, 0),
                                           "OCIServerVersion", "OCIPing", "OCISessionEnd", "OCIServerDetach"}));
    // One error handle for the calls, a second one for breaks from other threads.
    EXPECT_EQ(countOf(standin::calls(), "OCIHandleAlloc type=2"), 2);
    EXPECT_EQ(liveHandlesOfAllTypes(), 0);
    EXPECT_FALSE(connection->ping());
}

TEST_F(OciLogon, SysdbaAndOperatingSystemAuthentication)
{
    struct Case {
        QString user;
        QString password;
        bool sysdba;
        std::string begin;
    };
    for (const Case& c : {Case{"scott", "tiger", true, attrs("OCISessionBegin", 1, 2)},
                          Case{"", "", true, attrs("OCISessionBegin", 2, 2)},
                          Case{"", "", false, attrs("OCISessionBegin", 2, 0)}}) {
        standin::reset();
        auto session = driver->logOn({c.user, c.password, QStringLiteral("ORCL"), c.sysdba});
        EXPECT_TRUE(inOrder(standin::calls(), {c.begin})) << c.begin;
        session->logOff();
    }
}

TEST_F(OciLogon, FailedLogonRaisesTheServerErrorAndLeavesNothingAllocated)
{
    struct Case {
        QString password;
        QString database;
        int code;
        QString text;
    };
    for (const Case& c :
         {Case{"wrong", "ORCL", 1017, "ORA-01017: invalid username/password; logon denied"},
          Case{"tiger", "NOWHERE", 12154, "ORA-12154: TNS:could not resolve the connect identifier specified"}}) {
        try {
            driver->logOn({QStringLiteral("scott"), c.password, c.database, false});
            ADD_FAILURE() << "logon succeeded";
        } catch (const OracleError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.text(), c.text);
        }
        EXPECT_EQ(liveHandlesOfAllTypes(), 0);
    }
}

TEST_F(OciLogon, LogOffRollsBackOpenWorkAndReleasesStatementsStillAlive)
{
    standin::onStatement("update emp", standin::Result{});
    logOn();
    auto update = connection->prepare(QStringLiteral("update emp set sal = sal"), oracle::StatementKind::Dml);
    update->execute();
    EXPECT_TRUE(connection->inTransaction());
    connection->logOff();
    // The stand-in flags a session ended while a prepared statement is alive; the rollback comes first.
    EXPECT_TRUE(inOrder(standin::calls(), {"OCITransRollback", "OCIStmtRelease", "OCISessionEnd"}));
    EXPECT_EQ(countOf(standin::calls(), "OCITransCommit"), 0);
    try {
        update->execute();
        ADD_FAILURE() << "a statement of a closed connection ran";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::NotLoggedOn);
    }
    update.reset();
    EXPECT_EQ(countOf(standin::calls(), "OCIStmtRelease"), 1);
}

TEST_F(OciLogon, CommitAndRollbackEndTheTransaction)
{
    standin::onStatement("delete from emp", standin::Result{});
    logOn();
    auto remove = connection->prepare(QStringLiteral("delete from emp"), oracle::StatementKind::Dml);
    EXPECT_FALSE(connection->inTransaction());
    remove->execute();
    EXPECT_TRUE(connection->inTransaction());
    connection->commit();
    EXPECT_FALSE(connection->inTransaction());
    remove->execute();
    connection->rollback();
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_TRUE(inOrder(standin::calls(), {"OCIStmtExecute iters=1", "OCITransCommit", "OCIStmtExecute iters=1",
                                           "OCITransRollback"}));
}

TEST_F(OciLogon, LostConnectionFailsPingAndReportsTheLostCode)
{
    standin::onStatement("select", standin::Result{});
    logOn();
    standin::loseConnection(3113, "end-of-file on communication channel");
    EXPECT_FALSE(connection->ping());
    auto query = connection->prepare(QStringLiteral("select 1 from dual"), oracle::StatementKind::Select);
    try {
        query->execute();
        ADD_FAILURE() << "execute succeeded on a lost connection";
    } catch (const OracleError& error) {
        EXPECT_TRUE(error.isConnectionLost()) << error.text().toStdString();
    }
    query.reset();
    connection->logOff();
}

TEST_F(OciLogon, AKilledSessionIsLostAndLogsOffWithoutAnError)
{
    standin::onStatement("update emp", standin::Result{});
    standin::onStatement("select", standin::Result{});
    logOn();
    auto update = connection->prepare(QStringLiteral("update emp set sal = sal"), oracle::StatementKind::Dml);
    update->execute();
    standin::killSession();
    auto query = connection->prepare(QStringLiteral("select 1 from dual"), oracle::StatementKind::Select);
    try {
        query->execute();
        ADD_FAILURE() << "execute succeeded on a killed session";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::SessionKilled);
        EXPECT_TRUE(error.isConnectionLost());
    }
    EXPECT_NO_THROW(connection->logOff());
    // The server has ended the session: nothing is rolled back or ended on a dead connection.
    EXPECT_EQ(countOf(standin::calls(), "OCITransRollback"), 0);
    EXPECT_EQ(countOf(standin::calls(), "OCISessionEnd"), 0);
    EXPECT_EQ(countOf(standin::calls(), "OCIServerDetach"), 1);
}

TEST_F(OciLogon, LogOffOfASessionKilledUnnoticedDoesNotRaise)
{
    standin::onStatement("update emp", standin::Result{});
    logOn();
    connection->prepare(QStringLiteral("update emp set sal = sal"), oracle::StatementKind::Dml)->execute();
    standin::killSession();
    // The rollback meets ORA-00028, the end of the session ORA-01012: neither is an error of the log-off.
    EXPECT_NO_THROW(connection->logOff());
    EXPECT_EQ(countOf(standin::calls(), "OCITransRollback"), 1);
    EXPECT_FALSE(connection->ping());
}

TEST_F(OciLogon, AnyErrorAfterWhichTheServerConnectionIsGoneCountsAsLost)
{
    standin::onStatement("select", standin::Result{});
    logOn();
    standin::loseConnection(3106, "fatal two-task communication protocol error");
    auto query = connection->prepare(QStringLiteral("select 1 from dual"), oracle::StatementKind::Select);
    try {
        query->execute();
        ADD_FAILURE() << "execute succeeded on a broken connection";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 3106);
        EXPECT_TRUE(error.isConnectionLost());
    }
    query.reset();
    EXPECT_NO_THROW(connection->logOff());
}
