/*
 * Follows a refresh script from its text lines to the input of the block builder.
 * readRefreshScript turns the lines into events, scriptTables gathers these into one entry for
 * each table, and scriptInput joins an entry with the loaded columns and key, putting what it
 * cannot accept into a list of refusals. The tests feed literal lines in at the start of that path
 * and check the stage they are about, with no window or server. Line numbers count from 1, as the
 * messages quote them.
 */
#include "sqleditor/utilities/refresh/refreshscript.h"

#include "platform/text/textfile.h"

#include <gtest/gtest.h>

namespace {

using namespace refresh;
using Kind = ScriptEvent::Kind;

TEST(RefreshScript, ReadsTheNamedTablesTheWayRoundTheScriptsUseThem)
{
    const QStringList lines = {"#c", "owners=a", "TABLES=t", "OWNERD=a", "TABLED=t", "DBLD=L", "UNIQUE=ID NUMBER", "#"};
    const auto tables = scriptTables(readRefreshScript(lines));
    ASSERT_EQ(tables.size(), 1);
    const ScriptTable& t = tables.first();
    EXPECT_EQ(t.closingLine, 8);
    EXPECT_EQ(t.settings.destOwner, "A");
    EXPECT_EQ(t.settings.destTable, "T");
    EXPECT_EQ(t.settings.sourceOwner, "A");
    EXPECT_EQ(t.settings.sourceTable, "T");
    EXPECT_EQ(t.settings.link, "L");
    QStringList refusals;
    const RefreshInput in = scriptInput(t, {{"ID", "NUMBER", false}}, {}, refusals);
    EXPECT_TRUE(refusals.isEmpty());
    const QStringList block = RefreshBlockBuilder::build(in).lines;
    EXPECT_TRUE(block.contains("  CURSOR cPrava is select * from A.T@L;"));
    EXPECT_TRUE(block.contains("  LOCK TABLE A.T IN EXCLUSIVE MODE NOWAIT;"));
}

TEST(RefreshScript, SettingsCarryFromTableToTableButNamesDoNot)
{
    // The second group sets only its destination and COMMIT, so what else it holds was carried
    // over from the first. COMMIT=yes reads as false and so overrides the carried TRUE. The blanks
    // around ID and S_T1 are trimmed.
    const QStringList lines = {"OWNERS=A", "TABLES=T1", "OWNERD=B", "TABLED=T1", "UPDATE=false", "DELETE=TRUE",
                               "COMMIT=TRUE", "SEQUENCE=ID , S_T1 ", "#", "#just a comment", "",
                               "OWNERS=A", "TABLES=T2", "COMMIT=yes", "#"};
    const auto tables = scriptTables(readRefreshScript(lines));
    ASSERT_EQ(tables.size(), 2);
    const ScriptSettings& first = tables.at(0).settings;
    EXPECT_FALSE(first.update);
    EXPECT_TRUE(first.deleteMissing);
    EXPECT_TRUE(first.commit);
    EXPECT_TRUE(first.sequence);
    EXPECT_EQ(first.sequenceColumn, "ID");
    EXPECT_EQ(first.sequenceName, "S_T1");
    const ScriptSettings& second = tables.at(1).settings;
    EXPECT_EQ(second.destTable, "T2");
    // A carried source would fill T2 from B.T1, so a group that names no source has to end up with
    // an empty one.
    EXPECT_EQ(second.sourceOwner, "");
    EXPECT_EQ(second.sourceTable, "");
    EXPECT_FALSE(second.update);
    EXPECT_TRUE(second.deleteMissing);
    EXPECT_FALSE(second.commit);
    EXPECT_TRUE(second.sequence);
    EXPECT_EQ(tables.at(1).closingLine, 15);
}

TEST(RefreshScript, BadLinesAreNamedAndAnUnclosedGroupDoesNotRun)
{
    const QStringList lines = {"OWNERS=A", "TABLES T", "COLOR=RED", "#", "OWNERS=A", "TABLES=T"};
    const auto events = readRefreshScript(lines);
    const QList<ScriptEvent> expected = {{Kind::Setting, 1, "OWNERS", "A"}, {Kind::Ignored, 2, "TABLES T", {}},
                                         {Kind::Ignored, 3, "COLOR=RED", {}}, {Kind::Run, 4, {}, {}},
                                         {Kind::Setting, 5, "OWNERS", "A"}, {Kind::Setting, 6, "TABLES", "T"},
                                         {Kind::Unclosed, 5, {}, {}}};
    EXPECT_EQ(events, expected);
    const auto tables = scriptTables(events);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables.at(0).ignoredLines, QStringList({"line 2: TABLES T", "line 3: COLOR=RED"}));
    // Lines count from 1, so a closing line of 0 cannot be mistaken for a real one. The first
    // line, 5, is then what identifies the group.
    EXPECT_EQ(tables.at(1).closingLine, 0);
    EXPECT_EQ(tables.at(1).firstLine, 5);
}

