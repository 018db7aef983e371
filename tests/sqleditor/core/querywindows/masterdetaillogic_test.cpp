#include "sqleditor/core/querywindows/masterdetaillogic.h"

#include <gtest/gtest.h>

namespace {

TEST(MasterDetailLogic, MasterVariablesAreTypedByTheirFirstLetter)
{
    using Error = MasterVariables::Error;
    struct Case {
        const char* what;
        QString text;
        QList<MasterVariable> variables;
        Error error;
    };
    const Case cases[] = {
        {"one string variable", "select * from emp where ename like :SNAME", {{"SNAME", false}}, Error::None},
        {"either case, name upper-cased", "where id = :iId and x=:s_x", {{"IID", true}, {"S_X", false}}, Error::None},
        {"the same variable twice is one", "where a like :SA or b like :sa", {{"SA", false}}, Error::None},
        {"the name ends at a line break or an operator", "where a=:IA\nand b<:SB)", {{"IA", true}, {"SB", false}},
         Error::None},
        {"a time literal", "where t > to_date('10:30','HH24:MI')", {}, Error::NotTyped},
        {"another letter", "where a = :XA", {}, Error::NotTyped},
        {"a colon at the very end", "where a = :", {}, Error::NotTyped},
        {"three variables", "where a=:IA and b=:IB and c=:SC", {{"IA", true}, {"IB", true}, {"SC", false}}, Error::None},
        {"four different variables", "where a=:IA and b=:IB and c=:SC and d=:SD", {}, Error::TooMany},
        {"no variable", "select * from dept", {}, Error::None},
    };
    for (const Case& c : cases) {
        const MasterVariables parsed = parseMasterVariables(c.text);
        EXPECT_EQ(parsed.variables, c.variables) << c.what;
        EXPECT_EQ(parsed.error, c.error) << c.what;
    }
}

TEST(MasterDetailLogic, AColumnClickTogglesWholeNamesInTheList)
{
    struct Case {
        const char* what;
        QString list;
        QString column;
        QString expected;
    };
    const Case cases[] = {
        {"a star becomes the column", "*", "ENAME", "\"ENAME\""},
        {"another column is appended", "\"ENAME\"", "EMPNO", "\"ENAME\",\"EMPNO\""},
        {"the first is removed with its comma", "\"ENAME\",\"EMPNO\"", "ENAME", "\"EMPNO\""},
        {"a later one with the comma before it", "\"ENAME\",\"EMPNO\",\"SAL\"", "EMPNO", "\"ENAME\",\"SAL\""},
        {"the last one removed gives the star", "\"ENAME\"", "ENAME", "*"},
        {"a name typed without quotes", "ename, sal", "ENAME", " sal"},
        {"a name inside another is not touched", "\"ENAME_OLD\"", "ENAME", "\"ENAME_OLD\",\"ENAME\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggleColumn(c.list, c.column), c.expected) << c.what;
    EXPECT_EQ(toggleColumn(toggleColumn("*", "SAL"), "SAL"), QStringLiteral("*")) << "clicking twice restores \"*\"";
}

TEST(MasterDetailLogic, ADetailFollowsThePrimaryKeyOfItsMaster)
{
    const MasterLink link = masterLink({{"DEPTNO", "NUMBER"}, {"LOC_ID", "INTEGER"}});
    EXPECT_EQ(link.masterFields, QStringLiteral("DEPTNO;LOC_ID"));
    EXPECT_EQ(link.whereClause, QStringLiteral("WHERE \"DEPTNO\"=:DEPTNO and \"LOC_ID\"=:LOC_ID"));
    EXPECT_EQ(link.variables, (QList<MasterVariable>{{"DEPTNO", false}, {"LOC_ID", true}}));
    EXPECT_TRUE(masterLink({}).whereClause.isEmpty()) << "a table without a primary key gives no link";

    EXPECT_EQ(tableQueryText("SCOTT", "EMP", link.whereClause),
              (QStringList{"SELECT", "*", "FROM \"SCOTT\".\"EMP\"", link.whereClause}));
    EXPECT_EQ(tableQueryText("A\"B", "T", {}), (QStringList{"SELECT", "*", "FROM \"A\"\"B\".\"T\""}));
}

TEST(MasterDetailLogic, StoredTextsGiveTheirLinkAndEditability)
{
    EXPECT_EQ(whereClauseOf("select *\nfrom emp\nwhere deptno=:DEPTNO"), QStringLiteral("where deptno=:DEPTNO"));
    EXPECT_EQ(whereClauseOf("select * from emp"), QString());
    EXPECT_EQ(whereClauseOf("select * from t WHERE " + QString(6000, u'x')).size(), 5000);
    EXPECT_TRUE(selectsRowId("select t.rowid, t.* from t"));
    EXPECT_FALSE(selectsRowId("select * from t"));
}

} // namespace
