/*
 * Checks the sizing of grid columns to their contents and the drawing of null cells. Most tests
 * script a server's answer, open the data set, show the grid, call AdjustGridColumns and compare
 * widths measured with the grid's own fonts. Others check what the sizing must leave alone: the
 * current record, its screen row, the cursor and the data set's controls. The background tests
 * hold the server at a chosen row, so that the state during a fetch can be observed, and then let
 * it go.
 */
#include "common/gridutils.h"

#include "common/themeddbgrid.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/query.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <atomic>
#include <optional>
#include <thread>

using oracle::FieldType;

TEST(GridUtils, NullTextOrigin)
{
    const QRect cell(10, 20, 100, 21); // right edge 110 and bottom 41, both exclusive
    const QSize text(20, 13);
    // Left text starts 2 pixels in, 10 + 2 = 12; right text ends 3 before the edge, 110 - 20 - 3 =
    // 87; centred text starts at 10 + (100 - 20) / 2 = 50. The height gives 20 + (21 - 13) / 2 =
    // 24, also when no vertical flag is set.
    EXPECT_EQ(NullTextOrigin(cell, text, Qt::AlignLeft | Qt::AlignVCenter), QPoint(12, 24));
    EXPECT_EQ(NullTextOrigin(cell, text, Qt::AlignRight | Qt::AlignVCenter), QPoint(87, 24));
    EXPECT_EQ(NullTextOrigin(cell, text, Qt::AlignHCenter), QPoint(50, 24));
}

namespace {

// Collects the texts meant for the message box, so a test can check them and no box has to be
// answered.
class AdjustTest : public widgetstest::EmpTest {
protected:
    AdjustTest()
    {
        SetGridMessageBox([this](const QString& text) { messages << text; });
        grid.resize(600, 300);
    }
    // The installed function captures this fixture, so it must be taken out before the fixture is
    // gone.
    ~AdjustTest() override { SetGridMessageBox({}); }

    // Kept out of the constructor because most tests script and open the data set first.
    void show()
    {
        grid.setDataSource(&source);
        grid.show();
    }
    // Expected widths are the measured text plus 6 pixels. Titles are measured in the header's
    // font and values in the grid's, which may differ.
    int title(const char* name) const { return GetTextWidth(grid.horizontalHeader()->font(), QString::fromLatin1(name)) + 6; }
    int text(const QString& value) const { return GetTextWidth(grid.font(), value) + 6; }

    TThemedDBGrid grid;
    QStringList messages;
};

} // namespace

// Covers a null grid, a grid without a data source and a closed data set. The last is opened again
// before the width is compared.
TEST_F(AdjustTest, NothingHappensWithoutAnOpenDataSet)
{
    AdjustGridColumns(nullptr, 100, 33);
    TThemedDBGrid unbound;
    AdjustGridColumns(&unbound, 100, 33);
    openEmp(3);
    show();
    const int before = grid.columnWidth(2);
    emp.close();
    AdjustGridColumns(&grid, 100, 33);
    emp.open();
    EXPECT_EQ(grid.columnWidth(2), before);
    EXPECT_TRUE(messages.isEmpty());
}

// Of 150 records only the first hundred may count. The long name at index 7 lies within them and
// sets the width of ENAME; the 60 wide letters at index 120 lie beyond and must not.
TEST_F(AdjustTest, ColumnsFitTheirTitlesAndTheFirstHundredRecords)
{
    QList<oracle::scripted::Row> rows;
    for (int i = 0; i < 150; ++i)
        rows.append({QStringLiteral("AAA%1").arg(i), i, i == 120 ? QString(60, QLatin1Char('W')) : QStringLiteral("SHORT"),
                     QVariant(), QVariant(), QVariant()});
    rows[7][2] = QStringLiteral("SOMEWHAT LONGER NAME");
    server->on(widgetstest::empSql).returns(widgetstest::empColumns(), rows);
    emp.setSQL(widgetstest::empSql);
    emp.open();
    show();
    AdjustGridColumns(&grid, 100, 0);
    const struct {
        int column;
        // EMPNO runs from 0 to 99 in the scanned records, hence "99". Columns without a value are
        // still as wide as the word "null" that their cells show.
        int width;
    } expected[] = {
        {1, std::max(title("EMPNO"), text(QStringLiteral("99")))},
        {2, std::max(title("ENAME"), text(QStringLiteral("SOMEWHAT LONGER NAME")))}, // record 121 is not scanned
        {3, std::max(title("SAL"), text(QStringLiteral("null")))},
        {5, std::max(title("COMM"), text(QStringLiteral("null")))},
    };
    for (const auto& e : expected)
        EXPECT_EQ(grid.columnWidth(e.column), e.width) << e.column;

    // Without the title flag the titles do not count.
    AdjustGridColumns(&grid, 0, 0);
    EXPECT_EQ(grid.columnWidth(3), text(QStringLiteral("null")));
}

