/*
 * Drives the table structure window against a scripted Oracle server: rules pair a statement's
 * text or pattern with canned rows or an error, and the tests then look at the window's controls,
 * the recorded statements and their binds. A base fixture scripts the data dictionary, opens the
 * window and waits for its background reads; derived fixtures add the data page and the reference
 * scripts. A rule has to stand before the statement it answers is sent, and a later rule wins over
 * an earlier one for the same text. Two owners hold a table of the same name, so much of the
 * checking comes down to which owner was bound.
 */
#include "sqleditor/utilities/structure/tabstru.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/dbcontrols.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include "platform/text/textfile.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

// Two owners with a table of the same name, a link to another database, the columns of each table with
// a CLOB among them, and a two-column primary key.
class TableStructure : public EditorWindowTest {
protected:
    // The rules are laid here, before a test calls open(), because creating the window already
    // asks for the users, the views and the links.
    TableStructure()
    {
        // Lower case here, while the tests expect VESK in the user box and in the binds, so the
        // window has to raise the case itself.
        main->currOwner = "vesk";
        server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME")
            .returns({{"USERNAME"}}, {{"HR"}, {"SCOTT"}, {"VESK"}, {"VESK1"}});
        // A regular expression, so the star and the brackets of the SQL are escaped. The statement
        // carries both an owner and a :tabela bind; the window sends '*' for the latter when no
        // table is chosen.
        server().onPattern("^select \\* from all_views where owner like :upor and \\(:tabela='\\*'")
            .returns({{"OWNER"}, {"VIEW_NAME"}, {"TEXT"}}, {{"VESK", "V_ORDERS", "select * from orders"}});
        server().on("select db_link,userName from ALL_db_links")
            .returns({{"DB_LINK"}, {"USERNAME"}}, {{"PROD.WORLD", "ARHIV"}});
        // The optional link suffix lets one rule answer both the local dictionary and the one read
        // over PROD.WORLD.
        server().onPattern("FROM ALL_TABLES(@PROD.WORLD)? WHERE OWNER like :upor").answers([](const Call& call) {
            Response response;
            response.columns = {{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}};
            const QString owner = call.binds.value("UPOR").toString();
            // VESK% also matches VESK1, which gives the two rows of equal table name. Another
            // pattern just loses its final wildcard: ARHIV% gives a single row ARHIV.ORDERS.
            if (owner == "VESK%")
                response.rows = {{"VESK", "ORDERS", "USERS"}, {"VESK1", "ORDERS", "USERS"}};
            else
                response.rows = {{owner.chopped(1), "ORDERS", "USERS"}};
            return response;
        });
        server().onPattern("FROM ALL_TAB_COLUMNS(@PROD.WORLD)? tabCol").answers([](const Call& call) {
            Response response;
            response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}, {"DATA_LENGTH"}, {"DATA_PRECISION"}, {"DATA_SCALE"},
                                {"NULLABLE"}, {"COLUMN_ID"}, {"DATA_DEFAULT"}, {"COMMENTS"}};
            // NOTE is the CLOB that the retry on the data page has to leave out; the STATUS
            // default carries its own quotes, as the dictionary keeps the expression's text.
            response.rows = {{"ORDER_ID", "NUMBER", "22", "10", "0", "N", "1", "", "key"},
                             {"NOTE", "CLOB", "4000", "", "", "Y", "2", "", ""},
                             {"STATUS", "VARCHAR2", "1", "", "", "Y", "3", "'N'", ""}};
            // The extra column makes the two tables differ, so a test can tell from the grid alone
            // whose columns were read.
            if (call.binds.value("UPOR") == "VESK1")
                response.rows.append(Row{"ARCHIVED", "DATE", "7", "", "", "Y", "4", "", "moved"});
            return response;
        });
    }

    // The fixture does not delete the window; the tests close it. Creation starts background
    // reads, hence the settle before a test looks at anything.
    void open()
    {
        window = new TfmTableStru(*main);
        window->show();
        settle();
    }
    // The reads run in the background, so controls and recorded calls are complete only after this
    // wait. A failed ASSERT leaves just this helper: the failure is recorded, but the calling test
    // runs on.
    void settle() { ASSERT_TRUE(fixtures::answered(*window->wait)); }

    // Lists the tables of VESK% and waits until the pages of the first row are read.
    void listTables()
    {
        // The name is typed without a wildcard; the window adds it, so the table list is asked
        // with UPOR = VESK% and returns both owners.
        window->cbUser->setEditText("VESK");
        window->btStru->click();
        settle();
    }

    // A cell without an item becomes an empty string, so positions in the result still match the
    // grid's rows and a missing cell shows up in the comparison instead of crashing the test.
    QStringList column(QTableWidget* grid, int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return texts;
    }

    // With no matching statement an empty Call comes back. Its binds and SQL are empty too, so the
    // caller's comparison fails with a readable message where last() on an empty list would abort.
    Call lastCall(const QString& part) const
    {
        const QList<Call> calls = executedMatching(part);
        return calls.isEmpty() ? Call{} : calls.last();
    }

    // Becomes null when the window is destroyed, which the closing test uses to see that the
    // window is really gone.
    QPointer<TfmTableStru> window;
};

