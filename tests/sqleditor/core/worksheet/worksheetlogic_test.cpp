#include "sqleditor/core/worksheet/wsring.h"
#include "sqleditor/core/worksheet/wsstatement.h"

#include <gtest/gtest.h>

namespace {

struct PrepareCase {
    const char* name;
    QString text;
    QString sent;
    int skippedLines;
    int skippedColumns;
};

TEST(WorksheetStatement, SendsTheTextWithoutItsLeadingBlanksAndCommentLines)
{
    const QList<PrepareCase> cases = {
        {"plain", "select * from emp\r\n", "select * from emp\r\n", 0, 0},
        {"semicolon kept", "update emp set sal=1;\r\n", "update emp set sal=1;\r\n", 0, 0},
        {"blank lines and blanks", "\r\n  \r\n   select 1\r\n", "select 1\r\n", 2, 3},
        {"comment lines", "-- one\r\n  -- two\r\nselect 1\r\n--tail\r\n", "select 1\r\n--tail\r\n", 2, 0},
        {"only comments", "-- one\r\n\r\n-- two\r\n", "", 3, 0},
        {"comment without line end", "-- one", "", 1, 0},
        {"tab ends the skipping", "\tselect 1\r\n", "\tselect 1\r\n", 0, 0},
        {"lone carriage return", "\rselect 1", "select 1", 1, 0},
        {"lone line feeds", "\n\n  select 1\n", "select 1\n", 2, 2},
        {"comment ended by a lone carriage return", "-- c\r select 1", "select 1", 1, 1},
    };
    for (const PrepareCase& c : cases) {
        const PreparedStatement prepared = prepareStatement(c.text);
        EXPECT_EQ(prepared.text, c.sent) << c.name;
        if (!prepared.isEmpty()) {
            EXPECT_EQ(prepared.skippedLines, c.skippedLines) << c.name;
            EXPECT_EQ(prepared.skippedColumns, c.skippedColumns) << c.name;
        }
    }
}

TEST(WorksheetStatement, EveryKindOfLineEndEndsAnEditorLine)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {""}},
        {"select 1", {"select 1"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc\r\n\r\n", {"a", "b", "c", ""}},
        {"\rselect", {"", "select"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(worksheetLines(c.text), c.lines) << c.text.toStdString();
        EXPECT_EQ(worksheetLines(worksheetText(c.lines)), c.lines) << c.text.toStdString();
    }
}

TEST(WorksheetStatement, MapsServerPositionsBackOntoTheEditorText)
{
    const PreparedStatement prepared = prepareStatement("-- header\r\n\r\n   select x\r\n  from t\r\n");
    EXPECT_EQ(prepared.editorLine(1), 3);
    EXPECT_EQ(prepared.editorPosition(1, 8), 11);
    EXPECT_EQ(prepared.editorLine(2), 4);
    EXPECT_EQ(prepared.editorPosition(2, 3), 3);
}

TEST(WorksheetStatement, DescribesATableWithBoundNames)
{
    const DescribeQuery own = describeQuery("desc emp\r\n");
    EXPECT_EQ(own.table, "EMP");
    EXPECT_TRUE(own.owner.isEmpty());
    EXPECT_TRUE(own.sql.last().contains("where owner=user and table_name=:tabela order by column_id"));
    EXPECT_TRUE(own.sql.first().startsWith("select substr(column_name,1,20) column_name"));
    EXPECT_EQ(own.sql.at(1), " from all_tab_columns ");

    const DescribeQuery other = describeQuery("DESC   scott.o'hara;\r\nrest");
    EXPECT_EQ(other.owner, "SCOTT");
    EXPECT_EQ(other.table, "O'HARA");
    EXPECT_TRUE(other.sql.last().contains("owner=:owner and table_name=:tabela"));
    EXPECT_TRUE(isDescribe("Desc x"));
    EXPECT_FALSE(isDescribe("select 1"));
}

TEST(WorksheetStatement, KnowsTheKindByTheFirstSixCharacters)
{
    EXPECT_TRUE(statementKind6("select 1 from dual").select);
    EXPECT_TRUE(statementKind6("Update t set a=1").update);
    EXPECT_TRUE(statementKind6("DELETE t").remove);
    EXPECT_TRUE(statementKind6("insert into t values(1)").insert);
    const StatementKind6 block = statementKind6("begin null; end;");
    EXPECT_FALSE(block.select || block.update || block.remove || block.insert);
}

struct MarkerCase {
    const char* name;
    QString line;
    int position;
    QString marker;
};

TEST(WorksheetStatement, MarksTheFailingToken)
{
    const QList<MarkerCase> cases = {
        {"three-letter word", "select abc from t", 8, "       ***"},
        {"word of 25 characters", "x abcdefghijklmnopqrstuvwxy", 3, "  " + QString(19, '*')},
        {"at a parenthesis", "select count(x", 13, QString(12, ' ')},
        {"word at the line end", "from tab", 6, "     ***"},
        {"past the line end", "abc", 10, QString(9, ' ')},
    };
    for (const MarkerCase& c : cases)
        EXPECT_EQ(markerLine(c.line, c.position), c.marker) << c.name;
}

TEST(WorksheetStatement, ShowsTheStatementTheMarkerAndTheMessage)
{
    const QStringList editor = {"select *", "from emp where", "x"};
    EXPECT_EQ(errorDisplay(editor, 2, 10, "ORA-00904: bad"),
              QStringList({"select *", "from emp where", "         *****", "x", "", "", "ORA-00904: bad"}));
    EXPECT_EQ(errorDisplay(editor, 0, 0, "first\nsecond\n"), QStringList({"first", "second", ""}));
    EXPECT_EQ(errorDisplay(editor, 0, 0, "one\ntwo"), QStringList({"one", "", "two"}));
}

TEST(WorksheetStatement, WritesTheElapsedTime)
{
    EXPECT_EQ(elapsedText(5000, false), "05");
    EXPECT_EQ(elapsedText(65000, false), "01:05");
    EXPECT_EQ(elapsedText(3600000 + 7, true), "01:00:00:07");
    EXPECT_EQ(elapsedText(2345, true), "02:345");
}

TEST(WorksheetStatement, ReadsCompileErrorsByServerVersion)
{
    EXPECT_TRUE(compileErrorSql("19").first().contains("e.position# position"));
    EXPECT_TRUE(compileErrorSql("8").at(3).contains("o.type# in"));
    EXPECT_TRUE(compileErrorSql("7").first().contains("e.position position"));
    EXPECT_TRUE(compileErrorSql("7").at(3).contains("o.type in"));
}

TEST(WorksheetRing, StoresEachNewTextOnceAndWraps)
{
    StatementRing ring;
    ring.store("a");
    ring.store("a");
    EXPECT_EQ(ring.newest(), 1);
    ring.store("b");
    EXPECT_EQ(ring.newest(), 2);
    for (int i = 3; i <= 100; ++i)
        ring.store(QString::number(i));
    ring.store("wrapped");
    EXPECT_EQ(ring.newest(), 1);
    EXPECT_EQ(ring.at(1), "wrapped");
    EXPECT_EQ(ring.at(2), "b");
}

TEST(WorksheetRing, RecallsPreviousAndNextAroundTheRing)
{
    StatementRing ring;
    EXPECT_FALSE(ring.previous());
    ring.set(100, "newest");
    ring.set(99, "older");
    ring.set(1, "first");
    ring.setNewest(100);
    EXPECT_EQ(ring.previous().value(), "newest");
    EXPECT_EQ(ring.previous().value(), "older");
    EXPECT_FALSE(ring.previous()); // 98 is free: stays at 99
    EXPECT_EQ(ring.recalled(), 99);
    EXPECT_EQ(ring.next().value(), "newest");
    EXPECT_EQ(ring.next().value(), "first");
    EXPECT_EQ(ring.previous().value(), "newest"); // from position 1 back to 100
}

QList<HistoryRow> historyOf(const QString& head, const QMap<int, QString>& texts)
{
    QList<HistoryRow> rows = {{0, head}};
    for (int slot = 1; slot <= 100; ++slot)
        rows.append({slot, texts.value(slot)});
    return rows;
}

TEST(WorksheetHistory, PutsTheNewestSlotAtTheRingEnd)
{
    const HistoryLoad load = readHistory(historyOf("3", {{1, "a"}, {2, "b"}, {3, "c"}}), false);
    EXPECT_FALSE(load.repair);
    EXPECT_EQ(load.last, 3);
    EXPECT_EQ(load.positions.value(100), "c");
    EXPECT_EQ(load.positions.value(99), "b");
    EXPECT_EQ(load.positions.value(98), "a");
    EXPECT_FALSE(load.positions.contains(1)); // slot 4 is free and ends the loading

    QMap<int, QString> full;
    for (int slot = 1; slot <= 100; ++slot)
        full.insert(slot, "s" + QString::number(slot));
    const HistoryLoad wrapped = readHistory(historyOf("40", full), false);
    EXPECT_EQ(wrapped.positions.value(100), "s40");
    EXPECT_EQ(wrapped.positions.value(1), "s41");
    EXPECT_EQ(wrapped.positions.value(60), "s100");
}

TEST(WorksheetHistory, RepairsABrokenSlotZeroOnce)
{
    const HistoryLoad broken = readHistory(historyOf("x?", {{1, "a"}, {2, "b"}}), false);
    ASSERT_TRUE(broken.repair);
    EXPECT_EQ(*broken.repair, "2");

    QMap<int, QString> full;
    for (int slot = 1; slot <= 100; ++slot)
        full.insert(slot, "s");
    const HistoryLoad noFreeSlot = readHistory(historyOf("x", full), false);
    ASSERT_TRUE(noFreeSlot.repair);
    EXPECT_EQ(*noFreeSlot.repair, "100");

    const HistoryLoad afterRepair = readHistory(historyOf("still bad", {{1, "a"}}), true);
    EXPECT_FALSE(afterRepair.repair);
    EXPECT_EQ(afterRepair.positions.value(1), "a");
}

} // namespace
