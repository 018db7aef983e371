#include "monitor/shell/monitorchild.h"

#include "platform/oracle/dataset.h"
#include "tests/monitor/monitorfixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>

namespace {

// A child window with one data set and one plain query, following the debug switch or not.
class SampleChild : public MonitorChild {
public:
    SampleChild(TfmMonitor& context, DebugSwitch debug) : MonitorChild(context, debug)
    {
        setWidget(new QLabel);
        quList = new oracle::DataSet(nullptr, this);
        quRun = new oracle::Query(nullptr, this);
        createWindow();
        show();
    }

    oracle::DataSet* quList;
    oracle::Query* quRun;
    int activations = 0;
    bool debugAtActivation = false;

protected:
    void setTexts() override { setWindowTitle("Sample"); }
    void FormActivate() override
    {
        ++activations;
        debugAtActivation = quList->debug();
    }
};

class MonitorChildBase : public MonitorWindowTest {};

} // namespace

TEST_F(MonitorChildBase, TheDebugSwitchReachesTheDataSetsOfAFollowingWindowOnItsNextActivation)
{
    auto* following = new SampleChild(monitor, DebugSwitch::Follow);
    auto* ignoring = new SampleChild(monitor, DebugSwitch::Ignore);

    monitor.debugFlag = true;
    monitor.mdiArea()->setActiveSubWindow(following);
    monitor.mdiArea()->setActiveSubWindow(ignoring);
    EXPECT_TRUE(following->quList->debug());
    EXPECT_TRUE(following->quRun->debug());
    EXPECT_TRUE(following->debugAtActivation) << "the flag is copied before the window's own activation";
    EXPECT_FALSE(ignoring->quList->debug());
    EXPECT_FALSE(ignoring->quRun->debug());

    monitor.debugFlag = false;
    EXPECT_TRUE(following->quList->debug()) << "a change takes effect at the next activation";
    monitor.mdiArea()->setActiveSubWindow(following);
    EXPECT_FALSE(following->quList->debug());
}

TEST_F(MonitorChildBase, AChildIsAnMdiChildOfTheFrameAndFreesItselfOnClose)
{
    QPointer<SampleChild> child = new SampleChild(monitor, DebugSwitch::Ignore);
    EXPECT_EQ(monitor.mdiArea()->subWindowList(), QList<QMdiSubWindow*>{child.data()});
    EXPECT_EQ(child->windowTitle(), "Sample");
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
}
