#include "sqleditor/core/worksheet/wsbuilders.h"

#include <gtest/gtest.h>

namespace {

const QString nl = QStringLiteral("\r");

// ---- the call block ----

struct BlockCase {
    const char* name;
    QString called;
    QList<ParamRow> rows;
    bool gridShown;
    QString block;
};

TEST(CallBlock, CallsTheProcedureOrFunctionWithTheGridValues)
{
    const QList<BlockCase> cases = {
        {"function of a date", "scott.AGE",
         {{"", "number", "OUT", ""}, {"P_BORN", "date", "IN", "01.02.1990"}}, true,
         "-- scott.AGE\rbegin \r  dbms_output.put_line( to_char(scott.AGE(\r        P_BORN=> "
         "to_date('01.02.1990','DD.MM.YYYY')  )));\rend;"},
        {"character function without arguments", "scott.NAME_OF", {{"", "varchar2", "OUT", ""}}, true,
         "-- scott.NAME_OF\rbegin \r  dbms_output.put_line( scott.NAME_OF(  ));\rend;"},
        {"procedure with an OUT text", "scott.GIVE",
         {{"P_ID", "number", "IN", "7"}, {"P_TEXT", "varchar2", "OUT", ""}}, true,
         "-- scott.GIVE\rDECLARE \r  P_TEXT VARCHAR2(200):='' ;\rbegin \r  scott.GIVE(\r        P_ID=> 7,\r"
         "        P_TEXT=> P_TEXT);\rend;"},
        {"procedure without arguments", "scott.TICK", {}, false, "-- scott.TICK\rbegin \r  scott.TICK();\rend;"},
        {"IN/OUT number, char and date variables", "scott.pkg.RUN",
         {{"N", "number", "IN/OUT", ""}, {"C", "char", "OUT", "x"}, {"D", "date", "OUT", ""},
          {"E", "date", "IN/OUT", "3.4.2020"}}, true,
         "-- scott.pkg.RUN\rDECLARE \r  N number :=0;\r  C char :='x';\r  D date :=null;\r"
         "  E date :=to_date('3.4.2020','DD.MM.YYYY');\rbegin \r  scott.pkg.RUN(\r        N=> N,\r        C=> C,\r"
         "        D=> D,\r        E=> E);\rend;"},
        {"literals and empty numbers", "scott.PUT",
         {{"P_NAME", "varchar2", "IN", "O'Brien"}, {"P_SAL", "number", "IN", ""}, {"P_FLAG", "pl/sql boolean", "IN", "true"}},
         true,
         "-- scott.PUT\rbegin \r  scott.PUT(\r        P_NAME=> 'O''Brien',\r        P_SAL=> NULL,\r"
         "        P_FLAG=> true);\rend;"},
    };
    for (const BlockCase& c : cases)
        EXPECT_EQ(callBlock(c.called, c.rows, c.gridShown, nl), c.block) << c.name;
}

TEST(CallBlock, FindsTheTargetOfATreeNode)
{
    const CallTarget standalone = callTarget("scott.GIVE", "");
    EXPECT_TRUE(standalone.valid);
    EXPECT_EQ(standalone.owner, "SCOTT");
    EXPECT_EQ(standalone.object, "GIVE");
    EXPECT_EQ(standalone.package, "A");
    EXPECT_EQ(calledName("scott.GIVE", ""), "scott.GIVE");

    const CallTarget member = callTarget("run", "scott.PKG");
    EXPECT_TRUE(member.valid);
    EXPECT_EQ(member.owner, "SCOTT");
    EXPECT_EQ(member.package, "PKG");
    EXPECT_EQ(member.object, "RUN");
    EXPECT_EQ(calledName("run", "scott.PKG"), "scott.PKG.run");

    EXPECT_FALSE(callTarget("PROCEDURE", "").valid);
}

TEST(CallBlock, LeavesOutTheRowOfAProcedureWithoutArguments)
{
    EXPECT_TRUE(parameterRows({{"", "", "IN", ""}}).isEmpty());
    const QList<ParamRow> rows = parameterRows({{"", "NUMBER", "OUT", "x"}, {"P_A", "VARCHAR2", "IN", "y"}});
    EXPECT_EQ(rows, (QList<ParamRow>{{"", "number", "OUT", ""}, {"P_A", "varchar2", "IN", ""}}));
}

// ---- the SELECT ----

TEST(SelectBuilder, SelectsEverythingWhenNoColumnIsMarked)
{
    EXPECT_EQ(selectStatement({{false, "EMPNO", "NUMBER", ""}}, "SCOTT", "EMP", true),
              QStringList({"select ", "xxx.*,rowid", " from SCOTT.EMP xxx"}));
    EXPECT_EQ(selectStatement({}, "SCOTT", "EMP", false), QStringList({"select ", "*", " from SCOTT.EMP"}));
    EXPECT_EQ(selectStatement({}, "", "EMP", false), QStringList({"select ", "*", " from EMP"}));
}

TEST(SelectBuilder, SelectsTheMarkedColumnsWithTheFiltersAsConditions)
{
    const QList<SelectColumn> columns = {{true, "EMPNO", "NUMBER", ">7000"},
                                         {false, "ENAME", "VARCHAR2", "K%"},
                                         {true, "HIREDATE", "DATE", "01.01.1981"},
                                         {true, "SAL", "NUMBER", ""}};
    EXPECT_EQ(selectStatement(columns, "SCOTT", "EMP", true),
              QStringList({"select ", "xxx.empno,xxx.hiredate,xxx.sal,rowid", " from SCOTT.EMP xxx",
                           "where EMPNO>7000 and ENAME like 'K%' and to_char(HIREDATE,'DD.MM.YYYY')='01.01.1981'"}));
    EXPECT_EQ(selectStatement(columns, "SCOTT", "EMP", false).at(1), "empno,hiredate,sal");
}

TEST(SelectBuilder, StartsANewLineBeforeTheListPassesNinetyCharacters)
{
    QList<SelectColumn> columns;
    for (int i = 1; i <= 12; ++i)
        columns.append({true, QString("COLUMN_NUMBER_%1").arg(i, 2, 10, QChar('0')), "NUMBER", ""});
    const QStringList lines = selectStatement(columns, "SCOTT", "WIDE", true);
    ASSERT_EQ(lines.size(), 5);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_LE(lines.at(i).size(), selectLineWidth + 1) << i;
        EXPECT_TRUE(lines.at(i).endsWith(",")) << i;
    }
    EXPECT_EQ(lines.at(1), "xxx.column_number_01,xxx.column_number_02,xxx.column_number_03,xxx.column_number_04,");
    EXPECT_EQ(lines.at(3), "xxx.column_number_09,xxx.column_number_10,xxx.column_number_11,xxx.column_number_12,rowid");
    EXPECT_EQ(lines.at(4), " from SCOTT.WIDE xxx");
}

