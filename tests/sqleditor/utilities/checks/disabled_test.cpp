/*
 * Drives three windows against a scripted server: one enables disabled foreign keys and finds
 * their orphan rows, one switches triggers, one drops indexes. Each fixture registers its canned
 * answers before it creates the window, since opening or refreshing a window sends queries. The
 * tests then press controls, wait until busy() turns false, and compare the recorded statements,
 * the prompts and the widgets. A test that needs a failure registers a narrower pattern after the
 * fixture's general one and expects the later one to apply.
 */
#include "sqleditor/utilities/checks/disref.h"
#include "sqleditor/utilities/checks/distrigg.h"
#include "sqleditor/utilities/checks/sqlutl.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Response;

// Keeps the order of execution, so a comparison with a list also proves which statement came first
// and that none followed.
QStringList statements(const QList<Call>& calls)
{
    QStringList texts;
    for (const Call& call : calls)
        texts << call.sql;
    return texts;
}

// Two disabled foreign keys: SALES.ORDERS with one column, and HR.LINES with two columns whose
// parent lies in schema ACC.
class DisRef : public EditorWindowTest {
protected:
    DisRef()
    {
        server().onPattern("from all_constraints where \\(:upor is null").returns(
            {{"OWNER"}, {"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}},
            {{"SALES", "ORDERS", "FK_CUST", "SALES", "PK_CUST"}, {"HR", "LINES", "FK_DOC", "ACC", "PK_DOCS"}});
        // The answer depends on the constraint bind, so a window that asks for the wrong key gets
        // the other key's columns and the expected text no longer matches.
        server().onPattern("from ALL_CONS_COLUMNS where owner=:upor").answers([](const Call& call) {
            Response response;
            response.columns = {{"COLUMN_NAME"}, {"POSITION", oracle::FieldType::Integer}};
            if (call.binds.value("CONS_NAME") == "FK_CUST")
                response.rows = {{"CUST_ID", 1}};
            else
                response.rows = {{"DOC_YEAR", 1}, {"DOC_NO", 2}};
            return response;
        });
        server().onPattern("where owner=:r_owner and constraint_name=:r_cons").answers([](const Call& call) {
            Response response;
            response.columns = {{"TABLE_NAME"}, {"COLUMN_NAME"}};
            if (call.binds.value("R_CONS") == "PK_CUST")
                response.rows = {{"CUSTOMERS", "ID"}};
            else
                response.rows = {{"DOCS", "YEAR"}, {"DOCS", "NO"}};
            return response;
        });
        window = new TfmDisRef(*main);
        window->show();
        settle();
    }
    // The window was built on *main, so it is deleted here, before the base fixture is torn down.
    // If it is already gone, the QPointer is null and delete does nothing.
    ~DisRef() override { delete window.data(); }
    // ASSERT_TRUE returns from its function, which must be void, so the wait cannot stand directly
    // in the constructor. A timeout there keeps the test body from running; a timeout during a
    // test ends just this helper and the body goes on.
    void settle() { ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); })); }

    QPointer<TfmDisRef> window;
};

