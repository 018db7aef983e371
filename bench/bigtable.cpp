/*
 * Computes a synthetic ten-column result from the row number alone, so no row has to be stored and
 * the same number gives the same row each time. The column lists give the shape, and the two row
 * makers append one value per column in that same order; the exact and the double form differ only
 * in the fourth and ninth columns. The tables of codes and reciprocals are built once, on first
 * use, and shared by later rows. The resident memory reading is independent of the rest.
 */
#include "bench/bigtable.h"

#include <QStringList>

#include <string>
#include <vector>

#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace bigtable {

using oracle::FieldType;

QList<oracle::scripted::Column> columns()
{
    return {{"ID", FieldType::Integer, 22, 10},     {"NAME", FieldType::String, 30},
            {"CREATED", FieldType::Date, 7},        {"AMOUNT", FieldType::Number, 22, 12, 2},
            {"CODE", FieldType::String, 8},         {"CHANGED", FieldType::Date, 7},
            {"QUANTITY", FieldType::Integer, 22, 6}, {"NOTE", FieldType::String, 40},
            {"RATE", FieldType::Number, 22, 0, -127}, {"DUE", FieldType::Date, 7}};
}

QList<oracle::scripted::Column> columnsWithDoubles()
{
    QList<oracle::scripted::Column> made = columns();
    // The indexes are the positions of AMOUNT and RATE in columns(), so a column inserted before
    // them there has to move these too.
    made[3] = {"AMOUNT", FieldType::Float, 8};
    made[8] = {"RATE", FieldType::Float, 8};
    return made;
}

namespace {

const QStringList& codes()
{
    static const QStringList list = [] {
        QStringList made;
        for (int i = 0; i < 1000; ++i)
            made << QStringLiteral("C%1").arg(i);
        return made;
    }();
    return list;
}

// 1/n as the server computes it: 40 significant digits, so most take the long form.
const std::vector<oracle::Decimal>& reciprocals()
{
    static const std::vector<oracle::Decimal> list = [] {
        std::vector<oracle::Decimal> made;
        for (int n = 1; n <= 97; ++n) {
            // For n = 7 the remainder grows from 1 to 10 while the exponent drops to 0, and the
            // digits then repeat 142857, read as 0.142857... For n = 8 the remainder reaches 0
            // early and leaves 125; n = 1 gives the single digit 1 with exponent 1.
            std::string digits;
            int exponent = 1;
            int remainder = 1;
            while (remainder < n) {
                remainder *= 10;
                --exponent;
            }
            while (digits.size() < 40 && remainder != 0) {
                digits.push_back(char('0' + remainder / n));
                remainder = remainder % n * 10;
            }
            made.push_back(*oracle::Decimal::fromDigits(false, digits, exponent));
        }
        return made;
    }();
    return list;
}

} // namespace

void makeRow(qint64 row, oracle::RowStore& into)
{
    static const char16_t* const names[] = {u"ALPHA", u"BRAVO CHARLIE", u"DELTA", u"ECHO FOXTROT GOLF"};
    static const char16_t* const notes[] = {u"", u"short note", u"a somewhat longer note of the row"};
    const int day = int(row % 28) + 1;
    into.appendInteger(row + 1);
    into.appendText(names[row % 4]);
    into.appendDateParts(2020, int(row % 12) + 1, day, 0, 0, 0);
    // Row 3 gives 75 with exponent -2, that is 0.75, the value the double variant gets as 3 *
    // 0.25.
    into.appendNumber(row * 25, -2);
    into.appendText(codes()[row % 1000]);
    into.appendDateParts(2021, 6, day, int(row % 24), int(row % 60), int(row % 60));
    into.appendInteger(row % 5000);
    if (row % 3 == 0)
        into.appendNull();
    else
        into.appendText(notes[row % 3]);
    into.appendNumber(reciprocals()[std::size_t(row % 97)]);
    into.appendDateParts(2022, 1, day, 12, 0, 0);
}

void makeRowWithDoubles(qint64 row, oracle::RowStore& into)
{
    static const char16_t* const names[] = {u"ALPHA", u"BRAVO CHARLIE", u"DELTA", u"ECHO FOXTROT GOLF"};
    static const char16_t* const notes[] = {u"", u"short note", u"a somewhat longer note of the row"};
    const int day = int(row % 28) + 1;
    into.appendInteger(row + 1);
    into.appendText(names[row % 4]);
    into.appendDateParts(2020, int(row % 12) + 1, day, 0, 0, 0);
    into.appendFloat(double(row) * 0.25);
    into.appendText(codes()[row % 1000]);
    into.appendDateParts(2021, 6, day, int(row % 24), int(row % 60), int(row % 60));
    into.appendInteger(row % 5000);
    if (row % 3 == 0)
        into.appendNull();
    else
        into.appendText(notes[row % 3]);
    into.appendFloat(1.0 / double(row % 97 + 1));
    into.appendDateParts(2022, 1, day, 12, 0, 0);
}

qint64 residentBytes()
{
    malloc_trim(0);
    // The second field counts resident pages, not bytes; if the file cannot be read it stays 0,
    // and so does the result.
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace bigtable