TEST(SelectBuilder, WritesTheConditionOfAFilter)
{
    struct Case {
        const char* type;
        const char* filter;
        const char* condition;
    };
    const QList<Case> cases = {
        {"NUMBER", "", ""},
        {"NUMBER", "10", "C=10"},
        {"NUMBER", "<>10", "C<>10"},
        {"NUMBER", "1%", "C like 1%"},
        {"VARCHAR2", "KING", "C='KING'"},
        {"VARCHAR2", "O'B%", "C like 'O''B%'"},
        {"CHAR", ">'M'", "C>'M'"},
        {"DATE", "%.1981", "to_char(C,'DD.MM.YYYY') like '%.1981'"},
        {"DATE", "='01.05.1981'", "to_char(C,'DD.MM.YYYY')='01.05.1981'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterCondition("C", c.type, c.filter), c.condition) << c.type << " " << c.filter;
}

// ---- text tools ----

TEST(DelphiString, TurnsTheLiteralIntoLines)
{
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"two pieces", "'select *'#$D#$A'from t'", {"select *", "from t"}},
        {"trailing line break", "'select *'#$D#$A'from t'  \r\n", {"select *", "from t"}},
        {"line feed only", "'a'#$A'b'#$D#$A'c'", {"a", "b", "c"}},
        {"separator at the end", "'a'#$D#$A", {"a", ""}},
        {"doubled quotes", "'where x=''A'''#$D#$A'and y=1'", {"where x='A'", "and y=1"}},
        {"rest without quotes", "'a'#$D#$Ab", {"a", "b"}},
    };
    for (const Case& c : cases) {
        const std::optional<QStringList> lines = delphiStringLines(c.text);
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(*lines, c.lines) << c.name;
    }
    EXPECT_FALSE(delphiStringLines("'a'#$A'b'").has_value());
    EXPECT_FALSE(delphiStringLines("select * from t").has_value());
}

