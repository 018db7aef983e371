/*
 * Each test runs a table of inputs through one text helper and compares the result with the
 * expected text, printing the input on a mismatch. The helpers split paths, swap schema names,
 * decode a separator, drop a final semicolon, add ROWID to a query and translate date formats.
 * They share no state, so the tests can run in any order. Much of the value lies in the rows that
 * must come back unchanged, as they mark where a helper has to stop.
 */
#include "sqleditor/core/shell/texthelpers.h"

#include <gtest/gtest.h>

namespace {

// Both texts are UTF-8 literals that the loops convert with fromUtf8, so non-ASCII rows reach the
// helpers as real letters and not as single bytes.
struct Case2 {
    const char* input;
    const char* expected;
};

TEST(FileDirName, SplitsAtTheLastSeparator)
{
    // The directory keeps its closing separator, so dir + name gives the full path again. Slash
    // and backslash both count, and whichever comes last decides: "C:\mixed/dir\f.txt" splits
    // before "f.txt". A path ending in a separator has an empty name.
    const struct {
        const char* full;
        const char* name;
        const char* dir;
    } cases[] = {{"C:\\A\\B.SQL", "B.SQL", "C:\\A\\"},
                 {"B.SQL", "B.SQL", ""},
                 {"/home/dba/skripte/x.sql", "x.sql", "/home/dba/skripte/"},
                 {"C:\\mixed/dir\\f.txt", "f.txt", "C:\\mixed/dir\\"},
                 {"C:\\dir\\", "", "C:\\dir\\"}};
    for (const auto& c : cases) {
        QString name;
        QString dir;
        FileDirName(QString::fromUtf8(c.full), name, dir);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.full;
        EXPECT_EQ(dir, QString::fromUtf8(c.dir)) << c.full;
    }
    QString name;
    QString dir;
    // 154 characters in all; the name must come back uncut.
    const QString longName = QString(150, QLatin1Char('x')) + ".sql";
    FileDirName("/d/" + longName, name, dir);
    EXPECT_EQ(name, longName);
}

TEST(Zamenjaj, ReplacesOnlyAfterAWordBoundary)
{
    // A match needs a boundary character before it, here a blank, "(", ",", "=" or a line break.
    // The very start of the text is no boundary, so "VESK.T" stays, and neither is a dot: in "x
    // VESK.VESK.y" the first name changes and the second does not. Case is ignored when searching.
    // The "ß" row guards the offsets: its capital form is "SS", so a position found in an
    // upper-cased copy would be one too far.
    const Case2 cases[] = {
        {"MYVESK.T", "MYVESK.T"},
        {"(VESK.T", "(IKOR1.T"},
        {"VESK.T", "VESK.T"},
        {"select * from vesk.t,Vesk.u", "select * from IKOR1.t,IKOR1.u"},
        {"a=VESK.x\nVESK.y", "a=IKOR1.x\nIKOR1.y"},
        {"VESK.VESK.x", "VESK.VESK.x"},
        {"no match here", "no match here"},
        {"x VESK.VESK.y (vesk.", "x IKOR1.VESK.y (IKOR1."},
        {"straße VESK.t", "straße IKOR1.t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zamenjaj(QString::fromUtf8(c.input), "VESK.", "IKOR1."), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(Zamenjave, RenamesTheSchemasOfTheHostedInstallation)
{
    // In script mode VESK becomes the third argument and RUZIVI the fourth, also inside quotes.
    // GKOR1 is not passed in; the helper supplies it for PLV itself.
    const Case2 script[] = {
        {"GRANT SELECT ON VESK.T TO PLV", "GRANT SELECT ON IKOR1.T TO GKOR1"},
        {"GRANT SELECT ON vesk.t TO PLV", "GRANT SELECT ON IKOR1.t TO GKOR1"},
        {"where owner='VESK' or owner='RUZIVI'", "where owner='IKOR1' or owner='FKOR1'"},
        {"insert into ruzivi.x select * from vesk.y", "insert into FKOR1.x select * from IKOR1.y"},
    };
    for (const auto& c : script)
        EXPECT_EQ(zamenjave(QString::fromUtf8(c.input), "SKRIPTA", "IKOR1", "FKOR1"), QString::fromUtf8(c.expected))
            << c.input;
    // In "UKAZ" mode bare schema names change, but PLV stays and so does a name followed by a dot,
    // as in "VESK.X".
    EXPECT_EQ(zamenjave("CONNECT VESK 1 PROD", "UKAZ", "IKOR1", "FKOR1"), "CONNECT IKOR1 1 PROD");
    EXPECT_EQ(zamenjave("GRANT RUZIVI PLV", "UKAZ", "IKOR1", "FKOR1"), "GRANT FKOR1 PLV");
    EXPECT_EQ(zamenjave("SCRIPT VESK.X", "UKAZ", "IKOR1", "FKOR1"), "SCRIPT VESK.X");
}

TEST(PretvoriDescriptor, GivesTheSeparator)
{
    // "#" with a decimal number means the character of that code: 9 is the tab, 59 the semicolon.
    // Without a number after it the text is taken literally.
    const Case2 cases[] = {{"#9", "\t"}, {";", ";"}, {",", ","}, {"#59", ";"}, {"#", "#"}, {"#x", "#x"}};
    for (const auto& c : cases)
        EXPECT_EQ(pretvoriDescriptor(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(FVenPodpicje, RemovesTheSemicolonOfAPlainStatementOnly)
{
    // The semicolon stays when the text closes with END or END and a name, because a PL/SQL block
    // needs it. END must be a whole word: "spend", "trend" and "čend" lose theirs. The name may be
    // quoted but not dotted, so "end p.q;" is treated as plain. Line breaks after the semicolon
    // survive, and a no-break space separates words like a blank.
    const Case2 cases[] = {
        {"select * from emp;\n", "select * from emp\n"},
        {"select * from emp order by spend;", "select * from emp order by spend"},
        {"update t set a = 'END';\r\n", "update t set a = 'END'\r\n"},
        {"select legend from t;", "select legend from t"},
        {"begin\n  null;\nEND;\n\n", "begin\n  null;\nEND;\n\n"},
        {"create package body p as\nend p;\n", "create package body p as\nend p;\n"},
        {"begin null; end ;", "begin null; end ;"},
        {"select 1 from dual", "select 1 from dual"},
        {"select 1 from dual;x", "select 1 from dual;x"},
        {"", ""},
        {"END;", "END;"},
        {"x := a.end;", "x := a.end;"},
        {"x := y||trend;\r\n", "x := y||trend\r\n"},
        {"x := 1; end \"P_1\"$ ;", "x := 1; end \"P_1\"$ ;"},
        {"x := 1; end p.q;", "x := 1; end p.q"},
        {"x := 1; end\u00a0p\u010d;", "x := 1; end\u00a0p\u010d;"},
        {"x := \u010dend;", "x := \u010dend"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f_venPodpicje(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PostaviLiveQuery, MakesTheQueryUpdatable)
{
    // A table without an alias gets "xxx": its "emp." prefixes are rewritten, the selected columns
    // are qualified and rowid goes last. With an alias of its own only "e.rowid," is put in front.
    // Words such as "where", "for" and "join" after the table must not be taken for an alias, and
    // "emp_id" must not be taken for the table.
    const Case2 cases[] = {
        {"select * from emp e where e.id=1", "select e.rowid,* from emp e where e.id=1"},
        {"select a, b from emp where emp.a=1", "select xxx.a, xxx.b,rowid from emp xxx where xxx.a=1"},
        {"select * from emp", "select xxx.*,rowid from emp xxx"},
        {"select emp_id, name from emp where emp.emp_id = 1 and emp_id > 0",
         "select xxx.emp_id, xxx.name,rowid from emp xxx where xxx.emp_id = 1 and emp_id > 0"},
        {"select a from emp for update", "select xxx.a,rowid from emp xxx for update"},
        {"select a from emp join dept on emp.d = dept.d",
         "select xxx.a,rowid from emp xxx join dept on xxx.d = dept.d"},
        {"select a from emp\nwhere emp.a = 1", "select xxx.a,rowid from emp xxx\nwhere xxx.a = 1"},
        {"select rowid, a from emp", "select rowid, a from emp"},
        {"select e.rowid, e.a from emp e", "select e.rowid, e.a from emp e"},
        {"update emp set a=1", "update emp set a=1"},
        {"select 1", "select 1"},
    };
    for (const auto& c : cases) {
        const LiveQuery live = postaviLiveQueryText(QString::fromUtf8(c.input));
        EXPECT_EQ(live.text, QString::fromUtf8(c.expected)) << c.input;
        EXPECT_FALSE(live.groupBy) << c.input;
    }
    // Rows of a grouped query have no single ROWID, so the text stays as it is and the flag
    // reports why.
    const LiveQuery grouped = postaviLiveQueryText("select a, count(*) from emp group by a");
    EXPECT_TRUE(grouped.groupBy);
    EXPECT_EQ(grouped.text, "select a, count(*) from emp group by a");
}

TEST(QtDateFormat, MapsOracleDateFormats)
{
    // Case carries meaning in Qt: MM (month) stays "MM" while MI (minutes) becomes "mm". Text that
    // is no field goes into single quotes with an inner apostrophe doubled, and neighbouring
    // separators may join it, as in "'.ﬀ.'".
    const Case2 cases[] = {
        {"DD.MM.YYYY", "dd.MM.yyyy"},
        {"dd.mm.yyyy hh24:mi:ss", "dd.MM.yyyy HH:mm:ss"},
        {"YYYY-MM-DD", "yyyy-MM-dd"},
        {"DD-MON-RR", "dd-MMM-yy"},
        {"YYYY-MM-DD\"T\"HH24:MI", "yyyy-MM-dd'T'HH:mm"},
        // letters whose capitals are longer move no later field
        {"\"ß\"DD.MM.YYYY", "'ß'dd.MM.yyyy"},
        {"DD.ﬀ.YYYY HH24:MI", "dd'.ﬀ.'yyyy HH:mm"},
        {"ßſſ DD", "'ßſſ 'dd"},
        {"\"it's\" DD", "'it''s 'dd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtDateFormat(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}


} // namespace
