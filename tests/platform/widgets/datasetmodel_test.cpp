#include "platform/widgets/datasetmodel.h"

#include "platform/oracle/oracleerror.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QSignalSpy>
#include <QTableView>

using oracle::DataSet;
using widgets::DataSetModel;

namespace {

class DataSetModelTest : public widgetstest::EmpTest {
protected:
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
        EXPECT_EQ(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, c.alignment)
            << c.field;
    }
    EXPECT_FALSE(at(0, "ROWID").flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(at(0, "ENAME").flags().testFlag(Qt::ItemIsEditable));
}

TEST_F(DataSetModelTest, ADisplayLabelSetAfterOpenBecomesTheTitleAtOnceAndStays)
{
    openEmp(3);
    model.setDataSet(&emp);
    const int column = model.columnOfField(QStringLiteral("ENAME"));
    QSignalSpy titles(&model, &QAbstractItemModel::headerDataChanged);
    emp.fieldByName(QStringLiteral("ENAME"))->setDisplayLabel(QStringLiteral("Ime"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    EXPECT_EQ(titles.at(0).at(1).toInt(), column);
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("Ime"));

    emp.refresh(); // the same select list keeps its fields and their labels
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("Ime"));
    emp.fieldByName(QStringLiteral("ENAME"))->setDisplayLabel(QString());
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("ENAME"));
}

TEST_F(DataSetModelTest, RowsArriveInBatchesOfTheReadBuffer)
{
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
        model.fetchMore({});
    }
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(cell(24, "ENAME"), QStringLiteral("EMP25"));

    // Moving the data set beyond the fetched rows grows the model too; closing empties it.
    emp.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    emp.open();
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
    EXPECT_LT(model.rowCount(), 200);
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
    server->onPattern("^update emp set").rowsProcessed(1);

    ASSERT_TRUE(model.setData(at(1, "ENAME"), QStringLiteral("SMITH")));
    ASSERT_TRUE(model.setData(at(1, "SAL"), QStringLiteral("99,5")));
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_EQ(cell(1, "ENAME"), QStringLiteral("SMITH"));
    EXPECT_TRUE(sent("update").sql.isEmpty());

    ASSERT_TRUE(model.setData(at(2, "ENAME"), QStringLiteral("JONES")));
    const auto update = sent("update");
    ASSERT_FALSE(update.sql.isEmpty());
    const QVariantList binds = update.binds.values();
    EXPECT_TRUE(binds.contains(QStringLiteral("SMITH")));
    EXPECT_TRUE(binds.contains(99.5));
    EXPECT_TRUE(binds.contains(QStringLiteral("AAA2")));
    EXPECT_EQ(cell(1, "ENAME"), QStringLiteral("SMITH"));
    EXPECT_EQ(emp.recNo(), 2);
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
}

TEST_F(DataSetModelTest, TextThatDoesNotFitTheFieldIsRefusedAndChangesNothing)
{
    openEmp(2);
    model.setDataSet(&emp);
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
    server->onPattern("^select \\* from \\( select rowid, e\\.\\* from emp e \\) where")
        .returns(widgetstest::empColumns(), widgetstest::empRows(1));
    emp.enterQuery();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.setData(at(0, "SAL"), QStringLiteral(">= 100")));
    EXPECT_TRUE(model.setData(at(0, "ENAME"), QStringLiteral("EMP%")));
    EXPECT_EQ(cell(0, "SAL"), QStringLiteral(">= 100"));
    emp.executeQuery();
    const auto select = server->executed().last();
    EXPECT_TRUE(select.sql.contains(QLatin1String("where")));
    EXPECT_EQ(select.binds.values(), (QVariantList{QStringLiteral("EMP%"), 100.0}));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(0, "ENAME"), QStringLiteral("EMP1"));
}
