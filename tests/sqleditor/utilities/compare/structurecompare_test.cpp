/*
 * Checks the comparison of two structure scripts, the differences file and the splitting of
 * fetched text, with no window or server. Scripts are line lists in which a "###TYPE#NAME#" header
 * opens a section and "###END##" closes the script. CompareStructures turns two such lists into
 * entries, differencesFileLines writes entries below a head, and readDifferencesFile has to give
 * the same entries back.
 */
#include "sqleditor/utilities/compare/structurecompare.h"
#include "sqleditor/utilities/compare/structurefetch.h"

#include <gtest/gtest.h>

namespace {

using namespace structure;

QStringList script(const QString& text)
{
    // A text that ends in a line break yields one more, empty line at the end, so the compared
    // lists carry it too.
    return text.split('\n');
}

// Has no end marker, so a case can append further sections before closing the script.
const QString kOrders = "###TABLE#ORDERS#\n"
                        "ORDER_ID NUMBER(10)\n"
                        "AMOUNT NUMBER(10)\n"
                        "PARENT_ID NUMBER(10)\n"
                        "#CON\n"
                        "PK_ORDERS UNIQUE\n"
                        "SYS_C001234 CHECK\n"
                        "FK_CUST R\n"
                        "#IND\n"
                        "IX_ORDERS_CUST CUSTOMER_ID\n";

TEST(CompareStructures, TheCasesOfTheComparison)
{
    struct Case {
        const char* what;
        QString reference;
        QString current;
        QList<StruDifference> expected;
    };
    const QString end = "###END##\n";
    // Differences within one table share one entry, joined by "\r\n", with "CNS:" before a
    // constraint. The changed table also lacks its SYS_ constraint, and that is not reported.
    // Source is measured without leading blanks and with two characters for each line end: "begin
    // x; end;" is 13 + 2 = 15, "begin xy; end;" is 14 + 2 = 16.
    const QList<Case> cases{
        {"identical scripts", kOrders + end, kOrders + end, {}},
        {"a section missing", kOrders + "###PROCEDURE#P_X#\nbegin null; end;\n" + end, kOrders + end,
         {{"PROCEDURE", "P_X", "DOES NOT EXISTS"}}},
        {"lines in another order, leading blanks, PK with or without UNIQUE, another SYS_ name",
         kOrders + end,
         "###TABLE#ORDERS#\n  FK_CUST R\nPARENT_ID NUMBER(10)\nAMOUNT NUMBER(10)\nORDER_ID NUMBER(10)\n#CON\n"
         "PK_ORDERS\nSYS_C009999 CHECK\n#IND\nIX_ORDERS_CUST CUSTOMER_ID\n" + end,
         {}},
        {"a changed column, a missing column, a changed key",
         kOrders + end,
         "###TABLE#ORDERS#\nORDER_ID NUMBER(10)\nAMOUNT NUMBER(12)\n#CON\nPK_ORDERS UNIQUE\nFK_CUST C\n#IND\n"
         "IX_ORDERS_CUST CUSTOMER_ID\n" + end,
         {{"TABLE", "ORDERS",
           "AMOUNT NUMBER(10)  -->  AMOUNT NUMBER(12)\r\nPARENT_ID  DOES NOT EXISTS\r\nCNS:FK_CUST R  -->  FK_CUST C"}}},
        {"a column named in another column's line is still missing",
         "###TABLE#T#\nID NUMBER(10)\nPARENT_ID NUMBER(10)\n" + end,
         "###TABLE#T#\nPARENT_ID NUMBER(10)\n" + end,
         {{"TABLE", "T", "ID  DOES NOT EXISTS"}}},
        {"a procedure's source", "###PROCEDURE#P#\n  begin x; end;\n" + end, "###PROCEDURE#P#\nbegin xy; end;\n" + end,
         {{"PROCEDURE", "P", "NOT EQUAL 15  16"}}},
        {"an index", "###INDEX#IX#\nA,B\n" + end, "###INDEX#IX#\nA\n" + end, {{"INDEX", "IX", "A,B\r\n  -->  A\r\n"}}},
        {"\"###\" inside a line does not start a section", "###PACKAGE#K#\nx := '###';\n" + end,
         "###PACKAGE#K#\nx := '###';\n" + end, {}},
        {"the current script's repeated header: the first counts", "###SEQUENCE#S#\n1\n" + end,
         "###SEQUENCE#S#\n1\n###SEQUENCE#S#\n2\n" + end, {}},
        {"a header without \"#\"", "###ODD\nx\n" + end, end, {{"ODD", "", "DOES NOT EXISTS"}}},
    };
    for (const Case& c : cases) {
        const CompareResult result = CompareStructures(script(c.reference), script(c.current));
        EXPECT_EQ(result.entries, c.expected) << c.what;
        EXPECT_FALSE(result.tooMany) << c.what;
    }
}

TEST(CompareStructures, ALongBodyEqualsItself)
{
    QString body;
    for (int i = 0; i < 20000; ++i)
        body += QString("  line %1 of a long package body\n").arg(i);
    const QStringList text = script("###PACKAGE BODY#PCK_BIG#\n" + body + "###END##\n");
    EXPECT_TRUE(CompareStructures(text, text).entries.isEmpty());
    QStringList changed = text;
    // Index 0 is the header, so this replaces a line deep in the body. The section still yields a
    // single entry.
    changed[19000] = "changed";
    const CompareResult result = CompareStructures(text, changed);
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries.at(0).ObjType, "PACKAGE BODY");
    EXPECT_EQ(result.entries.at(0).ObjName, "PCK_BIG");
}

