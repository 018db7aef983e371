// The refresh block builder: blocks for 1,000 tables of 50 columns with every option, and one table's block
// by its number of columns (the growth should be linear).

#include "sqleditor/utilities/refresh/refreshblock.h"

#include <benchmark/benchmark.h>

namespace {

refresh::RefreshInput tableOf(int columns, int number)
{
    refresh::RefreshInput in;
    in.sourceOwner = "SHOP";
    in.sourceTable = QString("T%1").arg(number);
    in.link = "REMOTE";
    in.destOwner = "SHOP";
    in.destTable = in.sourceTable;
    in.key = {{"C1", "NUMBER"}, {"C2", "VARCHAR2"}};
    for (int c = 1; c <= columns; ++c)
        in.columns << refresh::ListedColumn{QString("C%1").arg(c), c % 2 ? "NUMBER" : "VARCHAR2", c % 5 == 0};
    in.deleteMissing = true;
    in.sequence = true;
    in.sequenceColumn = "C3";
    in.sequenceName = "S_SHOP";
    in.procedure = true;
    in.procedureName = QString("REFRESH_T%1").arg(number);
    return in;
}

void BM_ThousandTables(benchmark::State& state)
{
    QList<refresh::RefreshInput> tables;
    for (int t = 0; t < 1000; ++t)
        tables << tableOf(50, t);
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const auto& table : tables)
            lines += refresh::RefreshBlockBuilder::build(table).lines.size();
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ThousandTables)->Unit(benchmark::kMillisecond);

void BM_OneTableByColumns(benchmark::State& state)
{
    const auto table = tableOf(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(refresh::RefreshBlockBuilder::build(table).lines.size());
}
BENCHMARK(BM_OneTableByColumns)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
