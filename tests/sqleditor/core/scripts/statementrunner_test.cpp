#include "sqleditor/core/scripts/statementrunner.h"

#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QList>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Column;

class StatementRunnerTest : public fixtures::ScriptedSessionTest {
protected:
    StatementRunnerTest()
        : runner(*session, {QStringLiteral("SCOTT"), folder.path(), {}, QStringLiteral(" DOESN'T  EXISTS !")})
    {
    }

    QTemporaryDir folder;
    StatementRunner runner;
};

TEST_F(StatementRunnerTest, OutcomesOfPlainStatements)
{
    server->on("create table a (x number)");
    server->on("drop table work").fails(942, "table or view does not exist");
    server->on("drop index i_work").fails(1418, "specified index does not exist");

    const StatementOutcome ok = runner.run(QStringLiteral("create table a\r\n(x number)"));
    EXPECT_EQ(ok.state, "X");
    EXPECT_EQ(ok.error, "NO ERRORS");
    EXPECT_TRUE(ok.done);

    const StatementOutcome failed = runner.run(QStringLiteral("drop table work"));
    EXPECT_EQ(failed.state, "E");
    EXPECT_EQ(failed.error, "ORA-00942: table or view does not exist");
    EXPECT_FALSE(failed.done);

    const StatementOutcome tolerated = runner.run(QStringLiteral("drop index i_work"));
    EXPECT_EQ(tolerated.state, "E");
    EXPECT_TRUE(tolerated.done);
    EXPECT_FALSE(ok.warned || failed.warned || tolerated.warned);
}

TEST_F(StatementRunnerTest, AUnitCreatedWithCompilationErrorsIsExecutedWithItsWarning)
{
    server->onPattern("^create or replace procedure p").compilesWithErrors();
    const StatementOutcome compiled = runner.run(QStringLiteral("create or replace procedure p is begin x; end;"));
    EXPECT_EQ(compiled.state, "X");
    EXPECT_EQ(compiled.error, "ORA-24344: success with compilation error");
    EXPECT_TRUE(compiled.done);
    EXPECT_TRUE(compiled.warned);
}

TEST_F(StatementRunnerTest, PassingErrorsAreRetried)
{
    server->on("begin p.x; end;");
    server->on("begin p.x; end;").fails(4068, "existing state of packages has been discarded").once();
    EXPECT_EQ(runner.run(QStringLiteral("begin p.x; end;")).state, "X");
    EXPECT_EQ(server->statements().size(), 2);

    server->clearCalls();
    server->on("select * from big").fails(1555, "snapshot too old");
    EXPECT_EQ(runner.run(QStringLiteral("select * from big")).state, "E");
    EXPECT_EQ(server->statements().size(), 5);
}

TEST_F(StatementRunnerTest, LostConnectionStopsTheRun)
{
    server->dropConnections();
    EXPECT_THROW(runner.run(QStringLiteral("create table a (x number)")), RunStopped);
}

TEST_F(StatementRunnerTest, KeySwitchDisablesEveryReferencingKeyAndIgnoresFailures)
{
    server->onPattern("from all_constraints fk").returns({{"OWNER"}, {"TABLE_NAME"}, {"CONSTRAINT_NAME"}},
                                                         {{"VESK", "ORDERS", "FK_ORD_T"}, {"RUZIVI", "LINES", "FK_LIN_T"}});
    server->on("alter table \"VESK\".\"ORDERS\" DISABLE constraint \"FK_ORD_T\"").fails(2431, "cannot disable");
    server->on("alter table \"RUZIVI\".\"LINES\" DISABLE constraint \"FK_LIN_T\"");

    const StatementOutcome outcome = runner.run(QStringLiteral("#DISABLE# vesk.a_table_name_over_twenty_chars"));
    EXPECT_EQ(outcome.state, "X");
    EXPECT_TRUE(outcome.done);
    const Call lookup = server->executed().at(0);
    EXPECT_EQ(lookup.binds.value("UPOR"), "VESK");
    EXPECT_EQ(lookup.binds.value("TABELA"), "A_TABLE_NAME_OVER_TWENTY_CHARS");
    EXPECT_EQ(server->statements().size(), 3);
}

