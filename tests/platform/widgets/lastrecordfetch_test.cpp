#include "platform/widgets/lastrecordfetch.h"

#include "tests/platform/widgets/widgetstest.h"

#include <QSignalSpy>
#include <QTest>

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

} // namespace
