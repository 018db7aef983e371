/*
 * Tests the button bar that moves through and edits a data set. The navigator is bound to a data
 * source and its buttons follow the data set's position and state, while clicks are turned into
 * data set calls. Two callbacks can stop an action: a confirmation for deletes and a check before
 * the action. With a grid model, Post goes through the model to the background, and moves past the
 * fetched rows also wait for a background fetch. In both cases the clicked signal comes after the
 * answer, so those tests run the event loop before they check it.
 */
#include "platform/widgets/dbnavigator.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/widgets/datasetmodel.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using oracle::DataSet;
using widgets::TDBNavigator;
using Button = TDBNavigator::Button;

namespace {

class NavigatorTest : public widgetstest::EmpTest {
protected:
    void SetUp() override
    {
        openEmp(3);
        navigator.setDataSource(&source);
        navigator.show();
    }
    // Joins the names of the enabled buttons in button order, so one string comparison covers all
    // twelve.
    QString enabledButtons() const
    {
        // Must list the names in the order of the Button values, because the loop uses one number
        // for both.
        static const char* const names[] = {"First", "Prior", "Next", "Last", "Insert", "Delete",
                                            "Edit", "Post", "Cancel", "Refresh", "EnterQuery", "ExecuteQuery"};
        QStringList on;
        for (int i = 0; i < 12; ++i)
            if (navigator.button(Button(i))->isEnabled())
                on << QString::fromLatin1(names[i]);
        return on.join(QLatin1Char(' '));
    }
    void press(Button which) { QTest::mouseClick(navigator.button(which), Qt::LeftButton); }

    TDBNavigator navigator;
};

} // namespace

TEST_F(NavigatorTest, ButtonsAreEnabledByPositionAndState)
{
    // The rows run in order on the same data set, so each `bring` starts from the state the
    // previous row left. That is why "inserting" first cancels the edit and "read only" first
    // leaves the query.
    const struct {
        const char* situation;
        std::function<void()> bring;
        const char* enabled;
    } cases[] = {
        {"first record", [] {}, "Next Last Insert Delete Edit Refresh EnterQuery"},
        {"middle", [&] { emp.next(); }, "First Prior Next Last Insert Delete Edit Refresh EnterQuery"},
        {"last record", [&] { emp.last(); }, "First Prior Insert Delete Edit Refresh EnterQuery"},
        {"editing", [&] { emp.edit(); }, "Post Cancel"},
        {"inserting", [&] { emp.cancel(); emp.insert(); }, "Post Cancel"},
        {"query by example", [&] { emp.cancel(); emp.enterQuery(); }, "Cancel ExecuteQuery"},
        {"read only", [&] { emp.cancelQuery(); emp.setReadOnly(true); emp.refresh(); }, "Next Last Refresh EnterQuery"},
        {"closed", [&] { emp.close(); }, ""},
    };
    for (const auto& c : cases) {
        c.bring();
        EXPECT_EQ(enabledButtons().toStdString(), c.enabled) << c.situation;
    }
}

TEST_F(NavigatorTest, ClicksMoveAndEditTheDataSet)
{
    QSignalSpy clicked(&navigator, &TDBNavigator::clicked);
    server->onPattern("^update emp set").rowsProcessed(1);
    press(Button::Last);
    EXPECT_EQ(emp.recNo(), 2);
    press(Button::Prior);
    EXPECT_EQ(emp.recNo(), 1);
    press(Button::Edit);
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    // Set on the field directly, as no edit control takes part in this test.
    emp.fieldByName(QStringLiteral("ENAME"))->setValue(QStringLiteral("WARD"));
    press(Button::Cancel);
    EXPECT_EQ(emp.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("EMP2"));
    press(Button::Edit);
    emp.fieldByName(QStringLiteral("ENAME"))->setValue(QStringLiteral("WARD"));
    press(Button::Post);
    EXPECT_TRUE(sent(QStringLiteral("update")).binds.values().contains(QStringLiteral("WARD")));
    press(Button::First);
    EXPECT_EQ(emp.recNo(), 0);
    // Seven presses were made: Last, Prior, Edit, Cancel, Edit, Post, First.
    ASSERT_EQ(clicked.count(), 7);
    EXPECT_EQ(clicked.last().at(0).value<Button>(), Button::First);
}

