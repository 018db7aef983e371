#include "common/windowlocate.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"
#include "tests/fixtures/windowwaiting.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace oracle;

namespace {

// A session list of five rows read two at a time: the grid holds the first two after its open.
class LocatingARememberedRow : public fixtures::ScriptedSessionTest {
protected:
    LocatingARememberedRow()
    {
        session->setThreadSafe(true);
        sessions.setSQL("select sid from v$session");
        sessions.setReadBuffer(2);
    }

    void serverHolds(int rowHeld = -1)
    {
        auto& rule = server->on("select sid from v$session").returns({{"SID"}}, {{"11"}, {"12"}, {"13"}, {"14"}, {"15"}});
        if (rowHeld >= 0)
            rule.fetchBlocksUntilBreakAt(rowHeld);
    }

    void openTheList()
    {
        sessions.open();
        ASSERT_EQ(sessions.recordCount(), 2);
    }

    void locate(const QString& sid)
    {
        windowlocate::locate(wait, sessions, "SID", {sid}, {}, [this](const RunAnswer& a, bool f) {
            answer = a;
            found = f;
        });
    }

    QString currentSid() const { return sessions.fieldByName("SID")->asString(); }

    QWidget window;
    WindowWait wait{&window};
    DataSet sessions{session.get(), &window};
    std::optional<RunAnswer> answer;
    std::optional<bool> found;
};

} // namespace

TEST_F(LocatingARememberedRow, ARowAmongTheFetchedOnesIsChosenAtOnceWithoutAFetch)
{
    serverHolds();
    openTheList();
    locate("12");
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);
    EXPECT_FALSE(answer->failed());
    EXPECT_FALSE(wait.running());
    EXPECT_EQ(currentSid(), "12");
    EXPECT_EQ(sessions.recordCount(), 2) << "nothing more was fetched";
}

TEST_F(LocatingARememberedRow, ARowPastTheFetchedOnesIsFetchedInTheBackgroundWithTheWaitShown)
{
    serverHolds();
    openTheList();
    locate("15");
    EXPECT_FALSE(found) << "the window's thread did not fetch the rows itself";
    EXPECT_TRUE(wait.running());
    EXPECT_FALSE(wait.strip()->isHidden());
    ASSERT_TRUE(fixtures::answered(wait));
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);
    EXPECT_EQ(currentSid(), "15");
    EXPECT_EQ(sessions.recordCount(), 5);
}

TEST_F(LocatingARememberedRow, ARowTheServerDoesNotHaveIsNotFoundAndTheCurrentRowStays)
{
    serverHolds();
    openTheList();
    sessions.next();
    locate("99");
    ASSERT_TRUE(fixtures::answered(wait));
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    EXPECT_FALSE(answer->failed());
    EXPECT_EQ(currentSid(), "12");

    // Every row is there now: a second search answers at once.
    answer.reset();
    found.reset();
    locate("98");
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    EXPECT_FALSE(wait.running());
}

TEST_F(LocatingARememberedRow, BreakEndsAFetchTheServerHoldsAndLeavesTheCurrentRow)
{
    serverHolds(4);
    openTheList();
    locate("15");
    ASSERT_TRUE(server->waitForBlockedCall());
    EXPECT_TRUE(wait.breakButton()->isEnabled());
    wait.breakButton()->click();
    ASSERT_TRUE(fixtures::answered(wait));
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    ASSERT_TRUE(answer->failed());
    EXPECT_TRUE(answer->broken());
    EXPECT_TRUE(answer->breakPressed);
    EXPECT_EQ(currentSid(), "11");
}

TEST_F(LocatingARememberedRow, AWindowThatIsAlreadyWaitingGetsTheRefusalAsItsAnswer)
{
    serverHolds(4);
    openTheList();
    locate("15");
    ASSERT_TRUE(server->waitForBlockedCall());
    std::optional<RunAnswer> second;
    windowlocate::locate(wait, sessions, "SID", {"14"}, {}, [&second](const RunAnswer& a, bool) { second = a; });
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->failed()) << "a second fetch is refused, not started";
    wait.breakRun();
    ASSERT_TRUE(fixtures::answered(wait));
}
