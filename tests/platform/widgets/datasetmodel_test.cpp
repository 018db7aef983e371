/*
 * Tests the table model that shows a data set in a Qt view, against a scripted server. The first
 * fixture covers cells, titles, batches, edits, inserts and query by example, with calls that
 * finish before they return. The second sets the session thread-safe, so fetchMore() hands the
 * next read buffer to the background and its outcome arrives through the event loop. There each
 * test waits for fetching() to end before it looks at the rows. Model and data set share the
 * current record and state, so the tests drive one and check the other.
 */
#include "platform/widgets/datasetmodel.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/oracleerror.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QSignalSpy>
#include <QTest>
#include <QTableView>

using oracle::DataSet;
using widgets::DataSetModel;

namespace {

class DataSetModelTest : public widgetstest::EmpTest {
protected:
    // Looks the column up by field name, so the tests don't depend on column order. A null value
    // reads as an empty string here; IsNullRole is needed to tell the two apart.
    QString cell(int row, const char* field) const
    {
        return model.index(row, model.columnOfField(QString::fromLatin1(field))).data().toString();
    }
    QModelIndex at(int row, const char* field) const
    {
        return model.index(row, model.columnOfField(QString::fromLatin1(field)));
    }

    DataSetModel model;
};

} // namespace

TEST_F(DataSetModelTest, ColumnsAndCellsComeFromTheDataSet)
{
    openEmp(3);
    model.setDataSet(&emp);
    // ROWID takes a column of its own, which is why ENAME has index 2.
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("ENAME"));
    const struct {
        int row;
        const char* field;
        const char* text;
        bool null;
        Qt::Alignment alignment;
    } cases[] = {
        {0, "EMPNO", "1", false, Qt::AlignRight},
        {1, "ENAME", "EMP2", false, Qt::AlignLeft},
        {1, "SAL", "201", false, Qt::AlignRight},
        {2, "SAL", "301.5", false, Qt::AlignRight},
        {0, "HIRED", "02.01.2020", false, Qt::AlignLeft},
        {1, "HIRED", "03.01.2020 08:30:00", false, Qt::AlignLeft},
        {2, "COMM", "", true, Qt::AlignRight},
    };
    for (const auto& c : cases) {
        const QModelIndex index = at(c.row, c.field);
        EXPECT_EQ(index.data().toString(), QString::fromLatin1(c.text)) << c.field << c.row;
        EXPECT_EQ(index.data(DataSetModel::IsNullRole).toBool(), c.null) << c.field << c.row;
        // The role may carry vertical flags as well, so the mask leaves just the horizontal part
        // to compare.
        EXPECT_EQ(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, c.alignment)
            << c.field;
    }
    // ROWID is shown like other fields but can't be typed over.
    EXPECT_FALSE(at(0, "ROWID").flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(at(0, "ENAME").flags().testFlag(Qt::ItemIsEditable));
}

TEST_F(DataSetModelTest, ADisplayLabelSetAfterOpenBecomesTheTitleAtOnceAndStays)
{
    openEmp(3);
    model.setDataSet(&emp);
    const int column = model.columnOfField(QStringLiteral("ENAME"));
    // Created after setDataSet(), so it counts just the change of label and none of the signals of
    // the first fill.
    QSignalSpy titles(&model, &QAbstractItemModel::headerDataChanged);
    emp.fieldByName(QStringLiteral("ENAME"))->setDisplayLabel(QStringLiteral("Ime"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    EXPECT_EQ(titles.at(0).at(1).toInt(), column);
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("Ime"));

    emp.refresh(); // the same select list keeps its fields and their labels
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("Ime"));
    // An empty label brings back the field name as the title.
    emp.fieldByName(QStringLiteral("ENAME"))->setDisplayLabel(QString());
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("ENAME"));
}