// HR, the first name of the ALL_USERS answer, stands at index 7, behind seven other entries. With
// ten entries in all only two follow it, although the answer has three more names, so the box does
// not simply append the whole answer.
TEST_F(TableStructure, CreationListsOwnSchemasFirstAndReadsLinksInTheBackground)
{
    open();
    EXPECT_EQ(window->cbUser->currentText(), "VESK");
    EXPECT_EQ(window->cbUser->itemText(0), "VESK");
    EXPECT_EQ(window->cbUser->itemText(7), "HR");
    EXPECT_EQ(window->cbUser->count(), 10);
    EXPECT_TRUE(window->p_viewAll);
    EXPECT_EQ(lastCall("from all_views").binds.value("UPOR"), "VESK");
    EXPECT_EQ(window->cbDBLink->itemText(0), "PROD.WORLD");
    // Runs parallel to the link box: position 0 holds the user of PROD.WORLD, and choosing that
    // link puts this name into the user box.
    EXPECT_EQ(window->bDbaLinks_user, QStringList{"ARHIV"});
    EXPECT_TRUE(window->windowTitle().endsWith("(SCOTT@TEST)"));
    window->close();
}

// The probe's error has to stay silent: it only tells the window which statement to use. p_viewAll
// records the outcome, and the Views page then reads with the simpler text.
TEST_F(TableStructure, AFailingViewsProbeFallsBackToAllViewsOfTheOwner)
{
    // This takes away the constructor's rules, so what opening the window needs is scripted again,
    // the logon included.
    server().clearRules();
    fixture.scriptLogon({{"SCOTT", 1}});
    server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {});
    server().onPattern("instrAllViews").fails(904, "invalid identifier");
    server().on("select db_link,userName from ALL_db_links").returns({{"DB_LINK"}, {"USERNAME"}});
    // The fallback has no :tabela condition, and its owner bind is a pattern: VESK% here, against
    // the plain VESK that the creation test finds.
    server().on("select * from all_views where owner like :upor").returns({{"OWNER"}, {"VIEW_NAME"}, {"TEXT"}}, {});
    open();
    EXPECT_FALSE(window->p_viewAll);
    EXPECT_TRUE(prompts->errors.isEmpty());
    // Bringing a page to the front is what starts its read, so the fallback statement goes out
    // here and not in open().
    window->pcTable->setCurrentWidget(window->tabView);
    settle();
    EXPECT_EQ(lastCall("select * from all_views where owner like").binds.value("UPOR"), "VESK%");
    window->close();
}

// Moving the current row of quTables makes the window read the page in front for the new table;
// the other pages wait until they are shown. A page counts as read for one owner and table, so a
// change of row makes it due again.
TEST_F(TableStructure, TheSecondOwnersTableIsReadForThatOwnerAndEachPageOnlyOnce)
{
    open();
    listTables();
    // The first row chose VESK.ORDERS and filled its Columns page.
    EXPECT_EQ(window->laCurrTable->text(), "VESK.ORDERS");
    EXPECT_EQ(lastCall("ALL_TAB_COLUMNS tabCol").binds.value("UPOR"), "VESK");
    // No table name was typed, so the list is asked with a bare %, which matches any name.
    EXPECT_EQ(lastCall("from all_tables").binds.value("TABELA"), "%");

    // The second row has the same table name and another owner, so a read that looked at the name
    // alone would show the wrong columns.
    window->quTables->next();
    settle();
    EXPECT_EQ(window->laCurrTable->text(), "VESK1.ORDERS");
    EXPECT_EQ(lastCall("ALL_TAB_COLUMNS tabCol").binds.value("UPOR"), "VESK1");
    EXPECT_EQ(column(window->sgColumns, 1), (QStringList{"ORDER_ID", "NOTE", "STATUS", "ARCHIVED"}));
    // ORDER_ID has length 22 and precision 10 and shows 10; the other columns have no precision
    // and fall back to their lengths 4000, 1 and 7.
    EXPECT_EQ(column(window->sgColumns, 3), (QStringList{"10", "4000", "1", "7"})) << "a NUMBER shows its precision";

    // These rules can come this late because the Indexes page is not read before it is first
    // shown.
    server().onPattern("from all_indexes where table_owner=:upor").returns({{"OWNER"}, {"INDEX_NAME"}},
                                                                            {{"VESK1", "PK_ORDERS"}});
    server().onPattern("from all_ind_columns").returns({{"COLUMN_NAME"}}, {{"ORDER_ID"}, {"LINE_NO"}});
    window->pcTable->setCurrentWidget(window->tabIndexs);
    settle();
    EXPECT_EQ(lastCall("from all_indexes").binds.value("UPOR"), "VESK1");
    EXPECT_EQ(lastCall("from all_ind_columns").binds.value("OWNER"), "VESK1");
    // The two column rows of PK_ORDERS are joined into one grid line, in the order the server
    // gives them.
    EXPECT_EQ(column(window->sgIndex, 1), QStringList{"ORDER_ID, LINE_NO"});

    // Back to a page already read for this table: nothing is read; Refresh reads it again.
    const int indexReads = executedMatching("from all_indexes").size();
    window->pcTable->setCurrentWidget(window->tabTables);
    window->pcTable->setCurrentWidget(window->tabIndexs);
    settle();
    EXPECT_EQ(executedMatching("from all_indexes").size(), indexReads);
    window->btRefresh->click();
    settle();
    // The count of statements is the evidence, since the grid would look the same with or without
    // a second read. Exactly one more means that Refresh read the page once.
    EXPECT_EQ(executedMatching("from all_indexes").size(), indexReads + 1);

    // The same table name of the other owner is another table.
    window->quTables->first();
    // The Indexes page is still in front, so going back to the first row reads its indexes at
    // once, this time with VESK bound.
    settle();
    EXPECT_EQ(lastCall("from all_indexes").binds.value("UPOR"), "VESK");
    window->close();
}

