/*
 * Checks the window that validates the structure of an owner's tables, against a scripted server.
 * A test first lists the tables, then validates one or all of them, and finally reads outcome(),
 * the prompts and the statements sent. The window empties or creates invalid_rows, sends one
 * ANALYZE per table and then reads the damaged rows back from invalid_rows. The tests insist that
 * a run counts as clean just when it was completed and found nothing: damage, a failure, a cancel
 * or a lost session rules that out.
 */
#include "sqleditor/utilities/checks/valistru.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasource.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

using oracle::scripted::Call;

// The structure check on HR's tables EMP, DEPT and BONUS.
class ValiStru : public EditorWindowTest {
protected:
    ValiStru()
    {
        main->currOwner = "hr";
        // The answer ignores the filter bind, so the three tables are listed whatever is typed.
        server().onPattern("from all_tables where owner=:upor").returns({{"TABLE_NAME"}}, {{"EMP"}, {"DEPT"}, {"BONUS"}});
        window = new TfmValiStru(*main);
        window->show();
    }
    ~ValiStru() override { delete window.data(); }

    // Has to come before a validation, which works on the listed tables.
    void list()
    {
        window->btRefresh->click();
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    }
    void validateAll()
    {
        window->btAnalAll->click();
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    }
    // The statements in the order sent, including those that failed.
    QStringList validations() const
    {
        QStringList sent;
        for (const Call& call : executedMatching("VALIDATE STRUCTURE"))
            sent << call.sql;
        return sent;
    }

    QPointer<TfmValiStru> window;
};

TEST_F(ValiStru, DamagedRowsAndFailedValidationsAreShownAndNoTableCountsAsClean)
{
    // The failed truncate means that the table does not exist yet, and the window must answer by
    // creating it.
    server().on("truncate table invalid_rows").fails(942, "table or view does not exist");
    server().onPattern("^create table invalid_rows");
    server().onPattern("VALIDATE STRUCTURE");
    // Registered after the general pattern so that DEPT alone fails.
    server().onPattern("\"DEPT\" VALIDATE STRUCTURE").fails(1498, "block check failure - see trace file");
    server().on("select * from invalid_rows")
        .returns({{"OWNER_NAME"}, {"TABLE_NAME"}, {"HEAD_ROWID"}}, {{"HR", "BONUS", "AAAR3sAAEAAAACXAAA"}});
    window->edTabFilter->setText("b");
    window->cbCascade->setChecked(true);
    list();
    const Call listing = executedMatching("from all_tables").last();
    EXPECT_EQ(listing.binds.value("UPOR").toString(), "HR");
    // The filter keeps its case and gains a %, whereas the owner is turned to upper case.
    EXPECT_EQ(listing.binds.value("TABFILTER").toString(), "b%");
    EXPECT_TRUE(window->paValid->isVisible());

    validateAll();
    EXPECT_EQ(validations(), QStringList({"ANALYZE TABLE \"HR\".\"EMP\" VALIDATE STRUCTURE  CASCADE",
                                          "ANALYZE TABLE \"HR\".\"DEPT\" VALIDATE STRUCTURE  CASCADE",
                                          "ANALYZE TABLE \"HR\".\"BONUS\" VALIDATE STRUCTURE  CASCADE"}));
    EXPECT_EQ(executedMatching("create table invalid_rows").size(), 1);
    // A failure does not stop the run: BONUS is validated after DEPT, and the memo holds the
    // reason for DEPT.
    EXPECT_EQ(window->meNapake->toPlainText(), "DEPT: ORA-01498: block check failure - see trace file");
    // The grid now lists the damaged rows, without the buttons.
    EXPECT_EQ(window->dsTables->dataSet(), window->quNapake);
    EXPECT_FALSE(window->paGumbi->isVisible());
    EXPECT_FALSE(window->outcome().clean);
    // Joins two sources, BONUS from the damaged rows and DEPT from the failed statement. The order
    // is by name, not by run.
    EXPECT_EQ(window->outcome().failedTables, QStringList({"HR.BONUS", "HR.DEPT"}));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('|').toStdString();

    // Back to the list: a second run keeps what the server recorded before (the table is emptied once).
    list();
    EXPECT_EQ(window->dsTables->dataSet(), window->quTables);
    validateAll();
    // The one truncate is the failed attempt of the first run; the second run sends none.
    EXPECT_EQ(executedMatching("truncate table invalid_rows").size(), 1);
}

