/*
 * Drives the grant window through its widgets against a scripted Oracle server and checks both
 * what was sent and what is shown. A click reads the fields, settles an open transaction, runs one
 * PL/SQL block and puts its VIZHOD answer into the action label, error memo and window height. The
 * connected user's objects are handled by the block itself, those of another owner by a procedure
 * in that owner's schema. Server answers and message box replies have to be set up before the
 * click that needs them.
 */
#include "sqleditor/utilities/rights/grantall.h"

#include "platform/oracle/query.h"
#include "sqleditor/editorwindows.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

namespace {

using oracle::scripted::Call;

// Opens the window with "scott" as current owner, so SCOTT is the case where the block grants by
// itself. The window is deleted in this destructor, which runs before the base fixture and its
// main window are torn down.
class GrantAll : public EditorWindowTest {
protected:
    GrantAll()
    {
        main->currOwner = "scott";
        window = new TfmGrantAll(*main);
        window->show();
    }
    ~GrantAll() override { delete window; }

    // Clicks and waits for the server's answer. Use it only where a block is expected to run,
    // since a refused or cancelled click gives no answer. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void start()
    {
        window->btGrantee->click();
        ASSERT_TRUE(fixtures::answered(*window->wait));
    }

    // Recognises the grant block by a phrase of its text, so other statements run on the session
    // are not counted.
    QList<Call> blocks() const { return executedMatching("bulk collect into objekti"); }

