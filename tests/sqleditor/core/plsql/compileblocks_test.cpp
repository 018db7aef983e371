/*
 * Checks how editor text is cut into compile blocks and how a server error finds its way back to
 * an editor line. splitBlocks drops blank lines but records, for each line sent, the editor line
 * it came from, counted from 0. Once startBlock has named a block, CompileErrors uses that list to
 * turn a server line into an editor line, both counted from 1. lastnik takes the schema owner from
 * the first lines of the text.
 */
#include "sqleditor/core/plsql/compileblocks.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitBlocks, CutsAtSeparatorLinesAndDropsBlankLines)
{
    const QStringList text{
        "create or replace procedure p is",  // 0
        "",                                  // 1
        "begin null; end;",                  // 2
        "/",                                 // 3
        "/* a comment, not a separator */",  // 4
        "   ",                               // 5
        "create view v as select 1 x from dual;",  // 6
        "/ anything after the slash",        // 7
        "/",                                 // 8
    };
    const QList<CompileBlock> blocks = splitBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].text, "create or replace procedure p is\r\nbegin null; end;\r\n");
    EXPECT_EQ(blocks[0].editorLines, (QList<int>{0, 2}));
    EXPECT_EQ(blocks[0].base, 0);
    EXPECT_EQ(blocks[1].base, 4);
    EXPECT_EQ(blocks[1].editorLines, (QList<int>{4, 6}));
    // A plain statement loses its final ";", a PL/SQL block keeps it.
    EXPECT_EQ(blocks[1].text, "/* a comment, not a separator */\r\ncreate view v as select 1 x from dual\r\n");

    EXPECT_EQ(splitBlocks({"select 1 from dual"}).size(), 1);
    EXPECT_TRUE(splitBlocks({"", "/", "  ", "/"}).isEmpty());
}

TEST(SplitBlocks, TriggerOffsetIsTheNonBlankLinesBeforeBegin)
{
    const struct {
        QStringList lines;
        int offset;
    } cases[] = {
        {{"create trigger t", "before insert on x", "", "for each row", "begin", "null;", "end;"}, 3},
        {{"create trigger t before insert on x begin null; end;"}, 0},
        {{"create package body pck_a is", "-- fires the trigger", "procedure p is", "begin", "null;", "end;"}, 3},
        {{"create procedure p is", "begin", "null;", "end;"}, 0},
        // Upper-cased, a dotless i is an I.
        {{"create tr\u0131gger t", "before insert on x", "beg\u0131n", "null;", "end;"}, 2},
    };
    for (const auto& c : cases) {
        const QList<CompileBlock> blocks = splitBlocks(c.lines);
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks[0].triggerOffset, c.offset) << c.lines.join("|").toStdString();
    }
}

TEST(SplitBlocks, TheEditorTextGivesTheBlocksOfItsLines)
{
    // The line ends are mixed on purpose: LF, CRLF, a lone CR at the end and a doubled CR before
    // LF must be cut alike by both overloads.
    const char* const texts[] = {
        "",
        "select 1 from dual;\n",
        "create trigger t\r\nbefore insert on x\r\n\r\nbegin\r\n  null;\r\nend;\r\n/\r\nselect 2 from dual;\r",
        "/\n/* x */\n\n  \nbegin null; end;\n/",
        "a;\r\r\nb;",
    };
    for (const char* text : texts) {
        const QString editorText = QString::fromUtf8(text);
        const QList<CompileBlock> fromText = splitBlocks(QStringView(editorText));
        const QList<CompileBlock> fromLines = splitBlocks(editorLines(editorText));
        ASSERT_EQ(fromText.size(), fromLines.size()) << text;
        for (qsizetype i = 0; i < fromText.size(); ++i) {
            EXPECT_EQ(fromText[i].text, fromLines[i].text) << text;
            EXPECT_EQ(fromText[i].editorLines, fromLines[i].editorLines) << text;
            EXPECT_EQ(fromText[i].base, fromLines[i].base) << text;
            EXPECT_EQ(fromText[i].triggerOffset, fromLines[i].triggerOffset) << text;
        }
    }
    // One CR directly before the LF is removed, so b keeps its first; the closing line break
    // yields a last, empty line.
    EXPECT_EQ(editorLines(u"a\r\nb\r\r\n"), (QStringList{"a", "b\r", ""}));
    EXPECT_EQ(firstEditorLines(u"a\nb\nc", 2), (QStringList{"a", "b"}));
    EXPECT_EQ(firstEditorLines(u"a", 2), QStringList{"a"});
}