TEST_F(StatementRunnerTest, PlsqlFilesRunTrimmedOrFailNamed)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath("Proc"));
    QFile file(folder.filePath("Proc/P1.sql"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("create or replace procedure p1 is\r\nbegin\r\n  null;\r\nend;\r\n/\r\n");
    file.close();
    server->on("create or replace procedure p1 is\nbegin\n  null;\nend;");

    EXPECT_EQ(runner.run(QStringLiteral("#PL/SQL# proc\\p1.sql")).state, "X");

    const StatementOutcome missing = runner.run(QStringLiteral("#PL/SQL# proc\\p2.sql"));
    EXPECT_EQ(missing.state, "E");
    EXPECT_EQ(missing.error, "proc\\p2.sql  DOESN'T  EXISTS !");
    EXPECT_FALSE(missing.done);
}

TEST_F(StatementRunnerTest, OutcomeWrittenBackAndCommittedUnlessTheRowIsHeld)
{
    server->onPattern("for update nowait");
    server->onPattern("update mivo_util.mivo_exs set script_stat");
    runner.writeBack("AAAR1", {"E", "ORA-00942: table or view does not exist", false});
    const Call write = server->executed().at(1);
    EXPECT_EQ(write.binds.value("STAT"), "E");
    EXPECT_EQ(write.binds.value("ERR"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(write.binds.value("RID"), "AAAR1");
    EXPECT_EQ(server->commits(), 1);

    server->onPattern("for update nowait").fails(54, "resource busy and acquire with NOWAIT specified");
    EXPECT_THROW(runner.writeBack("AAAR2", {"X", "NO ERRORS", true}), RunStopped);
    EXPECT_EQ(server->commits(), 1);
}

// A row's steps with calls that answer only when the test lets them: each step starts on the answer of the
// one before. A break stops the row where it is: broken while it runs, the statement's row is not written; broken
// while its outcome is written, the write is rolled back.
TEST_F(StatementRunnerTest, ARowRunsStepByStepOnTheAnswersAndABreakStopsItThere)
{
    server->onPattern("select script_cont from mivo_util.mivo_exs where rowid")
        .returns({{"SCRIPT_CONT"}}, {{"create table a (x number)"}});
    server->on("create table a (x number)");
    server->onPattern("for update nowait");
    server->onPattern("update mivo_util.mivo_exs set script_stat");
    struct Case {
        int brokenStep; // -1: none
        QStringList steps;
        bool stopped;
    };
    const QStringList all{"read", "statement", "lock", "write", "commit"};
    const Case cases[] = {{-1, all, false},
                          {0, {"read"}, true},
                          {1, {"read", "statement"}, true},
                          {3, {"read", "statement", "lock", "write", "rollback"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brokenStep);
        QList<std::function<void()>> queue;
        QStringList steps;
        const auto later = [&](const QString& name, std::function<void()> call, RunnerCalls::Done done) {
            queue.append([&steps, &c, name, call, done] {
                oracle::RunAnswer answer;
                if (steps.size() == c.brokenStep) {
                    answer.error = oracle::OracleError::server(oracle::OracleError::UserCancelled,
                                                               "user requested cancel of current operation");
                    answer.breakPressed = true;
                } else {
                    call();
                }
                steps.append(name);
                done(answer);
            });
        };
        RunnerCalls calls;
        calls.execute = [&](oracle::Query& query, RunnerCalls::Done done) {
            const QString text = query.sqlText();
            const QString name = text.contains("for update") ? "lock" : text.startsWith("select") ? "read" : "write";
            later(name, [&query] { query.execute(); }, std::move(done));
        };
        calls.statement = [&](oracle::Query& query, RunnerCalls::Done done) {
            later("statement", [&query] { query.execute(); }, std::move(done));
        };
        calls.commit = [&](RunnerCalls::Done done) { later("commit", [this] { session->commit(); }, std::move(done)); };
        calls.rollback = [&](RunnerCalls::Done done) { later("rollback", [this] { session->rollback(); }, std::move(done)); };
        runner.setCalls(calls);

        QString shown;
        std::optional<RowResult> result;
        runner.runRow("AAAR1", [&shown](const QString& text) { shown = text; },
                      [&result](const RowResult& ran) { result = ran; });
        while (!queue.isEmpty()) {
            EXPECT_EQ(queue.size(), 1) << "one step at a time";
            queue.takeFirst()();
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(result->stopped.has_value(), c.stopped);
        EXPECT_EQ(result->broken, c.stopped);
        EXPECT_EQ(shown, c.brokenStep == 0 ? QString() : QStringLiteral("create table a (x number)"));
        EXPECT_EQ(result->outcome.state, c.stopped ? QString() : QStringLiteral("X"));
    }
}

TEST_F(StatementRunnerTest, WholeTextReadByRowId)
{
    const QString longText = QString(40000, QLatin1Char('x'));
    server->onPattern("select script_cont from mivo_util.mivo_exs where rowid").answers([&](const Call& call) {
        oracle::scripted::Response response;
        response.columns = {Column{"SCRIPT_CONT", oracle::FieldType::Long}};
        if (call.binds.value("RID") == "AAAR9")
            response.rows.append({longText});
        return response;
    });
    EXPECT_EQ(runner.fullText("AAAR9"), longText);
}

} // namespace