TEST_F(ValiStru, ACleanRunSaysSoAndAnEmptyOwnerListsNothing)
{
    server().on("truncate table invalid_rows");
    server().onPattern("VALIDATE STRUCTURE");
    // Columns without rows: the server recorded no damage.
    server().on("select * from invalid_rows").returns({{"OWNER_NAME"}, {"TABLE_NAME"}});
    window->edUser->clear();
    list();
    EXPECT_EQ(prompts->messages, QStringList{"Owner is empty!"});
    EXPECT_FALSE(window->paValid->isVisible());
    EXPECT_TRUE(executedMatching("from all_tables").isEmpty());

    window->edUser->setText("HR");
    list();
    // Records count from 0, so this selects DEPT, and the single-table button must validate
    // nothing else.
    window->quTables->setRecNo(1);
    window->btAnal->click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    EXPECT_EQ(validations(), QStringList{"ANALYZE TABLE \"HR\".\"DEPT\" VALIDATE STRUCTURE "});
    EXPECT_TRUE(window->outcome().clean);
    EXPECT_EQ(prompts->messages.last(), "END OF ANALYZING TABLES");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ValiStru, CancelStopsAfterTheTableBeingValidated)
{
    server().on("truncate table invalid_rows");
    server().onPattern("VALIDATE STRUCTURE");
    server().on("select * from invalid_rows").returns({{"OWNER_NAME"}, {"TABLE_NAME"}});
    list();
    // Slows the server after the listing is done, so the click on Cancel can land while EMP is
    // still being validated.
    server().holdEveryStatement(std::chrono::milliseconds(150));
    window->btAnalAll->click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return window->laAnalTable->text() == "EMP"; }));
    EXPECT_TRUE(window->btCancel->isEnabled());
    window->btCancel->click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    server().holdEveryStatement(std::chrono::milliseconds(0));
    // The statement under way is allowed to finish, and DEPT and BONUS are not sent. Nothing
    // damaged was found, yet a partial run is not clean.
    EXPECT_EQ(validations().size(), 1);
    EXPECT_FALSE(window->outcome().clean);
}

TEST_F(ValiStru, OtherWindowsWorkIsNotCommittedWithoutTheUsersAnswer)
{
    server().onPattern("^update emp").rowsProcessed(1);
    // Leaves an open transaction on the shared session. Oracle commits it implicitly with DDL such
    // as truncate, so the window has to ask first.
    oracle::Query update(main->osOracle);
    update.setSQL("update emp set sal=sal");
    update.execute();
    list();
    QString question;
    // Arranged before the click, because the question appears while validateAll is still running.
    answerNextMessage("Cancel", &question);
    validateAll();
    EXPECT_TRUE(question.contains("Validate structure")) << question.toStdString();
    EXPECT_TRUE(validations().isEmpty());
    // Matches the truncate, the create and the select alike, so Cancel comes before the very first
    // statement.
    EXPECT_TRUE(executedMatching("invalid_rows").isEmpty());
    EXPECT_TRUE(main->osOracle->inTransaction());
}

TEST_F(ValiStru, ALostSessionEndsTheRunWithoutCallingTheTablesClean)
{
    server().on("truncate table invalid_rows");
    // The connections drop while EMP is being handled, and the statement itself still gets an
    // ordinary answer. The loss shows in what follows it.
    server().onPattern("\"EMP\" VALIDATE STRUCTURE").answers([this](const Call&) {
        server().dropConnections();
        return oracle::scripted::Response{};
    });
    list();
    validateAll();
    // One statement and one error prompt: the run ends there and does not report a failure for
    // each table left.
    EXPECT_EQ(validations().size(), 1);
    EXPECT_FALSE(window->outcome().clean);
    EXPECT_FALSE(window->outcome().message.isEmpty());
    EXPECT_EQ(prompts->errors.size(), 1);
}

} // namespace
