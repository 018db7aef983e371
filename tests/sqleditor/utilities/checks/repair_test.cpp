/*
 * Tests the repair of a table with unreadable blocks, first the plain logic and then the window
 * against a scripted server. The logic tests cover the search for the first unreadable record and
 * the parsing of a typed row count. The window tests follow the order a user must keep: refresh to
 * examine the table, search for the bad record, create the new table with the rows before it, then
 * add the remaining readable rows. They also check where each step must stop, and the separate
 * route through the server's own repair package.
 */
#include "sqleditor/utilities/checks/repair.h"

#include "platform/oracle/dataset.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// The search is fed simulated answers, so it can be checked on a million records without a table.
TEST(RepairLogic, BisectionFindsTheFirstUnreadableRecordOrNone)
{
    // The cases include the first and the last record, a table of one record and an empty one,
    // where a halving search is most easily off by one.
    const struct {
        qint64 records;
        qint64 bad; // the first unreadable record, 0: none
    } cases[] = {{100, 37}, {100, 0}, {100, 1}, {100, 100}, {1, 1}, {1, 0}, {0, 0}, {1000000, 654321}, {7, 4}};
    for (const auto& c : cases) {
        repair::Bisection search(c.records);
        // The bound is two plus the halvings that bring records + 1 outcomes down to one, the
        // extra outcome being that none is bad. For 100 records, 101 goes to 51, 26, 13, 7, 4, 2
        // and 1: seven halvings, so at most nine probes. It also ends the loop if the search never
        // finishes.
        int bound = 2;
        for (qint64 n = c.records + 1; n > 1; n = (n + 1) / 2)
            ++bound;
        while (!search.done() && search.probes() < bound) {
            const qint64 n = search.probe();
            ASSERT_GE(n, 1);
            ASSERT_LE(n, c.records);
            // True means that the first n records can all be read. With record 37 bad, 36 answers
            // true and 37 answers false.
            search.answer(c.bad == 0 || n < c.bad);
        }
        EXPECT_TRUE(search.done()) << c.records << " " << c.bad;
        EXPECT_EQ(search.firstUnreadable(), c.bad) << c.records;
    }
}