TEST(GridText, WritesTitlesADividerAndOneLinePerRow)
{
    EXPECT_EQ(gridText({"EMPNO", "ENAME"}, {{"1", "KING"}, {"2", ""}}, "\t"),
              QStringList({">>>", "EMPNO   ENAME   ", QString(80, '-'), "1\tKING", "2\t"}));
    EXPECT_EQ(gridText({}, {}, ";"), QStringList({">>>", "", QString(80, '-')}));
}

TEST(GridText, GivesEveryLineBreakTheEditorsForm)
{
    EXPECT_EQ(editorLineBreaks("a\rb\nc\r\nd"), "a\r\nb\r\nc\r\nd");
}

// ---- macro keys ----

class MacroKeysTest : public ::testing::Test {
protected:
    qint64 now = 1000;
    WorksheetMacroKeys keys{[this] { return now; }};
    const QString list = QStringLiteral("12");
};

TEST_F(MacroKeysTest, AShortPressTypesTheCharacter)
{
    const WorksheetMacroKeys::Press press = keys.press('1', list);
    EXPECT_TRUE(press.swallow);
    EXPECT_EQ(press.macro, -1);
    EXPECT_TRUE(press.before.isEmpty());
    now += 100;
    EXPECT_EQ(keys.release(), "1");
    EXPECT_EQ(keys.release(), "");
}

TEST_F(MacroKeysTest, AKeyHeldDownTypesItsMacroOnce)
{
    keys.press('2', list);
    now += 200;
    EXPECT_EQ(keys.press('2', list).macro, -1); // a repeat too early
    now += 60;
    EXPECT_EQ(keys.press('2', list).macro, 1);
    now += 40;
    const WorksheetMacroKeys::Press again = keys.press('2', list);
    EXPECT_TRUE(again.swallow);
    EXPECT_EQ(again.macro, -1);
    EXPECT_EQ(keys.release(), "");
}

TEST_F(MacroKeysTest, AnotherKeyTypesThePendingCharacterFirst)
{
    keys.press('1', list);
    const WorksheetMacroKeys::Press other = keys.press('x', list);
    EXPECT_EQ(other.before, "1");
    EXPECT_FALSE(other.swallow);
    EXPECT_EQ(keys.release(), "");

    keys.press('1', list);
    const WorksheetMacroKeys::Press second = keys.press('2', list);
    EXPECT_EQ(second.before, "1");
    EXPECT_TRUE(second.swallow);
    // the second key's macro comes with its first repeat
    EXPECT_EQ(keys.press('2', list).macro, 1);
    EXPECT_EQ(keys.release(), "");
}

TEST_F(MacroKeysTest, AnOrdinaryKeyWithNothingPendingIsLeftAlone)
{
    const WorksheetMacroKeys::Press press = keys.press('a', list);
    EXPECT_FALSE(press.swallow);
    EXPECT_TRUE(press.before.isEmpty());
    EXPECT_EQ(keys.release(), "");
}

} // namespace