TEST_F(DataSetModelTest, RowsArriveInBatchesOfTheReadBuffer)
{
    // The second argument is the read buffer: 25 rows arrive as 10, 10 and 5.
    openEmp(25, 10);
    model.setDataSet(&emp);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const struct {
        int rows;
        bool more;
    } steps[] = {{10, true}, {20, true}, {25, false}};
    for (const auto& step : steps) {
        EXPECT_EQ(model.rowCount(), step.rows);
        EXPECT_EQ(model.canFetchMore({}), step.more) << step.rows;
        // The third call comes when nothing is left and must insert nothing. With the first batch
        // loaded before the spy existed, two insertions remain to be counted.
        model.fetchMore({});
    }
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(cell(24, "ENAME"), QStringLiteral("EMP25"));

    // Moving the data set beyond the fetched rows grows the model too; closing empties it.
    emp.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    emp.open();
    // last() has to read to the end, so the model reaches 25 rows without any fetchMore().
    emp.last();
    EXPECT_EQ(model.rowCount(), 25);
}

TEST_F(DataSetModelTest, TheViewFetchesMoreAsItScrolls)
{
    openEmp(200, 20);
    model.setDataSet(&emp);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    // Showing the view must not pull in the whole result.
    EXPECT_LT(model.rowCount(), 200);
    // After the first 20 rows, nine more batches are enough for 200. The limit of 20 rounds stops
    // the loop if the view never asks.
    for (int i = 0; i < 20 && model.canFetchMore({}); ++i) {
        view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_EQ(emp.recordCount(), 200);
}

TEST_F(DataSetModelTest, EditsArePostedThroughTheDataSetWhenTheRecordIsLeft)
{
    openEmp(3);
    model.setDataSet(&emp);
    // The server's answer must be in place before the first edit, as leaving the record sends the
    // update.
    server->onPattern("^update emp set").rowsProcessed(1);

    ASSERT_TRUE(model.setData(at(1, "ENAME"), QStringLiteral("SMITH")));
    // A decimal comma is accepted: "99,5" is later bound as the number 99.5.
    ASSERT_TRUE(model.setData(at(1, "SAL"), QStringLiteral("99,5")));
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_EQ(cell(1, "ENAME"), QStringLiteral("SMITH"));
    // No update is found yet, since both edits are in the same record and it has not been left.
    EXPECT_TRUE(sent("update").sql.isEmpty());

    // Editing row 2 moves the data set there, which posts record 1 first and then opens an edit on
    // record 2.
    ASSERT_TRUE(model.setData(at(2, "ENAME"), QStringLiteral("JONES")));
    const auto update = sent("update");
    ASSERT_FALSE(update.sql.isEmpty());
    const QVariantList binds = update.binds.values();
    EXPECT_TRUE(binds.contains(QStringLiteral("SMITH")));
    EXPECT_TRUE(binds.contains(99.5));
    // The row id of the second employee goes along with the new values and ties the update to that
    // row.
    EXPECT_TRUE(binds.contains(QStringLiteral("AAA2")));
    EXPECT_EQ(cell(1, "ENAME"), QStringLiteral("SMITH"));
    EXPECT_EQ(emp.recNo(), 2);
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
}

TEST_F(DataSetModelTest, TextThatDoesNotFitTheFieldIsRefusedAndChangesNothing)
{
    openEmp(2);
    model.setDataSet(&emp);
    // There are two kinds of refusal: text that can't be converted throws, while a read-only data
    // set makes setData() return false.
    EXPECT_THROW(model.setData(at(0, "EMPNO"), QStringLiteral("abc")), oracle::OracleError);
    EXPECT_EQ(cell(0, "EMPNO"), QStringLiteral("1"));
    emp.cancel();
    EXPECT_EQ(emp.state(), DataSet::State::Browse);

    emp.setReadOnly(true);
    EXPECT_FALSE(model.setData(at(0, "ENAME"), QStringLiteral("X")));
    EXPECT_EQ(cell(0, "ENAME"), QStringLiteral("EMP1"));
}

TEST_F(DataSetModelTest, InsertedAndDeletedRecordsAppearAndVanish)
{
    openEmp(3);
    model.setDataSet(&emp);
    server->onPattern("^delete from emp").rowsProcessed(1);
    // The new record goes in at the current position, so the blank row appears at index 1 and the
    // old row 1 moves down. cancel() takes it out again.
    emp.setRecNo(1);
    emp.insert();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(cell(1, "ENAME"), QString());
    emp.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    emp.setRecNo(0);
    emp.deleteRecord();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(0, "ENAME"), QStringLiteral("EMP2"));
}