// One click starts a chain of reads: the tables, then the columns that match the search, then the
// Columns page of the first table. Both column reads use ALL_TAB_COLUMNS, so the checks tell them
// apart by the rest of the text.
TEST_F(TableStructure, SearchingColumnsListsThemAfterTheTablesAndTheFirstTablesPagesFollow)
{
    // This matches the search alone: the read of a table's own columns continues with the alias
    // tabCol where this text has WHERE.
    server().onPattern("FROM ALL_TAB_COLUMNS WHERE OWNER like :upor AND TABLE_NAME like :tabela AND column_name")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_DEFAULT"}}, {{"VESK1", "ORDERS", "STATUS", "'N'"}});
    open();
    window->cbCol->click();
    window->edKolona->setText("STAT");
    listTables();
    // The typed STAT becomes the prefix pattern STAT%. The owner goes out as plain VESK here,
    // while the table list was asked with VESK%.
    const Call search = lastCall("column_name like :kolona");
    EXPECT_EQ(search.binds.value("UPOR"), "VESK");
    EXPECT_EQ(search.binds.value("KOLONA"), "STAT%");
    EXPECT_EQ(window->quColumns->recordCount(), 1);
    EXPECT_FALSE(window->dbgKolone->isHidden());
    EXPECT_EQ(lastCall("ALL_TAB_COLUMNS tabCol").binds.value("UPOR"), "VESK") << "the first table's columns";
    EXPECT_TRUE(prompts->errors.isEmpty());
    window->close();
}

// A page may count as read only after its answer has arrived. If it were marked when the read
// starts, a Break would leave it empty until a Refresh.
TEST_F(TableStructure, ABrokenPageReadShowsNothingAndIsReadAgainLater)
{
    open();
    listTables();
    // once() limits the block to a single statement, so the later read is not held up by this
    // rule.
    server().onPattern("from all_indexes where table_owner=:upor").blocksUntilBreak().once();
    window->pcTable->setCurrentWidget(window->tabIndexs);
    // Waits until the server really holds the statement. Without it the checks below could run
    // before the read has started.
    ASSERT_TRUE(server().waitForBlockedCall());
    EXPECT_TRUE(window->wait->running());
    EXPECT_FALSE(window->btStru->isEnabled()) << "the session's controls wait for the answer";
    window->wait->breakRun();
    // Break only asks the running call to end; the window frees its controls when the answer comes
    // back, so the test waits again.
    settle();
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_TRUE(window->btStru->isEnabled());

    server().onPattern("from all_indexes where table_owner=:upor").returns({{"OWNER"}, {"INDEX_NAME"}}, {});
    // The page has to be left first, because choosing the page that is already in front changes
    // nothing and would start no read.
    window->pcTable->setCurrentWidget(window->tabTables);
    window->pcTable->setCurrentWidget(window->tabIndexs);
    settle();
    // Two in all: the broken read and its repetition.
    EXPECT_EQ(executedMatching("from all_indexes").size(), 2);
    window->close();
}

// The pages of a table need an owner and a name to bind, so without a chosen table they stay
// silent. The Views page can be read by owner alone.
TEST_F(TableStructure, WithNoTableChosenOnlyTheViewsPageReads)
{
    open();
    // Taken after open(), so the statements of the window's creation are in the baseline and only
    // the page changes are measured.
    const int before = int(server().executed().size());
    window->pcTable->setCurrentWidget(window->tabIndexs);
    window->pcTable->setCurrentWidget(window->tabConstr);
    settle();
    EXPECT_EQ(server().executed().size(), before);
    window->pcTable->setCurrentWidget(window->tabView);
    settle();
    // The star is the value the statement itself tests for, and stands for no restriction to one
    // table.
    EXPECT_EQ(lastCall("from all_views").binds.value("TABELA"), "*");
    EXPECT_EQ(window->dbgViews->activeDataSet()->recordCount(), 1);
    window->close();
}

