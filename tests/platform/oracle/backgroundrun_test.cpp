#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace oracle;
using oracle::scripted::Call;
using oracle::scripted::Response;

namespace {

class BackgroundRunThreads : public fixtures::ScriptedSessionTest {
protected:
    BackgroundRunThreads() { session->setThreadSafe(true); }

    // Processes the window's events until the run has handed over its answer (or dropped it).
    static bool settled(const BackgroundRun& run)
    {
        const QDeadlineTimer deadline(10'000);
        while (run.running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !run.running();
    }

    std::optional<RunAnswer> answer;
    int answers = 0;
    BackgroundRun::Done record()
    {
        return [this](const RunAnswer& a) {
            answer = a;
            ++answers;
        };
    }
};

} // namespace

TEST_F(BackgroundRunThreads, TheSelectRunsOnAWorkerAndTheDataSetTakesItsRowsOnTheWindowsThread)
{
    std::thread::id ranOn;
    server->on("select n from t where n > :low").answers([&](const Call& call) {
        ranOn = std::this_thread::get_id();
        Response response;
        response.columns = {{"N", FieldType::Integer}};
        for (qint64 n = call.binds.value("LOW").toLongLong() + 1; n <= 250; ++n)
            response.rows.append(oracle::scripted::Row{n});
        return response;
    });
    QObject window;
    DataSet list(session.get(), &window);
    list.setSQL("select n from t where n > :low");
    list.declareVariable("low", VariableType::Integer);
    list.setVariable("low", 10);
    int opened = 0;
    QObject::connect(&list, &DataSet::afterOpen, &window, [&] { ++opened; });

    auto run = BackgroundRun::open(list, &window, record());
    EXPECT_FALSE(list.active()) << "the rows arrive on the window's thread, not beside it";
    ASSERT_TRUE(settled(*run));

    EXPECT_NE(ranOn, std::this_thread::get_id());
    ASSERT_EQ(answers, 1);
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(list.recordCount(), 100); // the first read buffer; the rest is fetched as the grid scrolls
    EXPECT_EQ(list.fieldByName("N")->asInteger(), 11);
    list.last();
    EXPECT_EQ(list.recordCount(), 240);
    EXPECT_EQ(list.fieldByName("N")->asInteger(), 250);
    list.refresh(); // the data set reopens as if it had opened the statement itself
    EXPECT_EQ(server->statements().size(), 2);
}

TEST_F(BackgroundRunThreads, AStatementHandsBackItsOutValuesRowsAndErrorPosition)
{
    server->on("begin :total := pay(:who); end;").out("TOTAL", "12.50");
    server->on("update emp set sal = sal where deptno = 10").rowsProcessed(3);
    server->on("delete from emp where bad column").fails(904, "invalid identifier", 22);
    QObject window;
    Query block(session.get(), &window);
    block.setSQL("begin :total := pay(:who); end;");
    block.declareVariable("total", VariableType::Number);
    block.declareVariable("who", VariableType::String);
    block.setVariable("who", "KING");
    auto run = BackgroundRun::execute(block, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(block.getVariable("total").toString(), "12.5");

    Query dml(session.get(), &window);
    dml.setSQL("update emp set sal = sal where deptno = 10");
    run = BackgroundRun::execute(dml, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_EQ(dml.rowsProcessed(), 3);

    // A unit created with compilation errors succeeds with the server's warning, which the query keeps; the
    // next run without one clears it.
    server->on("create procedure p is begin x; end;").compilesWithErrors();
    Query ddl(session.get(), &window);
    ddl.setSQL("create procedure p is begin x; end;");
    run = BackgroundRun::execute(ddl, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(answer->failed());
    ASSERT_TRUE(ddl.warning().has_value());
    EXPECT_EQ(ddl.warning()->code(), 24344);
    ddl.setSQL("update emp set sal = sal where deptno = 10");
    run = BackgroundRun::execute(ddl, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(ddl.warning().has_value());

    dml.setSQL("delete from emp where bad column");
    run = BackgroundRun::execute(dml, &window, record());
    ASSERT_TRUE(settled(*run));
    ASSERT_TRUE(answer->failed());
    EXPECT_FALSE(answer->broken());
    EXPECT_EQ(answer->error->code(), 904);
    EXPECT_EQ(dml.errorLine(), 1);
    EXPECT_EQ(dml.errorPosition(), 23);
    EXPECT_EQ(answers, 5);
}

TEST(RunCopies, ACopysVariablesChangeApartFromTheOriginals)
{
    // A background run's copy writes its OUT values and cursor targets into its own variables on the
    // worker; the window's query keeps its own until the answer hands them over.
    Variables original;
    original.declare("total", VariableType::Integer);
    original.setValue("total", 1);
    original.declare("curs", VariableType::Cursor);
    Variables copy = original;
    copy.setValue("total", 2);
    copy.find("total")->value = 3;
    DataSet other(nullptr);
    copy.setCursor("curs", &other);
    EXPECT_EQ(original.value("total").toLongLong(), 1);
    EXPECT_EQ(original.cursor("curs"), nullptr);
    EXPECT_EQ(copy.value("total").toLongLong(), 3);
}

TEST_F(BackgroundRunThreads, ACursorVariableOpensItsDataSetOnTheWindowsThread)
{
    server->on("begin pck.list(:kind, :curs); end;")
        .cursor("CURS", {{"N", FieldType::Integer}, {"NAME"}}, {{1, "ONE"}, {2, "TWO"}});
    QObject window;
    DataSet rows(session.get(), &window);
    int opened = 0;
    QObject::connect(&rows, &DataSet::afterOpen, &window, [&] { ++opened; });
    Query block(session.get(), &window);
    block.setSQL("begin pck.list(:kind, :curs); end;");
    block.declareVariable("kind", VariableType::String);
    block.setVariable("kind", "A");
    block.setCursorVariable("curs", &rows);

    auto run = BackgroundRun::execute(block, &window, record());
    EXPECT_FALSE(rows.active()) << "the cursor arrives on the window's thread";
    ASSERT_TRUE(settled(*run));
    ASSERT_FALSE(answer->failed()) << answer->error->text().toStdString();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(rows.active());
    EXPECT_EQ(rows.recordCount(), 2);
    rows.last();
    EXPECT_EQ(rows.fieldByName("NAME")->asString(), "TWO");

    // A failing run leaves the data set closed; a later run opens it again.
    server->on("begin pck.list(:kind, :curs); end;").once().fails(4068, "existing state of packages has been discarded");
    run = BackgroundRun::execute(block, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_TRUE(answer->failed());
    EXPECT_FALSE(rows.active());
}

TEST_F(BackgroundRunThreads, BreakStopsTheHeldStatementAndASecondPressDoesNothing)
{
    server->on("delete from audit_log").rowsProcessed(7);
    server->on("delete from audit_log").blocksUntilBreak().once(); // the later rule answers first
    QObject window;
    Query purge(session.get(), &window);
    purge.setSQL("delete from audit_log");
    auto run = BackgroundRun::execute(purge, &window, record());
    ASSERT_TRUE(server->waitForBlockedCall());
    run->breakRun();
    run->breakRun();
    ASSERT_TRUE(settled(*run));
    run->breakRun(); // after the end
    ASSERT_TRUE(answer->broken());
    EXPECT_EQ(server->breaks(), 1);
    EXPECT_EQ(server->statements(), QStringList{"delete from audit_log"}) << "nothing ran again";

    // The session and the query go on: the next run is not stopped by a press of the last one.
    run = BackgroundRun::execute(purge, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(purge.rowsProcessed(), 7);
}

TEST_F(BackgroundRunThreads, ABreakWhileTheCallIsHandedToTheServerStopsItAsItStarts)
{
    // The call lock is taken for the statement and its own break flag already looked at, but the call has
    // not reached the server: a press now is kept for this call and the statement never runs.
    server->on("delete from audit_log").rowsProcessed(7);
    Query purge(session.get());
    purge.setSQL("delete from audit_log");
    {
        CallLock handover = session->lockCalls(&purge);
        purge.breakExecution();
        purge.clearBreak(); // what the call's start has already done with the flag
        try {
            purge.execute();
            ADD_FAILURE() << "the press while the call was handed over was dropped";
        } catch (const OracleError& error) {
            EXPECT_EQ(error.code(), OracleError::UserCancelled);
        }
    }
    EXPECT_TRUE(server->statements().isEmpty());

    // The kept break ends with its call: neither this query's next run nor another query's call stops.
    Query other(session.get());
    other.setSQL("delete from audit_log");
    {
        CallLock running = session->lockCalls(&other);
        purge.breakExecution(); // meant for a statement that does not run: it reaches no other call
        other.execute();
    }
    purge.clearBreak();
    purge.execute();
    EXPECT_EQ(server->statements().size(), 2);
}

TEST_F(BackgroundRunThreads, AClosedWindowDropsTheAnswerAndNothingWaitsForTheWorker)
{
    server->on("select * from v$session").blocksUntilBreak();
    auto* window = new QObject;
    auto* list = new DataSet(session.get(), window);
    list->setSQL("select * from v$session");
    auto run = BackgroundRun::open(*list, window, record());
    ASSERT_TRUE(server->waitForBlockedCall());
    delete window; // with its data set, while the statement is held on the server
    EXPECT_TRUE(run->running());
    run->breakRun();
    ASSERT_TRUE(settled(*run));
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(session->busyElsewhere());
}

TEST_F(BackgroundRunThreads, ARunOnASessionBusyWithAnotherRunFailsAtOnceUnlessItMayWait)
{
    server->on("select * from v$lock").blocksUntilBreak();
    server->on("select 1 from dual").returns({{"X", FieldType::Integer}}, {{1}});
    QObject window;
    DataSet locks(session.get(), &window);
    locks.setSQL("select * from v$lock");
    RunOptions named;
    named.runningIn = "Zaklenjeno";
    auto held = BackgroundRun::open(locks, &window, [](const RunAnswer&) {}, named);
    ASSERT_TRUE(server->waitForBlockedCall());

    DataSet quick(session.get(), &window);
    quick.setSQL("select 1 from dual");
    auto refused = BackgroundRun::open(quick, &window, record());
    ASSERT_TRUE(settled(*refused));
    ASSERT_TRUE(answer->failed());
    EXPECT_TRUE(answer->error->isSessionBusy());
    EXPECT_EQ(answer->error->text(), "A statement is running in Zaklenjeno; wait for it or break it.");

    RunOptions wait;
    wait.waitForSession = true;
    auto queued = BackgroundRun::open(quick, &window, record(), wait);
    held->breakRun();
    ASSERT_TRUE(settled(*held));
    ASSERT_TRUE(settled(*queued));
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(quick.fieldByName("X")->asInteger(), 1);
}

TEST_F(BackgroundRunThreads, ACallTimeLimitOfARunHoldsForItsWorkerOnly)
{
    server->on("select * from dba_segments").blocksUntilBreak();
    QObject window;
    DataSet segments(session.get(), &window);
    segments.setSQL("select * from dba_segments");
    RunOptions limited;
    limited.callTimeLimitMs = 50;
    auto run = BackgroundRun::open(segments, &window, record(), limited);
    EXPECT_EQ(session->callTimeLimit(), 0);
    ASSERT_TRUE(settled(*run));
    ASSERT_TRUE(answer->broken());
    EXPECT_TRUE(answer->error->text().contains("limit of 50 ms")) << answer->error->text().toStdString();
}

TEST_F(BackgroundRunThreads, ASessionGoingAwayBreaksItsRunsAndWaitsForThem)
{
    auto logon = oracle::scripted::logOnScripted();
    logon.server->on("select * from dba_extents").blocksUntilBreak();
    logon.session->setThreadSafe(true);
    QObject window;
    DataSet extents(logon.session.get(), &window);
    extents.setSQL("select * from dba_extents");
    auto run = BackgroundRun::open(extents, &window, record());
    ASSERT_TRUE(logon.server->waitForBlockedCall());
    logon.session.reset();
    EXPECT_EQ(logon.server->breaks(), 1);
    ASSERT_TRUE(settled(*run));
    ASSERT_EQ(answers, 1);
    EXPECT_TRUE(answer->broken());
    EXPECT_FALSE(extents.active());
}

TEST_F(BackgroundRunThreads, FurtherRowsAreFetchedOnAWorkerAndJoinTheDataSetExactly)
{
    // Long numbers and national text must reach the records as the server sent them.
    const auto value = [](qint64 row) { return QStringLiteral("%1234567890123456789012345.5").arg(row); };
    std::atomic<int> rowsOnThisThread = 0;
    const std::thread::id windowThread = std::this_thread::get_id();
    server->on("select n, t from big")
        .generates({{"N", FieldType::Number, 22}, {"T", FieldType::String, 20}}, 250, [&](qint64 row, RowStore& into) {
            if (row >= 10 && std::this_thread::get_id() == windowThread)
                ++rowsOnThisThread;
            into.appendValue(value(row));
            into.appendValue(QStringLiteral("Žiga č %1").arg(row));
        });
    QObject window;
    DataSet big(session.get(), &window);
    big.setSQL("select n, t from big");
    big.setReadBuffer(10);
    big.open();
    QList<std::pair<int, int>> fetched;
    QObject::connect(&big, &DataSet::rowsFetched, &window, [&](int first, int count) { fetched.append({first, count}); });
    big.setRecNo(3);

    auto run = BackgroundRun::fetch(big, 100, 0, &window, record());
    EXPECT_TRUE(big.fetchingInBackground());
    EXPECT_FALSE(big.canFetchMore()) << "the cursor is with the worker";
    ASSERT_TRUE(settled(*run));

    ASSERT_EQ(answers, 1);
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(rowsOnThisThread, 0);
    EXPECT_EQ(fetched, (QList<std::pair<int, int>>{{10, 90}})); // announced once, when they join
    EXPECT_EQ(big.recordCount(), 100);
    EXPECT_EQ(big.recNo(), 3) << "the current record stays";
    for (int record : {10, 57, 99}) {
        EXPECT_EQ(big.recordValue(record, 0).toString(), value(record)) << record;
        EXPECT_EQ(big.recordValue(record, 1).toString(), QStringLiteral("Žiga č %1").arg(record)) << record;
    }
    // The cursor came back: the data set goes on fetching its own rows.
    EXPECT_FALSE(big.fetchingInBackground());
    big.last();
    EXPECT_EQ(big.recordCount(), 250);
    EXPECT_EQ(big.recordValue(249, 0).toString(), value(249));
}

TEST_F(BackgroundRunThreads, AFetchForADataSetReopenedOrClosedMeanwhileIsDropped)
{
    std::atomic<bool> release = false;
    std::atomic<bool> waiting = false;
    server->on("select n from big").generates({{"N", FieldType::Integer}}, 300, [&](qint64 row, RowStore& into) {
        while (row >= 10 && !release) {
            waiting = true;
            std::this_thread::yield();
        }
        into.appendInteger(row);
    });
    for (const bool reopen : {true, false}) {
        QObject window;
        DataSet big(session.get(), &window);
        big.setSQL("select n from big");
        big.setReadBuffer(10);
        big.open();
        release = false;
        waiting = false;
        answer.reset();
        auto run = BackgroundRun::fetch(big, 20, 0, &window, record());
        // The window's thread goes on while the worker waits for the server.
        while (!waiting)
            QCoreApplication::processEvents();
        EXPECT_TRUE(run->running());
        big.close();
        release = true;
        while (session->busyElsewhere())
            std::this_thread::yield();
        if (reopen) { // before the fetch's answer reaches the window
            server->on("select n from small").returns({{"N", FieldType::Integer}}, {{7}, {8}});
            big.setSQL("select n from small");
            big.open();
        }
        ASSERT_TRUE(settled(*run)) << reopen;
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(big.fetchingInBackground());
        EXPECT_EQ(big.active(), reopen);
        EXPECT_EQ(big.recordCount(), reopen ? 2 : 0) << "the old cursor's rows never join the new result";
        if (reopen) {
            EXPECT_EQ(big.recordValue(1, 0).toLongLong(), 8);
        }
    }
}

namespace {

const QString editedEmpSql = QStringLiteral("select rowid, e.* from emp e");
const QString empUpdate = QStringLiteral("update emp set ENAME = :V3 where rowid = :ROWID_");
const QString empReadAgain = "select * from (\n" + editedEmpSql + "\n) where rowid = :ROWID_";

QList<oracle::scripted::Column> editedEmpColumns()
{
    return {{"ROWID", FieldType::RowId, 18}, {"EMPNO", FieldType::Integer}, {"ENAME", FieldType::String, 10}};
}

// An employee list being edited in a window, its changes sent in the background.
class BackgroundPosts : public BackgroundRunThreads {
protected:
    BackgroundPosts()
    {
        server->on(editedEmpSql).returns(editedEmpColumns(), {{"AAA1", 1, "SMITH"}, {"AAA2", 2, "ALLEN"}});
        emp.setSQL(editedEmpSql);
        emp.open();
    }

    void typeName(const QString& name)
    {
        emp.edit();
        emp.fieldByName("ENAME")->setAsString(name);
    }

    QObject window;
    DataSet emp{session.get(), &window};
};

QString busyText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OracleError& error) {
        return error.isSessionBusy() ? QStringLiteral("busy") : error.text();
    }
    return {};
}

} // namespace

TEST_F(BackgroundPosts, APostHeldOnALockedRowKeepsTheWindowGoingAndBreakLeavesTheRowInEditWithTheTypedValue)
{
    server->on(empUpdate).blocksUntilBreak();
    typeName("BLAKE");
    auto run = BackgroundRun::post(emp, &window, record());
    ASSERT_TRUE(server->waitForBlockedCall());

    // The window's thread goes on, and the record being posted can be neither changed nor left.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    const QDeadlineTimer later(100);
    while (!later.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(ticks, 3);
    EXPECT_TRUE(run->running());
    EXPECT_TRUE(emp.sending());
    EXPECT_EQ(busyText([&] { emp.fieldByName("ENAME")->setAsString("OTHER"); }), "busy");
    EXPECT_EQ(busyText([&] { emp.next(); }), "busy");
    EXPECT_EQ(busyText([&] { emp.cancel(); }), "busy");

    run->breakRun();
    ASSERT_TRUE(settled(*run));
    ASSERT_TRUE(answer->broken());
    EXPECT_FALSE(emp.sending());
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "BLAKE");
    EXPECT_EQ(emp.recNo(), 0);
    EXPECT_EQ(server->commits(), 0);

    // Posted again once the lock has gone: the record shows what the server has and leaves edit.
    server->on(empUpdate).rowsProcessed(1);
    server->on(empReadAgain).returns(editedEmpColumns(), {{"AAA1", 1, "BLAKE "}});
    QSignalSpy afterPost(&emp, &DataSet::afterPost);
    run = BackgroundRun::post(emp, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "BLAKE");
    EXPECT_EQ(afterPost.count(), 1);
    const QList<Call> sent = server->executed();
    EXPECT_EQ(sent.at(sent.size() - 2).binds.value("V3"), QVariant("BLAKE"));
    EXPECT_EQ(sent.last().binds.value("ROWID_"), QVariant("AAA1"));
    emp.next(); // free to move again
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_EQ(server->commits(), 0) << "a post is not a commit";
}

TEST_F(BackgroundPosts, AFailedPostKeepsTheTypedValuesAndANewRecordGetsItsRowIdBack)
{
    struct Case {
        const char* what;
        std::function<void(scripted::Rule&)> answer;
        QString error;
    };
    const QList<Case> cases{
        {"refused", [](scripted::Rule& r) { r.fails(1, "unique constraint (SCOTT.PK) violated"); },
         "ORA-00001: unique constraint (SCOTT.PK) violated"},
        {"row gone", [](scripted::Rule& r) { r.rowsProcessed(0); },
         "The record of emp was deleted or changed by another user"},
    };
    emp.setRefreshAfterPost(false);
    for (const Case& c : cases) {
        c.answer(server->on(empUpdate));
        typeName("DUP");
        auto run = BackgroundRun::post(emp, &window, record());
        ASSERT_TRUE(settled(*run)) << c.what;
        ASSERT_TRUE(answer->failed()) << c.what;
        EXPECT_EQ(answer->error->text(), c.error);
        EXPECT_EQ(emp.state(), DataSet::State::Edit) << c.what;
        EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "DUP") << c.what;
        emp.cancel();
        EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "SMITH") << c.what;
    }

    server->on("insert into emp (EMPNO, ENAME) values (:V2, :V3) returning rowid into :ROWID_")
        .out("ROWID_", "NEWROW")
        .rowsProcessed(1);
    emp.append();
    emp.fieldByName("EMPNO")->setAsInteger(7);
    emp.fieldByName("ENAME")->setAsString("NEW");
    auto run = BackgroundRun::post(emp, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(emp.recordCount(), 3);
    EXPECT_EQ(emp.fieldByName("ROWID")->asString(), "NEWROW");
}

TEST_F(BackgroundPosts, AnApplyCommitsOnlyAfterEveryRowWentInAndABreakOrFailureTakesBackOnlyItsRows)
{
    server->on("update bonus set x = 1").rowsProcessed(1);
    Query otherWindow(session.get());
    otherWindow.setSQL("update bonus set x = 1");
    otherWindow.execute();
    emp.setCachedUpdates(true);
    typeName("HELD"); // still in edit: the apply posts it into the pending updates first
    server->on(empUpdate).blocksUntilBreak();
    server->clearCalls();

    auto run = BackgroundRun::applyUpdates(*session, {&emp}, true, &window, record());
    ASSERT_TRUE(server->waitForBlockedCall());
    EXPECT_TRUE(emp.sending());
    EXPECT_EQ(busyText([&] { emp.cancelUpdates(); }), "busy");
    run->breakRun();
    ASSERT_TRUE(settled(*run));
    EXPECT_TRUE(answer->broken());
    EXPECT_EQ(server->statements(), (QStringList{"savepoint mivo_apply_updates", empUpdate,
                                                 "rollback to savepoint mivo_apply_updates"}));
    EXPECT_EQ(server->commits(), 0);
    EXPECT_TRUE(session->inTransaction()) << "the other window's update stays";
    EXPECT_TRUE(emp.updatesPending());
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "HELD");

    server->on(empUpdate).rowsProcessed(1);
    server->refuseNextCommit(OracleError::server(2091, "transaction rolled back"));
    run = BackgroundRun::applyUpdates(*session, {&emp}, true, &window, record());
    ASSERT_TRUE(settled(*run));
    ASSERT_TRUE(answer->failed());
    EXPECT_EQ(answer->error->code(), 2091);
    EXPECT_TRUE(emp.updatesPending()) << "a refused commit keeps the rows to send again";

    server->clearCalls();
    run = BackgroundRun::applyUpdates(*session, {&emp}, true, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(server->statements(), (QStringList{"savepoint mivo_apply_updates", empUpdate}));
    EXPECT_EQ(server->commits(), 1);
    EXPECT_FALSE(emp.updatesPending());

    // Nothing pending: the apply is the session's commit.
    server->clearCalls();
    run = BackgroundRun::applyUpdates(*session, {&emp}, true, &window, record());
    ASSERT_TRUE(settled(*run));
    EXPECT_TRUE(server->statements().isEmpty());
    EXPECT_EQ(server->commits(), 1);
}

TEST_F(BackgroundPosts, ADataSetClosedWhileItsPostRunsTakesNothingAndIsFreeAgain)
{
    server->on(empUpdate).blocksUntilBreak();
    typeName("GONE");
    auto run = BackgroundRun::post(emp, &window, record());
    ASSERT_TRUE(server->waitForBlockedCall());
    emp.close(); // breaks the post, whose outcome nobody wants any more
    ASSERT_TRUE(settled(*run));
    EXPECT_FALSE(emp.sending());
    emp.open();
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "SMITH");
    typeName("AGAIN");
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
}

namespace {

// A driver that cannot stop a logon under way: it never looks at the logon's break.
class DriverDeafToBreaks : public Driver {
public:
    explicit DriverDeafToBreaks(std::shared_ptr<Driver> inner) : m_inner(std::move(inner)) {}
    QString name() const override { return QStringLiteral("deaf"); }
    std::unique_ptr<DriverConnection> logOn(const LogonParams& params) override
    {
        LogonParams deaf = params;
        deaf.breakSignal.reset();
        return m_inner->logOn(deaf);
    }

private:
    std::shared_ptr<Driver> m_inner;
};

class BackgroundLogon : public BackgroundRunThreads {
protected:
    BackgroundLogon() { session->setLogonPassword("TIGER"); }

    QList<Call::Kind> callsOf(int connection) const
    {
        QList<Call::Kind> kinds;
        for (const Call& call : server->calls())
            if (call.connection == connection)
                kinds.append(call.kind);
        return kinds;
    }
    // Processes events until the connection is logged off on the server (false when it is not within 10 s).
    bool loggedOff(int connection) const
    {
        const QDeadlineTimer deadline(10'000);
        while (!callsOf(connection).contains(Call::Kind::LogOff) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return callsOf(connection).contains(Call::Kind::LogOff);
    }
};

} // namespace

TEST_F(BackgroundLogon, TheLogonRunsOnAWorkerAndTheSessionTakesItsConnectionOnTheWindowsThread)
{
    server->setLogonWarning(OracleError::server(28002, "the password will expire within 7 days"));
    server->on("select user from dual").returns({{"USER", FieldType::String}}, {{"SCOTT"}});
    QObject window;
    QList<bool> changes;
    QObject::connect(session.get(), &Session::connectedChanged, &window, [&](bool on) { changes.append(on); });

    auto run = BackgroundRun::logOn(*session, &window, record());
    EXPECT_FALSE(session->connected()) << "the old connection leaves the session at once";
    ASSERT_TRUE(settled(*run));
    ASSERT_EQ(answers, 1);
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(changes, (QList<bool>{false, true}));
    ASSERT_TRUE(session->connected());
    EXPECT_EQ(callsOf(1), (QList<Call::Kind>{Call::Kind::LogOn, Call::Kind::LogOff}));
    ASSERT_TRUE(session->logonWarning());
    EXPECT_EQ(session->logonWarning()->code(), 28002);

    Query who(session.get());
    who.setSQL("select user from dual");
    who.execute();
    EXPECT_EQ(server->executed().last().connection, 2);
}

TEST_F(BackgroundLogon, ARefusedLogonAnswersWithTheServersErrorAndLeavesTheSessionDisconnected)
{
    server->setLogonError(OracleError::server(1017, "invalid username/password; logon denied"));
    QObject window;
    auto run = BackgroundRun::logOn(*session, &window, record());
    ASSERT_TRUE(settled(*run));
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(answer->failed());
    EXPECT_EQ(answer->error->code(), 1017);
    EXPECT_FALSE(answer->breakPressed);
    EXPECT_FALSE(session->connected());
}

TEST_F(BackgroundLogon, BreakAnswersAtOnceAndAStoppedLogonLeavesNoConnection)
{
    server->holdLogonsUntilBreak(true);
    QObject window;
    auto run = BackgroundRun::logOn(*session, &window, record());
    ASSERT_TRUE(server->waitForHeldLogon());
    run->breakRun();
    run->breakRun();
    ASSERT_TRUE(settled(*run));
    ASSERT_EQ(answers, 1);
    EXPECT_TRUE(answer->broken());
    EXPECT_TRUE(answer->breakPressed);
    EXPECT_FALSE(session->connected());
    server->holdLogonsUntilBreak(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(callsOf(2), QList<Call::Kind>{Call::Kind::LogOn}) << "the server stopped the logon: nothing to log off";
    EXPECT_EQ(answers, 1);
}

TEST_F(BackgroundLogon, ALogonThatCouldNotBeStoppedIsLoggedOffWhenItEndsAndNeverJoinsTheSession)
{
    session->setDriver(std::make_shared<DriverDeafToBreaks>(server->driver()));
    server->holdLogonsUntilBreak(true);
    QObject window;
    auto run = BackgroundRun::logOn(*session, &window, record());
    ASSERT_TRUE(server->waitForHeldLogon());
    run->breakRun();
    ASSERT_TRUE(settled(*run)) << "the answer does not wait for the driver";
    EXPECT_TRUE(answer->broken());

    server->holdLogonsUntilBreak(false); // the driver's logon goes through after all
    ASSERT_TRUE(loggedOff(2));
    EXPECT_FALSE(session->connected());
    EXPECT_EQ(answers, 1);
}

TEST_F(BackgroundLogon, AWindowOrSessionGoneMeanwhileDropsTheConnectionAndNothingWaitsForTheLogon)
{
    server->holdLogonsUntilBreak(true);
    auto* window = new QObject;
    auto run = BackgroundRun::logOn(*session, window, record());
    ASSERT_TRUE(server->waitForHeldLogon());
    delete window;
    session.reset(); // returns while the logon is held on the server
    server->holdLogonsUntilBreak(false);
    ASSERT_TRUE(loggedOff(2));
    ASSERT_TRUE(settled(*run));
    EXPECT_EQ(answers, 0);
}

TEST_F(BackgroundLogon, ASessionBusyWithAnotherRunRefusesTheLogonAndKeepsItsConnection)
{
    server->on("select * from v$lock").blocksUntilBreak();
    QObject window;
    DataSet locks(session.get(), &window);
    locks.setSQL("select * from v$lock");
    auto held = BackgroundRun::open(locks, &window, [](const RunAnswer&) {});
    ASSERT_TRUE(server->waitForBlockedCall());
    try {
        BackgroundRun::logOn(*session, &window, record());
        ADD_FAILURE() << "logged on under a running statement";
    } catch (const OracleError& error) {
        EXPECT_TRUE(error.isSessionBusy());
    }
    EXPECT_TRUE(session->connected());
    held->breakRun();
    ASSERT_TRUE(settled(*held));
    EXPECT_EQ(answers, 0);
}
