/*
 * Checks how statisticsGrid turns counts per script, date and state into one grid row per script,
 * and how the state filter picks scripts. Two tests share kRows, so a change there affects both.
 */
#include "sqleditor/core/scripts/scriptstats.h"

#include <gtest/gtest.h>

namespace {

const QList<ScriptStatRow> kRows = {
    // V702 stored across a second: its rows carry two dates.
    {"", "V702", "12.12.2026 10:00:01", "X", 7},
    {"", "V701", "01.12.2026 09:00:00", "X", 10},
    {"", "V701", "01.12.2026 09:00:00", "E", 2},
    {"", "V701", "01.12.2026 09:00:00", "D", 1},
    {"", "V702", "12.12.2026 10:00:00", "X", 3},
    {"", "V702", "12.12.2026 10:00:00", "N", 4},
};

TEST(ScriptStatistics, OneRowPerScriptWithTheCountsOfEveryDateAdded)
{
    const QList<QStringList> grid = statisticsGrid(kRows, {});
    ASSERT_EQ(grid.size(), 2);
    // The X counts of both dates are added, 7 + 3 = 10, and the later date is shown. States
    // without rows give an empty cell, not a zero.
    EXPECT_EQ(grid.at(0), (QStringList{"V702", "", "12.12.2026 10:00:01", "10", "4", "", ""}));
    EXPECT_EQ(grid.at(1), (QStringList{"V701", "", "01.12.2026 09:00:00", "10", "", "2", "1"}));
}

TEST(ScriptStatistics, FiltersKeepScriptsWithTheCheckedStates)
{
    // Only V702 has N rows, and only V701 has E and D rows. Several set flags widen the choice: a
    // script needs just one of the states.
    const struct {
        ScriptStatFilter filter;
        QStringList names;
    } cases[] = {
        {{true, false, false}, {"V702"}},
        {{false, true, false}, {"V701"}},
        {{false, false, true}, {"V701"}},
        {{true, true, false}, {"V702", "V701"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const QStringList& row : statisticsGrid(kRows, c.filter))
            names.append(row.at(0));
        EXPECT_EQ(names, c.names);
    }
}

TEST(ScriptStatistics, OwnersKeepTheirScriptsApart)
{
    const QList<QStringList> grid =
        statisticsGrid({{"VESK1", "V701", "d", "X", 1}, {"VESK2", "V701", "d", "X", 2}}, {});
    ASSERT_EQ(grid.size(), 2);
    // Column 3 holds the X count. Merging the equal script names would give a single row with 3.
    EXPECT_EQ(grid.at(1).at(3), QStringLiteral("2"));
}

} // namespace