// The link box takes both a choice from the list and typed text. A listed link changes the visible
// pages, the user and the dictionary names in the SQL; an unlisted one stops the search before a
// statement is sent.
TEST_F(TableStructure, ALinkHidesLocalPagesTakesItsUserAndATypedLinkIsRefused)
{
    open();
    window->cbDBLink->setCurrentIndex(0);
    EXPECT_FALSE(window->pcTable->isTabVisible(window->pcTable->indexOf(window->tabConstr)));
    EXPECT_FALSE(window->pcTable->isTabVisible(window->pcTable->indexOf(window->tabView)));
    EXPECT_EQ(window->cbUser->currentText(), "ARHIV");
    window->btStru->click();
    settle();
    // This fails if no such statement was sent, as lastCall then returns an empty Call whose SQL
    // contains nothing.
    EXPECT_TRUE(lastCall("ALL_TABLES@PROD.WORLD").sql.contains("ALL_TABLES@PROD.WORLD"));
    // The comments are joined to the columns, so they need the suffix too; otherwise remote
    // columns would be matched with local comments.
    EXPECT_TRUE(lastCall("ALL_TAB_COLUMNS@PROD.WORLD tabCol").sql.contains("ALL_COL_COMMENTS@PROD.WORLD"));

    // An empty link means the local database again, and the hidden pages come back without a
    // search.
    window->cbDBLink->setEditText("");
    EXPECT_TRUE(window->pcTable->isTabVisible(window->pcTable->indexOf(window->tabConstr)));
    window->cbDBLink->setEditText("EVIL@X");
    const int before = int(server().executed().size());
    // There is no settle() after this click: the refusal comes within the click itself and starts
    // no read.
    window->btStru->click();
    EXPECT_EQ(server().executed().size(), before);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("EVIL@X"));
    window->close();
}

// Follows one foreign key through a failed and a successful disable. The grid's status must change
// only when the server has accepted the statement.
TEST_F(TableStructure, ConstraintsFoldTheKeyAndDdlQuotesTheRowsOwner)
{
    server().onPattern("from ALL_CONSTRAINTS con").returns(
        {{"CONSTRAINT_NAME"}, {"VALIDATED"}, {"CONSTRAINT_TYPE"}, {"R_CONSTRAINT_NAME"}, {"SEARCH_CONDITION"},
         {"STATUS"}, {"COLUMN_NAME"}},
        {{"PK_ORDERS", "VALIDATED", "P", "", "", "ENABLED", "ORDER_ID"},
         {"PK_ORDERS", "VALIDATED", "P", "", "", "ENABLED", "LINE_NO"},
         {"FK_CUST", "VALIDATED", "R", "PK_CUST", "", "ENABLED", "CUST_ID"}});
    open();
    listTables();
    window->quTables->next();
    settle();
    window->pcTable->setCurrentWidget(window->tabConstr);
    settle();
    EXPECT_EQ(lastCall("ALL_CONSTRAINTS").binds.value("UPOR"), "VESK1");
    // The two rows of PK_ORDERS fold into one line with both columns, so the foreign key is grid
    // row 1. Its line starts with the key it refers to.
    EXPECT_EQ(column(window->sgConstraint, 1), (QStringList{"ORDER_ID,LINE_NO", "PK_CUST  -  CUST_ID"}));

    server().on("alter table VESK1.ORDERS disable constraint FK_CUST").fails(2297, "cannot disable constraint");
    // Row 1 is FK_CUST; the handler works on the current row, so the row has to be set before the
    // call.
    window->sgConstraint->setCurrentCell(1, 0);
    window->pmEnDisClick();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-02297"));
    EXPECT_EQ(window->sgConstraint->item(1, 3)->text(), "ENABLED");

    // Takes the failing rule away together with the rest, so the logon is scripted again beside
    // the now successful statement.
    server().clearRules();
    fixture.scriptLogon({{"SCOTT", 1}});
    server().on("alter table VESK1.ORDERS disable constraint FK_CUST");
    window->pmEnDisClick();
    settle();
    // No rule returns DISABLED as a status, so this text comes from the window's own update after
    // the statement succeeded.
    EXPECT_EQ(window->sgConstraint->item(1, 3)->text(), "DISABLED");
    window->close();
}

