#include "platform/oracle/oracleerror.h"
#include "platform/widgets/fieldtext.h"

#include <gtest/gtest.h>

using oracle::FieldType;
using widgets::valueFromText;
using widgets::valueText;

TEST(FieldText, TypedTextBecomesTheFieldsValue)
{
    const struct {
        FieldType type;
        const char* text;
        QVariant expected;
    } cases[] = {
        {FieldType::Integer, "42", qint64(42)},
        {FieldType::Integer, " -7 ", qint64(-7)},
        {FieldType::Float, "12,5", 12.5},
        {FieldType::Float, "12.5", 12.5},
        {FieldType::Number, "-0012,50", QStringLiteral("-12.5")},
        {FieldType::Number, "12345678901234567890.05", QStringLiteral("12345678901234567890.05")},
        {FieldType::Number, "1e-130", QStringLiteral("1E-130")},
        {FieldType::Date, "3.4.2021", QDateTime(QDate(2021, 4, 3), QTime(0, 0))},
        {FieldType::Date, "03.04.2021 14:05", QDateTime(QDate(2021, 4, 3), QTime(14, 5))},
        {FieldType::Date, "03.04.2021 14:05:09", QDateTime(QDate(2021, 4, 3), QTime(14, 5, 9))},
        {FieldType::Date, "2021-04-03", QDateTime(QDate(2021, 4, 3), QTime(0, 0))},
        {FieldType::String, "  keeps blanks ", QStringLiteral("  keeps blanks ")},
        {FieldType::Raw, "0aFF", QByteArray("\x0a\xff", 2)},
        {FieldType::Integer, "", QVariant()},
        {FieldType::String, "   ", QVariant()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueFromText(QStringLiteral("F"), c.type, QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(FieldText, TextThatDoesNotConvertNamesTheField)
{
    const struct {
        FieldType type;
        const char* text;
    } cases[] = {
        {FieldType::Integer, "abc"}, {FieldType::Integer, "1.5"}, {FieldType::Float, "1,2,3"},
        {FieldType::Number, "1,234.5"}, {FieldType::Number, "12 5"},
        {FieldType::Date, "31.2.2021"}, {FieldType::Date, "tomorrow"}, {FieldType::Raw, "0G"},
    };
    for (const auto& c : cases) {
        try {
            valueFromText(QStringLiteral("HIRED"), c.type, QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << " converted";
        } catch (const oracle::OracleError& error) {
            EXPECT_TRUE(error.text().contains(QLatin1String("HIRED"))) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.text))) << error.text().toStdString();
        }
    }
}

TEST(FieldText, ValuesShowAsTheGridShowsThem)
{
    const struct {
        QVariant value;
        FieldType type;
        const char* format;
        const char* expected;
    } cases[] = {
        {QVariant(), FieldType::String, "", ""},
        {QStringLiteral("CHAR   "), FieldType::String, "", "CHAR"},
        {qint64(-12), FieldType::Integer, "", "-12"},
        {1234.5, FieldType::Float, "", "1234.5"},
        // A BINARY_DOUBLE shows every digit that tells it from its neighbours, so it reads back unchanged.
        {0.1 + 0.2, FieldType::Float, "", "0.30000000000000004"},
        {QStringLiteral("-0.000001"), FieldType::Number, "", "-0.000001"},
        {QDateTime(QDate(2021, 4, 3), QTime(0, 0)), FieldType::Date, "", "03.04.2021"},
        {QDateTime(QDate(2021, 4, 3), QTime(7, 8, 9)), FieldType::Date, "", "03.04.2021 07:08:09"},
        {QDateTime(QDate(2021, 4, 3), QTime(7, 8, 9)), FieldType::Date, "yyyy/MM/dd", "2021/04/03"},
        {QByteArray("\x01\xab", 2), FieldType::Raw, "", "01AB"},
        {QByteArray("\x01\xab", 2), FieldType::Blob, "", "(BLOB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueText(c.value, c.type, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected)) << c.expected;
}
