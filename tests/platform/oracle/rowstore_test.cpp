#include "platform/oracle/rowstore.h"

#include "platform/oracle/oracleerror.h"

#include <gtest/gtest.h>

#include <string>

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

namespace {

// Row i of a three-column store whose rows straddle the cell chunks (a chunk's cell count is not a
// multiple of three): a text, the row number and a date, every seventh text NULL and only every fifth
// row with a date (dates are slow to compare).
QVariantList straddlingRow(int i)
{
    return {i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("row %1").arg(i)), qint64(i),
            i % 5 == 0 ? QVariant(QDateTime(QDate(2000, 1, 1).addDays(i % 1000), QTime(i % 24, 0))) : QVariant()};
}

// Enough rows to fill the first cell chunk and start the third.
int rowsIntoThirdChunk()
{
    return int(2 * RowStore::cellChunkSize / 3) + 10;
}

void appendRows(RowStore& store, QList<QVariantList>& expected, int count)
{
    for (int i = 0; i < count; ++i) {
        expected.append(straddlingRow(int(expected.size())));
        for (const QVariant& v : expected.last())
            store.appendValue(v);
    }
}

testing::AssertionResult holdsRows(const RowStore& store, const QList<QVariantList>& expected)
{
    if (store.rowCount() != expected.size())
        return testing::AssertionFailure() << store.rowCount() << " rows, expected " << expected.size();
    for (int row = 0; row < expected.size(); ++row) {
        if (store.rowValues(row) != expected[row])
            return testing::AssertionFailure() << "row " << row << " differs";
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST(RowStore, RowsSpanningTwoCellChunksKeepTheirCells)
{
    RowStore store = threeColumns();
    QList<QVariantList> expected;
    appendRows(store, expected, rowsIntoThirdChunk());
    ASSERT_TRUE(holdsRows(store, expected));

    // The row whose cells lie on both sides of the first boundary, read cell by cell and by its views.
    const int spanning = int(RowStore::cellChunkSize / 3);
    ASSERT_EQ(spanning % 5, 0);
    ASSERT_LT(std::size_t(spanning) * 3 + 2, 2 * RowStore::cellChunkSize);
    EXPECT_EQ(store.textView(spanning, 0), QStringLiteral("row %1").arg(spanning));
    EXPECT_EQ(store.integer(spanning, 1), spanning);
    EXPECT_EQ(store.dateTime(spanning, 2), expected[spanning][2].toDateTime());

    // Squeezing releases only the tail of the last chunk: what is held is then exactly 16 bytes a cell.
    store.squeeze();
    EXPECT_EQ(store.cellBytes(), qint64(expected.size()) * 3 * 16);
    EXPECT_TRUE(holdsRows(store, expected));
    appendRows(store, expected, 5); // a squeezed store takes further rows
    EXPECT_TRUE(holdsRows(store, expected));
}

TEST(RowStore, SmallResultsHoldLittleRoom)
{
    RowStore store = threeColumns();
    QList<QVariantList> expected;
    appendRows(store, expected, 10);
    EXPECT_LE(store.cellBytes(), 256 * 16);
    EXPECT_LE(store.textBytes(), 256 * 2);
    store.squeeze();
    EXPECT_EQ(store.cellBytes(), 30 * 16);
    EXPECT_TRUE(holdsRows(store, expected));
}

TEST(RowStore, ValuesLargerThanAChunkGetOneOfTheirOwn)
{
    const std::size_t textChunk = RowStore::textChunkSize;
    const std::size_t bytesChunk = RowStore::bytesChunkSize;
    auto textOf = [](std::size_t length, char16_t fill) { return QString(qsizetype(length), QChar(fill)); };
    // Sizes around the chunk's and around the sixteenth of a chunk from which a value that does not fit the
    // open chunk gets a chunk of its own; small values in between fill the open chunks.
    const QList<std::size_t> textLengths{5, textChunk + 3, 7, textChunk / 16, textChunk / 16 + 1, textChunk - 1,
                                         textChunk, 0, 2 * textChunk, 11, textChunk / 2, textChunk / 2, 13};
    RowStore store({ColumnInfo{QStringLiteral("T")}, ColumnInfo{QStringLiteral("B")}});
    QList<QVariantList> expected;
    for (int i = 0; i < textLengths.size(); ++i) {
        const QString text = textOf(textLengths[i], char16_t(u'a' + i));
        const QByteArray bytes(qsizetype(i % 2 == 0 ? bytesChunk + std::size_t(i) : std::size_t(i) * 1000), char('A' + i));
        store.appendText(text);
        store.appendBytes(bytes);
        expected.append({text, bytes});
    }
    // Enough small texts to fill several shared chunks after the large ones.
    for (int i = 0; i < 20000; ++i) {
        expected.append({QStringLiteral("small text %1").arg(i), QByteArray::number(i)});
        store.appendValue(expected.last()[0]);
        store.appendValue(expected.last()[1]);
    }
    ASSERT_TRUE(holdsRows(store, expected));
    EXPECT_EQ(store.textView(1, 0).size(), qsizetype(textChunk + 3));
    EXPECT_EQ(store.textView(8, 0).back(), QChar(u'a' + 8));

    qint64 valueBytes = 0;
    for (const QVariantList& row : expected)
        valueBytes += row[0].toString().size() * 2 + row[1].toByteArray().size();
    // What is held covers every value, and the room left over is under a chunk each for texts and bytes
    // plus less than a sixteenth of a chunk for every shared chunk closed.
    EXPECT_GE(store.textBytes(), valueBytes);
    store.squeeze();
    EXPECT_TRUE(holdsRows(store, expected));
    EXPECT_LE(store.textBytes(), valueBytes + valueBytes / 8);
}

// Texts arrive from the server in UTF-8 and are decoded straight into the store: each must read back as
// QString::fromUtf8 reads it, also where the decoded text is shorter than its bytes, where it is larger than a
// sixteenth of a chunk (a chunk of its own), and between small texts that share a chunk.
TEST(RowStore, Utf8TextsReadBackAsTheirDecodedText)
{
    const QByteArray longMixed = QByteArray("čš").repeated(int(RowStore::textChunkSize / 16));
    const QList<QByteArray> texts{QByteArray("plain"),
                                  QByteArray(),
                                  QByteArray("\xc4\x8d\xc5\xa1\xc5\xbe \xe2\x82\xac \xf0\x9f\x98\x80"),
                                  QByteArray("\xef\xbb\xbf" "BOM first"),
                                  QByteArray("bad \xc3 cut \xff\xfe and \xed\xa0\x80 surrogate"),
                                  QByteArray("ends in half \xe2\x82"),
                                  QByteArray("\0inner nul", 10),
                                  longMixed,
                                  QByteArray(int(RowStore::textChunkSize + 5), 'x'),
                                  QByteArray("after the large ones")};
    RowStore store({ColumnInfo{QStringLiteral("T")}, ColumnInfo{QStringLiteral("N"), FieldType::Integer}});
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < texts.size(); ++i) {
            store.appendUtf8(texts[i]);
            store.appendInteger(round * 100 + i);
        }
    }
    store.squeeze();
    ASSERT_EQ(store.rowCount(), 200 * texts.size());
    for (int row = 0; row < store.rowCount(); ++row) {
        const QByteArray& utf8 = texts[row % texts.size()];
        ASSERT_EQ(store.kind(row, 0), RowStore::CellKind::Text) << "row " << row;
        ASSERT_EQ(store.textView(row, 0), QString::fromUtf8(utf8)) << "row " << row;
        ASSERT_EQ(store.integer(row, 1), (row / texts.size()) * 100 + row % texts.size()) << "row " << row;
    }
}

