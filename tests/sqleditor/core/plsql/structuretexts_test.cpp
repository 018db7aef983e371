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

TEST(StructureTexts, ReferencesWalkMarksTablesMetBefore)
{
    // ORDERS -> CUSTOMERS twice and -> ITEMS; ITEMS -> ITEMS (itself) and -> ORDERS (a cycle).
    QMap<QString, QList<ReferenceDictionary::ForeignKey>> keys{
        {"ORDERS", {{"S", "PK_CUST"}, {"S", "PK_CUST"}, {"S", "PK_ITEMS"}}},
        {"ITEMS", {{"S", "PK_ITEMS"}, {"S", "PK_ORDERS"}}},
    };
    QMap<QString, QString> tableOf{{"PK_CUST", "CUSTOMERS"}, {"PK_ITEMS", "ITEMS"}, {"PK_ORDERS", "ORDERS"}};
    QStringList tops;
    ReferenceDictionary dictionary;
    dictionary.foreignKeys = [&](const QString&, const QString& table, bool top) {
        if (top)
            tops.append(table);
        return keys.value(table);
    };
    dictionary.constraintTable = [&](const QString& owner, const QString& constraint) {
        return ReferenceDictionary::Table{tableOf.contains(constraint) ? owner : QString(), tableOf.value(constraint)};
    };
    dictionary.constraintColumns = [](const QString&, const QString& constraint) { return constraint.mid(3); };

    const QList<ReferenceItem> items = referencesWalk(dictionary, "S", "ORDERS");
    EXPECT_EQ(tops, QStringList{"ORDERS"});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].text, "  PK_CUST   CUSTOMERS (S)  CUST");
    EXPECT_TRUE(items[0].children.isEmpty());
    EXPECT_EQ(items[1].text, "* PK_CUST   CUSTOMERS (S)  CUST");
    EXPECT_EQ(items[2].text, "  PK_ITEMS   ITEMS (S)  ITEMS");
    ASSERT_EQ(items[2].children.size(), 2);
    EXPECT_EQ(items[2].children[0].text, "* PK_ITEMS   ITEMS (S)  ITEMS");
    EXPECT_EQ(items[2].children[1].text, "* PK_ORDERS   ORDERS (S)  ORDERS");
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