TEST_F(NavigatorTest, DeleteAsksFirstAndBeforeActionMayVeto)
{
    server->onPattern("^delete from emp").rowsProcessed(1);
    QStringList asked;
    bool answer = false;
    // Stands in for the question box. It captures `answer` by reference, so the test can change
    // the reply between two presses.
    navigator.setConfirm([&](QWidget*, const QString& question) {
        asked << question;
        return answer;
    });
    press(Button::Delete);
    // The question was put once; on the answer no, neither the record nor the server is touched.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(emp.recordCount(), 3);
    EXPECT_TRUE(sent(QStringLiteral("delete")).sql.isEmpty());

    answer = true;
    press(Button::Delete);
    EXPECT_EQ(emp.recordCount(), 2);
    EXPECT_TRUE(sent(QStringLiteral("delete")).binds.values().contains(QStringLiteral("AAA1")));

    // Returning false stops the action. Next is refused and the record stays at 0, while Last
    // passes and reaches 1, the second of the two records left.
    navigator.setBeforeAction([](Button b) { return b != Button::Next; });
    press(Button::Next);
    EXPECT_EQ(emp.recNo(), 0);
    press(Button::Last);
    EXPECT_EQ(emp.recNo(), 1);
}

TEST_F(NavigatorTest, OnlyTheChosenButtonsAreShown)
{
    navigator.setVisibleButtons({Button::Insert, Button::Delete, Button::Edit, Button::Refresh});
    EXPECT_EQ(navigator.visibleButtons(), (QList<Button>{Button::Insert, Button::Delete, Button::Edit, Button::Refresh}));
    EXPECT_FALSE(navigator.button(Button::First)->isVisible());
    EXPECT_TRUE(navigator.button(Button::Refresh)->isVisible());
}

TEST_F(NavigatorTest, PostThroughTheGridWaitsInTheBackgroundAndKeepsTheEditUntilTheServerTakesIt)
{
    session->setThreadSafe(true);
    widgets::DataSetModel model;
    model.setDataSet(&emp);
    // From here Post goes through the model, which can send it in the background; in the other
    // tests the navigator posts directly.
    navigator.setGridModel(&model);
    QSignalSpy clicks(&navigator, &TDBNavigator::clicked);
    QStringList failures;
    QObject::connect(&model, &widgets::DataSetModel::postFailed, [&](const QString& error) { failures << error; });
    server->onPattern("^update emp set").blocksUntilBreak();
    emp.edit();
    emp.fieldByName(QStringLiteral("ENAME"))->setValue(QStringLiteral("BLAKE"));

    // A held post: every button waits, the record stays in edit; Break takes it back without a message.
    press(Button::Post);
    // Makes sure the update is held at the server before the buttons are checked and the post is
    // broken.
    ASSERT_TRUE(server->waitForBlockedCall());
    EXPECT_TRUE(model.posting());
    EXPECT_EQ(enabledButtons(), QString());
    EXPECT_TRUE(clicks.isEmpty()) << "clicked follows the answer";
    model.breakPost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.posting(); }, 10000));
    // The broken post leaves the record as it was before the press, with the typed name kept, so
    // Post can be pressed again.
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("BLAKE"));
    EXPECT_EQ(enabledButtons(), QStringLiteral("Post Cancel"));
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_TRUE(failures.isEmpty());

    // A refused post says why and keeps the edit.
    server->onPattern("^update emp set").fails(54, "resource busy and acquire with NOWAIT specified");
    press(Button::Post);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.posting(); }, 10000));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QLatin1String("ORA-00054")));
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_TRUE(clicks.isEmpty());

    // Taken: the record is posted where it is, and clicked(Post) follows; nothing is committed.
    server->onPattern("^update emp set").rowsProcessed(1);
    press(Button::Post);
    // Waits for clicked and not for the end of posting(), since the signal is what the next lines
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicks.isEmpty(); }, 10000));
    EXPECT_EQ(clicks.first().first().value<Button>(), Button::Post);
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(emp.recNo(), 0);
    EXPECT_TRUE(sent(QStringLiteral("update emp set")).binds.values().contains(QStringLiteral("BLAKE")));
    EXPECT_EQ(server->commits(), 0);
    EXPECT_EQ(enabledButtons(), QStringLiteral("Next Last Insert Delete Edit Refresh EnterQuery"));
}