// Oracle commits open work when a DDL statement runs, so the window has to ask before it sends
// one. Cancel must leave both the trigger and the transaction as they were.
TEST_F(TableStructure, DdlWaitsForTheUsersAnswerAboutOpenWork)
{
    open();
    listTables();
    server().on("update scott.bonus set x=1").rowsProcessed(1);
    // Runs on the main window's own session, the one whose open transaction the window has to
    // notice.
    oracle::Query update(main->osOracle);
    update.setSQL("update scott.bonus set x=1");
    update.execute();
    ASSERT_TRUE(main->osOracle->inTransaction());
    window->pcTable->setCurrentWidget(window->tabTrigg);
    server().onPattern("from all_triggers where owner=:upor").returns({{"TRIGGER_NAME"}, {"TRIGGER_BODY"}},
                                                                       {{"TRG_ORDERS", "begin null; end;"}});
    settle();
    // Set up in advance, because the question appears inside the handler and the call does not
    // return before it is answered.
    answerNextMessage("Cancel");
    window->mmDisableTriggerClick();
    EXPECT_TRUE(executedMatching("alter trigger").isEmpty());
    EXPECT_TRUE(main->osOracle->inTransaction());
    window->close();
}

// ---- the data page ----

class TableData : public TableStructure {
protected:
    // The cell click brings the Data page to the front and starts reading the table in the current
    // row, so the list must be read first. Rules for the data have to be laid before this call.
    void openData()
    {
        open();
        listTables();
        window->dbgTablesCellClick();
        settle();
    }
};

// With no column marked the statement takes the whole row plus ROWID, which later addresses the
// row in an update. The alias XX is needed because Oracle does not accept a bare star beside
// another select item.
TEST_F(TableData, NoMarkReadsEveryColumnWithRowidAndTheFilterKeepsQuotedText)
{
    // The pattern has no end anchor, so it also answers the later read with a WHERE line. The
    // first row's CLOB is null.
    server().onPattern("^SELECT XX\\.\\*,ROWID FROM VESK\\.ORDERS XX").returns(
        {{"ORDER_ID", FieldType::Integer}, {"NOTE", FieldType::Clob}, {"STATUS"}, {"ROWID"}},
        {{1, QVariant(), "N", "AAAR1"}, {2, "late", "Y", "AAAR2"}});
    openData();
    EXPECT_EQ(window->pcTable->currentWidget(), window->tabData);
    EXPECT_EQ(window->quData->recordCount(), 2);
    EXPECT_TRUE(window->windowTitle().startsWith("ORDERS  ("));

    window->edFilter->setText("where status = 'y'");
    window->btWhere->click();
    settle();
    // Case is raised outside the quotes only: the keyword and STATUS change, 'y' stays, since
    // raising it would search for another value.
    EXPECT_EQ(window->edFilter->text(), "WHERE STATUS = 'y'");
    EXPECT_EQ(window->quData->sql().value(1), "WHERE STATUS = 'y'");

    // Leaving the page and coming back to the same table reads nothing.
    const int reads = executedMatching("FROM VESK.ORDERS XX").size();
    window->pcTable->setCurrentWidget(window->TabColumns);
    window->pcTable->setCurrentWidget(window->tabData);
    settle();
    EXPECT_EQ(executedMatching("FROM VESK.ORDERS XX").size(), reads);
    window->close();
}

// A title click has two effects, depending on the filter. While the filter does not name the
// column, the click adds a condition for it; with STATUS already in the filter it shows the
// current cell in the memo, and the next click hides it.
TEST_F(TableData, TitleClicksBuildTheFilterThenShowTheCell)
{
    server().onPattern("FROM VESK\\.ORDERS XX").returns({{"ORDER_ID", FieldType::Integer}, {"STATUS"}, {"ROWID"}},
                                                        {{1, "N", "AAAR1"}});
    openData();
    window->edFilter->setText("WHERE ORDER_ID=1");
    // The handler takes a grid column number, so it is looked up by field name instead of relying
    // on the order of the select.
    const int status = window->dbgData->dataModel()->columnOfField("STATUS");
    window->dbgDataTitleClick(status);
    // The value is left open after the equals sign for the user to type.
    EXPECT_EQ(window->edFilter->text(), "WHERE ORDER_ID=1  AND STATUS=");
    window->edFilter->setText("WHERE STATUS='N'");
    window->dbgDataTitleClick(status);
    EXPECT_FALSE(window->dbCelMemo->isHidden());
    EXPECT_EQ(window->dbCelMemo->toPlainText(), "N");
    window->dbgDataTitleClick(status);
    EXPECT_TRUE(window->dbCelMemo->isHidden());
    window->close();
}

// One failed read leads to one error message and a second read without the CLOB. The columns of
// that second read stay marked, so the user sees what was left out.
TEST_F(TableData, AFailedReadShowsLineAndPositionThenRetriesWithoutLargeObjects)
{
    server().onPattern("^SELECT XX\\.\\*,ROWID FROM VESK\\.ORDERS XX").fails(22992, "cannot use LOB locators", 3);
    // The retry names its columns: ORDER_ID and STATUS from the scripted column list, without
    // NOTE, the CLOB.
    server().onPattern("^SELECT XX\\.ORDER_ID ,XX\\.STATUS ,ROWID FROM VESK\\.ORDERS XX")
        .returns({{"ORDER_ID", FieldType::Integer}, {"STATUS"}, {"ROWID"}}, {{1, "N", "AAAR1"}});
    openData();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith("SQL :\r\nSELECT XX.*,ROWID FROM VESK.ORDERS XX\n"));
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-22992"));
    EXPECT_TRUE(prompts->errors.at(0).contains("\r\nLine : 1  Pos:4"));
    EXPECT_EQ(window->markedColumns(), (QStringList{"ORDER_ID", "STATUS"}));
    EXPECT_EQ(window->quData->recordCount(), 1);
    window->close();
}

