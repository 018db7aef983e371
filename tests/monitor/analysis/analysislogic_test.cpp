/*
 * Checks the functions that build the text used by the analysis windows: filters, ANALYZE
 * statements, column lists, tree lines and whole-number input. They take plain values and return
 * plain values, so no window or server is involved. The comma-separated lists that columnLists
 * makes have the form that constraintLine and indexLine put in brackets.
 */
#include "monitor/analysis/analysislogic.h"

#include <gtest/gtest.h>

namespace {

using namespace analysislogic;

TEST(AnalysisLogic, FiltersAndStatements)
{
    // An empty filter becomes "*" for lists but "%" for memory. Only listFilter adds a trailing %,
    // so "SC" matches as a prefix while "SCOTT" goes through memoryFilter unchanged.
    EXPECT_EQ(listFilter(""), "*");
    EXPECT_EQ(listFilter("SC"), "SC%");
    EXPECT_EQ(memoryFilter(""), "%");
    EXPECT_EQ(memoryFilter("SCOTT"), "SCOTT");
    EXPECT_EQ(memoryType("ALL"), "%");
    EXPECT_EQ(memoryType(""), "%");
    EXPECT_EQ(memoryType("PACKAGE BODY"), "PACKAGE BODY");

    const struct {
        QString built;
        const char* expected;
    } cases[] = {
        {analyzeStatement("SCOTT", "EMP", kEstimate), "ANALYZE TABLE SCOTT.EMP ESTIMATE STATISTICS"},
        {analyzeStatement("SCOTT", "EMP", kDeleteStatistics), "ANALYZE TABLE SCOTT.EMP DELETE STATISTICS"},
        // Names the server keeps in other than capitals, or that are no simple names, go quoted.
        {analyzeStatement("scott", "my \"tab\"", kEstimate), "ANALYZE TABLE \"scott\".\"my \"\"tab\"\"\" ESTIMATE STATISTICS"},
        {analyzeStatement("SCOTT", "EMP; DROP TABLE X", kEstimate),
         "ANALYZE TABLE SCOTT.\"EMP; DROP TABLE X\" ESTIMATE STATISTICS"},
        {validateStatement("SCOTT", "EMP", false), "ANALYZE TABLE SCOTT.EMP VALIDATE STRUCTURE "},
        {validateStatement("SCOTT", "EMP", true), "ANALYZE TABLE SCOTT.EMP VALIDATE STRUCTURE  CASCADE"},
    };
    // A quote inside a quoted name is doubled, and a semicolon stays inside the quotes as part of
    // the name. The CASCADE form has two spaces because the plain statement already ends in one.
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

TEST(AnalysisLogic, ConsecutiveRowsOfOneNameMakeItsColumnList)
{
    // Columns are joined in the order of their rows, so PK_EMP with A and then B gives "A,B".
    EXPECT_EQ(columnLists({{"PK_EMP", "A"}, {"PK_EMP", "B"}, {"FK_DEPT", "DEPTNO"}, {"UQ", "X"}, {"UQ", "Y"}, {"UQ", "Z"}}),
              (QMap<QString, QString>{{"PK_EMP", "A,B"}, {"FK_DEPT", "DEPTNO"}, {"UQ", "X,Y,Z"}}));
    EXPECT_TRUE(columnLists({}).isEmpty());
}

TEST(AnalysisLogic, ConstraintsGoUnderTheirNodes)
{
    EXPECT_EQ(nodeText(TreeNode::PrimaryKey), "primary key ");
    EXPECT_EQ(nodeText(TreeNode::Triggers), "triggers");
    const struct {
        Constraint constraint;
        QString columns;
        std::optional<TreeNode> node;
        const char* text;
    } cases[] = {
        {{"OWNER", "PK_NAME", "P", "", "", ""}, "A,B", TreeNode::PrimaryKey, "OWNER.PK_NAME    (A,B)"},
        {{"SCOTT", "FK_DEPT", "R", "", "PK_DEPT", "CASCADE"}, "DEPTNO", TreeNode::Referential,
         "SCOTT.FK_DEPT      (DEPTNO)   PK_DEPT  (CASCADE)"},
        {{"SCOTT", "UQ_ENAME", "U", "", "", ""}, "ENAME", TreeNode::Unique, "SCOTT.UQ_ENAME  (ENAME)"},
        {{"SCOTT", "CK_SAL", "C", "SAL > 0", "", ""}, "SAL", TreeNode::Check, "SCOTT.CK_SAL        SAL > 0"},
        {{"SCOTT", "PK_NONE", "P", "", "", ""}, "", TreeNode::PrimaryKey, "SCOTT.PK_NONE    ()"},
        {{"SCOTT", "V_RO", "O", "", "", ""}, "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // Type O belongs under no node and gives no line. The assertion below keeps the two
        // optionals in step, so that *c.node is read only when it holds a value. A key without
        // columns still gets its empty brackets, and a check constraint shows its condition, not
        // its columns.
        const auto line = constraintLine(c.constraint, c.columns);
        ASSERT_EQ(line.has_value(), c.node.has_value()) << c.text;
        if (line) {
            EXPECT_EQ(line->node, *c.node);
            EXPECT_EQ(line->text, c.text);
        }
    }
    EXPECT_EQ(indexLine("SCOTT", "EMP_IX", "ENAME,JOB"), "SCOTT.EMP_IX     (ENAME,JOB)");
    EXPECT_EQ(triggerLine("SCOTT", "EMP_TRG"), "SCOTT.EMP_TRG");
}

TEST(AnalysisLogic, WholeNumbers)
{
    EXPECT_EQ(wholeNumber("1"), 1);
    EXPECT_EQ(wholeNumber(" 25 "), 25);
    EXPECT_EQ(wholeNumber("-3"), -3);
    EXPECT_FALSE(wholeNumber(""));
    EXPECT_FALSE(wholeNumber("1.5"));
    EXPECT_FALSE(wholeNumber("x"));
    // All digits, yet refused: the number is above 2147483647, the largest 32-bit integer.
    EXPECT_FALSE(wholeNumber("99999999999"));
    EXPECT_EQ(notANumberMessage("Zanke", "x"), "Polje \"Zanke\" mora biti celo število: \"x\"");
}

} // namespace