// Rows fetched in the background join the data set's store in slices; their texts, bytes and long numbers move
// over by whole chunks, so every value must still read back (also those appended after the slices), the empty
// text included, and the slice's store is left without rows for the next slice.
TEST(RowStore, TakesTheRowsOfBackgroundSlicesWithTheirValues)
{
    const QList<ColumnInfo> columns{ColumnInfo{QStringLiteral("T")}, ColumnInfo{QStringLiteral("B")},
                                    ColumnInfo{QStringLiteral("N"), FieldType::Number}};
    const QString longNumber = QStringLiteral("-1234567890123456789012345678901234567");
    auto rowOf = [&](int i) -> QVariantList {
        const QString text = i % 11 == 0 ? QString(qsizetype(RowStore::textChunkSize / 8 + i), QChar(u'ž'))
                                         : QStringLiteral("text %1").arg(i);
        return {i % 13 == 0 ? QVariant(QStringLiteral("")) : QVariant(text),
                i % 3 == 0 ? QVariant() : QVariant(QByteArray::number(i * 7)),
                i % 2 == 0 ? longNumber : QString::number(i)};
    };
    auto appendTo = [](RowStore& store, const QVariantList& row) {
        for (const QVariant& v : row)
            store.appendValue(v);
    };
    RowStore store(columns);
    QList<QVariantList> expected;
    for (int i = 0; i < 50; ++i) {
        expected.append(rowOf(i));
        appendTo(store, expected.last());
    }
    RowStore slice(columns);
    int next = 50;
    for (const int sliceRows : {0, 1, 5000, int(RowStore::cellChunkSize) / 3 + 7, 300}) {
        for (int i = 0; i < sliceRows; ++i) {
            expected.append(rowOf(next++));
            appendTo(slice, expected.last());
        }
        store.takeRowsOf(slice);
        ASSERT_EQ(slice.rowCount(), 0);
        ASSERT_EQ(slice.textBytes(), 0);
        ASSERT_TRUE(holdsRows(store, expected));
    }
    for (int i = 0; i < 100; ++i) {
        expected.append(rowOf(next++));
        appendTo(store, expected.last());
    }
    store.squeeze();
    EXPECT_TRUE(holdsRows(store, expected));

    RowStore other({ColumnInfo{QStringLiteral("ONLY")}});
    EXPECT_THROW(store.takeRowsOf(other), oracle::OracleError);
}

