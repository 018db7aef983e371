/*
 * Feeds lists of script lines to readScript and checks what comes back through its hooks and its
 * result: rows offered for storing, notices, and the block at which a failed insert stopped. The
 * grammar cases share one body and go through read(), whose store hook accepts every row. Tests
 * that need a refusing store, tenant renaming or PL/SQL file names set up their own hooks. A store
 * hook returns an empty string for success and the error text for failure.
 */
#include "sqleditor/core/scripts/scriptreader.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using Kind = ScriptNotice::Kind;

// Filled by the hooks of read(), which hold it by reference. It must start empty, as row numbers
// are checked against its size.
struct Stored {
    QStringList rows;
    QStringList conditions;
};

// Reads lines with conditions that hold as the map says (an unknown condition fails).
ScriptReadResult read(const QStringList& lines, Stored& stored, const QMap<QString, bool>& conditions = {})
{
    ScriptReaderHooks hooks;
    hooks.conditionHolds = [&](const QString& condition) {
        stored.conditions.append(condition);
        return conditions.value(condition, false);
    };
    hooks.store = [&](int counter, const QString& text) {
        // Checked before the append, so the first row must come with number 1, the next with 2.
        // Skipped or too short blocks must not use up a number.
        EXPECT_EQ(counter, stored.rows.size() + 1);
        stored.rows.append(text);
        return QString();
    };
    ListLineSource source(lines);
    return readScript(source, hooks);
}

struct GrammarCase {
    const char* name;
    QStringList lines;
    // Keyed by the condition as the reader hands it over, without the directive word and with
    // placeholders replaced: "#IF select 1 from :VAR_T:" is looked up as "select 1 from EMP".
    QMap<QString, bool> conditions;
    // The lines of a block are joined with CRLF and trimmed only at the outer ends, so "  begin"
    // loses its indentation but the "    null;" after it does not.
    QStringList rows;
    // Compared in order: text left after the last separator is reported before the missing
    // separator.
    QList<Kind> notices;
};

class ScriptGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(ScriptGrammar, StoresTheStatementsOfTheScript)
{
    const GrammarCase& c = GetParam();
    Stored stored;
    const ScriptReadResult result = read(c.lines, stored, c.conditions);
    // Notices are not failures: even a script without a separator must count as complete.
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(stored.rows, c.rows);
    EXPECT_EQ(result.stored, c.rows.size());
    QList<Kind> notices;
    for (const ScriptNotice& notice : result.notices)
        notices.append(notice.kind);
    EXPECT_EQ(notices, c.notices);
}

// Must equal the script text after "#IF3 " exactly. A text missing from the map counts as failing,
// and the holding case would then store nothing.
const QString kRez = QStringLiteral("select count(*) rezultat from t");