    // QPointer becomes null when a test deletes the window itself, which keeps the delete in the
    // destructor harmless.
    QPointer<TfmGrantAll> window;
};

TEST_F(GrantAll, TheConnectedUsersObjectsAreGrantedByTheBlockItselfWithEveryValueBound)
{
    // The pattern matches only the block that executes its own statements. The variant calling an
    // owner's procedure contains no dbms_sql.
    server().onPattern("dbms_sql\\.parse").out("VIZHOD", "OK");
    EXPECT_EQ(window->edOwner->text(), "SCOTT");
    EXPECT_FALSE(window->edOwner->isEnabled());
    window->edFilter->setText("t%");
    window->edTip->setText("TABLE");
    window->edPravice->setText("select, update");
    window->edUporabnik->setText("plv");
    window->rbRevoke->setChecked(true);
    start();

    ASSERT_EQ(blocks().size(), 1);
    const Call block = blocks().first();
    EXPECT_EQ(block.binds.value("VLASTNIK").toString(), "SCOTT");
    // The filter is bound as typed, while owner, rights and grantee are upper-cased and the type
    // list is wrapped in commas.
    EXPECT_EQ(block.binds.value("VFILTER").toString(), "t%");
    EXPECT_EQ(block.binds.value("VTIP").toString(), ",TABLE,");
    EXPECT_EQ(block.binds.value("VPRAVICE").toString(), "SELECT, UPDATE");
    EXPECT_EQ(block.binds.value("VUPORABNIK").toString(), "PLV");
    EXPECT_EQ(block.binds.value("VAKCIJA").toString(), "REVOKE");
    EXPECT_EQ(block.sql.indexOf("dodeliPravice"), -1);
    EXPECT_EQ(window->laAction->text(), "OK");
    EXPECT_FALSE(window->meError->isVisible());
    EXPECT_EQ(window->height(), TfmGrantAll::kHeight);
}

TEST_F(GrantAll, AnotherOwnersProcedureGrantsAndFailedObjectsAreListed)
{
    server().onPattern("\"RUZIVI\"\\.dodelipravice\\(niz\\)")
        .out("VIZHOD", "T1 - ORA-01917: user or role 'PLX' does not exist\r\nP2 - ORA-01917\r\n");
    // setText works on the disabled field too, so the test can pick another owner without enabling
    // it first.
    window->edOwner->setText("ruzivi");
    start();

    ASSERT_EQ(blocks().size(), 1);
    EXPECT_EQ(blocks().first().binds.value("VLASTNIK").toString(), "RUZIVI");
    EXPECT_EQ(window->laAction->text(), "ERRORS");
    EXPECT_TRUE(window->meError->isVisible());
    EXPECT_TRUE(window->meError->toPlainText().startsWith("T1 - ORA-01917")) << window->meError->toPlainText().toStdString();
    EXPECT_EQ(window->height(), TfmGrantAll::kHeightWithErrors);

    // The next run hides the list again.
    server().onPattern("\"RUZIVI\"\\.dodelipravice\\(niz\\)").out("VIZHOD", "OK");
    start();
    EXPECT_EQ(window->laAction->text(), "OK");
    EXPECT_FALSE(window->meError->isVisible());
    EXPECT_EQ(window->height(), TfmGrantAll::kHeight);
}

TEST_F(GrantAll, AMissingProcedureIsNamedWithTheServersText)
{
    server().onPattern("dodelipravice\\(niz\\)").fails(6550, "PLS-00201: identifier 'RUZIVI.DODELIPRAVICE' must be declared");
    window->edOwner->setText("RUZIVI");
    start();
    EXPECT_EQ(window->laAction->text(), "ERRORS");
    // The outcome text separates its lines with \r\n, but QPlainTextEdit hands them back with \n.
    // The ORA-06550 prefix comes from the error number 6550 given above.
    EXPECT_EQ(window->meError->toPlainText(), "PROCEDURE RUZIVI.DODELIPRAVICE NE OBSTAJA !\nORA-06550: PLS-00201: "
                                              "identifier 'RUZIVI.DODELIPRAVICE' must be declared");
}

TEST_F(GrantAll, TypedTextThatIsNoNameOrPrivilegeRunsNothing)
{
    const struct {
        const char* owner;
        const char* rights;
        const char* grantee;
    } cases[] = {{"SCOTT", "ALL; DROP", "PLV"},
                 {"SCOTT", "ALL", "PLV; drop user x"},
                 {"x.dodelipravice('drop user y'); --", "ALL", "PLV"}};
    // Each case breaks one field: rights, then grantee, then owner. All three are set on every
    // pass, so a bad value from the pass before cannot cause the refusal.
    for (const auto& c : cases) {
        window->edOwner->setText(c.owner);
        window->edPravice->setText(c.rights);
        window->edUporabnik->setText(c.grantee);
        window->btGrantee->click();
        // Checked right after the click without waiting, because the form is refused before any
        // run starts.
        EXPECT_FALSE(window->wait->running()) << c.rights;
    }
    EXPECT_EQ(prompts->errors.size(), 3);
    EXPECT_TRUE(blocks().isEmpty());
    EXPECT_EQ(window->laAction->text(), "");
}

TEST_F(GrantAll, AnUnattendedRunWithoutASessionEndsWithItsReasonInsteadOfHanging)
{
    main->osOracle->logOff();
    // An owner other than the connected user is passed, so the reason starts with the missing
    // procedure heading even though no block was sent.
    const TfmGrantAll::RunOutcome run = TfmGrantAll::runUnattended(*main, "RUZIVI", "PLV");
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(run.outcome.ok);
    EXPECT_TRUE(run.outcome.text.startsWith("PROCEDURE RUZIVI.DODELIPRAVICE NE OBSTAJA !\r\n")) << run.outcome.text.toStdString();
    EXPECT_TRUE(blocks().isEmpty());
}

TEST_F(GrantAll, WorkOpenOnTheSessionIsSettledFirstAndCancelGrantsNothing)
{
    server().onPattern("dbms_sql\\.parse").out("VIZHOD", "OK");
    // Leaves the session inside a transaction, which is what makes the window ask before it
    // grants.
    server().on("update emp set sal = sal").rowsProcessed(1).inTransaction(true);
    oracle::Query update(main->osOracle);
    update.setSQL("update emp set sal = sal");
    update.execute();
    QString question;
    answerNextMessage("Cancel", &question);
    // Clicked directly rather than through start(), as Cancel leaves nothing to wait for. The
    // transaction has to stay open for the second attempt.
    window->btGrantee->click();
    EXPECT_FALSE(question.isEmpty());
    EXPECT_TRUE(blocks().isEmpty());
    EXPECT_TRUE(main->osOracle->inTransaction());
    EXPECT_EQ(window->laAction->text(), "");

    answerNextMessage("Yes");
    start();
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(blocks().size(), 1);
    EXPECT_EQ(window->laAction->text(), "OK");
}

TEST_F(GrantAll, TheMenuItemOffersTheOpenWindowsOrANewOne)
{
    registerEditorWindows(*main);
    // The fixture's window would count as an open one and bring up the picker instead of a first
    // new window.
    delete window;
    main->mmGrantRevokerights->trigger();
    QList<TfmGrantAll*> open = main->findChildren<TfmGrantAll*>();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first()->objectName(), "fmGrantAll");
    // With one open, the item pops the picker up; its "New" opens a second window of a name of its own.
    main->mmGrantRevokerights->trigger();
    auto* picker = main->findChild<QMenu*>("pmOkna");
    ASSERT_NE(picker, nullptr);
    QAction* item = picker->findChild<QAction*>("New");
    ASSERT_NE(item, nullptr);
    picker->close();
    item->trigger();
    open = main->findChildren<TfmGrantAll*>();
    ASSERT_EQ(open.size(), 2);
    EXPECT_NE(open.at(0)->objectName(), open.at(1)->objectName());
    EXPECT_TRUE(open.at(1)->objectName().startsWith("fmGrantAll"));
    // These windows were made by the menu, so the fixture's pointer does not cover them. Deleting
    // a child also removes it from main, so it is not deleted twice.
    qDeleteAll(open);
}

} // namespace