// With no records to measure, the titles alone decide the widths.
TEST_F(AdjustTest, AnEmptyResultGivesTitleWidthsAndTheFlagCanSetALeastWidth)
{
    server->on(widgetstest::empSql).returns(widgetstest::empColumns(), {});
    emp.setSQL(widgetstest::empSql);
    emp.open();
    show();
    AdjustGridColumns(&grid, 100, 33);
    EXPECT_EQ(grid.columnWidth(2), title("ENAME"));
    EXPECT_EQ(grid.columnWidth(4), title("HIRED"));
}

// The last argument caps a column at that percentage of the grid's width: at 600 pixels, 600 * 33
// / 100 = 198, far less than 200 letters need. A hidden field keeps the width its column had.
TEST_F(AdjustTest, TheCapCutsWideColumnsAndHiddenFieldsAreSkipped)
{
    QList<oracle::scripted::Row> rows = widgetstest::empRows(3);
    rows[1][2] = QString(200, QLatin1Char('M'));
    server->on(widgetstest::empSql).returns(widgetstest::empColumns(), rows);
    emp.setSQL(widgetstest::empSql);
    emp.open();
    show();
    grid.dataModel()->setFieldVisible(QStringLiteral("EMPNO"), false);
    const int hiddenWidth = grid.columnWidth(1);
    AdjustGridColumns(&grid, 100, 33);
    EXPECT_EQ(grid.columnWidth(2), grid.width() * 33 / 100);
    EXPECT_EQ(grid.columnWidth(3), std::max(title("SAL"), text(QStringLiteral("301.5"))));
    EXPECT_EQ(grid.fieldColumnWidth(QStringLiteral("EMPNO")), -1);
    EXPECT_EQ(grid.columnWidth(1), hiddenWidth);
}

