#include "sqleditor/core/plsql/structuretexts.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

TEST(StructureTexts, ItemsKeepTheirBlanks)
{
    const QList<ColumnList> lists = groupColumns({{"PK_T", "A"}, {"PK_T", "B"}, {"FK_T", "C"}, {"PK_T", "D"}});
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(columnsOf(lists, "PK_T"), "A,B");
    EXPECT_EQ(columnsOf(lists, "NONE"), "");
    EXPECT_EQ(constraintItem("P", "U", "PK_T", "A,B", "", "", ""), "U.PK_T    (A,B)");
    EXPECT_EQ(constraintItem("C", "U", "CK", "", "X > 0", "", ""), "U.CK        X > 0");
    EXPECT_EQ(constraintItem("R", "U", "FK", "C", "", "PK_P", "CASCADE"), "U.FK      (C)   PK_P  (CASCADE)");
    EXPECT_EQ(constraintItem("U", "U", "UQ", "D", "", "", ""), "U.UQ  (D)");
    EXPECT_EQ(constraintItem("V", "U", "VC", "", "", "", ""), "");
    EXPECT_EQ(triggerItem("U", "TR"), "U.TR");
    EXPECT_EQ(indexItem("U", "IX", "UNIQUE", "A,B"), "U.IX  UNIQUE  (A,B)");
    EXPECT_EQ(dependenceItem("U", "PK_T", "A,B"), "PK_T (U)   A,B");
}

// A dictionary of foreign keys (by table) and key tables (by constraint) that answers a walk's reads, in
// the order the walk asks for them; `stopAfter` reads, the walk is left as a failed read leaves it.
struct ScriptedDictionary {
    QMap<QString, QList<ReferencesWalk::ForeignKey>> keys;
    QMap<QString, QString> tableOf;
    QStringList reads;

    void walk(ReferencesWalk& walk, qsizetype stopAfter = -1)
    {
        while (const std::optional<ReferencesWalk::Read> read = walk.next()) {
            if (reads.size() == stopAfter)
                return;
            using Kind = ReferencesWalk::Read::Kind;
            switch (read->kind) {
            case Kind::ForeignKeys:
                reads.append(QStringLiteral("keys %1%2").arg(read->name, read->top ? " (top)" : ""));
                walk.foreignKeysRead(keys.value(read->name));
                break;
            case Kind::ConstraintTable:
                reads.append("table " + read->name);
                walk.constraintTableRead({tableOf.contains(read->name) ? read->owner : QString(), tableOf.value(read->name)});
                break;
            case Kind::ConstraintColumns:
                reads.append("columns " + read->name);
                walk.constraintColumnsRead(read->name.mid(3));
                break;
            }
        }
    }
};

TEST(StructureTexts, ReferencesWalkMarksTablesMetBeforeAndReadsALevelBeforeFollowingIt)
{
    // ORDERS -> CUSTOMERS twice and -> ITEMS; ITEMS -> ITEMS (itself) and -> ORDERS (a cycle); a key whose
    // table is not found gives empty texts.
    ScriptedDictionary dictionary;
    dictionary.keys = {{"ORDERS", {{"S", "PK_CUST"}, {"S", "PK_CUST"}, {"S", "PK_ITEMS"}, {"S", "PK_GONE"}}},
                       {"ITEMS", {{"S", "PK_ITEMS"}, {"S", "PK_ORDERS"}}}};
    dictionary.tableOf = {{"PK_CUST", "CUSTOMERS"}, {"PK_ITEMS", "ITEMS"}, {"PK_ORDERS", "ORDERS"}};
    ReferencesWalk walk("S", "ORDERS");
    dictionary.walk(walk);
    EXPECT_EQ(dictionary.reads,
              (QStringList{"keys ORDERS (top)", "table PK_CUST", "columns PK_CUST", "table PK_CUST", "columns PK_CUST",
                           "table PK_ITEMS", "columns PK_ITEMS", "table PK_GONE", "columns PK_GONE",
                           "keys CUSTOMERS", "keys ITEMS", "table PK_ITEMS", "columns PK_ITEMS", "table PK_ORDERS",
                           "columns PK_ORDERS", "keys "}));
    const QList<ReferenceItem>& items = walk.items();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].text, "  PK_CUST   CUSTOMERS (S)  CUST");
    EXPECT_TRUE(items[0].children.isEmpty());
    EXPECT_EQ(items[1].text, "* PK_CUST   CUSTOMERS (S)  CUST");
    EXPECT_EQ(items[2].text, "  PK_ITEMS   ITEMS (S)  ITEMS");
    ASSERT_EQ(items[2].children.size(), 2);
    EXPECT_EQ(items[2].children[0].text, "* PK_ITEMS   ITEMS (S)  ITEMS");
    EXPECT_EQ(items[2].children[1].text, "* PK_ORDERS   ORDERS (S)  ORDERS");
    EXPECT_EQ(items[3].text, "  PK_GONE    ()  GONE");
}

TEST(StructureTexts, AReferencesWalkEndedEarlyKeepsTheLevelsItHasRead)
{
    ScriptedDictionary dictionary;
    dictionary.keys = {{"ORDERS", {{"S", "PK_ITEMS"}}}, {"ITEMS", {{"S", "PK_PARTS"}}}};
    dictionary.tableOf = {{"PK_ITEMS", "ITEMS"}, {"PK_PARTS", "PARTS"}};
    ReferencesWalk walk("S", "ORDERS");
    dictionary.walk(walk, 4); // the read of PK_PARTS's table fails
    ASSERT_TRUE(walk.next().has_value());
    ASSERT_EQ(walk.items().size(), 1);
    EXPECT_EQ(walk.items()[0].text, "  PK_ITEMS   ITEMS (S)  ITEMS");
    EXPECT_TRUE(walk.items()[0].children.isEmpty()) << "a level whose keys are not all read shows nothing";
}

TEST(StructureTexts, SourceLinesAndTheCreateLine)
{
    EXPECT_EQ(sourceLines({"package x is\n", "  y number;\n", "end;"}),
              (QStringList{"package x is", "  y number;", "end;"}));
    EXPECT_EQ(triggerSourceLines("tr before insert on t\n", "begin\n  null;\nend;\n"),
              (QStringList{"CREATE OR REPLACE TRIGGER tr before insert on t", "begin", "  null;", "end;"}));
    EXPECT_EQ(createFirstLine("package body x is", "y"), "CREATE OR REPLACE  PACKAGE BODY Y.X IS");
    EXPECT_EQ(createFirstLine("function   f return number", "u"), "CREATE OR REPLACE  FUNCTION   U.F RETURN NUMBER");
    EXPECT_EQ(createFirstLine("create or replace trigger t", "u"), "CREATE OR REPLACE TRIGGER T");
}

} // namespace