TEST_F(DataSetModelTest, QueryByExampleConditionsAreTypedIntoTheEmptyRow)
{
    openEmp(3);
    model.setDataSet(&emp);
    // The original select is wrapped as a subquery and the conditions go into a where clause
    // around it. This pattern answers that second statement with a single row.
    server->onPattern("^select \\* from \\( select rowid, e\\.\\* from emp e \\) where")
        .returns(widgetstest::empColumns(), widgetstest::empRows(1));
    emp.enterQuery();
    ASSERT_EQ(model.rowCount(), 1);
    // In this mode a numeric field takes text with an operator, which setData() would refuse
    // during a normal edit.
    EXPECT_TRUE(model.setData(at(0, "SAL"), QStringLiteral(">= 100")));
    EXPECT_TRUE(model.setData(at(0, "ENAME"), QStringLiteral("EMP%")));
    EXPECT_EQ(cell(0, "SAL"), QStringLiteral(">= 100"));
    emp.executeQuery();
    const auto select = server->executed().last();
    EXPECT_TRUE(select.sql.contains(QLatin1String("where")));
    // The SAL condition is bound as the number 100.0, without its operator.
    EXPECT_EQ(select.binds.values(), (QVariantList{QStringLiteral("EMP%"), 100.0}));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(0, "ENAME"), QStringLiteral("EMP1"));
}

namespace {

// The employees on a thread-safe session: the view's further read buffers come in the background.
class DataSetModelInBackground : public DataSetModelTest {
protected:
    // Done in the constructor so that it holds before any test opens the data set.
    DataSetModelInBackground() { session->setThreadSafe(true); }

    // 250 employees read 100 at a time; the fetch reaching `heldAt` waits for a break.
    void openHeld(qint64 heldAt)
    {
        server->on(widgetstest::empSql)
            .returns(widgetstest::empColumns(), widgetstest::empRows(250))
            .fetchBlocksUntilBreakAt(heldAt);
        emp.setSQL(widgetstest::empSql);
        emp.setRefreshAfterPost(false);
        emp.open();
        model.setDataSet(&emp);
    }
    // Runs the event loop while waiting, which the background answer needs in order to reach the
    // model. It gives false after ten seconds, and true at once if no fetch is under way.
    bool fetched() { return QTest::qWaitFor([this] { return !model.fetching(); }, 10000); }

    QSignalSpy fetchingSpy{&model, &DataSetModel::fetchingChanged};
    QSignalSpy failures{&model, &DataSetModel::fetchFailed};
};

} // namespace