// Posting sends the row to the server but does not commit it, so closing has to settle the
// transaction first. Cancel keeps window and work; Yes commits and lets the window go.
TEST_F(TableData, ClosingWithPostedRowsAsksCommitRollBackOrCancel)
{
    server().onPattern("FROM VESK\\.ORDERS XX").returns({{"ORDER_ID", FieldType::Integer}, {"STATUS"}, {"ROWID"}},
                                                        {{1, "N", "AAAR1"}});
    server().onPattern("^update VESK\\.ORDERS set").rowsProcessed(1);
    openData();
    window->quData->edit();
    window->quData->fieldByName("STATUS")->setAsString("Y");
    window->quData->post();
    // The row is addressed by the ROWID that was read with it, not by its key columns.
    EXPECT_EQ(lastCall("update VESK.ORDERS").binds.value("ROWID_"), "AAAR1");
    ASSERT_TRUE(main->osOracle->inTransaction());

    QString question;
    answerNextMessage("Cancel", &question);
    window->close();
    EXPECT_TRUE(question.contains(window->windowTitle())) << question.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(main->osOracle->inTransaction());

    answerNextMessage("Yes");
    window->close();
    // The window is deleted later through the event loop, and no loop runs here, so the pending
    // deletion is carried out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_GE(server().commits(), 1);
    EXPECT_FALSE(main->osOracle->inTransaction());
}

TEST_F(TableData, OverALinkTheRowsAreReadOnlyWithBareNames)
{
    // Anchored at both ends: no alias, no ROWID and no filter may appear. Without a ROWID there is
    // nothing to address a row by, in line with the read-only check below.
    server().onPattern("^SELECT \\* FROM ARHIV\\.ORDERS@PROD\\.WORLD$").returns({{"ORDER_ID", FieldType::Integer}},
                                                                                {{7}});
    open();
    window->cbDBLink->setCurrentIndex(0);
    window->btStru->click();
    settle();
    window->dbgTablesCellClick();
    settle();
    EXPECT_EQ(window->quData->recordCount(), 1);
    EXPECT_TRUE(window->quData->readOnly());
    window->close();
}

// ---- the selection list ----

TEST_F(TableStructure, AnEntryNamesTheRowsOwnerAndBringsBackItsColumnsAndFilter)
{
    // An entry stands for a table, its marked columns and its filter. Choosing it moves the table
    // list to that row and restores both, and later changes to them flow back into the entry.
    open();
    listTables();
    window->quTables->next();
    settle();
    window->spInsertClick();
    ASSERT_EQ(window->tvSelected->topLevelItemCount(), 1);
    // The label puts the table before the owner, the reverse of VESK1.ORDERS in the window's
    // current-table label.
    EXPECT_EQ(window->tvSelected->topLevelItem(0)->text(0), "ORDERS.VESK1");
    EXPECT_FALSE(window->paSelected->isHidden());

    // Added while VESK1.ORDERS is current, so choosing this entry really has to move the list to
    // the other owner.
    window->AddSelection("ORDERS.VESK", "WHERE STATUS='N'", "ORDER_ID,STATUS");
    window->quTables->next(); // nothing more: VESK1.ORDERS stays current
    QTreeWidgetItem* entry = window->tvSelected->topLevelItem(1);
    window->tvSelected->setCurrentItem(entry);
    window->tvSelectedClick(entry);
    settle();
    EXPECT_EQ(window->laCurrTable->text(), "VESK.ORDERS");
    EXPECT_EQ(window->edFilter->text(), "WHERE STATUS='N'");
    EXPECT_EQ(lastCall("ALL_TAB_COLUMNS tabCol").binds.value("UPOR"), "VESK");
    EXPECT_EQ(window->markedColumns(), (QStringList{"ORDER_ID", "STATUS"}));

    // Marks changed on the Columns page, and a filter applied, go into the entry.
    window->sgColumnsToggle(0);
    // The grid is given the focus and then loses it, which is the moment the window takes over the
    // marks. Unmarking row 0, ORDER_ID, leaves STATUS.
    window->sgColumns->setFocus();
    window->edFilter->setFocus();
    EXPECT_EQ(entry->child(0)->text(0), "STATUS");

    // Deleting a column line deletes its whole entry; the list saves as it stands.
    window->tvSelected->setCurrentItem(entry->child(1));
    window->spDeleteClick();
    EXPECT_EQ(window->tvSelected->topLevelItemCount(), 1);
    window->btSaveSelectedClick();
    const IniFile file = fixture.settings();
    // The count is stored beside entries numbered from 1. After the deletion one is left, so
    // S_STEVILO is 1 and S_TAB1 names the remaining table.
    EXPECT_EQ(file.readInteger("SELECTED", "S_STEVILO", 0), 1);
    EXPECT_EQ(file.readString("SELECTED", "S_TAB1"), "ORDERS.VESK1");
    window->close();
}

