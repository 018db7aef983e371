/*
 * Checks the table size window and the functions that turn counted runs into a report. The plain
 * tests feed the report builder, the run range and the input checks directly. In the window tests
 * a report goes through two reads: the first finds which runs the dates cover, and the second
 * fetches the counts between those runs to fill the grid. Starting, stopping and saving settings
 * are checked through the calls recorded by the scripted server and the prompts shown. A test that
 * scripts a new job or new settings must refresh the window before the change counts.
 */
#include "sqleditor/utilities/jobs/doltabel.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "sqleditor/utilities/jobs/tablesizelogic.h"
#include "sqleditor/utilities/jobs/toolparams.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <variant>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;

// A report may hold more rows than were filled, because the grid keeps at least one.
// iTrenutnaVrsta is the number of filled rows, so the cut leaves out the spare one.
QList<QStringList> filledRows(const tablesize::Report& report)
{
    return report.rows.mid(0, report.iTrenutnaVrsta);
}

// The walk depends on rows of one table standing together in run order. ORDERS goes 1000, 1350,
// 1500: growth 500 over 3 counts, and 500 / 3 cut to a whole number gives the average 166.
TEST(TableSizeReport, TheWalkGivesEachTableItsOwnCountGrowthAndWeeklyAverage)
{
    using tablesize::Count;
    // Ordered by table and run, as the server reads them. CUSTOMERS is counted in one run only.
    const QList<Count> counts = {{"CUSTOMERS", 205, "205"},
                                 {"ORDERS", 1000, "1,000"},
                                 {"ORDERS", 1350, "1,350"},
                                 {"ORDERS", 1500, "1,500"}};
    struct Case {
        const char* name;
        bool summary;
        qint64 threshold;
        QList<QStringList> rows;
    };
    // The threshold is compared with the growth, not with the count: ORDERS grew by 500, so it
    // passes at 500 and drops out at 501, and CUSTOMERS with growth 0 is gone at 1. In the detail
    // form the first run of ORDERS is only the base for the next, giving steps of 350 and 150. The
    // table name is not repeated on further runs, and an empty row precedes the total.
    const QList<Case> cases = {
        {"summary: one row per table, a table counted once shows its own count",
         true, 0,
         {{"CUSTOMERS", "205", "1", "0", "0"}, {"ORDERS", "1,500", "3", "500", "166"}}},
        {"summary: a table below the threshold is left out", true, 1, {{"ORDERS", "1,500", "3", "500", "166"}}},
        {"summary: the threshold is reached exactly", true, 500, {{"ORDERS", "1,500", "3", "500", "166"}}},
        {"summary: every table below it", true, 501, {}},
        {"detail: each further run with its growth since the one before, then the table's total",
         false, 0,
         {{"CUSTOMERS", "205", "1", "0", ""},
          {"ORDERS", "1,350", "1", "350", ""},
          {"", "1,500", "2", "150", ""},
          {"", "", "", "", ""},
          {"ORDERS", "1,500", "3", "500", "166"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tablesize::Report report = tablesize::buildReport(counts, c.summary, c.threshold);
        EXPECT_EQ(filledRows(report), c.rows);
        // With every table below the threshold nothing is filled, yet the row list must not be
        // empty.
        EXPECT_GE(report.rows.size(), 1) << "the grid keeps a row under its header";
    }
    EXPECT_EQ(tablesize::buildReport({}, true, 0).iTrenutnaVrsta, 0);
}

// Key "1" holds the last run before the range, "0" the first run inside it and "2" the last one
// inside. The run before is preferred as the start because growth needs a base, so 4, 3 and 7 give
// 3 to 7. With "1" empty the start falls back to "0".
TEST(TableSizeReport, TheRunsFromTheLastOneBeforeTheRangeOrElseTheRangesFirst)
{
    struct Case {
        QMap<QString, QString> runs;
        std::optional<std::pair<qint64, qint64>> range;
    };
    const QList<Case> cases = {
        {{{"0", "4"}, {"1", "3"}, {"2", "7"}}, std::pair<qint64, qint64>{3, 7}},
        {{{"0", "1"}, {"1", ""}, {"2", "2"}}, std::pair<qint64, qint64>{1, 2}}, // no run before the range
        {{{"0", ""}, {"1", ""}, {"2", ""}}, std::nullopt},                      // no run in it
    };
    for (const Case& c : cases) {
        const auto range = tablesize::runRange(c.runs);
        // The presence is asserted before the values are read, because an optional without a value
        // must not be dereferenced.
        ASSERT_EQ(range.has_value(), c.range.has_value());
        if (range) {
            EXPECT_EQ(range->first, c.range->first);
            EXPECT_EQ(range->last, c.range->second);
        }
    }
}

TEST(TableSizeInput, TheFilterAndTheStartHourAreCheckedBeforeAnythingIsSent)
{
    struct Case {
        const char* from;
        const char* to;
        const char* table;
        const char* records;
        const char* problemStart; // empty: accepted
    };
    // 31.4. has the right form but does not exist, and is refused like any other bad date. A range
    // that runs backwards is reported against its start, "Od:", and a record limit may be empty
    // but not a text.
    const Case cases[] = {
        {"1.5.2010", "1.6.2010", "X", "", ""},
        {"01.05.2010", "1.6.2010", "*", "100", ""},
        {"31.4.2010", "1.6.2010", "X", "", "Od:"},
        {"1.5.2010", "x", "X", "", "Do:"},
        {"1.7.2010", "1.6.2010", "X", "", "Od:"},
        {"1.5.2010", "1.6.2010", "X", "x", "Večje Od:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.records);
        const auto binds = tablesize::reportBinds({c.from, c.to, c.table, c.records, "ORDERS"}, true);
        if (*c.problemStart) {
            ASSERT_TRUE(std::holds_alternative<tablesize::InputProblem>(binds));
            EXPECT_TRUE(std::get<tablesize::InputProblem>(binds).message.startsWith(QString::fromUtf8(c.problemStart)));
        } else {
            ASSERT_TRUE(std::holds_alternative<tablesize::ReportBinds>(binds));
        }
    }
    // The get throws when the input was refused, so a wrong refusal fails the test at once. The
    // last field is the table list from the settings.
    const auto modes = [](const char* table) {
        return std::get<tablesize::ReportBinds>(tablesize::reportBinds({"1.5.2010", "1.6.2010", table, "", "ORDERS,CUSTOMERS"}, false));
    };
    // The table field chooses the mode. "X" gives the summary of the tables listed in the
    // settings, "*" sets the flag for all tables, and a name such as ORDERS replaces the list and
    // switches to the detail form.
    EXPECT_TRUE(modes("X").summary);
    EXPECT_EQ(modes("X").tables, "ORDERS,CUSTOMERS");
    EXPECT_EQ(modes("X").all, "");
    EXPECT_EQ(modes("*").all, "*");
    EXPECT_FALSE(modes("ORDERS").summary);
    EXPECT_EQ(modes("ORDERS").tables, "ORDERS");
    EXPECT_EQ(modes("X").dateTo.date(), QDate(2010, 6, 1));

    // Hours run from 0 to 23. An empty field counts as a mistake and not as midnight.
    for (const char* bad : {"", "24", "-1", "x"})
        EXPECT_TRUE(std::holds_alternative<tablesize::InputProblem>(tablesize::startHour(bad, false))) << bad;
    EXPECT_EQ(std::get<int>(tablesize::startHour("0", false)), 0);
    EXPECT_EQ(std::get<int>(tablesize::startHour("23", false)), 23);
}

// The constructor scripts a running job and a start hour of 2. A test that needs another state
// calls the two script helpers again, before open() or followed by a refresh.
class TableSizeWindow : public EditorWindowTest {
protected:
    TableSizeWindow()
    {
        scriptJob(true);
        scriptParams(QVariant(2));
    }
    ~TableSizeWindow() override { delete window; }

    // Without a job the columns are still described and only the row is missing, which is how the
    // query looks when it finds nothing.
    void scriptJob(bool exists)
    {
        QList<oracle::scripted::Row> rows;
        if (exists)
            rows.append({71, "SCOTT", QDateTime(QDate(2024, 3, 1), QTime(2, 0)), QDateTime(QDate(2024, 3, 2), QTime(2, 0)),
                         "N", "begin MIVO_DT_COUNT; end;", 0, 12});
        server().on(tablesize::jobsSql())
            .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"LAST_DATE", FieldType::Date},
                      {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer},
                      {"TOTAL_TIME", FieldType::Integer}},
                     rows);
    }

    // The hour is a QVariant so that a null, meaning no hour in the settings, can be scripted as
    // well as a number.
    void scriptParams(const QVariant& timeFrom)
    {
        const fixtures::SchemaTable& table = fixtures::schemaTable("MIVO_UTIL.KVEL_PARAM");
        QList<oracle::scripted::Column> columns = table.columns;
        columns.append({"ROWID", FieldType::RowId});
        oracle::scripted::Row row = table.rows.at(0);
        // The third cell is the start hour, shown in DBEdit5 and saved as DT_TIMEFROM.
        row[2] = timeFrom;
        row.append("AAAKVEL1");
        server().on(tablesize::paramSql()).returns(columns, {row});
    }

    TFmDolTabel* open()
    {
        window = new TFmDolTabel(*main);
        window->show();
        settle();
        return window;
    }

    // Both the statement and the refresh timer have to be at rest, since an active timer can still
    // start a read. A destroyed window ends the wait.
    void settle()
    {
        ASSERT_TRUE(fixtures::processEventsUntil([this] {
            return !window || (!window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive());
        }));
    }

    // Works only for a row whose five cells have been filled: QTableWidget::item returns null for
    // a cell without an item.
    QStringList gridRow(int row) const
    {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells.append(window->sgRez->item(row, column)->text());
        return cells;
    }

    QPointer<TFmDolTabel> window;
};

TEST_F(TableSizeWindow, OpeningShowsTheJobAndSettingsAndOffersOnlyTheStopOfARunningJob)
{
    open();
    EXPECT_EQ(window->Panel1->jobText(), "71");
    EXPECT_TRUE(window->p_jobIsRunning);
    EXPECT_FALSE(window->Panel1->btStart->isEnabled());
    EXPECT_TRUE(window->Panel1->btStop->isEnabled());
    EXPECT_EQ(window->DBEdit3->text(), "VESK");
    EXPECT_EQ(window->DBEdit5->text(), "2");
    EXPECT_EQ(window->DBMemo1->toPlainText(), "ORDERS,CUSTOMERS");
    EXPECT_EQ(window->windowTitle(), "Calculate Tables size");

    // From here the server reports no job. The buttons must swap on the refresh alone, without the
    // window being opened again.
    scriptJob(false);
    window->Panel1->btJobRefresh->click();
    settle();
    EXPECT_FALSE(window->p_jobIsRunning);
    EXPECT_TRUE(window->Panel1->btStart->isEnabled());
    EXPECT_FALSE(window->Panel1->btStop->isEnabled());
}

TEST_F(TableSizeWindow, StartSubmitsTheDailyCountAtTheSettingsHourOnlyWhenTheHourIsOne)
{
    server().on(jobsql::grantSql()).returns({{"STEVILO", FieldType::Integer}}, {{1}});
    server().on(tablesize::startSql());
    // The start button is disabled while a job runs, so the job has to be gone before the window
    // opens.
    scriptJob(false);
    open();
    window->Panel1->btStart->click();
    settle();
    EXPECT_EQ(prompts->questions, QStringList{"Starting Job?"});
    const QList<Call> starts = executedMatching("dbms_job.submit");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.at(0).binds.value("STARTNAURA").toLongLong(), 2);
    EXPECT_TRUE(starts.at(0).sql.contains("'begin MIVO_DT_COUNT; end;'"));

    // A missing hour and the hour 24 both have to be refused. The refresh loads the new settings
    // into the window, and clearing the errors leaves just the message of this round.
    for (const QVariant& hour : {QVariant(), QVariant(24)}) {
        scriptParams(hour);
        window->Panel1->btJobRefresh->click();
        settle();
        prompts->errors.clear();
        window->Panel1->btStart->click();
        settle();
        ASSERT_EQ(prompts->errors.size(), 1);
        EXPECT_TRUE(prompts->errors.at(0).startsWith("OD (hour):")) << prompts->errors.at(0).toStdString();
    }
    EXPECT_EQ(executedMatching("dbms_job.submit").size(), 1);
    EXPECT_EQ(prompts->questions.size(), 1) << "a start that cannot run is not offered";
}

