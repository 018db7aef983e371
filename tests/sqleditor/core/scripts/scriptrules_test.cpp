/*
 * Checks the rules applied to single statements: which failures may be passed over, how a block
 * end is cut, how stored directives and key table names are taken apart, and which errors are
 * worth another try. All are plain calls on text except RetryPolicy, which remembers earlier
 * calls, so each error starts with a new object.
 */
#include "sqleditor/core/scripts/scriptrules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Case does not matter. A dropped table is tolerated only with a tmp_ name, and a "drop
// constraint" later in the text does not excuse a statement that starts by dropping another table.
TEST(ScriptRules, ToleratedFailures)
{
    const struct {
        const char* statement;
        bool tolerated;
    } cases[] = {
        {"alter table t drop constraint fk_x", true},
        {"drop index vesk.i_x", true},
        {"Drop Table tmp_work", true},
        {"drop table work", false},
        {"drop table work; alter table t drop constraint c", false},
        {"drop tablespace x", false},
        {"create table t (x number)", false},
        {"delete from tmp_x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toleratedFailure(QString::fromUtf8(c.statement)), c.tolerated) << c.statement;
}

// The line break and slash after the final "end;" are cut off, but a select keeps the line break
// after its semicolon.
TEST(ScriptRules, BlockEndTrimming)
{
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"begin\r\n  null;\r\nend;\r\n/\r\n", "begin\r\n  null;\r\nend;"},
        {"create package p is\r\nend p;\r\n/", "create package p is\r\nend p;"},
        {"select * from t;\r\n", "select * from t;\r\n"},
        {"no semicolon at all", "no semicolon at all"},
        {"end;", "end;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimBlockEnd(QString::fromUtf8(c.text)), QString::fromUtf8(c.trimmed)) << c.text;
}

TEST(ScriptRules, DirectivesTakeTheWholeName)
{
    const QString longTable = QStringLiteral("VESK.A_TABLE_NAME_OF_TWENTY_NINE");
    EXPECT_EQ(directiveOf(QStringLiteral("#DISABLE# ") + longTable).argument, longTable);
    EXPECT_EQ(directiveOf(QStringLiteral("#ENABLE#T1")).kind, StoredDirective::Kind::EnableKeys);
    EXPECT_EQ(directiveOf(QStringLiteral("#PL/SQL#  dir\\f.sql \r\n")).argument, QStringLiteral("dir\\f.sql"));
    // Stored directives are matched by case, so this is an ordinary statement, unlike #if or
    // #declare in a script, which may be in small letters.
    EXPECT_EQ(directiveOf(QStringLiteral("#disable# t")).kind, StoredDirective::Kind::Statement);

    const KeyTable own = keyTableOf(QStringLiteral("orders"), QStringLiteral("scott"));
    EXPECT_EQ(own.owner, QStringLiteral("SCOTT"));
    EXPECT_EQ(own.table, QStringLiteral("ORDERS"));
    // mid(5) drops the five characters of "VESK.", leaving the bare table name. The blanks around
    // the dot must not end up in either part.
    const KeyTable qualified = keyTableOf(QStringLiteral(" vesk . ") + longTable.mid(5), QStringLiteral("scott"));
    EXPECT_EQ(qualified.owner, QStringLiteral("VESK"));
    EXPECT_EQ(qualified.table, longTable.mid(5));
    // Oracle compares quoted names by case, so the names must arrive in capitals, as keyTableOf
    // gives them.
    EXPECT_EQ(keySwitchStatement("VESK", "T", "FK_1", "DISABLE"),
              QStringLiteral("alter table \"VESK\".\"T\" DISABLE constraint \"FK_1\""));
}

TEST(ScriptRules, RetriesPassingErrors)
{
    RetryPolicy discarded;
    EXPECT_TRUE(discarded.retry(QStringLiteral("ORA-04068: existing state of packages has been discarded")));
    EXPECT_FALSE(discarded.retry(QStringLiteral("ORA-04068: existing state of packages has been discarded")));

    RetryPolicy snapshot;
    // Starts at 1 for the first run; four granted retries make 5, and the fifth request is
    // refused, which ends the loop.
    int attempts = 1;
    while (snapshot.retry(QStringLiteral("ORA-01555: snapshot too old")))
        ++attempts;
    EXPECT_EQ(attempts, 5);

    RetryPolicy other;
    EXPECT_FALSE(other.retry(QStringLiteral("ORA-00942: table or view does not exist")));
}


} // namespace