TEST(RepairLogic, OnlyAWholePositiveNumberIsARowCount)
{
    // A count of 0 means refused. Surrounding spaces are accepted, but text after the digits is
    // not: 10 or 1=1 gives 0 and not 10.
    const struct {
        const char* typed;
        qint64 count;
    } cases[] = {{"37", 37}, {" 12 ", 12}, {"abc", 0}, {"0", 0}, {"-5", 0}, {"10 or 1=1", 0}, {"", 0}, {"3.5", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(repair::positiveCount(QString::fromUtf8(c.typed)), c.count) << c.typed;
}

// HR.ORDERS, 100 rows, the 37th unreadable: a full scan fails, its key's index still counts.
class RepairTable : public EditorWindowTest {
protected:
    RepairTable()
    {
        main->currOwner = "hr";
        // on takes the statement as written, while onPattern takes a regular expression, which is
        // why the parentheses are escaped further down.
        server().on("select * from \"HR\".\"ORDERS\" where rownum=1").returns({{"ID"}}, {{"1"}});
        server().onPattern("from all_constraints where owner=:lastnik").returns({{"INDEX_NAME"}}, {{"PK_ORDERS"}});
        server().onPattern("from ALL_IND_COLUMNS").returns({{"COLUMN_NAME"}}, {{"ID"}});
        server().on("select count(*) vseh from \"HR\".\"ORDERS\"").fails(1578, "ORACLE data block corrupted (file # 4, block # 151)");
        server().onPattern("INDEX\\(t \"PK_ORDERS\"\\) \\*/ count").returns({{"VSEH", FieldType::Integer}}, {{100}});
        // Counting the first n rows fails as soon as row 37 is among them: 36 returns a count, 37
        // raises the block error.
        server().onPattern("where rownum<=:n").answers([](const Call& call) {
            if (call.binds.value("N").toLongLong() >= 37)
                throw oracle::OracleError::server(1578, "ORACLE data block corrupted (file # 4, block # 151)");
            Response response;
            response.columns = {{"COUNT(*)", FieldType::Integer}};
            response.rows = {{call.binds.value("N").toLongLong()}};
            return response;
        });
        window = new TfmRepairTable(*main);
        window->show();
        window->edTabela->setText("orders");
    }
    ~RepairTable() override { delete window.data(); }
    // Waits for the work the button starts, so the checks after a press see its result.
    void press(QPushButton* button)
    {
        button->click();
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    }

    QPointer<TfmRepairTable> window;
};

// Runs the whole method in order; the number found by the search is carried into the field that
// limits the first move.
TEST_F(RepairTable, TheCopyMethodMovesEveryReadableRowOnceAndShowsTheCounts)
{
    press(window->btOsvezi);
    EXPECT_TRUE(window->pcRepair->isTabVisible(1));
    EXPECT_EQ(window->laZapisi->text(), "100");
    EXPECT_EQ(window->laStatus->text(), "POKVARJENA TABELA");
    EXPECT_EQ(window->edUseIndex->text(), "PK_ORDERS");
    EXPECT_EQ(window->edIndexFields->text(), "ID");

    press(window->btFindError);
    EXPECT_EQ(window->laNapaka->text(), QString::fromUtf8("Napaka se začne pri zapisu : 37"));
    EXPECT_EQ(window->edRownum->text(), "37");
    EXPECT_TRUE(window->btCreateNew->isEnabled());
    // With 101 possible outcomes a halving search needs up to seven probes, so eight leaves one to
    // spare.
    EXPECT_LE(executedMatching("where rownum<=:n").size(), 8);

    server().onPattern("^create table").always();
    server().onPattern("bulk collect into head").out("copied", 36).out("deleted", 36);
    server().onPattern("savepoint one_row").out("copied", 60).out("skipped", 3);
    window->edNewTable->setText("orders_ok");
    // 1 is a valid number but is refused too: the typed value is the first bad row, so nothing
    // would lie before it. Each refusal gives one message and creates no table.
    for (const char* typed : {"abc", "0", "1", "10 or 1=1"}) {
        window->edRownum->setText(typed);
        press(window->btCreateNew);
    }
    EXPECT_TRUE(executedMatching("create table").isEmpty());
    EXPECT_EQ(prompts->messages.size(), 4);

    window->edRownum->setText("37");
    press(window->btCreateNew);
    EXPECT_EQ(executedMatching("create table").first().sql,
              "create table \"HR\".\"ORDERS_OK\" as select * from \"HR\".\"ORDERS\" where 1=0");
    // The bind is the bad row's own number, 37, while 36 rows are reported as moved.
    const Call head = executedMatching("bulk collect into head").first();
    EXPECT_EQ(head.binds.value("N").toLongLong(), 37);
    EXPECT_EQ(prompts->messages.last(), "End of creating table: 36 records moved");

    press(window->btAddRec);
    const Call rest = executedMatching("savepoint one_row").first();
    // Oracle leaves rows whose indexed columns are all null out of an ordinary index, so the
    // not-null condition lets the hinted index be used.
    EXPECT_TRUE(rest.sql.contains("INDEX(t \"PK_ORDERS\")")) << rest.sql.toStdString();
    EXPECT_TRUE(rest.sql.contains("t.\"ID\" is not null")) << rest.sql.toStdString();
    EXPECT_EQ(prompts->messages.last(), "End of copying records: 60 records copied, 3 left in the table");
    EXPECT_EQ(server().commits(), 2);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
}

TEST_F(RepairTable, AnExistingNewTableStopsTheMoveBeforeAnythingIsDeleted)
{
    press(window->btOsvezi);
    window->edNewTable->setText("ORDERS_OK");
    window->edRownum->setText("37");
    // Enabled by hand, because this test skips the search that normally does it.
    window->btCreateNew->setEnabled(true);
    server().onPattern("^create table").fails(955, "name is already used by an existing object");
    press(window->btCreateNew);
    EXPECT_EQ(prompts->errors.size(), 1);
    // No block that copies and deletes rows may follow a failed create, so the old table keeps its
    // rows.
    EXPECT_TRUE(executedMatching("bulk collect").isEmpty());
    EXPECT_EQ(server().commits(), 0);
}

TEST_F(RepairTable, AMissingTableKeepsTheMethodHidden)
{
    window->edTabela->setText("nothing");
    server().on("select * from \"HR\".\"NOTHING\" where rownum=1").fails(942, "table or view does not exist");
    press(window->btOsvezi);
    EXPECT_FALSE(window->pcRepair->isTabVisible(1));
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages[0].startsWith("Table does not exists")) << prompts->messages[0].toStdString();
}

// The first half uses an ordinary user, the second sys, with a new window for each.
TEST_F(RepairTable, TheServersRepairSearchesOnlyForSysAndMarkedBlocksAreSkipped)
{
    press(window->btOsvezi);
    EXPECT_FALSE(window->btFIndErrorRepair->isEnabled());
    server().onPattern("Fix_Corrupt_Blocks").out("popravljeno", 2);
    server().onPattern("Skip_Corrupt_Blocks");
    press(window->btFix);
    const Call fix = executedMatching("Fix_Corrupt_Blocks").first();
    EXPECT_EQ(fix.binds.value("UPOR"), "HR");
    EXPECT_EQ(fix.binds.value("TABELA"), "ORDERS");
    EXPECT_EQ(window->laPoprZap->text(), "2");
    EXPECT_EQ(window->laPoprIndex->text(), "Some of indexes are broken !");
    // The same press of the fix button also sends this call, without any search before it.
    EXPECT_EQ(executedMatching("Skip_Corrupt_Blocks").size(), 1);
    EXPECT_TRUE(executedMatching("Admin_Tables").isEmpty());

    delete window.data();
    // Set before the new window is built and the table refreshed, after which the search button is
    // expected to be enabled.
    main->connUser = "sys";
    window = new TfmRepairTable(*main);
    window->show();
    window->edTabela->setText("orders");
    press(window->btOsvezi);
    ASSERT_TRUE(window->btFIndErrorRepair->isEnabled());
    // An already existing repair table is tolerated: the check still runs, its 3 is shown and no
    // error is prompted.
    server().onPattern("Admin_Tables").fails(24129, "table name REPAIR_TABLE already exists");
    server().onPattern("Check_Object").out("napak", 3);
    press(window->btFIndErrorRepair);
    EXPECT_EQ(window->laNapaka->text(), "3");
    EXPECT_EQ(executedMatching("Admin_Tables").size(), 1);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
}

TEST_F(RepairTable, ATableNoCountReadsIsNotSearched)
{
    // Replaces the fixture's working index count, so now both the full scan and the index fail.
    // The status names the key's index, and without a total there is no range to bisect.
    server().onPattern("INDEX\\(t \"PK_ORDERS\"\\) \\*/ count").fails(1578, "ORACLE data block corrupted (file # 4, block # 9)");
    press(window->btOsvezi);
    EXPECT_EQ(window->laStatus->text(), "POKVARJEN PRIMARY KEY: PK_ORDERS");
    EXPECT_TRUE(window->laZapisi->text().isEmpty());
    press(window->btFindError);
    EXPECT_TRUE(executedMatching("where rownum<=:n").isEmpty());
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages[0].startsWith("No count reads the table")) << prompts->messages[0].toStdString();
    EXPECT_FALSE(window->btCreateNew->isEnabled());
}

} // namespace