TEST_F(TableStructure, TheSavedListComesBackWithTheNextWindowAndThePanelSwitchIsRemembered)
{
    // Written before open(), because the window reads the saved list while it is created.
    IniFile file = fixture.settings();
    file.writeInteger("SELECTED", "S_STEVILO", 1);
    file.writeString("SELECTED", "S_TAB1", "ORDERS.VESK");
    file.writeString("SELECTED", "S_COL1", "ID,NAME");
    main->CurrStructureSelected = "N";
    open();
    EXPECT_TRUE(window->paSelected->isHidden());
    ASSERT_EQ(window->tvSelected->topLevelItemCount(), 1);
    EXPECT_EQ(window->tvSelected->topLevelItem(0)->child(0)->text(0), "ID,NAME");
    window->SpeedButton1->click();
    EXPECT_FALSE(window->paSelected->isHidden());
    // The switch goes from N to D when the panel is shown; it lives in the main window, so it
    // outlasts this window.
    EXPECT_EQ(main->CurrStructureSelected, "D");
    window->close();
}

// ---- references, dependencies and the scripts ----

class TableReferences : public TableStructure {
protected:
    TableReferences()
    {
        // The script's path is this text with the table name and .SQL put behind it, so the slash
        // at the end is needed.
        main->currCommentsFile = scripts.path() + "/";
        // Three references from two owners. The HR one stands in the middle, so a failure there
        // shows whether the run goes on to the third, and CASCADE on the first has to reappear in
        // a restore script.
        server().onPattern("from all_constraints fk,all_constraints pk,all_cons_columns col")
            .returns({{"OWNER"}, {"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"DELETE_RULE"}, {"COLUMN_NAME"}, {"POSITION"}},
                     {{"VESK", "ORDER_LINES", "FK_LINES", "CASCADE", "ORDER_ID", "1"},
                      {"HR", "INVOICES", "FK_INV", "NO ACTION", "ORDER_ID", "1"},
                      {"VESK", "SHIPMENTS", "FK_SHIP", "NO ACTION", "ORDER_ID", "1"}});
    }

    // VESK1.ORDERS, the second row of the list, is current.
    void chooseSecondOwnersTable()
    {
        open();
        listTables();
        window->quTables->next();
        settle();
    }

    // Removed with its contents when the fixture ends, so one test never meets another's script.
    QTemporaryDir scripts;
};

// Ref follows foreign keys from the table to those it refers to; Dep lists the tables that refer
// to its primary key. Both must start at the current row's owner.
TEST_F(TableReferences, TheTreesReadTheRowsOwnersTable)
{
    // The answers form a cycle: VESK1.ORDERS refers to HR.CUSTOMERS, which refers back to
    // VESK1.ORDERS. A tree that did not recognise its starting table would grow without end.
    server().onPattern("^select fk.constraint_name, fk.r_owner").answers([](const Call& call) {
        Response response;
        response.columns = {{"CONSTRAINT_NAME"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}, {"TARGET_OWNER"},
                            {"TARGET_TABLE"}, {"COLUMN_NAME"}};
        const QString table = call.binds.value("UPOR").toString() + "." + call.binds.value("TABELA").toString();
        if (table == "VESK1.ORDERS")
            response.rows = {{"FK_CUST", "HR", "PK_CUST", "HR", "CUSTOMERS", "ID"}};
        else if (table == "HR.CUSTOMERS")
            response.rows = {{"FK_BACK", "VESK1", "PK_ORDERS", "VESK1", "ORDERS", "ORDER_ID"}};
        return response;
    });
    server().onPattern("^select pk.owner, pk.constraint_name").returns(
        {{"OWNER"}, {"CONSTRAINT_NAME"}, {"COLUMN_NAME"}},
        {{"VESK1", "PK_ORDERS", "ORDER_ID"}, {"VESK1", "PK_ORDERS", "LINE_NO"}});
    server().onPattern("where r_owner= :upor and r_constraint_name= :pk")
        .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"VESK1", "ORDER_LINES"}, {"HR", "INVOICES"}});
    chooseSecondOwnersTable();
    window->pcTable->setCurrentWidget(window->tabRef);
    settle();
    ASSERT_EQ(window->tvRef->topLevelItemCount(), 1);
    EXPECT_EQ(window->tvRef->topLevelItem(0)->text(0), "  PK_CUST   CUSTOMERS (HR)  ID");
    ASSERT_EQ(window->tvRef->topLevelItem(0)->childCount(), 1);
    // The star marks a table already met; it gets a line but is not followed further.
    EXPECT_EQ(window->tvRef->topLevelItem(0)->child(0)->text(0), "* PK_ORDERS   ORDERS (VESK1)  ORDER_ID")
        << "the cycle ends at the table it started from";

    window->pcTable->setCurrentWidget(window->tabDep);
    settle();
    EXPECT_EQ(lastCall("pk.constraint_type='P'").binds.value("UPOR"), "VESK1");
    ASSERT_EQ(window->tvDep->topLevelItemCount(), 1);
    EXPECT_EQ(window->tvDep->topLevelItem(0)->text(0), "PK_ORDERS (VESK1)   ORDER_ID,LINE_NO");
    ASSERT_EQ(window->tvDep->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(window->tvDep->topLevelItem(0)->child(1)->text(0), "INVOICES (HR)");
    window->close();
}

