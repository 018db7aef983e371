#include "common/gridutils.h"

#include "common/themeddbgrid.h"
#include "platform/widgets/datasetmodel.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

using oracle::FieldType;

TEST(GridUtils, NullTextOrigin)
{
    const QRect cell(10, 20, 100, 21); // right edge 110 and bottom 41, both exclusive
    const QSize text(20, 13);
    EXPECT_EQ(NullTextOrigin(cell, text, Qt::AlignLeft | Qt::AlignVCenter), QPoint(12, 24));
    EXPECT_EQ(NullTextOrigin(cell, text, Qt::AlignRight | Qt::AlignVCenter), QPoint(87, 24));
    EXPECT_EQ(NullTextOrigin(cell, text, Qt::AlignHCenter), QPoint(50, 24));
}

namespace {

class AdjustTest : public widgetstest::EmpTest {
protected:
    AdjustTest()
    {
        SetGridMessageBox([this](const QString& text) { messages << text; });
        grid.resize(600, 300);
    }
    ~AdjustTest() override { SetGridMessageBox({}); }

    void show()
    {
        grid.setDataSource(&source);
        grid.show();
    }
    int title(const char* name) const { return GetTextWidth(grid.horizontalHeader()->font(), QString::fromLatin1(name)) + 6; }
    int text(const QString& value) const { return GetTextWidth(grid.font(), value) + 6; }

    TThemedDBGrid grid;
    QStringList messages;
};

} // namespace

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
    for (const auto& c : cases) {
        messages.clear();
        const QString error = QString::fromLatin1(c.error);
        // The rows after the 40th cannot be read.
        server->clearRules();
        server->on(widgetstest::empSql)
            .generates(widgetstest::empColumns(), 400, [error](qint64 row, oracle::RowStore& into) {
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
        EXPECT_EQ(messages, c.shown ? QStringList{QString::fromLatin1(c.shown)} : QStringList()) << c.error;
        EXPECT_FALSE(grid.dataSource()->controlsDisabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_GT(grid.columnWidth(2), 0);
        EXPECT_EQ(emp.recNo(), 1) << "the failed scan leaves the record where it was";
        EXPECT_EQ(grid.currentIndex().row(), 1);
    }
}

TEST_F(AdjustTest, NullCellsShowNullInSilver)
{
    openEmp(2);
    show();
    grid.resize(1400, 300);
    QObject::connect(&grid, &TThemedDBGrid::drawColumnCell, &grid,
                     [this](QPainter* painter, const QRect& rect, const QModelIndex& index, QStyle::State state) {
                         DrawNullCell(&grid, painter, rect, index, state);
                     });
    const QImage image = grid.grab().toImage();
    auto silverIn = [&](int row, int column) {
        QRect cell = grid.visualRect(grid.model()->index(row, column));
        cell.translate(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) == QColor(192, 192, 192))
                    return true;
        return false;
    };
    EXPECT_TRUE(silverIn(0, 5));
    EXPECT_TRUE(silverIn(1, 5));
    EXPECT_FALSE(silverIn(0, 2));

    QImage plain(40, 20, QImage::Format_ARGB32);
    plain.fill(Qt::white);
    QPainter painter(&plain);
    QObject notAGrid;
    DrawNullCell(&notAGrid, &painter, plain.rect(), grid.model()->index(0, 5), {});
    painter.end();
    EXPECT_EQ(plain.pixelColor(5, 10), QColor(Qt::white)) << "only a grid draws the marker";
}