TEST(RowStore, InsertsAndRemovesRowsAcrossChunkBoundaries)
{
    RowStore store = threeColumns();
    QList<QVariantList> expected;
    appendRows(store, expected, rowsIntoThirdChunk());
    const int boundary = int(RowStore::cellChunkSize / 3); // the row spanning the first boundary

    // Inserting shifts every later cell over both boundaries; an inserted row is NULL until set.
    const int atEnd = -1;
    for (int row : {boundary, boundary - 1, 0, atEnd, boundary + 1}) {
        row = row == atEnd ? int(expected.size()) : row;
        store.insertRow(row);
        expected.insert(row, QVariantList{QVariant(), QVariant(), QVariant()});
        ASSERT_TRUE(holdsRows(store, expected)) << "after inserting row " << row;
    }
    store.setRowValues(boundary, {QStringLiteral("edited"), 42, QDateTime(QDate(2024, 2, 29), QTime(12, 0))});
    expected[boundary] = {QStringLiteral("edited"), qint64(42), QDateTime(QDate(2024, 2, 29), QTime(12, 0))};
    store.setValue(boundary + 1, 0, QStringLiteral("also edited"));
    expected[boundary + 1][0] = QStringLiteral("also edited");
    ASSERT_TRUE(holdsRows(store, expected));

    // Removing rows at and around the boundary, then enough from the front to empty the last chunk, which
    // is released.
    for (int row : {boundary, boundary - 1, 0, atEnd}) {
        row = row == atEnd ? int(expected.size()) - 1 : row;
        store.removeRow(row);
        expected.removeAt(row);
        ASSERT_TRUE(holdsRows(store, expected)) << "after removing row " << row;
    }
    const qint64 twoChunks = qint64(2 * RowStore::cellChunkSize * 16);
    EXPECT_GT(store.cellBytes(), twoChunks);
    while (std::size_t(expected.size()) * 3 > 2 * RowStore::cellChunkSize) {
        store.removeRow(5);
        expected.removeAt(5);
    }
    EXPECT_EQ(store.cellBytes(), twoChunks);
    ASSERT_TRUE(holdsRows(store, expected));

    // A squeezed store (every row fetched) still takes inserted rows, over a boundary as well.
    store.squeeze();
    store.insertRow(boundary);
    expected.insert(boundary, QVariantList{QVariant(), QVariant(), QVariant()});
    store.insertRow(int(expected.size()));
    expected.append(QVariantList{QVariant(), QVariant(), QVariant()});
    EXPECT_TRUE(holdsRows(store, expected));
}

