#include "common/sqlname.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlName, TypedNamesMustBeSimple)
{
    const struct {
        const char* name;
        bool simple;
    } cases[] = {{"SCOTT", true},       {"scott", true},          {"A", true},          {"VESK_PR", true},
                 {"X$Y#Z_1", true},      {"ČRNA_GORA", true},      {"", false},          {"1ABC", false},
                 {"_ABC", false},        {"BOB ", false},          {" BOB", false},      {"A B", false},
                 {"A;DROP", false},      {"A\"B", false},          {"A'B", false},       {"A.B", false},
                 {"A-B", false},         {"A\nB", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isSimpleSqlName(QString::fromUtf8(c.name)), c.simple) << c.name;
    EXPECT_FALSE(isSimpleSqlName(QStringLiteral("A") + QChar(0) + QStringLiteral("B")));
}

TEST(SqlName, LengthIsCountedInBytes)
{
    EXPECT_TRUE(isSimpleSqlName(QString(128, QLatin1Char('A'))));
    EXPECT_FALSE(isSimpleSqlName(QString(129, QLatin1Char('A'))));
    EXPECT_TRUE(isSimpleSqlName(QString(30, QLatin1Char('A')), 30));
    EXPECT_FALSE(isSimpleSqlName(QString(31, QLatin1Char('A')), 30));
    // "Č" takes two bytes.
    EXPECT_FALSE(isSimpleSqlName(QString(16, QChar(0x010C)), 30));
    EXPECT_TRUE(isSimpleSqlName(QString(15, QChar(0x010C)), 30));
}

TEST(SqlName, DictionaryNamesAreQuotedUnlessTheServerWouldReadThemBack)
{
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {{"SCOTT", "SCOTT"},       {"VESK_PR", "VESK_PR"},   {"SYS$UMF", "SYS$UMF"},
                 {"test", "\"test\""},     {"Mixed", "\"Mixed\""},   {"A B", "\"A B\""},
                 {"A\"B", "\"A\"\"B\""},   {"1X", "\"1X\""},         {"ČRT", "ČRT"}};
    for (const auto& c : cases)
        EXPECT_EQ(dictionaryName(QString::fromUtf8(c.name)), QString::fromUtf8(c.sent)) << c.name;
}

TEST(SqlName, UserNamesThatAreReservedWordsAreQuoted)
{
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {{"SELECT", "\"SELECT\""}, {"USER", "\"USER\""}, {"RESOURCE", "\"RESOURCE\""},
                 {"SCOTT", "SCOTT"},       {"USERS", "USERS"},    {"PUBLIC", "PUBLIC"},
                 {"select", "\"select\""}, {"A\"B", "\"A\"\"B\""}};
    for (const auto& c : cases)
        EXPECT_EQ(dictionaryUserName(QString::fromUtf8(c.name)), QString::fromUtf8(c.sent)) << c.name;
    // Other names keep the statements they always had.
    EXPECT_EQ(dictionaryName(QStringLiteral("CONNECT")), QStringLiteral("CONNECT"));
}

TEST(SqlName, TheMessageNamesTheName)
{
    const QString text = simpleSqlNameMessage(QStringLiteral("User"), QStringLiteral("A B"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("User \"A B\" is not a valid name"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("128 bytes")));
}

TEST(SqlName, TypedNamesAreReadAsTheServerReadsThem)
{
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {{"scott", "SCOTT"},        {"  Emp ", "EMP"},          {"\"Mixed\"", "Mixed"},
                 {"\"A\"\"B\"", "A\"B"},    {"\"", "\""},            {"x; drop table t", "X; DROP TABLE T"},
                 {"", ""},                   {"\"\"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(typedSqlName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;
    // Quoted again, the typed text stays one name.
    EXPECT_EQ(quotedIdentifier(typedSqlName(QStringLiteral("x\"; drop table t"))), QStringLiteral("\"X\"\"; DROP TABLE T\""));
}

} // namespace
