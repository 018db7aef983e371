#include "common/windowwait.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"
#include "tests/fixtures/windowwaiting.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace oracle;

namespace {

class WindowWaitOnABusySession : public fixtures::ScriptedSessionTest {
protected:
    WindowWaitOnABusySession()
    {
        session->setThreadSafe(true);
        server->on("select * from v$lock").blocksUntilBreak();
        server->on("select username from v$session").returns({{"USERNAME"}}, {{"SCOTT"}});
        other.setSQL("select * from v$lock");
        list.setSQL("select username from v$session");
    }

    // Another window's statement holds the session until it is broken.
    void holdTheSession()
    {
        held = BackgroundRun::open(other, &otherWindow, [](const RunAnswer&) {});
        ASSERT_TRUE(server->waitForBlockedCall());
    }

    void releaseTheSession()
    {
        held->breakRun();
        ASSERT_TRUE(fixtures::processEventsUntil([this] { return !held->running(); }));
    }

    QObject otherWindow;
    DataSet other{session.get(), &otherWindow};
    QWidget window;
    WindowWait wait{&window};
    DataSet list{session.get(), &window};
    std::shared_ptr<BackgroundRun> held;
    std::optional<RunAnswer> answer;
    BackgroundRun::Done record()
    {
        return [this](const RunAnswer& a) { answer = a; };
    }
};

} // namespace

TEST_F(WindowWaitOnABusySession, AWindowOpenedMeanwhileWaitsShowingItAndFillsItselfWhenTheSessionIsFree)
{
    holdTheSession();
    wait.open(list, record());
    EXPECT_TRUE(wait.running());
    EXPECT_FALSE(wait.strip()->isHidden());

    // Without the wait its statement would have failed at once with the session's busy error.
    releaseTheSession();
    ASSERT_TRUE(fixtures::answered(wait));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->failed());
    EXPECT_TRUE(list.active());
    EXPECT_EQ(list.fieldByName("USERNAME")->asString(), "SCOTT");
    EXPECT_TRUE(wait.strip()->isHidden());
}

TEST_F(WindowWaitOnABusySession, AfterItsFirstAnswerTheWindowsActionsFailAtOnceOnABusySession)
{
    wait.open(list, record());
    ASSERT_TRUE(fixtures::answered(wait));
    ASSERT_FALSE(answer->failed());

    holdTheSession();
    answer.reset();
    wait.open(list, record());
    ASSERT_TRUE(fixtures::answered(wait));
    ASSERT_TRUE(answer && answer->failed());
    EXPECT_TRUE(answer->error->isSessionBusy());
    releaseTheSession();
}
