#include "sqleditor/core/plsql/objectstatements.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectStatements, CompileAndDropTextsQuoteTheNames)
{
    const struct {
        const char* type;
        const char* name;
        const char* alter;
        const char* drop;
    } cases[] = {
        {"PACKAGE", "PCK_A", "ALTER PACKAGE \"VESK\".\"PCK_A\" COMPILE PACKAGE", "DROP PACKAGE \"VESK\".\"PCK_A\""},
        {"PACKAGE BODY", "PCK_A", "ALTER PACKAGE \"VESK\".\"PCK_A\" COMPILE BODY",
         "DROP PACKAGE BODY \"VESK\".\"PCK_A\""},
        {"VIEW", "V", "ALTER VIEW \"VESK\".\"V\" COMPILE ", "DROP VIEW \"VESK\".\"V\""},
        {"TRIGGER", "A\"B", "ALTER TRIGGER \"VESK\".\"A\"\"B\" COMPILE ", "DROP TRIGGER \"VESK\".\"A\"\"B\""},
        {"TABLE", "T", "", ""},
        {"VIEW; DROP USER X --", "T", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(alterCompileText(c.type, "VESK", c.name), QString::fromUtf8(c.alter)) << c.type;
        EXPECT_EQ(dropText(c.type, "VESK", c.name), QString::fromUtf8(c.drop)) << c.type;
    }
    const QString longName(60, 'N');
    EXPECT_TRUE(alterCompileText("PROCEDURE", "VESK", longName).contains("\"" + longName + "\""));
}

TEST(ObjectStatements, OrderLinesAndTheOwnerCheck)
{
    EXPECT_EQ(objectOrderLine(true, ObjectOrder::Name), "order by Poz,object_type,object_name");
    EXPECT_EQ(objectOrderLine(false, ObjectOrder::Type), "order by object_type,object_name");
    EXPECT_EQ(objectOrderLine(false, ObjectOrder::Last), "order by timestamp desc");
    EXPECT_EQ(objectOrderLine(false, ObjectOrder::Name), "order by object_name");
    EXPECT_EQ(invalidObjectsSql().size(), 11);
    // The name test is parenthesised: another owner's object of that name is not found.
    EXPECT_TRUE(checkInvalidSql().join(" ").contains("owner=:upor  and  (:ime is null or object_name =:ime) and"));
}

} // namespace
