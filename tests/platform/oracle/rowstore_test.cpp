#include "platform/oracle/rowstore.h"

#include <gtest/gtest.h>

using oracle::ColumnInfo;
using oracle::FieldType;
using oracle::RowStore;

namespace {

RowStore threeColumns()
{
    return RowStore({ColumnInfo{QStringLiteral("A"), FieldType::String}, ColumnInfo{QStringLiteral("B"), FieldType::Integer},
                     ColumnInfo{QStringLiteral("C"), FieldType::Date}});
}

} // namespace

TEST(RowStore, KeepsEveryKindOfValueThroughAppendAndEdit)
{
    const QDateTime when(QDate(1999, 12, 31), QTime(23, 59, 58, 7));
    const QVariantList values{QVariant(), qint64(-9007199254740993LL), 2.5, when, QStringLiteral("čšž text"),
                              QByteArray("\0\1\2", 3), QDateTime(QDate(1, 1, 1), QTime(0, 0))};
    RowStore store({ColumnInfo{QStringLiteral("V")}});
    for (const QVariant& v : values)
        store.appendValue(v);
    ASSERT_EQ(store.rowCount(), values.size());
    for (int row = 0; row < values.size(); ++row)
        EXPECT_EQ(store.value(row, 0), values[row]) << "row " << row;

    // Replacing values in place keeps the others intact.
    for (int row = 0; row < values.size(); ++row)
        store.setValue(row, 0, values[values.size() - 1 - row]);
    for (int row = 0; row < values.size(); ++row)
        EXPECT_EQ(store.value(row, 0), values[values.size() - 1 - row]) << "row " << row;
}

TEST(RowStore, InsertsAndRemovesWholeRows)
{
    RowStore store = threeColumns();
    for (int i = 0; i < 3; ++i) {
        store.appendText(QStringLiteral("r%1").arg(i));
        store.appendInteger(i);
        store.appendDateParts(2020, 1, i + 1, 0, 0, 0);
    }
    store.insertRow(1);
    ASSERT_EQ(store.rowCount(), 4);
    EXPECT_TRUE(store.isNull(1, 0));
    EXPECT_TRUE(store.isNull(1, 2));
    EXPECT_EQ(store.text(2, 0), QStringLiteral("r1"));
    store.setRowValues(1, {QStringLiteral("new"), 7, QDateTime(QDate(2021, 5, 6), QTime(7, 8))});
    store.removeRow(0);
    ASSERT_EQ(store.rowCount(), 3);
    EXPECT_EQ(store.rowValues(0), (QVariantList{QStringLiteral("new"), qint64(7), QDateTime(QDate(2021, 5, 6), QTime(7, 8))}));
    EXPECT_EQ(store.integer(2, 1), 2);
    EXPECT_EQ(store.dateTime(2, 2), QDateTime(QDate(2020, 1, 3), QTime(0, 0)));
}

TEST(RowStore, CellsTakeSixteenBytesBeyondTheirText)
{
    RowStore store = threeColumns();
    store.reserveRows(1000);
    for (int i = 0; i < 1000; ++i) {
        store.appendText(QStringLiteral("abcd"));
        store.appendInteger(i);
        store.appendNull();
    }
    EXPECT_EQ(store.cellBytes(), 1000 * 3 * 16);
    EXPECT_EQ(store.textView(999, 0), QStringLiteral("abcd"));
}