TEST_F(TableSizeWindow, StopIsTheOwnersAndCommitsTheRemoval)
{
    server().on(jobsql::toolJobStopSql());
    open();
    // A "no" must leave the job alone, so the question is recorded but no removal is sent.
    prompts->answer = false;
    window->Panel1->btStop->click();
    settle();
    EXPECT_EQ(prompts->questions, QStringList{"STOP THE JOB? "});
    EXPECT_TRUE(executedMatching("dbms_job.remove").isEmpty());

    prompts->answer = true;
    window->Panel1->btStop->click();
    settle();
    const QList<Call> stops = executedMatching("dbms_job.remove");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.at(0).binds.value("JOB").toLongLong(), 71);
    EXPECT_TRUE(stops.at(0).sql.contains("dbms_job.remove(:job); commit;"));

    // Job 71 belongs to SCOTT. For HR the click ends in a message, and the single removal from
    // before remains the only one.
    main->connUser = "HR";
    window->Panel1->btStop->click();
    settle();
    EXPECT_EQ(prompts->messages.last(), "JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !");
    EXPECT_EQ(executedMatching("dbms_job.remove").size(), 1);
}

TEST_F(TableSizeWindow, TheReportReadsTheRangesRunsWithDatesBoundAndStartsAtTheRangesFirstRunWhenNoneIsBefore)
{
    // The fixture's runs 1 and 2 both fall in the range; no run comes before it.
    server().on(tablesize::runsSql()).returns({{"STEVEC", FieldType::Integer}, {"VRSTA"}},
                                              {{1, "0"}, {QVariant(), "1"}, {2, "2"}});
    // CUSTOMERS goes from 200 to 205: growth 5 over 2 counts, average 5 / 2 cut to 2. ORDERS grows
    // by 350 and averages 175. The count texts come padded with spaces, which must not show in the
    // grid.
    server().on(tablesize::countsSql())
        .returns({{"IDXOFDT", FieldType::Integer}, {"TABLEOFDT"}, {"RECOFDT", FieldType::Integer}, {"CRRECOFDT"}},
                 {{1, "CUSTOMERS", 200, "         200"}, {2, "CUSTOMERS", 205, "         205"},
                  {1, "ORDERS", 1000, "       1,000"}, {2, "ORDERS", 1350, "       1,350"}});
    open();
    window->edDatumOD->setText("20.2.2024");
    window->edDatumDo->setText("2.3.2024");
    window->edTabela->setText("*");
    window->btOsvezi->click();
    settle();
    const QList<Call> runs = executedMatching("from mivo_util.mivo_dt_main");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.at(0).binds.value("DATOD").toDateTime().date(), QDate(2024, 2, 20));
    EXPECT_EQ(runs.at(0).binds.value("DATDO").toDateTime().date(), QDate(2024, 3, 2));
    const QList<Call> counts = executedMatching("from mivo_util.mivo_dt_col");
    ASSERT_EQ(counts.size(), 1);
    // The null in row "1" of the first answer means no earlier run, so the range starts at run 1
    // from row "0" and ends at run 2.
    EXPECT_EQ(counts.at(0).binds.value("IZACETEK").toLongLong(), 1);
    EXPECT_EQ(counts.at(0).binds.value("IKONEC").toLongLong(), 2);
    EXPECT_EQ(counts.at(0).binds.value("CVSE"), "*");
    ASSERT_EQ(window->sgRez->rowCount(), 2);
    EXPECT_EQ(gridRow(0), (QStringList{"CUSTOMERS", "205", "2", "5", "2"}));
    EXPECT_EQ(gridRow(1), (QStringList{"ORDERS", "1,350", "2", "350", "175"}));
    EXPECT_EQ(window->sgRez->horizontalHeaderItem(4)->text(), QString::fromUtf8("Povprečno na teden"));

    // A bad filter says which field and sends nothing.
    server().clearCalls();
    window->edZapisov->setText("x");
    window->btOsvezi->click();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith(QString::fromUtf8("Večje Od:")));
    EXPECT_TRUE(executedMatching("mivo_dt").isEmpty());
}