TEST(CompareStructures, TheLimitStopsTheComparison)
{
    QString reference;
    // One difference more than the default limit of 500: the list stops at 500 and tooMany is set.
    for (int i = 0; i < 501; ++i)
        reference += QString("###SEQUENCE#S%1#\n1\n").arg(i);
    const CompareResult result = CompareStructures(script(reference + "###END##"), script("###END##"));
    EXPECT_EQ(result.entries.size(), 500);
    EXPECT_TRUE(result.tooMany);
    // Exactly as many differences as the limit allows is not too many.
    EXPECT_FALSE(CompareStructures(script(reference), script("###END##"), {}, 501).tooMany);
}

TEST(DifferencesFile, HeadThenEachEntryWithItsLinesIndented)
{
    // The index text ends in "\r\n", which becomes a last line of six blanks; without that line
    // the text read back would lose its line end. "PACKAGE BODY" contains a blank itself and must
    // still be told apart from the name.
    const QList<StruDifference> entries{{"TABLE", "ORDERS", "AMOUNT  DOES NOT EXISTS\r\nCNS:FK R  -->  FK C"},
                                        {"PACKAGE BODY", "PCK", "NOT EQUAL 3  4"},
                                        {"INDEX", "IX", "A\r\n  -->  B\r\n"}};
    const QStringList lines = differencesFileLines({"REPORT", "  head"}, entries);
    EXPECT_EQ(lines, (QStringList{"REPORT", "  head", "TABLE ORDERS  ", "      AMOUNT  DOES NOT EXISTS",
                                  "      CNS:FK R  -->  FK C", "PACKAGE BODY PCK  ", "      NOT EQUAL 3  4",
                                  "INDEX IX  ", "      A", "        -->  B", "      "}));
    EXPECT_EQ(readDifferencesFile(lines, 2), entries);
}

TEST(StructureFetch, LinesSplitByTheirLengthsAndTheTypeBindsNullForAll)
{
    QStringList lines;
    // Lengths count whole characters: "b,c" and the emoji are 4, though the emoji takes two
    // QChars. The comma in the text is data, and a length of 0 gives an empty line.
    EXPECT_TRUE(splitFetchedLines(QString::fromUtf8("###TABLE#Č#ab,c\U0001F600x"), "12,0,4,1,", lines));
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("###TABLE#Č#a"), "", QString::fromUtf8("b,c\U0001F600"), "x"}));
    QStringList bad;
    // The lengths must use up the text exactly: 2 leaves a character over, 5 runs past the end,
    // and x is no number.
    EXPECT_FALSE(splitFetchedLines("abc", "2,", bad));
    EXPECT_FALSE(splitFetchedLines("abc", "5,", bad));
    EXPECT_FALSE(splitFetchedLines("abc", "x,", bad));
    // Oracle treats an empty string as NULL, which stands for all types here. Other values pass
    // unchanged, including a trailing blank.
    EXPECT_EQ(structureTypeArgument("ALL"), "");
    EXPECT_EQ(structureTypeArgument(""), "");
    EXPECT_EQ(structureTypeArgument("TRIGGER "), "TRIGGER ");
}

} // namespace
