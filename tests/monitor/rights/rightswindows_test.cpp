/*
 * Drives the two rights windows through their widgets against a scripted Oracle server and checks
 * both what they show and what they send. The base fixture logs on, opens a window from its menu
 * item and reads back the executed calls; a derived fixture adds a scripted object listing for the
 * grant window. Server work runs in the background, so a test starts it with a click and waits on
 * the window's paWait before looking at results. Tests clear the recorded calls before the step
 * they examine, so that earlier statements do not count.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/fixtures/windowwaiting.h"

#include "monitor/openers.h"
#include "monitor/rights/addgrante.h"
#include "monitor/rights/objectgrantee.h"
#include "monitor/rights/stringgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

// Base fixture: a logged-on main window with scripted users and roles. Each test gets a fresh one,
// so changes to currBaseUser or the server script do not leak into the next.
class RightsWindows : public ::testing::Test {
protected:
    RightsWindows()
    {
        // The replies are scripted before the logon and before a window opens. currBaseUser and
        // currRole must also be set before open(), because activation copies them into the
        // window's fields.
        f.scriptLogon();
        f.server->on("select username from dba_users order by userName").returns({{"USERNAME"}},
                                                                                 {{"BOB"}, {"SCOTT"}});
        f.server->on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"CONNECT"}, {"READERS"}});
        // General replies that let a grant or revoke succeed. A test can register a narrower
        // pattern later, which then wins, as the failing grant on EMP does.
        f.server->onPattern("^GRANT ");
        f.server->onPattern("^REVOKE ");
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.window->currBaseUser = "SCOTT";
        f.window->currRole = "READERS";
    }

    // Triggers the item and takes the last sub-window as the one just opened, so Window must be
    // the class that item opens. Activation starts background reads; they are waited for and their
    // calls cleared, so the test begins with an empty record.
    template <class Window>
    Window* open(QAction* item)
    {
        item->trigger();
        auto* window = qobject_cast<Window*>(f.window->mdiArea()->subWindowList().last());
        window->FormActivate();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
        f.server->clearCalls();
        return window;
    }

    // Searches from the newest call back, ignoring case. Without a match it returns an empty Call,
    // whose binds read as null, so a comparison with expected text fails instead of crashing.
    Call lastCall(const QString& part) const
    {
        const auto calls = f.server->executed();
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->sql.contains(part, Qt::CaseInsensitive))
                return *it;
        return {};
    }

    // Statements that do not begin with select, in the order sent; in these tests that means the
    // grants and revokes. An empty list proves that nothing was changed on the server.
    QStringList ddl() const
    {
        QStringList sent;
        for (const QString& sql : f.server->statements())
            if (!sql.startsWith("select", Qt::CaseInsensitive))
                sent.append(sql);
        return sent;
    }

    MonitorFixture f;
};

TEST_F(RightsWindows, TheMenuItemsAndToolButtonsOfTheUsersAndRightsWindowsAreEnabledWhileConnected)
{
    for (QAction* item : {f.window->mnUserGroup, f.window->UserRole1, f.window->mnObject,
                          f.window->InportExportUsers1, f.window->tbUsers, f.window->tbRights})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // The constructor has already logged on, so the items start enabled and the disconnect must
    // turn them off again.
    f.window->mnDisconnectClick();
    EXPECT_FALSE(f.window->mnUserGroup->isEnabled());
    EXPECT_FALSE(f.window->mnPravice->menuAction()->isEnabled());
}

TEST_F(RightsWindows, RightsByObjectBindNullForEmptyFiltersAndGroupLines)
{
    // The server's column order differs from the grid's, which shows object before owner and
    // privilege before grantor. PUBLIC's five rows become one ALL line and BOB's row a second.
    f.server->onPattern("from dba_tab_privs").returns(
        {{"GRANTEE"}, {"OWNER"}, {"TABLE_NAME"}, {"GRANTOR"}, {"PRIVILEGE"}},
        {{"PUBLIC", "SCOTT", "EMP", "SCOTT", "ALTER"}, {"PUBLIC", "SCOTT", "EMP", "SCOTT", "DELETE"},
         {"PUBLIC", "SCOTT", "EMP", "SCOTT", "INSERT"}, {"PUBLIC", "SCOTT", "EMP", "SCOTT", "SELECT"},
         {"PUBLIC", "SCOTT", "EMP", "SCOTT", "UPDATE"}, {"BOB", "SCOTT", "EMP", "ADMIN", "SELECT"}});
    auto* w = open<TfmObjectGrantee>(f.window->mnObject);
    EXPECT_EQ(w->windowTitle(), "Pregled pravic po objektih");
    EXPECT_EQ(w->edOwner->text(), "SCOTT");
    // Activation has filled in SCOTT from currBaseUser, so the owner must be cleared to test an
    // empty filter.
    w->edOwner->clear();
    QTest::keyClicks(w->edGrantee, "pub");
    EXPECT_EQ(w->edGrantee->text(), "pub");
    w->btRefresh->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    const Call call = lastCall("from dba_tab_privs");
    EXPECT_EQ(call.binds.value("OWNER"), "NULL");
    EXPECT_EQ(call.binds.value("OBJECTNAME"), "NULL");
    EXPECT_EQ(call.binds.value("GRNAME"), "pub%");
    EXPECT_EQ(call.binds.value("PRIV"), "NULL");
    EXPECT_EQ(w->sgGrantee->grid()->titles(), QStringList({"GRANTEE", "OBJECT", "OWNER", "PRIVILEGE", "GRANTOR"}));
    EXPECT_EQ(w->sgGrantee->grid()->lines(), QList<QStringList>({{"PUBLIC", "EMP", "SCOTT", "ALL", "SCOTT"},
                                                                 {"BOB", "EMP", "SCOTT", "SELECT", "ADMIN"}}));
    // The privilege is bound exactly as chosen, without the % that the owner filter gets: INSERT
    // against SCOTT%.
    w->cbPriv->setCurrentText("INSERT");
    w->edOwner->setText("SCOTT");
    w->btRefresh->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(lastCall("from dba_tab_privs").binds.value("PRIV"), "INSERT");
    EXPECT_EQ(lastCall("from dba_tab_privs").binds.value("OWNER"), "SCOTT%");

    // Another activation restores the owner filter and cuts the grid.
    f.window->currBaseUser = "BOB";
    w->FormActivate();
    EXPECT_EQ(w->edOwner->text(), "BOB");
    EXPECT_TRUE(w->sgGrantee->grid()->lines().isEmpty());
}

// The rights are read in the background: the window answers, Enter in a filter starts nothing more, and
// Break (or the window closed) ends the read without a box.
TEST_F(RightsWindows, RightsByObjectAreReadInTheBackground)
{
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        // once() limits the block to one call, so each pass of the loop scripts its own.
        f.server->onPattern("from dba_tab_privs").blocksUntilBreak().once();
        auto* w = open<TfmObjectGrantee>(f.window->mnObject);
        // The server's count runs on across both passes, so each pass compares with its own
        // starting value.
        const int breaks = f.server->breaks();
        w->btRefresh->click();
        // The read must have reached the server before the checks below, or they could run before
        // there is anything to break.
        ASSERT_TRUE(f.server->waitForBlockedCall());
        EXPECT_TRUE(w->paWait->running());
        EXPECT_FALSE(w->btRefresh->isEnabled());
        EXPECT_TRUE(w->edOwner->isEnabled());
        // open() cleared the record, so a count of one is the click's read alone and Enter added
        // no second.
        QTest::keyClick(w->edOwner, Qt::Key_Return);
        EXPECT_EQ(f.server->statements().filter("dba_tab_privs").size(), 1);
        if (closeWhileRunning) {
            QPointer<TfmObjectGrantee> alive(w);
            w->close();
            // Deferred deletes normally wait for control to return to an event loop, so they are
            // delivered by hand here. The QPointer turns null once the window is really gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            // The broken read can outlast its window. The session has to be free again before the
            // test goes on, and the extra processEvents() lets any late notification arrive while
            // errors are still being checked.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
        } else {
            w->paWait->breakButton()->click();
            ASSERT_TRUE(fixtures::answered(*w->paWait));
            EXPECT_TRUE(w->btRefresh->isEnabled());
            EXPECT_TRUE(w->sgGrantee->grid()->lines().isEmpty());
            w->close();
        }
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    }
}

// Fixture with the grant window open on owner SCOTT and role READERS. The scripted listing returns
// the same rows whatever is bound, so filters are checked through lastBinds and not through the
// lines shown.
class AddGrante : public RightsWindows {
protected:
    AddGrante()
    {
        // The logged-on user, against whom the owner shown is compared before anything is granted.
        f.window->currUser = "SCOTT";
        f.server->onPattern("from dba_objects obj").answers([this](const Call& call) {
            lastBinds = call.binds;
            Response response;
            response.columns = {{"OBJECT_NAME"}, {"PRIVILEGE"}};
            // A null privilege marks an object on which the grantee holds nothing. DEPT holds all
            // five rights, EMP only SELECT, and the space in "my tab" forces quotes in statements.
            response.rows = {{"BONUS", QVariant()}, {"DEPT", "ALTER"},  {"DEPT", "DELETE"}, {"DEPT", "INSERT"},
                             {"DEPT", "SELECT"},    {"DEPT", "UPDATE"}, {"EMP", "SELECT"},  {"my tab", QVariant()}};
            return response;
        });
        w = open<TfmAddGrante>(f.window->UserRole1);
    }

    // Waits until the window's background work has ended. A failed ASSERT leaves this helper only;
    // the calling test carries on.
    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // Binds of the latest listing, overwritten each time the server answers one.
    QMap<QString, QVariant> lastBinds;
    TfmAddGrante* w = nullptr;
};

TEST_F(AddGrante, ActivationFillsTheCombosAndTheyEmptyEachOther)
{
    EXPECT_EQ(w->windowTitle(), "ADD/REMOVE GRANTE");
    EXPECT_EQ(w->cbUser->currentText(), "SCOTT");
    EXPECT_EQ(w->cbGranteRole->currentText(), "READERS");
    EXPECT_EQ(w->cbUser->count(), 2);
    EXPECT_EQ(w->cbGranteRole->count(), 2);
    // Typed text is turned into capitals. A grantee is either a user or a role, so typing in one
    // box empties the other.
    QTest::keyClicks(w->cbGranteUser->lineEdit(), "bob");
    EXPECT_EQ(w->cbGranteUser->currentText(), "BOB");
    EXPECT_TRUE(w->cbGranteRole->currentText().isEmpty());
    QTest::keyClicks(w->cbGranteRole->lineEdit(), "c");
    EXPECT_EQ(w->cbGranteRole->currentText(), "C");
    EXPECT_TRUE(w->cbGranteUser->currentText().isEmpty());
    // The owner box follows currBaseUser at each activation, while currUser stays SCOTT.
    f.window->currBaseUser = "BOB";
    w->FormActivate();
    settle();
    EXPECT_EQ(w->cbUser->currentText(), "BOB");
}

TEST_F(AddGrante, TheRightsListFollowsTheTypeAsTyped)
{
    auto items = [this] {
        QStringList texts;
        for (int row = 0; row < w->cblRights->count(); ++row)
            texts.append(w->cblRights->item(row)->text());
        return texts;
    };
    EXPECT_EQ(items(), QStringList({"ALL", "SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"}));
    EXPECT_EQ(w->cblRights->item(0)->checkState(), Qt::Checked);
    w->cbType->setEditText("VIEW");
    EXPECT_EQ(items(), QStringList({"ALL", "SELECT", "INSERT", "DELETE", "UPDATE"}));
    w->cbType->setEditText("PROCEDURE");
    EXPECT_EQ(items(), QStringList{"EXECUTE"});
    // The list is chosen from the text as entered, where "table" is no known type and gives
    // EXECUTE, even though the box then shows TABLE.
    w->cbType->setEditText("table");
    EXPECT_EQ(items(), QStringList{"EXECUTE"});
    EXPECT_EQ(w->cbType->currentText(), "TABLE");
}

TEST_F(AddGrante, ListsTheObjectsThatLackARightUnlessAllAreAskedFor)
{
    w->btGrantRefresh->click();
    settle();
    EXPECT_EQ(lastBinds.value("UPOR"), "SCOTT");
    EXPECT_EQ(lastBinds.value("TIP"), "TABLE");
    EXPECT_EQ(lastBinds.value("OBJEKT"), "NULL");
    EXPECT_EQ(lastBinds.value("GRANTE"), "READERS");
    EXPECT_EQ(w->sgGrante->grid()->titles(), QStringList({"TABLE", "SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"}));
    // The box for objects lacking a right is ticked from the start and ALL stands for five rights,
    // so DEPT, which holds all five, is left out.
    EXPECT_EQ(w->sgGrante->grid()->lines(), QList<QStringList>({{"BONUS", "", "", "", "", ""},
                                                                {"EMP", "Yes", "", "", "", ""},
                                                                {"my tab", "", "", "", "", ""}}));
    w->cbWithout->setChecked(false);
    w->edObject->setText("D");
    w->btGrantRefresh->click();
    settle();
    EXPECT_EQ(lastBinds.value("OBJEKT"), "D%");
    // With the box unticked DEPT comes back as the second of four lines. EMP and the others remain
    // despite D%, because the scripted reply does not filter.
    EXPECT_EQ(w->sgGrante->grid()->lines().size(), 4);
    EXPECT_EQ(w->sgGrante->grid()->lines()[1], QStringList({"DEPT", "Yes", "Yes", "Yes", "Yes", "Yes"}));

    // A missing owner is reported first, then a missing grantee. Each stops the listing with a
    // message, and the grid ends up empty.
    w->cbUser->setEditText(QString());
    w->btGrantRefresh->click();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList{"YOU MUST ENTER USER!"});
    w->cbUser->setEditText("SCOTT");
    w->cbGranteRole->setEditText(QString());
    w->btGrantRefresh->click();
    settle();
    EXPECT_EQ(f.prompts->messages.last(), "YOU MUST ENTER GRANTE USER OR GRANTE ROLE!");
    EXPECT_TRUE(w->sgGrante->grid()->lines().isEmpty());
}

TEST_F(AddGrante, GrantsOnTheSelectedLinesStopWhenTheUserSaysNo)
{
    w->btGrantRefresh->click();
    settle();
    // The listing was made with ALL ticked, so it holds BONUS, EMP and "my tab". Changing the
    // ticks leaves these lines in place, unlike a change of owner, type or grantee.
    w->cblRights->item(0)->setCheckState(Qt::Unchecked);
    w->cblRights->item(1)->setCheckState(Qt::Checked);
    w->sgGrante->selectAll();
    f.server->onPattern("^GRANT SELECT ON SCOTT.EMP").fails(1031, "insufficient privileges");
    // The scripted reply to the question asked after a failed grant. With no, the run ends at EMP
    // and "my tab" is not sent.
    f.prompts->answer = false;
    f.server->clearCalls();
    w->btGrantRights->click();
    settle();
    EXPECT_EQ(ddl(), QStringList({"GRANT SELECT ON SCOTT.BONUS TO READERS", "GRANT SELECT ON SCOTT.EMP TO READERS"}));
    EXPECT_EQ(f.prompts->questions, QStringList{"RESTRICTED RIGHTS!    CONTINUE ?"});

    f.prompts->answer = true;
    f.server->clearCalls();
    w->btGrantRefresh->click();
    settle();
    w->sgGrante->selectAll();
    w->btRemoveRights->click();
    settle();
    // With SELECT the only right of interest, DEPT and EMP hold it and are not listed.
    EXPECT_EQ(ddl(), QStringList({"REVOKE SELECT ON SCOTT.BONUS FROM READERS",
                                  "REVOKE SELECT ON SCOTT.\"my tab\" FROM READERS"}));
    // Avto.osveževanje lists again.
    EXPECT_TRUE(f.server->statements().last().contains("from dba_objects obj"));
}

TEST_F(AddGrante, RightsActOnlyOnWhatWasListed)
{
    // Owner and logged-on user are both BOB, so the ownership check cannot be what holds the
    // grants back.
    f.window->currUser = "BOB";
    w->cbUser->setEditText("BOB");
    w->btGrantRefresh->click();
    settle();
    ASSERT_FALSE(w->sgGrante->grid()->lines().isEmpty());
    // Owner, type or grantee changed after the listing: the grid empties and nothing is granted on the
    // objects listed for another.
    const std::function<void()> changes[] = {
        [this] { w->cbUser->setEditText("SCOTT"); },
        [this] { w->cbType->setEditText("VIEW"); },
        [this] { QTest::keyClicks(w->cbGranteUser->lineEdit(), "ALICE"); },
        [this] { w->cbGranteRole->setEditText("WRITERS"); },
        [this] {
            f.window->currBaseUser = "SCOTT";
            w->FormActivate();
            settle();
        },
    };
    for (const auto& change : changes) {
        // Each pass restores the same starting point, because the previous change and the currUser
        // assignment further down have altered it.
        f.window->currUser = "BOB";
        w->cbUser->setEditText("BOB");
        w->cbType->setEditText("TABLE");
        w->cbGranteUser->setEditText(QString());
        w->cbGranteRole->setEditText("READERS");
        w->btGrantRefresh->click();
        settle();
        ASSERT_FALSE(w->sgGrante->grid()->lines().isEmpty());
        change();
        EXPECT_TRUE(w->sgGrante->grid()->lines().isEmpty());
        // Even once the owner shown is the logged-on user's.
        f.window->currUser = w->cbUser->currentText();
        // Selecting in an emptied grid selects nothing, so both buttons must send no statement.
        w->sgGrante->selectAll();
        f.server->clearCalls();
        w->btGrantRights->click();
        settle();
        w->btRemoveRights->click();
        settle();
        EXPECT_TRUE(ddl().isEmpty());
    }

    // Listed again, the grant names the listing's owner and grantee.
    f.window->currUser = "SCOTT";
    w->cbUser->setEditText("SCOTT");
    w->cbType->setEditText("TABLE");
    w->cbGranteUser->setEditText("ALICE");
    w->btGrantRefresh->click();
    settle();
    w->sgGrante->selectAll();
    f.server->clearCalls();
    w->btGrantRights->click();
    settle();
    // ALL is ticked again since the type was entered anew, and BONUS is the first line. value(0)
    // gives an empty string if nothing was sent, so the check fails without an out-of-range
    // access.
    EXPECT_EQ(ddl().value(0), "GRANT ALL ON SCOTT.BONUS TO ALICE");
}

TEST_F(AddGrante, ATypeThatTakesNoRightsOffersNone)
{
    w->cbType->setEditText("INDEX");
    EXPECT_EQ(w->cblRights->count(), 0);
    w->btGrantRefresh->click();
    settle();
    EXPECT_EQ(lastBinds.value("TIP"), "INDEX");
    // Without rights of interest no object counts as complete, so DEPT is listed too although the
    // box for lacking objects is ticked.
    EXPECT_EQ(w->sgGrante->grid()->lines().size(), 4);
    w->sgGrante->selectAll();
    f.server->clearCalls();
    w->btGrantRights->click();
    settle();
    EXPECT_TRUE(ddl().isEmpty());
    EXPECT_EQ(f.prompts->messages, QStringList{"Na objektih tipa INDEX se pravic ne dodeljuje."});
    w->cbType->setEditText("SEQUENCE");
    w->btGrantRefresh->click();
    settle();
    w->sgGrante->selectAll();
    f.server->clearCalls();
    w->btGrantRights->click();
    settle();
    // A sequence offers SELECT and ALTER but no ALL, and without further ticks the grant carries
    // SELECT alone.
    EXPECT_EQ(ddl().value(0), "GRANT SELECT ON SCOTT.BONUS TO READERS");
}

TEST_F(AddGrante, OnlyTheOwnerGrants)
{
    // Another owner's objects may be listed, but currUser is still SCOTT, so the grant is refused
    // in the window before any statement goes out.
    w->cbUser->setEditText("BOB");
    w->btGrantRefresh->click();
    settle();
    w->sgGrante->selectAll();
    f.server->clearCalls();
    w->btGrantRights->click();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList{"You are not the owner!"});
    EXPECT_TRUE(ddl().isEmpty());
}

// A grant the server holds: the window answers, Break stops the grants at once with no box and no
// question, and nothing after it is sent.
TEST_F(AddGrante, GrantsRunInTheBackgroundAndBreakStopsThem)
{
    w->btGrantRefresh->click();
    settle();
    w->sgGrante->selectAll();
    // Three lines are selected: BONUS, EMP and "my tab". Holding the first grant lets the test
    // show that Break also drops the two still waiting.
    f.server->onPattern("^GRANT ALL ON SCOTT.BONUS").blocksUntilBreak().once();
    f.server->clearCalls();
    w->btGrantRights->click();
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_FALSE(w->btGrantRefresh->isEnabled());
    EXPECT_TRUE(w->cbUser->isEnabled());
    w->paWait->breakRun();
    settle();
    EXPECT_EQ(ddl(), QStringList{"GRANT ALL ON SCOTT.BONUS TO READERS"});
    // A broken grant is treated differently from a failed one, which would ask whether to
    // continue.
    EXPECT_TRUE(f.prompts->questions.isEmpty());
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    EXPECT_TRUE(w->btGrantRefresh->isEnabled());
}

} // namespace