TEST_F(TableSizeWindow, PostedSettingsAreSentByRowidWithBindsAndCommitted)
{
    server().onPattern("^begin update MIVO_UTIL\\.KVEL_PARAM set");
    open();
    window->DBEdit5->selectAll();
    // Key presses count as the user's typing, whereas QLineEdit::setText would not emit
    // textEdited. The edit is what enables the Post button checked next.
    QTest::keyClicks(window->DBEdit5, "4");
    ASSERT_TRUE(window->params->onParam->button(widgets::TDBNavigator::Button::Post)->isEnabled());
    window->params->onParam->click(widgets::TDBNavigator::Button::Post);
    settle();
    const QList<Call> saves = executedMatching("update MIVO_UTIL.KVEL_PARAM set");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves.at(0).binds.value("DT_TIMEFROM").toLongLong(), 4);
    // The owners were not touched but are sent all the same: the update carries unchanged settings
    // along with the changed hour.
    EXPECT_EQ(saves.at(0).binds.value("DT_OWNERS"), "VESK");
    EXPECT_EQ(saves.at(0).binds.value("ROWID_"), "AAAKVEL1");
    EXPECT_TRUE(saves.at(0).sql.contains("where rowid=:ROWID_; commit;"));
    EXPECT_FALSE(saves.at(0).sql.contains("VESK")) << "values are bound";
    EXPECT_FALSE(window->params->quParam->updatesPending());
    // One read belongs to the opening and one to the time after the post.
    EXPECT_EQ(executedMatching(tablesize::paramSql()).size(), 2) << "the post reads the job and settings again";
}

} // namespace

namespace {

// Settings typed and not posted are dropped on closing only when the user agrees.
TEST_F(TableSizeWindow, ClosingWithUnpostedSettingsAsksAndNoKeepsTheWindowAndTheText)
{
    open();
    window->DBEdit5->selectAll();
    QTest::keyClicks(window->DBEdit5, "4");
    prompts->answer = false;
    // close() returns false when the window refuses the close event, so the typed 4 is still there
    // to be posted or dropped.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->DBEdit5->text(), "4");

    prompts->answer = true;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts->questions.size(), 2);
    // Agreeing to close drops the typed value; it must not be saved on the way out.
    EXPECT_TRUE(executedMatching("update MIVO_UTIL.KVEL_PARAM set").isEmpty());
}

} // namespace
