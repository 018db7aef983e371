/*
 * Compares the SQL text returned by the check helpers with literal strings, without opening a
 * window or talking to a server. Both tests walk a table of cases, so covering another name or key
 * means adding a row.
 */
#include "sqleditor/utilities/checks/checkslogic.h"

#include <gtest/gtest.h>

namespace {

using namespace checks;

TEST(ChecksLogic, StatementsQuoteEveryName)
{
    // Names keep the case they are given, and a double quote inside a name is doubled, so Emp x";
    // drop stays one identifier. The comparison is exact: the space after STRUCTURE and the two
    // spaces before CASCADE belong to the expected text.
    const struct {
        QString statement;
        const char* expected;
    } cases[] = {
        {validateStatement("SCOTT", "EMP", false), "ANALYZE TABLE \"SCOTT\".\"EMP\" VALIDATE STRUCTURE "},
        {validateStatement("SCOTT", "EMP", true), "ANALYZE TABLE \"SCOTT\".\"EMP\" VALIDATE STRUCTURE  CASCADE"},
        {validateStatement("scott", "Emp x\"; drop", false),
         "ANALYZE TABLE \"scott\".\"Emp x\"\"; drop\" VALIDATE STRUCTURE "},
        {enableConstraintStatement("HR", "ORDERS", "FK_ORD"),
         "alter table \"HR\".\"ORDERS\" ENABLE constraint \"FK_ORD\""},
        {triggerStatement("HR", "TRG1", true), "alter trigger \"HR\".\"TRG1\" ENABLE"},
        {triggerStatement("HR", "trg 2", false), "alter trigger \"HR\".\"trg 2\" DISABLE"},
        {dropIndexStatement("HR", "IX_A"), "drop index \"HR\".\"IX_A\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.statement, QString::fromUtf8(c.expected));
}

TEST(ChecksLogic, OrphanQueryTestsEveryKeyColumnAgainstTheReferredKeyByPosition)
{
    // An empty expected string stands for no query. The last row shows that equal column counts
    // are not enough: zero against zero pairs, yet yields nothing.
    const struct {
        ForeignKey key;
        const char* expected;
    } cases[] = {
        {{"SALES", "ORDERS", "FK_CUST", {"CUST_ID"}, "SALES", "CUSTOMERS", {"ID"}},
         "select * from \"SALES\".\"ORDERS\" tbl where tbl.\"CUST_ID\" is not null and not exists "
         "(select * from \"SALES\".\"CUSTOMERS\" p where p.\"ID\"=tbl.\"CUST_ID\")"},
        // Two columns: both must be set, each paired with the referred column of its position; the parent may
        // be in another schema.
        {{"HR", "LINES", "FK_DOC", {"DOC_YEAR", "DOC_NO"}, "ACC", "DOCS", {"YEAR", "NO"}},
         "select * from \"HR\".\"LINES\" tbl where tbl.\"DOC_YEAR\" is not null and tbl.\"DOC_NO\" is not null and "
         "not exists (select * from \"ACC\".\"DOCS\" p where p.\"YEAR\"=tbl.\"DOC_YEAR\" and p.\"NO\"=tbl.\"DOC_NO\")"},
        // The referred key could not be read, or does not pair: no query rather than a wrong one.
        {{"HR", "LINES", "FK_DOC", {"DOC_YEAR", "DOC_NO"}, "", "", {}}, ""},
        {{"HR", "LINES", "FK_DOC", {"DOC_YEAR", "DOC_NO"}, "ACC", "DOCS", {"YEAR"}}, ""},
        {{"HR", "LINES", "FK_DOC", {}, "ACC", "DOCS", {}}, ""},
    };
    // The constraint name labels a failing row, but several rows share FK_DOC, so tell those apart
    // by the printed strings.
    for (const auto& c : cases)
        EXPECT_EQ(orphanQuery(c.key), QString::fromUtf8(c.expected)) << c.key.constraint.toStdString();
}

} // namespace