// The number after #IF or #IFNOT is the count of blocks that depend on the condition; with zero or
// less, all are stored. When #IF3 fails, tables a, b and c are left out and d is stored. A
// declaration block uses up one of the count, so there the three are "drop table a", the #DECLARE
// and "drop table b". Without #ENDIF the block is lost even if its condition holds. A small-letter
// placeholder is replaced only when the capital one stands in the same statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptGrammar,
    ::testing::Values(
        GrammarCase{"empty", {}, {}, {}, {Kind::NoSeparator}},
        GrammarCase{"no_separator", {"select 1 from dual"}, {}, {}, {Kind::TextAfterLastSeparator, Kind::NoSeparator}},
        GrammarCase{"after_last_separator",
                    {"create table a (x number)", "/", "create table b (x number)"}, {},
                    {"create table a (x number)"}, {Kind::TextAfterLastSeparator}},
        GrammarCase{"blank_after_last_separator", {"drop table x", "/", "  ", ""}, {}, {"drop table x"}, {}},
        GrammarCase{"short_blocks_use_no_number",
                    {"abc", "/", "", "/", "select 1 from dual", "/", "12345", "/", "drop index i", "/"}, {},
                    {"select 1 from dual", "drop index i"}, {}},
        GrammarCase{"lines_joined_by_crlf_and_trimmed",
                    {"", "  begin", "    null;", "  end;", "", "/"}, {},
                    {"begin\r\n    null;\r\n  end;"}, {}},
        GrammarCase{"comments_and_separators",
                    {"-- dropped", "select 1", "   -- kept", "  \t/ anything", "select 2 from dual", "/* ends */",
                     "select 3 from dual", " /"}, {},
                    {"select 1\r\n   -- kept", "select 2 from dual", "select 3 from dual"}, {}},
        GrammarCase{"declaration_and_placeholder",
                    {"#DECLARE VAR_ENOTA \"12345\"", "/", "update t set enota=:VAR_ENOTA: where 1=1", "/"}, {},
                    {"update t set enota=12345 where 1=1"}, {}},
        GrammarCase{"small_placeholder_alone_stays",
                    {"#declare var_a \"7\"", "/", "update t set a=:var_a:", "/"}, {},
                    {"update t set a=:var_a:"}, {}},
        GrammarCase{"small_placeholder_with_capital_one",
                    {"#DECLARE VAR_A \"7\"", "/", "update t set a=:var_a:, b=:VAR_A:", "/"}, {},
                    {"update t set a=7, b=7"}, {}},
        GrammarCase{"value_holding_its_placeholder_put_once",
                    {"#DECLARE VAR_X \"a:VAR_X:b\"", "/", "select ':VAR_X:' x from dual", "/"}, {},
                    {"select 'a:VAR_X:b' x from dual"}, {}},
        GrammarCase{"value_without_quotes_and_unclosed",
                    {"#DECLARE VAR_A plain", "/", "#DECLARE VAR_B \"open", "/", "select :VAR_A:, :VAR_B: from d", "/"},
                    {}, {"select plain, open from d"}, {}},
        GrammarCase{"condition_count_three_fails",
                    {"#IF3 select count(*) rezultat from t", "#ENDIF", "create table a (x number)", "/",
                     "create table b (x number)", "/", "create table c (x number)", "/", "create table d (x number)", "/"},
                    {{kRez, false}}, {"create table d (x number)"}, {}},
        GrammarCase{"condition_count_three_holds",
                    {"#IF3 select count(*) rezultat from t", "#ENDIF", "create table a (x number)", "/",
                     "create table b (x number)", "/", "create table c (x number)", "/"},
                    {{kRez, true}}, {"create table a (x number)", "create table b (x number)", "create table c (x number)"}, {}},
        GrammarCase{"negated_failing_condition_stores",
                    {"#IFNOT select 1 from missing", "#ENDIF", "create table missing (x number)", "/"}, {},
                    {"create table missing (x number)"}, {}},
        GrammarCase{"negated_holding_condition_skips",
                    {"#ifnot select 1 from dual", "#endif", "create table dual2 (x number)", "/"},
                    {{"select 1 from dual", true}}, {}, {}},
        GrammarCase{"count_zero_and_negative_store_all",
                    {"#IF0 select 1 from missing", "#ENDIF", "drop table one", "/", "#IF-2 select 1 from missing",
                     "#ENDIF", "drop table two", "/", "drop table three", "/"}, {},
                    {"drop table one", "drop table two", "drop table three"}, {}},
        GrammarCase{"statement_on_the_endif_line",
                    {"#IF select 1 from dual #ENDIF drop table x", "/"}, {{"select 1 from dual", true}},
                    {"drop table x"}, {}},
        GrammarCase{"separator_text_after_endif_not_stored",
                    {"#IF select 1 from dual", "#ENDIF /* add c */", "alter table t add c number", "/",
                     "#IF select 1 from dual", "#ENDIF  / x", "drop table x", "/"},
                    {{"select 1 from dual", true}}, {"alter table t add c number", "drop table x"}, {}},
        GrammarCase{"tab_after_directive_word",
                    {"#IF\tselect 1 from dual", "#ENDIF", "drop table a", "/", "#IFNOT2\tselect 1 from dual", "#ENDIF",
                     "drop table b", "/", "drop table c", "/", "drop table d", "/"},
                    {{"select 1 from dual", true}}, {"drop table a", "drop table d"}, {}},
        GrammarCase{"if_without_endif",
                    {"#IF select 1 from dual", "drop table x", "/", "drop table y", "/"}, {{"select 1 from dual", true}},
                    {"drop table y"}, {Kind::IfWithoutEndif}},
        GrammarCase{"count_without_end_reaches_block_end", {"#IF2", "/", "drop table y", "/", "drop table z", "/"}, {},
                    {"drop table z"}, {Kind::IfWithoutEndif}},
        GrammarCase{"declaration_inside_range_keeps_flag",
                    {"#IF3 select 1 from missing", "#ENDIF", "drop table a", "/", "#DECLARE VAR_Q \"1\"", "/",
                     "drop table b", "/", "drop table c", "/"}, {},
                    {"drop table c"}, {}},
        GrammarCase{"placeholder_in_condition",
                    {"#DECLARE VAR_T \"EMP\"", "/", "#IF select 1 from :VAR_T:", "#ENDIF", "drop table :VAR_T:_OLD", "/"},
                    {{"select 1 from EMP", true}}, {"drop table EMP_OLD"}, {}},
        GrammarCase{"directives_stored_unchanged",
                    {"#DISABLE# VESK.T", "/", "#PL/SQL# proc\\p1.sql", "/"}, {},
                    {"#DISABLE# VESK.T", "#PL/SQL# proc\\p1.sql"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptReader, TakesAnyNumberOfDeclarations)
{
    QStringList lines;
    QString statement = QStringLiteral("select ");
    for (int i = 1; i <= 30; ++i) {
        // arg() fills both %1 marks with the same number: for i = 3 the line declares VAR_3 with
        // the value v3.
        lines << QStringLiteral("#DECLARE VAR_%1 \"v%1\"").arg(i) << QStringLiteral("/");
        // The closing colon keeps :VAR_1: from matching inside :VAR_10:.
        statement += QStringLiteral(":VAR_%1: ").arg(i);
    }
    lines << statement << QStringLiteral("/");
    Stored stored;
    const ScriptReadResult result = read(lines, stored);
    // The thirty declaration blocks store no row, so only the select remains. ASSERT ends the test
    // here if the list is empty, before at(0) is reached.
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_TRUE(stored.rows.at(0).endsWith(QStringLiteral("v29 v30")));
    EXPECT_EQ(result.declarations.size(), 30);
}

TEST(ScriptReader, FailedInsertStopsWithTheBlockAndKeepsTheRowsBefore)
{
    QStringList rows;
    ScriptReaderHooks hooks;
    // Refuses the second row by returning an error text; the first is accepted with an empty
    // string.
    hooks.store = [&](int counter, const QString& text) {
        if (counter == 2)
            return QStringLiteral("ORA-01461: can bind a LONG value only");
        rows.append(text);
        return QString();
    };
    ListLineSource source({"drop table a", "/", "  drop table b", "/", "drop table c", "/"});
    const ScriptReadResult result = readScript(source, hooks);
    EXPECT_FALSE(result.complete());
    // Only accepted rows are counted in stored, while failedCounter is the number offered with the
    // refused row, hence 1 and 2.
    EXPECT_EQ(result.stored, 1);
    EXPECT_EQ(result.failedCounter, 2);
    EXPECT_EQ(result.failedBlock, QStringLiteral("  drop table b\r\n"));
    EXPECT_EQ(result.error, QStringLiteral("ORA-01461: can bind a LONG value only"));
    EXPECT_EQ(rows, QStringList{"drop table a"});
}

// The message of a failed insert shows the block as read, also the blank lines and blanks that the
// stored text leaves out.
TEST(ScriptReader, FailedBlockKeepsWhatTrimmingCutOff)
{
    // In the third case the first block is accepted, and "-- gone" is missing from the failed
    // block too, because such lines are dropped while reading and not by the trimming.
    const struct {
        QStringList lines;
        QString block;
    } cases[] = {
        {{"drop table b", "/"}, "drop table b\r\n"},
        {{"", "\tdrop table b  ", "", " ", "/"}, "\r\n\tdrop table b  \r\n\r\n \r\n"},
        {{"drop table a", "/", "-- gone", " drop", " table b", "/"}, " drop\r\n table b\r\n"},
    };
    for (const auto& c : cases) {
        ScriptReaderHooks hooks;
        // Matches only trimmed text: in the second case the raw block ends in blank lines, so
        // without trimming it would be accepted and complete() would be true.
        hooks.store = [](int counter, const QString& text) {
            return text.endsWith(QLatin1StringView("b")) ? QStringLiteral("ORA-00942 at %1").arg(counter) : QString();
        };
        ListLineSource source(c.lines);
        const ScriptReadResult result = readScript(source, hooks);
        EXPECT_FALSE(result.complete());
        EXPECT_EQ(result.failedBlock, c.block);
    }
}

TEST(ScriptReader, RenamesTenantSchemasAndPreparesPlsqlFiles)
{
    QStringList rows;
    QStringList files;
    ScriptReaderHooks hooks;
    hooks.renameTenant = [](const QString& text) { return QString(text).replace(QStringLiteral("VESK."), QStringLiteral("VESK7.")); };
    hooks.plsqlFile = [&](const QString& name) { files.append(name); };
    hooks.store = [&](int, const QString& text) {
        rows.append(text);
        return QString();
    };
    ListLineSource source({"grant select on VESK.T to x", "/", "#PL/SQL#  sub/p1.sql  ", "/"});
    readScript(source, hooks);
    // The new schema in the row shows that renaming comes before storing. The directive row keeps
    // its inner blanks, while the file hook gets the bare name. The extra parentheses stop the
    // macro from splitting at the comma.
    EXPECT_EQ(rows, (QStringList{"grant select on VESK7.T to x", "#PL/SQL#  sub/p1.sql"}));
    EXPECT_EQ(files, QStringList{"sub/p1.sql"});
}

} // namespace