TEST_F(DataSetModelInBackground, AHeldReadBufferLeavesTheViewFreeAndASecondAskStartsNothing)
{
    openHeld(150);
    ASSERT_EQ(model.rowCount(), 100);
    model.fetchMore({});
    // The break must not come before the server call is really held, so the test waits for that
    // first.
    ASSERT_TRUE(server->waitForBlockedCall());
    EXPECT_TRUE(model.fetching());
    EXPECT_FALSE(model.canFetchMore({}));
    // Ignored while a fetch runs; the counts of breaks, statements and signals below would show a
    // second one.
    model.fetchMore({}); // the view asks again as it is scrolled
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(cell(99, "ENAME"), QStringLiteral("EMP100")) << "the fetched rows stay readable";

    // Window code moving past the fetched rows meanwhile is told the session is busy, not that the rows end.
    emp.setRecNo(99);
    try {
        emp.next();
        ADD_FAILURE() << "a move past the fetched rows ended them";
    } catch (const oracle::OracleError& error) {
        EXPECT_TRUE(error.isSessionBusy()) << error.text().toStdString();
    }
    EXPECT_THROW(emp.last(), oracle::OracleError);

    model.breakFetch();
    model.breakFetch(); // a second press does nothing
    ASSERT_TRUE(fetched());
    // The rows the server sent before the break joined; the rest are not fetched again.
    EXPECT_EQ(model.rowCount(), 150);
    EXPECT_EQ(cell(149, "ENAME"), QStringLiteral("EMP150"));
    // A broken fetch also ends the reading: 150 of the 250 rows are kept and the model offers no
    // more.
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(server->breaks(), 1);
    EXPECT_EQ(server->executed().size(), 1);
    EXPECT_TRUE(failures.isEmpty()) << "a break is no failure";
    // One signal for the start and one for the end; the ignored second ask adds none.
    ASSERT_EQ(fetchingSpy.size(), 2);
    EXPECT_TRUE(fetchingSpy.at(0).at(0).toBool());
    EXPECT_FALSE(fetchingSpy.at(1).at(0).toBool());
}

TEST_F(DataSetModelInBackground, TheViewScrolledToTheEndGetsEveryRowWithoutWaiting)
{
    openHeld(-1);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    // Each new buffer makes the view longer, so the scroll is repeated on every poll until all 250
    // rows are in.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.scrollToBottom();
        return model.rowCount() == 250;
    }, 10000));
    EXPECT_FALSE(model.fetching());
    EXPECT_EQ(emp.recordCount(), 250);
    EXPECT_EQ(cell(249, "ENAME"), QStringLiteral("EMP250"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(DataSetModelInBackground, AFailedFetchIsToldAndABusySessionIsLeftForTheNextAsk)
{
    // The first buffer gives rows 0 to 99. The second fails at row 120, after rows 100 to 119, and
    // these are kept, so the model ends with 120 rows.
    server->on(widgetstest::empSql)
        .generates(widgetstest::empColumns(), 300, [rows = widgetstest::empRows(300)](qint64 row, oracle::RowStore& into) {
            if (row == 120)
                throw oracle::OracleError::server(1555, "snapshot too old");
            for (const QVariant& value : rows[row])
                into.appendValue(value);
        });
    emp.setSQL(widgetstest::empSql);
    emp.open();
    model.setDataSet(&emp);
    model.fetchMore({});
    ASSERT_TRUE(fetched());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().contains(QLatin1String("ORA-01555")));
    EXPECT_EQ(model.rowCount(), 120);

    // Another window's statement holds the session: nothing is told, the rows wait for the next ask.
    emp.open();
    failures.clear();
    server->on(QStringLiteral("begin dbms_lock.sleep(60); end;")).blocksUntilBreak();
    oracle::Query other(session.get());
    other.setSQL(QStringLiteral("begin dbms_lock.sleep(60); end;"));
    QObject window;
    const auto running = oracle::BackgroundRun::execute(other, &window, [](const oracle::RunAnswer&) {});
    ASSERT_TRUE(server->waitForBlockedCall());
    model.fetchMore({});
    // Here the end of fetching() means that the busy session turned the fetch away, not that rows
    // came.
    ASSERT_TRUE(fetched());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(model.rowCount(), 100);
    running->breakRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running->running(); }, 10000));
    // Unlike a break by the user, a busy session leaves the model able to ask again.
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    ASSERT_TRUE(fetched());
    // The generator fails at row 120 again, so the second ask ends at the same 120 rows.
    EXPECT_EQ(model.rowCount(), 120);
}

TEST_F(DataSetModelInBackground, ClosingTheDataSetWhileItFetchesDropsTheRows)
{
    openHeld(150);
    model.fetchMore({});
    ASSERT_TRUE(server->waitForBlockedCall());
    // Closing with the server call still held must end the fetch by itself: no breakFetch() is
    // called here. The 50 rows already sent must not turn up in the closed model.
    emp.close();
    ASSERT_TRUE(fetched());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(failures.isEmpty());
}
