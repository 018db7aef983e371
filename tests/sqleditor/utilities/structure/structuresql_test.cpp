/*
 * Pins down the SQL text and the display values behind the structure window, with no database
 * involved. Dictionary queries take an optional database link, DDL builders quote names where
 * needed, and further functions fold constraint rows, build the data select and edit its filter.
 * Many expectations compare whole strings, so doubled blanks and \r\n are part of what is checked.
 */
#include "sqleditor/utilities/structure/structuresql.h"

#include <gtest/gtest.h>

namespace {

using namespace structure;

TEST(StructureOwners, OwnSchemasComeFirstAndOthersFollowOnceWhateverTheirCase)
{
    // The seven own schemas come first in a fixed order. mivo_util and VESK are already among
    // them, compared without regard to case, while VESK1 is a different name and is appended.
    EXPECT_EQ(ownerItems({"ADAM", "mivo_util", "SCOTT", "VESK", "VESK1"}),
              (QStringList{"VESK", "RUZIVI", "TARVELO_PRENOS", "MIVO_SERVIS", "MIVO_UTIL", "MIVO_AUDIT", "QXV", "ADAM",
                           "SCOTT", "VESK1"}));
}

TEST(StructureStatements, ALinkGoesAfterEveryDictionaryViewAndNowhereElse)
{
    struct Case {
        QString sql;
        QStringList views;
    };
    const QList<Case> cases{
        {tablesSql("PROD.WORLD"), {"ALL_TABLES"}},
        {columnSearchSql("PROD.WORLD"), {"ALL_TAB_COLUMNS"}},
        {tableColumnsSql("PROD.WORLD", "Column_id"), {"ALL_TAB_COLUMNS", "ALL_COL_COMMENTS"}},
        {indexesSql("PROD.WORLD"), {"all_indexes"}},
        {indexColumnsSql("PROD.WORLD"), {"all_ind_columns"}},
        {triggersSql("PROD.WORLD"), {"all_triggers"}},
    };
    for (const Case& c : cases) {
        // The count and the search below work together: each view must carry the link, and an
        // equal number of links leaves none for any other place.
        EXPECT_EQ(c.sql.count("@PROD.WORLD"), c.views.size()) << c.sql.toStdString();
        for (const QString& view : c.views)
            EXPECT_TRUE(c.sql.contains(view + "@PROD.WORLD")) << c.sql.toStdString();
    }
    EXPECT_FALSE(tablesSql({}).contains('@'));
    EXPECT_FALSE(tableColumnsSql({}, "Column_id").contains('@'));
    EXPECT_EQ(tablesSql({}), "SELECT owner,table_name,tablespace_name FROM  ALL_TABLES WHERE OWNER like :upor AND  "
                             "TABLE_NAME like :tabela  order by owner,table_name");
}

TEST(StructureStatements, TheColumnSortTakesOnlyItsOwnItems)
{
    EXPECT_TRUE(tableColumnsSql({}, "Data_type").endsWith("order by tabCol.Data_type"));
    // A column in ORDER BY cannot be supplied as a bind, so the sort goes into the text and
    // anything but a known item falls back to Column_id.
    EXPECT_TRUE(tableColumnsSql({}, "1; drop table x").endsWith("order by tabCol.Column_id"));
}

TEST(StructureStatements, ViewsUseTheHostFunctionOnlyWhenTheProbeWorked)
{
    EXPECT_TRUE(viewsSql(true, false).contains("vesk.pckMivoMemo.instrAllViews(:upor, all_views.view_name, :tabela)"));
    // Without the host function the statement has no :tabela parameter at all, so the binds have
    // to follow the same flag.
    EXPECT_FALSE(viewsSql(false, false).contains(":tabela"));
    EXPECT_TRUE(viewsSql(true, true).contains("all_Mviews.mview_name"));
}

TEST(StructureConstraints, PrimaryKeyColumnsFoldIntoOneRowAndTypesGetTheirLabels)
{
    // The two PK_ORDER rows are separated by another constraint, yet fold into one line at the
    // place of the first. A check shows its condition. The other kinds show the referenced key, "
    // - " and the column, so a unique key, which refers to nothing, starts with the separator.
    const QList<ConstraintRecord> records{
        {"PK_ORDER", "P", "", "", "ENABLED", "ORDER_ID"},
        {"CK_QTY", "C", "", "QTY > 0", "ENABLED", "QTY"},
        {"PK_ORDER", "P", "", "", "ENABLED", "LINE_NO"},
        {"FK_CUST", "R", "PK_CUSTOMER", "", "DISABLED", "CUSTOMER_ID"},
        {"UQ_CODE", "U", "", "", "ENABLED", "CODE"},
    };
    EXPECT_EQ(foldConstraints(records),
              (QList<ConstraintLine>{{"PK_ORDER", "ORDER_ID,LINE_NO", "PK", "ENABLED"},
                                     {"CK_QTY", "QTY > 0", "Cons.", "ENABLED"},
                                     {"FK_CUST", "PK_CUSTOMER  -  CUSTOMER_ID", "Ref.", "DISABLED"},
                                     {"UQ_CODE", "  -  CODE", "U", "ENABLED"}}));
}

TEST(StructureDdl, NamesFromTheRowAreQuotedWhenTheServerWouldReadThemOtherwise)
{
    EXPECT_EQ(constraintDdl("VESK1", "ORDERS", "disable", "FK_CUST"), "alter table VESK1.ORDERS disable constraint FK_CUST");
    // The server reads unquoted names as upper case, so vesk and Orders keep their meaning only in
    // quotes. A quote inside a name is doubled, as in the index below.
    EXPECT_EQ(constraintDdl("vesk", "Orders", "drop", "fk x"),
              "alter table \"vesk\".\"Orders\" drop constraint \"fk x\"");
    EXPECT_EQ(dropIndexDdl("HR", "IX\"1"), "drop index HR.\"IX\"\"1\"");
    EXPECT_EQ(triggerDdl("HR", "TRG_AUDIT", true), "alter trigger HR.TRG_AUDIT enable");
    EXPECT_EQ(triggerDdl("HR", "TRG_AUDIT", false), "alter trigger HR.TRG_AUDIT disable");
}

TEST(StructureData, TheSelectListFollowsTheMarksTheLinkAndSevenNamesALine)
{
    struct Case {
        QStringList marked;
        QString link;
        QString expected;
    };
    // ROWID is selected only without a link, and the XX alias is used only there. With eight
    // marked columns the line breaks after the seventh, so H starts the next one.
    const QList<Case> cases{
        {{}, {}, "SELECT XX.*,ROWID FROM VESK.ORDERS XX"},
        {{"ID", "name"}, {}, "SELECT XX.ID ,XX.\"name\" ,ROWID FROM VESK.ORDERS XX"},
        {{"A", "B", "C", "D", "E", "F", "G", "H"}, {},
         "SELECT XX.A ,XX.B ,XX.C ,XX.D ,XX.E ,XX.F ,XX.G ,\r\nXX.H ,ROWID FROM VESK.ORDERS XX"},
        {{}, "PROD", "SELECT * FROM VESK.ORDERS@PROD"},
        {{"ID", "QTY"}, "PROD", "SELECT ID,QTY FROM VESK.ORDERS@PROD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataSelect(c.marked, "VESK", "ORDERS", c.link), c.expected);
}

TEST(StructureData, FiltersAreUpperCasedOutsideQuotes)
{
    // A doubled quote closes and reopens the literal, so it's stays lower case. A literal that is
    // never closed runs to the end, which leaves q unchanged.
    EXPECT_EQ(upperOutsideQuotes("where name = 'abc' and x='it''s' or y = 'q"), "WHERE NAME = 'abc' AND X='it''s' OR Y = 'q");
}

TEST(StructureData, LargeObjectTypes)
{
    for (const QString type : {"CLOB", "BLOB", "NCLOB"})
        EXPECT_TRUE(isLobType(type));
    for (const QString type : {"VARCHAR2", "LONG", "NUMBER"})
        EXPECT_FALSE(isLobType(type));
}

TEST(StructureData, ATitleClickAddsTheColumnWithTheRightJoiner)
{
    struct Case {
        QString filter;
        QString field;
        QString expected; // empty: the cell memo shows the column
    };
    // A joiner counts only as a whole word at the end: BRAND contains AND, yet its filter still
    // gets one. After WHERE, AND or OR just the column is added, and an ORDER BY gets a comma. The
    // column counts as present only as a whole word in any case, so ID is not found in code_id,
    // but status is. In that case, or with an empty filter, the memo is shown and the returned
    // filter is empty.
    const QList<Case> cases{
        {"WHERE CODE=100", "STATUS", "WHERE CODE=100  AND STATUS="},
        {"WHERE X=1", "STATUS", "WHERE X=1  AND STATUS="},
        {"WHERE ", "STATUS", "WHERE  STATUS="},
        {"WHERE CODE=100 AND", "STATUS", "WHERE CODE=100 AND STATUS="},
        {"WHERE CODE=100 or", "STATUS", "WHERE CODE=100 or STATUS="},
        {"WHERE NAME='ANNA'", "STATUS", "WHERE NAME='ANNA'  AND STATUS="},
        {"WHERE BRAND='X'", "STATUS", "WHERE BRAND='X'  AND STATUS="},
        {"ORDER BY CODE_ID", "STATUS", "ORDER BY CODE_ID ,STATUS"},
        {"where code_id=1", "ID", "where code_id=1  AND ID="},
        {"WHERE STATUS='A'", "STATUS", ""},
        {"order by status", "STATUS", ""},
        {"", "STATUS", ""},
    };
    for (const Case& c : cases) {
        const TitleClick click = titleClickFilter(c.filter, c.field);
        EXPECT_EQ(click.showMemo, c.expected.isEmpty()) << c.filter.toStdString();
        EXPECT_EQ(click.filter, c.expected) << c.filter.toStdString();
    }
}

TEST(StructureData, AReadErrorNamesStatementLineAndPosition)
{
    // The statement keeps its own \n, while the parts put around it are joined with \r\n.
    EXPECT_EQ(readErrorMessage("SELECT X FROM T\nWHERE Y=", "ORA-00936: missing expression", 2, 9),
              "SQL :\r\nSELECT X FROM T\nWHERE Y=\r\n\r\nORA-00936: missing expression\r\nLine : 2  Pos:9");
}

} // namespace
