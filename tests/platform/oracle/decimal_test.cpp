#include "platform/oracle/decimal.h"

#include <gtest/gtest.h>

#include <limits>

using oracle::Decimal;

TEST(Decimal, TextReadsExactlyAndWritesOneCanonicalForm)
{
    const struct {
        const char* typed;
        const char* canonical;
    } cases[] = {
        {"0", "0"},
        {"-0.000", "0"},
        {"0.1", "0.1"},
        {"  +007.50 ", "7.5"},
        {"-12,05", "-12.05"},
        {".5", "0.5"},
        {"12345678901234567890", "12345678901234567890"},
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        {"-0.00000000000000000000000000000000001", "-0.00000000000000000000000000000000001"},
        {"1e125", "1E+125"},
        {"9.99E+125", "9.99E+125"},
        {"1E-130", "1E-130"},
        {"-1.5e-100", "-1.5E-100"},
        {"1e39", "1000000000000000000000000000000000000000"},
        {"1e40", "1E+40"},
        {"123.456e2", "12345.6"},
    };
    for (const auto& c : cases) {
        const auto value = Decimal::fromText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(value.has_value()) << c.typed;
        EXPECT_EQ(value->toString().toStdString(), c.canonical) << c.typed;
        EXPECT_EQ(Decimal::fromText(value->toString()), value) << c.typed;
    }
}

TEST(Decimal, TextThatIsNoNumberOrDoesNotFitIsRefused)
{
    for (const char* text : {"", "-", ".", "abc", "1.2.3", "1,234.5", "12a", "1e", "e5", "1e5x",
                             "12345678901234567890123456789012345678901",  // 41 digits
                             "1e126", "1e-131"})
        EXPECT_FALSE(Decimal::fromText(QString::fromLatin1(text)).has_value()) << text;
}

TEST(Decimal, ConvertsToIntegerRoundedAndToTheNearestDouble)
{
    const struct {
        const char* text;
        std::optional<qint64> integer;
    } cases[] = {
        {"2.5", 3},
        {"-2.5", -3},
        {"-2.4", -2},
        {"0.5", 1},
        {"0.04", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775807.5", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9007199254740993.4", 9007199254740993},
        {"1E+125", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromText(QString::fromLatin1(c.text))->toInteger(), c.integer) << c.text;
    EXPECT_EQ(Decimal::fromText(u"0.1")->toDouble(), 0.1);
    EXPECT_EQ(Decimal::fromText(u"1E-130")->toDouble(), 1e-130);
    EXPECT_EQ(Decimal::fromDouble(0.1)->toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::fromDouble(1.0 / 3.0)->toString(), QStringLiteral("0.3333333333333333"));
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).has_value());
}