// Opening the window is enough to select the first key and build its orphan query, so the first
// checks need no click.
TEST_F(DisRef, AnEmptyUserListsEveryOwnerAndEachKeyIsCheckedAgainstItsReferredKey)
{
    const QList<Call> listing = executedMatching("status='DISABLED'");
    ASSERT_EQ(listing.size(), 1);
    EXPECT_TRUE(listing[0].binds.value("UPOR").toString().isEmpty());
    EXPECT_EQ(window->laTabela->text(), "SALES.ORDERS");
    EXPECT_EQ(window->orphanSql(), "select * from \"SALES\".\"ORDERS\" tbl where tbl.\"CUST_ID\" is not null and not "
                                   "exists (select * from \"SALES\".\"CUSTOMERS\" p where p.\"ID\"=tbl.\"CUST_ID\")");

    // The second key: its own owner's columns, the referred key's owner and columns by position.
    window->quConsNap->setRecNo(1);
    // Records count from 0, so 1 is the HR.LINES key. The cell-click handler is called directly
    // because moving the record is not a click.
    window->dbgDisabledCellClick();
    settle();
    const Call columns = executedMatching("from ALL_CONS_COLUMNS where owner=:upor").last();
    EXPECT_EQ(columns.binds.value("UPOR"), "HR");
    const Call referred = executedMatching("where owner=:r_owner").last();
    EXPECT_EQ(referred.binds.value("R_OWNER"), "ACC");
    EXPECT_EQ(referred.binds.value("R_CONS"), "PK_DOCS");
    EXPECT_EQ(window->laKolone->text(), "DOC_YEAR DOC_NO ");
    EXPECT_EQ(window->orphanSql(),
              "select * from \"HR\".\"LINES\" tbl where tbl.\"DOC_YEAR\" is not null and tbl.\"DOC_NO\" is not null and "
              "not exists (select * from \"ACC\".\"DOCS\" p where p.\"YEAR\"=tbl.\"DOC_YEAR\" and p.\"NO\"=tbl.\"DOC_NO\")");

    // The answer is registered under the exact text of orphanSql(), so the 2024/17 row arrives
    // when the button sends that same query.
    server().on(window->orphanSql()).returns({{"DOC_YEAR"}, {"DOC_NO"}}, {{"2024", "17"}});
    window->btNapake->click();
    settle();
    EXPECT_TRUE(window->dbgNapake->isVisible());
    EXPECT_EQ(window->quNapake->recordCount(), 1);
    window->spCapture->click();
    EXPECT_EQ(QApplication::clipboard()->text(), window->orphanSql());
}

TEST_F(DisRef, AKeyThatCannotBeEnabledShowsTheServersReasonAndTheListIsReadAgain)
{
    // The code is given as the number 2298; the prompt must show it padded to five digits, as
    // ORA-02298.
    server().onPattern("ENABLE constraint").fails(2298, "cannot validate (SALES.FK_CUST) - parent keys not found");
    window->btEnable->click();
    settle();
    EXPECT_EQ(statements(executedMatching("ENABLE constraint")),
              QStringList{"alter table \"SALES\".\"ORDERS\" ENABLE constraint \"FK_CUST\""});
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].contains("ORA-02298")) << prompts->errors[0].toStdString();
    // One listing comes from opening the window and one follows the failed enable.
    EXPECT_EQ(executedMatching("status='DISABLED'").size(), 2);
}

class DisTrigg : public EditorWindowTest {
protected:
    DisTrigg()
    {
        // Lower case on purpose: the listing is later expected to bind HR.
        main->currOwner = "hr";
        server().onPattern("from all_triggers").returns(
            {{"TABLE_OWNER"}, {"TABLE_NAME"}, {"TRIGGER_NAME"}, {"TRIGGER_BODY"}},
            {{"HR", "EMP", "TRG_A", "begin null; end;"}, {"HR", "EMP", "TRG_B", "begin x; end;"}, {"HR", "DEPT", "TRG_C", ""}});
        // Without a further call the pattern simply succeeds; a test can add a failing one for a
        // single trigger.
        server().onPattern("^alter trigger");
        window = new TfmDisTrigg(*main);
        window->show();
        window->FormActivate();
        settle();
    }
    ~DisTrigg() override { delete window.data(); }
    void settle() { ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); })); }
    // The tests compare this count before and after an action, so they need not know how many
    // listings opening the window causes.
    int listings() const { return executedMatching("from all_triggers").size(); }

    QPointer<TfmDisTrigg> window;
};

// Enabling a single trigger must send one statement and leave the list as it was; the run over all
// of them re-reads it.
TEST_F(DisTrigg, OneTriggerStaysListedAllTriggersAreListedAgainAndTheFirstFailureStopsThem)
{
    const Call listing = executedMatching("from all_triggers").last();
    EXPECT_EQ(listing.binds.value("UPOR"), "HR");
    EXPECT_EQ(listing.binds.value("STATUS"), "DISABLED");

    const int listed = listings();
    window->quTrigg->setRecNo(1);
    window->btEnable->click();
    settle();
    EXPECT_EQ(statements(executedMatching("alter trigger")), QStringList{"alter trigger \"HR\".\"TRG_B\" ENABLE"});
    EXPECT_EQ(listings(), listed);

    // Forgets the first half, so the statements and the single listing counted below come from the
    // disable run alone.
    server().clearCalls();
    server().onPattern("\"TRG_B\" DISABLE").fails(4098, "trigger 'HR.TRG_B' is invalid and failed re-validation");
    window->cbAll->setChecked(true);
    window->btDisable->click();
    settle();
    // TRG_A is switched, TRG_B fails and TRG_C gets no statement, although it is in the list. The
    // failure still leads to a fresh listing.
    EXPECT_EQ(statements(executedMatching("alter trigger")),
              QStringList({"alter trigger \"HR\".\"TRG_A\" DISABLE", "alter trigger \"HR\".\"TRG_B\" DISABLE"}));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].startsWith("TRG_B:")) << prompts->errors[0].toStdString();
    EXPECT_EQ(listings(), 1);
}