TEST(Lastnik, TakesTheWordBeforeTheFirstDotOfTheFirstTwoLines)
{
    // In the third case the dot stands in the third line, beyond the two looked at, and .5 has no
    // word before its dot; both fall back to the user name, upper-cased. A quoted name keeps its
    // case.
    const struct {
        QStringList lines;
        const char* owner;
    } cases[] = {
        {{"create or replace package body vesk.pck_x is"}, "VESK"},
        {{"create or replace procedure p is", "  x number := scott.f;"}, "SCOTT"},
        {{"create or replace procedure p is", "begin", "x := vesk.f;"}, "USER1"},
        {{"create or replace package body\t\"Vesk\".pck is"}, "Vesk"},
        {{"vesk.p;"}, "VESK"},
        {{"create view v as select .5 x from dual"}, "USER1"},
        {{}, "USER1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastnik(c.lines, "user1"), QString::fromUtf8(c.owner)) << c.lines.join("|").toStdString();
    EXPECT_EQ(lastnik({QString(150, 'a') + ".x"}, "U").size(), 100);
}

ErrorRow row(const QString& object, int line, int position, const QDateTime& ddl)
{
    return ErrorRow{object, line, position, "PLS-00103: wrong", ddl};
}

TEST(CompileErrors, MapsTheServerLineThroughTheLinesSent)
{
    const QDateTime first(QDate(2026, 12, 1), QTime(10, 0));
    const QDateTime second(QDate(2026, 12, 1), QTime(9, 0));
    const QStringList text{"create procedure a is", "", "begin", "", "  x;", "end;", "/",
                           "create trigger t", "before insert on x", "", "for each row", "begin", "", "  y;", "end;"};
    const QList<CompileBlock> blocks = splitBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    CompileErrors errors;
    errors.startBlock(blocks[0]);
    EXPECT_TRUE(errors.take(row("A", 3, 3, first)));   // "  x;" is the block's third line sent
    EXPECT_TRUE(errors.take(row("A", 9, 1, first)));   // past the end: the last line sent
    EXPECT_FALSE(errors.take(row("A", 1, 1, second))); // an older compile of the same object
    errors.startBlock(blocks[1]);
    EXPECT_TRUE(errors.take(row("T", 2, 3, first)));   // the trigger body's second line: "  y;"
    // With a row of T already taken for this block, a row of another object is refused.
    EXPECT_FALSE(errors.take(row("B", 2, 3, first)));
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors.at(0).vrsta, 5);
    EXPECT_EQ(errors.at(1).vrsta, 6);
    EXPECT_EQ(errors.at(2).vrsta, 14);
    EXPECT_EQ(errors.at(2).objekt, "T");
    EXPECT_EQ(CompileErrors::describe(errors.at(0)), "5/3   PLS-00103: wrong");

    // A package whose text mentions a trigger gets no trigger offset.
    const QList<CompileBlock> package =
        splitBlocks({"create package body pck_a is", "-- trigger", "procedure p is", "begin", "  z;", "end;", "end;"});
    errors.clear();
    errors.startBlock(package[0]);
    EXPECT_TRUE(errors.take(row("PCK_A", 5, 3, first)));
    EXPECT_EQ(errors.at(0).vrsta, 5);
}

TEST(CompileErrors, KeepsAHundredAndStepsBothWays)
{
    // There are no blank lines, so server line i is editor line i and vrsta tells directly which
    // entry is current.
    const QList<CompileBlock> blocks = splitBlocks(QStringList(200, "x;"));
    const QDateTime ddl(QDate(2026, 1, 1), QTime(0, 0));
    CompileErrors errors;
    errors.startBlock(blocks[0]);
    int taken = 0;
    for (int i = 1; i <= 101; ++i)
        taken += errors.take(row("P", i, 1, ddl)) ? 1 : 0;
    EXPECT_EQ(taken, 100);
    EXPECT_EQ(errors.count(), 100);
    EXPECT_EQ(errors.current(), 1);
    EXPECT_FALSE(errors.canGoBack());
    EXPECT_EQ(errors.step(1).vrsta, 2);
    EXPECT_TRUE(errors.canGoBack());
    // Steps are relative: 98 on from entry 2 is 100, the last, and a further step stays there.
    EXPECT_EQ(errors.step(98).vrsta, 100);
    EXPECT_FALSE(errors.canGoOn());
    EXPECT_EQ(errors.step(1).vrsta, 100);
    EXPECT_EQ(errors.step(-1).vrsta, 99);
}

} // namespace