TEST(RefreshScript, FieldsAndUniqueApplyToTheLoadedColumns)
{
    const QList<ListedColumn> columns = {{"ID", "NUMBER", false}, {"NAME", "VARCHAR2", false},
                                         {"PRICE", "NUMBER", false}, {"CODE", "VARCHAR2", false}};
    const QList<KeyColumn> primaryKey = {{"ID", "NUMBER"}};
    struct Case {
        const char* what;
        QStringList lines;
        QStringList marked;
        QList<KeyColumn> key;
        QStringList refusals;
    };
    // A refusal does not stop the rest: NAME is still marked beside the unknown COLOUR, and a
    // UNIQUE entry without a known type stays in the key with an empty type. The table in the
    // message is the source, O.T, from OWNERD and TABLED.
    const QList<Case> cases = {
        {"fields mark their rows, the primary key stays", {"FIELDS=NAME,PRICE", "#"}, {"NAME", "PRICE"},
         primaryKey, {}},
        {"unique replaces the key, sizes dropped", {"UNIQUE=CODE VARCHAR2(10), ID NUMBER", "#"}, {},
         {{"CODE", "VARCHAR2"}, {"ID", "NUMBER"}}, {}},
        {"fields naming no column", {"TABLED=T", "OWNERD=O", "FIELDS=NAME,COLOUR", "#"}, {"NAME"}, primaryKey,
         {"FIELDS names COLOUR, which is not a column of O.T."}},
        {"unique of an unknown type", {"UNIQUE=CODE STRING", "#"}, {}, {{"CODE", ""}},
         {"UNIQUE entry CODE STRING has no known type."}},
        {"unique without a type", {"UNIQUE=CODE", "#"}, {}, {{"CODE", ""}}, {"UNIQUE entry CODE has no known type."}},
    };
    for (const Case& c : cases) {
        const auto tables = scriptTables(readRefreshScript(c.lines));
        ASSERT_EQ(tables.size(), 1) << c.what;
        QStringList refusals;
        const RefreshInput in = scriptInput(tables.first(), columns, primaryKey, refusals);
        QStringList marked;
        for (const ListedColumn& column : in.columns)
            if (column.marked)
                marked << column.name;
        EXPECT_EQ(marked, c.marked) << c.what;
        EXPECT_EQ(in.key, c.key) << c.what;
        EXPECT_EQ(refusals, c.refusals) << c.what;
    }
}

TEST(RefreshScript, WindowsFilesReadAsTheirText)
{
    // The bytes 8A and 9E are Š and ž in the Windows Central European code page. The literal is
    // split after each escape because a hex escape takes in all hex digits that follow, so \x9e
    // would swallow ABA. The small ž must come out as Ž, which works only if upper-casing follows
    // the decoding.
    QByteArray bytes = "OWNERS=\x8a" "TEFAN\r\nTABLES=\x9e" "ABA\r\n#\r\n";
    const auto tables = scriptTables(readRefreshScript(TextFile::decode(bytes).lines));
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first().settings.destOwner, QString::fromUtf8("ŠTEFAN"));
    EXPECT_EQ(tables.first().settings.destTable, QString::fromUtf8("ŽABA"));
    EXPECT_EQ(tables.first().closingLine, 3);
}

TEST(RefreshScript, HelpNamesWhatIsReadAndWhatIsWritten)
{
    const QString help = scriptHelp().join('\n');
    // The spaces are part of the match, so realigning the help text fails this test.
    EXPECT_TRUE(help.contains("OWNERS=                   Destination Owner Name"));
    EXPECT_TRUE(help.contains("DBLD=                          Source Database Link"));
    EXPECT_TRUE(help.contains("OWNERD=                   Source Owner Name"));
    EXPECT_FALSE(help.contains("default False"));
}

} // namespace