// Scanning must not move the user's place. Record 150 lies past the hundred scanned ones, which
// are therefore already fetched, so the record count must not grow either.
TEST_F(AdjustTest, TheCurrentRecordStaysOnItsScreenRow)
{
    openEmp(400, 50);
    show();
    emp.setRecNo(150);
    grid.setCurrentScreenRow(4);
    ASSERT_EQ(grid.currentScreenRow(), 4);
    const int fetched = emp.recordCount();
    AdjustGridColumns(&grid, 100, 33);
    EXPECT_EQ(emp.recNo(), 150);
    EXPECT_EQ(grid.currentIndex().row(), 150);
    EXPECT_EQ(grid.currentScreenRow(), 4);
    EXPECT_EQ(emp.recordCount(), fetched);
    EXPECT_FALSE(grid.dataSource()->controlsDisabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Runs two errors in both fetch modes. An ordinary Oracle error reaches the message box with its
// prefix, while the "Multiple-step operation" text is swallowed, which the null in the table
// stands for.
TEST_F(AdjustTest, AnErrorIsShownAndLeavesTheGridUsable)
{
    const struct {
        const char* error;
        const char* shown;
    } cases[] = {
        {"snapshot too old", "NAPAKA AdjustGridColumns: OracleError: ORA-01555: snapshot too old"},
        {"Multiple-step operation generated errors. Check each status value", nullptr},
    };
    show();
    // Without threads the records are fetched here; on a thread-safe session in the background.
    for (const bool threadSafe : {false, true}) {
        session->setThreadSafe(threadSafe);
        for (const auto& c : cases) {
            messages.clear();
            const QString error = QString::fromLatin1(c.error);
            // The rows after the 40th cannot be read.
            server->clearRules();
            server->on(widgetstest::empSql)
                .generates(widgetstest::empColumns(), 400, [error](qint64 row, oracle::RowStore& into) {
                    // With a read buffer of 10 the open succeeds well before this row; only the
                    // scan towards a hundred records runs into the error.
                    if (row >= 40)
                        throw oracle::OracleError::server(1555, error);
                    const QList<oracle::scripted::Row> rows = widgetstest::empRows(1);
                    for (const QVariant& value : rows.first())
                        into.appendValue(value);
                });
            emp.setSQL(widgetstest::empSql);
            emp.setReadBuffer(10);
            emp.open();
            emp.setRecNo(1);
            AdjustGridColumns(&grid, 100, 33);
            // On the thread-safe session the error arrives through the event loop; without threads
            // the condition already holds.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !emp.fetchingInBackground(); }));
            EXPECT_EQ(messages, c.shown ? QStringList{QString::fromLatin1(c.shown)} : QStringList())
                << c.error << threadSafe;
            EXPECT_FALSE(grid.dataSource()->controlsDisabled());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(grid.cursor().shape(), Qt::ArrowCursor);
            EXPECT_GT(grid.columnWidth(2), 0);
            EXPECT_EQ(emp.recNo(), 1) << "the failed scan leaves the record where it was";
            EXPECT_EQ(grid.currentIndex().row(), 1);
        }
    }
}

namespace {

// EMP rows made on demand; row 60 has a long name. Rows from 50 on wait until `release` is set.
class AdjustInBackgroundTest : public AdjustTest {
protected:
    // The read buffer of 10 matters: opening and showing must stay below row 50. Otherwise the
    // loop would hold the window's own thread, the one that has to set `release`.
    AdjustInBackgroundTest()
    {
        session->setThreadSafe(true);
        server->on(widgetstest::empSql).generates(widgetstest::empColumns(), 150, [this](qint64 row, oracle::RowStore& into) {
            while (row >= 50 && !release) {
                // Tells the test that the fetch has reached the barrier and is now held there.
                waiting = true;
                std::this_thread::yield();
            }
            lastRow = std::max(lastRow.load(), row);
            QList<oracle::scripted::Row> rows = widgetstest::empRows(int(row) + 1);
            // The 30 letters at row 60 fall within the scan, the 60 at row 120 beyond it, so the
            // final width shows how far the scan went.
            if (row == 60 || row == 120)
                rows.last()[2] = QString(row == 60 ? 30 : 60, QLatin1Char('W'));
            for (const QVariant& value : rows.last())
                into.appendValue(value);
        });
        emp.setSQL(widgetstest::empSql);
        emp.setReadBuffer(10);
        emp.open();
        show();
    }
    // Lets a held fetch run on, so a test that ends early does not leave a worker looping on
    // members being destroyed.
    ~AdjustInBackgroundTest() override { release = true; }

    // The three are atomic because the worker's row maker and the test's thread both use them.
    std::atomic<bool> release = false;
    std::atomic<bool> waiting = false;
    std::atomic<qint64> lastRow = -1; // the last row the server made
};

} // namespace

TEST_F(AdjustInBackgroundTest, TheMissingRecordsAreFetchedWhileTheWindowGoesOn)
{
    emp.setRecNo(4);
    const int before = grid.columnWidth(2);
    AdjustGridColumns(&grid, 100, 0);
    // Once the fetch is held at row 50, the checks below see the state in the middle of it, not
    // before or after.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return bool(waiting); }));
    // The window's thread is free: it answers events, shows the wait on the grid only, and keeps its record.
    EXPECT_EQ(grid.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(grid.columnWidth(2), before);
    EXPECT_EQ(emp.recNo(), 4);
    release = true;
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !emp.fetchingInBackground(); }));

    // The fetch stops at the hundred records needed, though the server has 150.
    EXPECT_EQ(emp.recordCount(), 100);
    EXPECT_EQ(grid.columnWidth(2), std::max(title("ENAME"), text(QString(30, QLatin1Char('W')))))
        << "record 61 counts, record 121 is not scanned";
    EXPECT_EQ(emp.recNo(), 4);
    EXPECT_EQ(grid.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(messages.isEmpty());
}

// A slow statement holds the session, so the fetch for the sizing has to queue behind it. Breaking
// that statement lets the fetch go on, and the widths come out as usual without a message.
TEST_F(AdjustInBackgroundTest, ASessionBusyWithAnotherStatementDelaysTheSizingWithoutABox)
{
    server->on("begin slow; end;").blocksUntilBreak();
    oracle::Query slow(session.get());
    slow.setSQL("begin slow; end;");
    std::optional<oracle::RunAnswer> slowAnswer;
    auto slowRun = oracle::BackgroundRun::execute(slow, &grid, [&](const oracle::RunAnswer& a) { slowAnswer = a; });
    // The sizing may start only when the slow statement really occupies the session, or there
    // would be nothing to wait for.
    ASSERT_TRUE(server->waitForBlockedCall());
    // The row barrier is opened in advance, so the busy session is the only thing that delays the
    // fetch.
    release = true;

    AdjustGridColumns(&grid, 100, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(emp.fetchingInBackground()) << "the fetch waits for the session on its worker";
    EXPECT_TRUE(messages.isEmpty());
    slowRun->breakRun();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return slowAnswer && !emp.fetchingInBackground(); }));

    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(emp.recordCount(), 100);
    EXPECT_EQ(grid.columnWidth(2), std::max(title("ENAME"), text(QString(30, QLatin1Char('W')))));
}

