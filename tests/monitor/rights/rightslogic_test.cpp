/*
 * Checks the logic behind the rights windows on plain values, with no server and no window.
 * Database rows go one by one into GranteeLines or GranteeGrid, and lines() then gives the
 * finished display lines, so the order of the rows matters. The remaining functions build the
 * filter texts, the rights and titles for a type, the rights of interest and the statement text.
 * The rights of interest decide when GranteeGrid counts an object as complete.
 */
#include "monitor/rights/rightslogic.h"

#include <gtest/gtest.h>

namespace {

using namespace rights;

TEST(RightsLogic, FiltersBindNullWhenEmpty)
{
    // An empty filter becomes the four-letter text NULL, not a null value. Other text gets a
    // trailing %, so SCOTT also matches SCOTTY.
    EXPECT_EQ(likeOrNull(QString()), QStringLiteral("NULL"));
    EXPECT_EQ(likeOrNull(QStringLiteral("SCOTT")), QStringLiteral("SCOTT%"));
}

TEST(RightsLogic, GroupsConsecutiveRowsIntoOneLine)
{
    GranteeLines lines;
    // Fields are grantee, object, owner, privilege, grantor. The DELETE row on EMP has grantor SYS
    // between rows from SCOTT, which shows that a different grantor does not start a new line.
    const QList<TabPriv> rows = {
        {"PUBLIC", "EMP", "SCOTT", "ALTER", "SCOTT"},     {"PUBLIC", "EMP", "SCOTT", "DELETE", "SYS"},
        {"PUBLIC", "EMP", "SCOTT", "INSERT", "SCOTT"},    {"PUBLIC", "EMP", "SCOTT", "SELECT", "SCOTT"},
        {"PUBLIC", "EMP", "SCOTT", "UPDATE", "SCOTT"},    {"BOB", "EMP", "SCOTT", "SELECT", "ADMIN"},
        {"PUBLIC", "DEPT", "SCOTT", "ALTER", "SCOTT"},    {"PUBLIC", "DEPT", "SCOTT", "DELETE", "SCOTT"},
        {"PUBLIC", "DEPT", "SCOTT", "INDEX", "SCOTT"},    {"PUBLIC", "DEPT", "SCOTT", "INSERT", "SCOTT"},
        {"PUBLIC", "DEPT", "SCOTT", "SELECT", "SCOTT"},   {"PUBLIC", "DEPT", "SCOTT", "UPDATE", "SCOTT"},
        {"PUBLIC", "DEPT", "SCOTTY", "SELECT", "SCOTTY"}, {"BOB", "EMP", "SCOTT", "INSERT", "ADMIN"},
    };
    for (const TabPriv& row : rows)
        lines.add(row);
    // PUBLIC's five rights on EMP (ALTER, DELETE, INSERT, SELECT, UPDATE) shrink to ALL. DEPT has
    // INDEX as a sixth, so its rights stay spelled out. SCOTTY starts a new line because the owner
    // differs.
    const QList<GranteeLine> expected = {
        {"PUBLIC", "EMP", "SCOTT", "ALL", "SCOTT"},
        {"BOB", "EMP", "SCOTT", "SELECT", "ADMIN"},
        {"PUBLIC", "DEPT", "SCOTT", "ALTER,DELETE,INDEX,INSERT,SELECT,UPDATE", "SCOTT"},
        {"PUBLIC", "DEPT", "SCOTTY", "SELECT", "SCOTTY"},
        // Only rows that follow each other are grouped.
        {"BOB", "EMP", "SCOTT", "INSERT", "ADMIN"},
    };
    EXPECT_EQ(lines.lines(), expected);
    EXPECT_TRUE(GranteeLines().lines().isEmpty());
}

TEST(RightsLogic, RightsListAndRightsOfInterestFollowTheType)
{
    EXPECT_EQ(rightsForType("TABLE"), QStringList({"ALL", "SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"}));
    EXPECT_EQ(rightsForType("VIEW"), QStringList({"ALL", "SELECT", "INSERT", "DELETE", "UPDATE"}));
    EXPECT_EQ(rightsForType("table"), QStringList({"EXECUTE"})); // the type as typed
    EXPECT_EQ(rightsForType("PROCEDURE"), QStringList({"EXECUTE"}));
    EXPECT_EQ(rightsForType("PACKAGE"), QStringList({"EXECUTE"}));
    // Only the rights the server grants on the type.
    EXPECT_EQ(rightsForType("SEQUENCE"), QStringList({"SELECT", "ALTER"}));
    // These types give an empty list, unlike an unrecognised text such as "table", which falls
    // back to EXECUTE.
    for (const char* none : {"INDEX", "TRIGGER", "DATABASE LINK", "PACKAGE BODY"})
        EXPECT_TRUE(rightsForType(none).isEmpty()) << none;
    // A view gets the same five right columns as a table, ALTER included, although ALTER is not
    // offered in its rights list.
    EXPECT_EQ(columnTitles("VIEW"), QStringList({"VIEW", "SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"}));
    EXPECT_EQ(columnTitles("PACKAGE"), QStringList({"PACKAGE", "PRIVILEGE"}));

    const QStringList five = {"SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"};
    const QStringList table = rightsForType("TABLE");
    // checked runs parallel to items. A ticked ALL outweighs single ticks, and no tick at all
    // counts as every right offered, with ALL spelled out as the five. In the second case
    // positions 2 and 4 give INSERT and UPDATE.
    const struct {
        QStringList items;
        QList<bool> checked;
        QStringList interest;
    } cases[] = {
        {table, {true, true, false, false, false, false}, five},
        {table, {false, false, true, false, true, false}, {"INSERT", "UPDATE"}},
        {table, {false, false, false, false, false, false}, five},
        {{"EXECUTE"}, {false}, {"EXECUTE"}},
        {{"EXECUTE"}, {true}, {"EXECUTE"}},
        {{"SELECT", "ALTER"}, {false, false}, {"SELECT", "ALTER"}},
        {{"SELECT", "ALTER"}, {false, true}, {"ALTER"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rightsOfInterest(c.items, c.checked), c.interest) << c.interest.join(',').toStdString();
}

QList<QStringList> grid(const QString& type, const QStringList& interest, bool withoutOnly,
                        const QList<ObjectPriv>& rows)
{
    // The lines are read after the last row, because an object's rights are complete only when no
    // more of its rows can follow.
    GranteeGrid built(type, interest, withoutOnly);
    for (const ObjectPriv& row : rows)
        built.add(row);
    return built.lines();
}

TEST(RightsLogic, ObjectsWithEveryRightAreLeftOutOnlyWhenAsked)
{
    const QStringList five = {"SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"};
    // An empty privilege stands for an object without rights, which still gets a line. EMP's INDEX
    // has no column and leaves no mark.
    const QList<ObjectPriv> rows = {{"BONUS", ""},      {"DEPT", "ALTER"},  {"DEPT", "DELETE"}, {"DEPT", "INSERT"},
                                    {"DEPT", "SELECT"}, {"DEPT", "UPDATE"}, {"EMP", "SELECT"},  {"EMP", "INDEX"},
                                    {"SALGRADE", "ALTER"}, {"SALGRADE", "DELETE"}, {"SALGRADE", "INSERT"},
                                    {"SALGRADE", "SELECT"}, {"SALGRADE", "UPDATE"}};
    const QList<QStringList> all = {{"BONUS", "", "", "", "", ""},
                                    {"DEPT", "Yes", "Yes", "Yes", "Yes", "Yes"},
                                    {"EMP", "Yes", "", "", "", ""},
                                    {"SALGRADE", "Yes", "Yes", "Yes", "Yes", "Yes"}};
    EXPECT_EQ(grid("TABLE", five, false, rows), all);
    // DEPT's line is reused for EMP; SALGRADE, the last object, is dropped after the last row.
    EXPECT_EQ(grid("TABLE", five, true, rows), QList<QStringList>({all[0], all[2]}));
    // One right of interest: EMP holds it.
    EXPECT_EQ(grid("TABLE", {"SELECT"}, true, rows), QList<QStringList>({all[0]}));
    EXPECT_TRUE(grid("TABLE", five, true, {}).isEmpty());
}

TEST(RightsLogic, OtherTypesShowTheLastPrivilegeInOneColumn)
{
    const QList<ObjectPriv> rows = {{"P1", "EXECUTE"}, {"P2", ""}, {"P3", "DEBUG"}, {"P3", "EXECUTE"}};
    EXPECT_EQ(grid("PROCEDURE", {"EXECUTE"}, false, rows),
              QList<QStringList>({{"P1", "EXECUTE"}, {"P2", ""}, {"P3", "EXECUTE"}}));
    // P1 and P3 hold EXECUTE and drop out; P2 lacks it and stays.
    EXPECT_EQ(grid("PROCEDURE", {"EXECUTE"}, true, rows), QList<QStringList>({{"P2", ""}}));
    // A type that takes no rights lists every object.
    EXPECT_EQ(grid("INDEX", {}, true, {{"I1", ""}, {"I2", ""}}), QList<QStringList>({{"I1", ""}, {"I2", ""}}));
}

TEST(RightsLogic, StatementOfOneLine)
{
    // The verb and the TO or FROM bring their own spaces, and the object name goes in as passed,
    // so quotes must already be on it.
    EXPECT_EQ(rightsStatement("GRANT ", {"SELECT", "INSERT"}, "SCOTT", "\"my tab\"", " TO ", "BOB"),
              QStringLiteral("GRANT SELECT,INSERT ON SCOTT.\"my tab\" TO BOB"));
    EXPECT_EQ(rightsStatement("REVOKE ", {"EXECUTE"}, "SCOTT", "P1", " FROM ", "PUBLIC"),
              QStringLiteral("REVOKE EXECUTE ON SCOTT.P1 FROM PUBLIC"));
}

} // namespace