// The buttons allow one order only: Prepare writes the restore script, Disable follows, then
// Enable, and after that Prepare again. A failed statement is reported but neither stops the
// others nor holds back Enable, since some constraints are then already disabled.
TEST_F(TableReferences, DisableRunsOnPastAFailureAndReportsIt)
{
    chooseSecondOwnersTable();
    window->pcTable->setCurrentWidget(window->tabEnDis);
    EXPECT_TRUE(window->btPrepare->isEnabled());
    EXPECT_FALSE(window->btDisable->isEnabled());
    window->btPrepare->click();
    settle();
    EXPECT_EQ(lastCall("from all_constraints fk,all_constraints pk").binds.value("UPOR"), "VESK1");
    EXPECT_TRUE(window->btDisable->isEnabled());
    const QString file = scripts.path() + "/ORDERS.SQL";
    ASSERT_TRUE(QFile::exists(file));
    // The file name holds the table without its owner, so this first line is what tells the two
    // ORDERS tables apart.
    EXPECT_EQ(TextFile::load(file).lines.value(0), "-- VESK1.ORDERS");
    EXPECT_EQ(prompts->messages.value(0), "Script is saved into " + file + "!");

    server().on("alter table VESK.ORDER_LINES disable constraint \"FK_LINES\"");
    server().on("alter table HR.INVOICES disable constraint \"FK_INV\"").fails(1031, "insufficient privileges");
    server().on("alter table VESK.SHIPMENTS disable constraint \"FK_SHIP\"");
    window->btDisable->click();
    settle();
    EXPECT_EQ(executedMatching("disable constraint").size(), 3);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith("alter table HR.INVOICES disable constraint \"FK_INV\" \r\nORA-01031"));
    EXPECT_EQ(prompts->messages.value(1), "Disable  References  UNSUCCESFULL");
    EXPECT_TRUE(window->btEnable->isEnabled());
    EXPECT_FALSE(window->btDisable->isEnabled());
    EXPECT_FALSE(window->btPrepare->isEnabled());

    // One pattern for the enable statements; it does not match the word disable.
    server().onPattern("enable constraint");
    window->btEnable->click();
    settle();
    EXPECT_EQ(prompts->messages.value(2), "Enable References  SUCCESFULL");
    EXPECT_TRUE(window->btPrepare->isEnabled());
    EXPECT_FALSE(window->btEnable->isEnabled());
    window->close();
}

// Both owners' tables lead to the same ORDERS.SQL. An earlier script may be the only record of
// references already dropped, so it is replaced only after a yes, and a no leaves Disable locked
// as well.
TEST_F(TableReferences, AnEarlierRestoreScriptIsReplacedOnlyOnAYes)
{
    const QString file = scripts.path() + "/ORDERS.SQL";
    TextFile::save(file, {"-- VESK.ORDERS", "alter table VESK.ORDER_LINES add constraint \"FK_OLD\" foreign key(X) "
                                            "references VESK.ORDERS ", "/"});
    chooseSecondOwnersTable();
    window->cbDrop->click();
    EXPECT_EQ(window->btDisable->text(), "Drop References");
    prompts->answer = false;
    window->btPrepare->click();
    settle();
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(prompts->questions.at(0).contains("VESK.ORDERS"));
    EXPECT_TRUE(TextFile::load(file).lines.value(1).contains("FK_OLD"));
    EXPECT_FALSE(window->btDisable->isEnabled());

    prompts->answer = true;
    window->btPrepare->click();
    settle();
    const QStringList lines = TextFile::load(file).lines;
    EXPECT_EQ(lines.value(0), "-- VESK1.ORDERS");
    // Dropped constraints have to be created anew, so the line carries the columns, the referenced
    // owner and table, and the delete rule: CASCADE becomes on delete cascade.
    EXPECT_EQ(lines.value(1), "alter table VESK.ORDER_LINES add constraint \"FK_LINES\" foreign key(ORDER_ID) "
                              "references VESK1.ORDERS on delete cascade ");
    EXPECT_TRUE(window->btDisable->isEnabled());
    window->close();
}

} // namespace