TEST_F(DisTrigg, EscClosesTheWindowAndSwitchesNothing)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the grid, so the test does not depend on which widget has the focus.
    QApplication::sendEvent(window->DBGrid, &escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(executedMatching("alter trigger").isEmpty());
    // Shown again it lists again.
    const int listed = listings();
    window->show();
    window->FormActivate();
    settle();
    EXPECT_GT(listings(), listed);
}

class SQLUtl : public EditorWindowTest {
protected:
    SQLUtl()
    {
        // Three indexes, with the failing one in the middle, so that stopping early can be told
        // from finishing.
        server().onPattern("from all_indexes").returns({{"TABLE_NAME"}, {"INDEX_NAME"}},
                                                       {{"EMP", "IX_A"}, {"EMP", "IX_B"}, {"DEPT", "IX_C"}});
        server().onPattern("^drop index");
        window = new TfmSQLUtl(*main);
        window->show();
        // Switches to the index page through its menu action. No listing is expected from this;
        // the tests press Refresh for it.
        window->mmDropindexes->trigger();
    }
    ~SQLUtl() override { delete window.data(); }
    void settle() { ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); })); }

    QPointer<TfmSQLUtl> window;
};

TEST_F(SQLUtl, IndexesAreDroppedOnlyAfterYesAndStopAtTheFirstFailure)
{
    EXPECT_EQ(window->pcSQLUtil->currentWidget(), window->tabDropIndexes);
    window->edIdxFilter->setText("IX");
    window->btRefresh->click();
    settle();
    // The typed IX becomes the prefix pattern IX%, and the untouched table filter becomes %, which
    // matches any name. The owner is left as the window opened.
    const Call listing = executedMatching("from all_indexes").last();
    EXPECT_EQ(listing.binds.value("OPER"), "SCOTT");
    EXPECT_EQ(listing.binds.value("INDEXNAME"), "IX%");
    EXPECT_EQ(listing.binds.value("TABLENAME"), "%");

    // A refused question must leave the indexes alone. The same button is pressed again with yes,
    // which shows that refusing did not use up the list.
    prompts->answer = false;
    window->btDrop->click();
    settle();
    EXPECT_EQ(prompts->questions, QStringList{"Are you sure"});
    EXPECT_TRUE(executedMatching("drop index").isEmpty());

    prompts->answer = true;
    server().onPattern("\"IX_B\"").fails(1418, "specified index does not exist");
    window->btDrop->click();
    settle();
    // IX_A goes, IX_B fails, and IX_C is not tried.
    EXPECT_EQ(statements(executedMatching("drop index")),
              QStringList({"drop index \"SCOTT\".\"IX_A\"", "drop index \"SCOTT\".\"IX_B\""}));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].startsWith("ERROR ON DELETING INDEX :IX_B")) << prompts->errors[0].toStdString();
    // One from Refresh and one after the drop that failed halfway; the refused drop adds none.
    EXPECT_EQ(executedMatching("from all_indexes").size(), 2);
}

// Without an owner the drop must not get as far as the question. The two clicks together give one
// message.
TEST_F(SQLUtl, AnEmptyOwnerDropsNothing)
{
    window->edOwner->clear();
    window->btRefresh->click();
    settle();
    window->btDrop->click();
    settle();
    EXPECT_TRUE(prompts->questions.isEmpty());
    EXPECT_TRUE(executedMatching("drop index").isEmpty());
    EXPECT_EQ(prompts->messages.size(), 1);
}

} // namespace