// Closes the data set while its fetch is held, then checks that the fetch ends early, raises no
// message and leaves the session usable.
TEST_F(AdjustInBackgroundTest, ClosingTheDataSetBreaksTheFetch)
{
    AdjustGridColumns(&grid, 100, 0);
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return bool(waiting); }));
    emp.close();
    release = true;
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return grid.cursor().shape() == Qt::ArrowCursor; }));

    // The held buffer covers rows 50 to 59 and may still be completed; a row 60 would mean that
    // another buffer was requested.
    EXPECT_LT(lastRow, 60) << "the read buffer being fetched ends it; no further one is asked for";
    EXPECT_EQ(emp.recordCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << "a break is no failure";
    // The session is free for the data set's next run.
    server->clearRules();
    server->on(widgetstest::empSql).returns(widgetstest::empColumns(), widgetstest::empRows(3));
    emp.open();
    EXPECT_EQ(emp.recordCount(), 3);
}

TEST_F(AdjustTest, NullCellsShowNullInSilver)
{
    openEmp(2);
    show();
    // Wide enough to bring column 5 into the picture that is searched below.
    grid.resize(1400, 300);
    QObject::connect(&grid, &TThemedDBGrid::drawColumnCell, &grid,
                     [this](QPainter* painter, const QRect& rect, const QModelIndex& index, QStyle::State state) {
                         DrawNullCell(&grid, painter, rect, index, state);
                     });
    const QImage image = grid.grab().toImage();
    auto silverIn = [&](int row, int column) {
        QRect cell = grid.visualRect(grid.model()->index(row, column));
        // visualRect counts from the viewport, but the picture shows the whole grid with its
        // headers, so the cell is moved by the viewport's offset.
        cell.translate(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) == QColor(192, 192, 192))
                    return true;
        return false;
    };
    EXPECT_TRUE(silverIn(0, 5));
    EXPECT_TRUE(silverIn(1, 5));
    // A cell with a value must hold no silver pixel, which also rules out grid lines or other
    // decoration as the source of the colour found above.
    EXPECT_FALSE(silverIn(0, 2));

    QImage plain(40, 20, QImage::Format_ARGB32);
    plain.fill(Qt::white);
    QPainter painter(&plain);
    QObject notAGrid;
    // The index is that of a null cell, so only the wrong kind of object can be the reason that
    // nothing is drawn.
    DrawNullCell(&notAGrid, &painter, plain.rect(), grid.model()->index(0, 5), {});
    painter.end();
    EXPECT_EQ(plain.pixelColor(5, 10), QColor(Qt::white)) << "only a grid draws the marker";
}