namespace {

// Twelve employees read five at a time on a thread-safe session: the rows past the fetched ones come in the
// background.
class NavigatorFetchingTest : public widgetstest::EmpTest {
protected:
    // Opens nothing yet: the server's answer differs by test, and openHeldAt() sets it first.
    void SetUp() override
    {
        session->setThreadSafe(true);
        navigator.setDataSource(&source);
        navigator.setShowError([this](QWidget*, const QString& text) { errors << text; });
        navigator.show();
    }
    // `row` counts from 0 and -1 holds nothing. With 7 the hold is in the second buffer, rows 5 to
    // 9.
    void openHeldAt(int row)
    {
        server->on(widgetstest::empSql).returns(widgetstest::empColumns(), widgetstest::empRows(12)).fetchBlocksUntilBreakAt(row);
        emp.setSQL(widgetstest::empSql);
        emp.setReadBuffer(5);
        emp.open();
        ASSERT_EQ(emp.recordCount(), 5);
    }
    void press(Button which) { QTest::mouseClick(navigator.button(which), Qt::LeftButton); }
    // Waits for both the move and the fetch, as checking one alone could look at the rows too
    // early.
    bool settled() { return fixtures::processEventsUntil([this] { return !navigator.moving() && !emp.fetchingInBackground(); }); }

    TDBNavigator navigator;
    QStringList errors;
};

} // namespace

TEST_F(NavigatorFetchingTest, NextAndLastPastTheFetchedRowsMoveOnTheAnswerOfABackgroundFetch)
{
    openHeldAt(-1);
    QSignalSpy clicked(&navigator, &TDBNavigator::clicked);
    // Row 4 is the last of the five fetched, so Next has to ask for row 5.
    emp.setRecNo(4);
    press(Button::Next);
    EXPECT_TRUE(navigator.moving()) << "the window's thread did not fetch the rows itself";
    EXPECT_EQ(emp.recNo(), 4);
    ASSERT_TRUE(settled());
    EXPECT_EQ(emp.recNo(), 5);
    // The fetch brings a whole buffer, rows 5 to 9, although the move needed one row.
    EXPECT_EQ(emp.recordCount(), 10);
    ASSERT_EQ(clicked.count(), 1);

    press(Button::Last);
    // Last goes on to the true end: rows 10 and 11 arrive and the record becomes 11.
    ASSERT_TRUE(settled());
    EXPECT_EQ(emp.recordCount(), 12);
    EXPECT_EQ(emp.recNo(), 11);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NavigatorFetchingTest, WhileTheServerHoldsTheFetchOnlyCancelIsEnabledAndItBreaksTheMove)
{
    openHeldAt(7);
    emp.setRecNo(4);
    press(Button::Next);
    ASSERT_TRUE(server->waitForBlockedCall());
    // Runs up to ExecuteQuery, the last Button value, and names the button's number on failure.
    for (int i = 0; i <= int(Button::ExecuteQuery); ++i)
        EXPECT_EQ(navigator.button(Button(i))->isEnabled(), Button(i) == Button::Cancel) << i;
    // During a move Cancel breaks the fetch; no edit is open that it could cancel.
    press(Button::Cancel);
    ASSERT_TRUE(settled());
    EXPECT_EQ(emp.recNo(), 4) << "a broken move stays where it was";
    EXPECT_TRUE(errors.isEmpty()) << "a break the user pressed is not an error";
    EXPECT_TRUE(navigator.button(Button::Prior)->isEnabled());
}

TEST_F(NavigatorFetchingTest, AFetchRefusedByABusySessionIsShownAndTheRecordStays)
{
    openHeldAt(-1);
    server->on("select * from v$lock").blocksUntilBreak();
    QObject otherWindow;
    DataSet other(session.get(), &otherWindow);
    other.setSQL("select * from v$lock");
    // Takes the one session for itself, so the fetch that Next starts below is turned away. `emp`
    // had to be opened before this.
    const auto held = oracle::BackgroundRun::open(other, &otherWindow, [](const oracle::RunAnswer&) {});
    ASSERT_TRUE(server->waitForBlockedCall());

    emp.setRecNo(4);
    press(Button::Next);
    ASSERT_TRUE(settled());
    EXPECT_EQ(emp.recNo(), 4);
    EXPECT_EQ(emp.recordCount(), 5);
    ASSERT_EQ(errors.size(), 1) << "the refusal says why";
    // The button stays enabled because the rows are still there to fetch once the session is free.
    EXPECT_TRUE(navigator.button(Button::Next)->isEnabled());

    // Lets the held run end before `other` and `otherWindow` go out of scope.
    held->breakRun();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !held->running(); }));
}
