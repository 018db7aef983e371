#include "platform/widgets/lastrecordfetch.h"

#include "tests/platform/widgets/widgetstest.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using oracle::DataSet;
using widgets::LastRecordFetch;

namespace {

// 1,000 employees read 100 at a time; a slice takes two read buffers.
class LastRecordFetchTest : public widgetstest::EmpTest {
protected:
    using Outcome = LastRecordFetch::Outcome;

    LastRecordFetchTest()
    {
        openEmp(1000);
        fetch.setSliceLimits(10000, 2);
    }
    bool ended() { return QTest::qWaitFor([this] { return !fetch.running(); }, 10000); }
    Outcome lastOutcome() const { return spy.isEmpty() ? Outcome(-1) : spy.last().at(0).value<Outcome>(); }

    LastRecordFetch fetch;
    QSignalSpy spy{&fetch, &LastRecordFetch::ended};
};

TEST_F(LastRecordFetchTest, ARecordBeingEditedStaysCurrentWhenTheLastRowArrives)
{
    fetch.start(&emp);
    EXPECT_EQ(emp.recordCount(), 300);
    emp.edit();
    emp.fieldByName("ENAME")->setValue("CHANGED");
    ASSERT_TRUE(ended());
    EXPECT_EQ(lastOutcome(), Outcome::Last);
    EXPECT_EQ(emp.recordCount(), 1000);
    EXPECT_EQ(emp.recNo(), 0);
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "CHANGED");
}

TEST_F(LastRecordFetchTest, ReopeningTheDataSetEndsTheFetchBeforeItsNewRows)
{
    fetch.start(&emp);
    ASSERT_TRUE(fetch.running());
    emp.refresh();
    EXPECT_FALSE(fetch.running());
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(lastOutcome(), Outcome::Stopped);
    QTest::qWait(50);
    EXPECT_EQ(emp.recordCount(), 100);
    EXPECT_EQ(emp.recNo(), 0);
}

// The same employees on a thread-safe session: slices run in the background. Rows from `holdFrom` on wait
// until `release` is set; row `failAt` cannot be read.
class LastRecordFetchInBackground : public LastRecordFetchTest {
protected:
    LastRecordFetchInBackground()
    {
        session->setThreadSafe(true);
        server->clearRules();
        server->on(widgetstest::empSql)
            .generates(widgetstest::empColumns(), 1000, [this](qint64 row, oracle::RowStore& into) {
                while (row >= holdFrom && !release) {
                    waiting = true;
                    std::this_thread::yield();
                }
                if (row == failAt)
                    throw oracle::OracleError::server(1555, "snapshot too old");
                for (const QVariant& value : rows[row])
                    into.appendValue(value);
            });
        emp.open();
    }
    ~LastRecordFetchInBackground() override { release = true; }

    const QList<oracle::scripted::Row> rows = widgetstest::empRows(1000);
    std::atomic<qint64> holdFrom = 1000;
    std::atomic<qint64> failAt = -1;
    std::atomic<bool> release = false;
    std::atomic<bool> waiting = false;
};

TEST_F(LastRecordFetchInBackground, ASlowServerNeverHoldsTheWindowAndTheLastRecordBecomesCurrent)
{
    holdFrom = 500;
    fetch.start(&emp);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(waiting); }, 10000));
    // The slices so far have joined; the one waiting for the server holds nothing here.
    EXPECT_EQ(emp.recordCount(), 500);
    EXPECT_EQ(emp.recNo(), 0);
    EXPECT_TRUE(fetch.running());
    emp.setRecNo(250);
    release = true;
    ASSERT_TRUE(ended());
    EXPECT_EQ(lastOutcome(), Outcome::Last);
    EXPECT_EQ(emp.recordCount(), 1000);
    EXPECT_EQ(emp.recNo(), 999);
    EXPECT_EQ(emp.fieldByName("EMPNO")->asInteger(), 1000);
}

TEST_F(LastRecordFetchInBackground, StopEndsAtOnceAndTheRunningSlicesRowsStayUsable)
{
    holdFrom = 300;
    fetch.start(&emp);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(waiting); }, 10000));
    fetch.stop();
    EXPECT_FALSE(fetch.running());
    EXPECT_EQ(lastOutcome(), Outcome::Stopped);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !emp.fetchingInBackground(); }, 10000));
    EXPECT_EQ(emp.recordCount(), 500) << "the slice under way joined the data set";
    EXPECT_EQ(server->breaks(), 0);
    emp.last();
    EXPECT_EQ(emp.recordCount(), 1000);
    EXPECT_EQ(emp.fieldByName("EMPNO")->asInteger(), 1000);
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(LastRecordFetchInBackground, PressedAgainWhileTheStoppedSliceRunsItGoesOnOnceThatSliceIsBack)
{
    holdFrom = 300;
    fetch.start(&emp);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(waiting); }, 10000));
    fetch.stop();
    fetch.start(&emp);
    EXPECT_TRUE(fetch.running());
    release = true;
    ASSERT_TRUE(ended());
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<Outcome>(), Outcome::Stopped);
    EXPECT_EQ(lastOutcome(), Outcome::Last);
    EXPECT_EQ(emp.recordCount(), 1000);
    EXPECT_EQ(emp.recNo(), 999);
}

TEST_F(LastRecordFetchInBackground, AFailedSliceEndsTheFetchWithItsErrorAndKeepsTheRowsBeforeIt)
{
    failAt = 650;
    for (const bool threadSafe : {true, false}) {
        session->setThreadSafe(threadSafe);
        emp.open();
        spy.clear();
        fetch.start(&emp);
        ASSERT_TRUE(ended());
        EXPECT_EQ(lastOutcome(), Outcome::Failed);
        EXPECT_TRUE(spy.last().at(1).toString().contains("ORA-01555"));
        // The rows the server sent before the failing one are records: each has its bookmark.
        ASSERT_EQ(emp.recordCount(), 650) << threadSafe;
        emp.setRecNo(649);
        EXPECT_EQ(emp.fieldByName("EMPNO")->asInteger(), 650);
        const DataSet::Bookmark last = emp.bookmark();
        emp.first();
        emp.gotoBookmark(last);
        EXPECT_EQ(emp.recNo(), 649);
        EXPECT_FALSE(emp.canFetchMore());
    }
}

} // namespace