TEST(RowStore, CellsReadInPlaceShowTheTextsOfTheirFields)
{
    // Each cell written in place must read exactly as a field shows the cell's value.
    struct Case {
        QVariant value;
        FieldType type;
        QString dateFormat;
        QString shown;
    };
    const QString none;
    const QList<Case> cases{
        {QVariant(), FieldType::String, none, ""},
        {QStringLiteral("text  "), FieldType::String, none, "text"},
        {QStringLiteral("   "), FieldType::String, none, ""},
        {QStringLiteral("čšž ž"), FieldType::String, none, "čšž ž"},
        {qint64(-9223372036854775807LL - 1), FieldType::Integer, none, "-9223372036854775808"},
        {qint64(0), FieldType::Integer, none, "0"},
        {0.1, FieldType::Float, none, "0.1"},
        {QStringLiteral("-12.05"), FieldType::Number, none, "-12.05"},
        {QStringLiteral("0.001"), FieldType::Number, none, "0.001"},
        {QStringLiteral("1200"), FieldType::Number, none, "1200"},
        {QStringLiteral("0"), FieldType::Number, none, "0"},
        {QStringLiteral("-12345678901234567890.123456789"), FieldType::Number, none, "-12345678901234567890.123456789"},
        {QStringLiteral("0.0103092783505154639175257731958762886598"), FieldType::Number, none,
         "1.03092783505154639175257731958762886598E-2"},
        {QStringLiteral("1.5E+125"), FieldType::Number, none, "1.5E+125"},
        {QStringLiteral("1E-130"), FieldType::Number, none, "1E-130"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0)), FieldType::Date, none, "29.02.2024"},
        {QDateTime(QDate(2024, 2, 29), QTime(7, 5, 9)), FieldType::Date, none, "29.02.2024 07:05:09"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 500)), FieldType::Date, none, "29.02.2024 00:00:00.500"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), FieldType::Date, none, "31.12.9999 23:59:59"},
        {QDateTime(QDate(999, 1, 2), QTime(0, 0)), FieldType::Date, none, QString()},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0)), FieldType::Date, none, QString()},
        {QDateTime(QDate(2024, 2, 29), QTime(7, 5, 9)), FieldType::Date, QStringLiteral("yyyy-MM-dd"), "2024-02-29"},
        {QByteArray("bytes"), FieldType::Raw, none, "bytes"},
    };
    for (const Case& c : cases) {
        RowStore store({ColumnInfo{QStringLiteral("V"), c.type}});
        store.appendValue(c.value);
        const QString fieldShows = oracle::displayText(store.value(0, 0), c.dateFormat);
        if (!c.shown.isNull()) {
            EXPECT_EQ(fieldShows, c.shown) << c.value.toString().toStdString();
        }
        QString line = QStringLiteral("x|");
        oracle::appendDisplayText(line, store, 0, 0, c.dateFormat);
        EXPECT_EQ(line, QStringLiteral("x|") + fieldShows) << c.value.toString().toStdString();
    }
}

TEST(RowStore, KeepsShortNumbersExactUpToTheRangeOfANumber)
{
    struct Case {
        qint64 mantissa;
        int exponent;
        const char* shown; // null: beyond the range, refused
    };
    const Case cases[] = {
        {2500, -2, "25"},
        {-125, -3, "-0.125"},
        {0, 500, "0"},
        {15, 124, "1.5E+125"},
        {1000, 122, "1E+125"},
        {1000, 123, nullptr},
        {1, 126, nullptr},
        {-123456789012345678, 100, "-1.23456789012345678E+117"},
        {-123456789012345678, 108, "-1.23456789012345678E+125"},
        {123456789012345678, 109, nullptr},
        {1, -130, "1E-130"},
        {10, -131, "1E-130"},
        {1, -131, nullptr},
        {123456789012345678, -147, "1.23456789012345678E-130"},
        {123456789012345678, -148, nullptr},
    };
    for (const Case& c : cases) {
        RowStore store({ColumnInfo{QStringLiteral("N"), FieldType::Number}});
        const std::string name = std::to_string(c.mantissa) + "E" + std::to_string(c.exponent);
        if (!c.shown) {
            EXPECT_THROW(store.appendNumber(c.mantissa, c.exponent), oracle::OracleError) << name;
            continue;
        }
        store.appendNumber(c.mantissa, c.exponent);
        EXPECT_EQ(oracle::displayText(store.value(0, 0), QString()), QString::fromLatin1(c.shown)) << name;
    }
}
