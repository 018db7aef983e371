// Speed and memory of the grid's data path: fetching a large scripted result through the grid model, and
// moving the grid to the last record of a fully fetched result.

#include "bench/bigtable.h"
#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>


using oracle::FieldType;
using oracle::RowStore;

namespace {

constexpr qint64 rowCount = 1'000'000;
const QString sql = QStringLiteral("select * from big_table");

// The second argument of the fetch benchmarks: the decimal columns as exact NUMBERs (0) or as doubles (1).
struct Server {
    explicit Server(bool doubles = false)
    {
        server = oracle::scripted::ScriptedServer::create();
        if (doubles)
            server->on(sql).generates(bigtable::columnsWithDoubles(), rowCount, bigtable::makeRowWithDoubles);
        else
            server->on(sql).generates(bigtable::columns(), rowCount, bigtable::makeRow);
        session.setDriver(server->driver());
        session.logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
    }
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    oracle::Session session;
};

// Opens the result and fetches every row through the grid model, read buffer rows at a time.
void BM_FetchThroughModel(benchmark::State& state)
{
    Server db(state.range(1) == 1);
    double storeBytesPerCell = 0;
    double textBytesPerCell = 0;
    double residentBytesPerCell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = bigtable::residentBytes();
        auto ds = std::make_unique<oracle::DataSet>(&db.session);
        ds->setSQL(sql);
        ds->setReadBuffer(int(state.range(0)));
        widgets::DataSetModel model;
        model.setDataSet(ds.get());
        state.ResumeTiming();

        ds->open();
        while (model.canFetchMore({}))
            model.fetchMore({});

        state.PauseTiming();
        if (model.rowCount() != rowCount)
            state.SkipWithError("not every row arrived");
        const double cells = double(rowCount) * 10;
        const RowStore& rows = ds->rows();
        storeBytesPerCell = double(rows.cellBytes()) / cells;
        textBytesPerCell = double(rows.textBytes()) / cells;
        residentBytesPerCell = double(bigtable::residentBytes() - before - rows.textBytes()) / cells;
        benchmark::DoNotOptimize(model.index(rowCount - 1, 9).data());
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
    state.counters["rows_per_s"] = benchmark::Counter(double(state.iterations() * rowCount), benchmark::Counter::kIsRate);
    state.counters["store_bytes_per_cell"] = storeBytesPerCell;
    state.counters["text_bytes_per_cell"] = textBytesPerCell;
    state.counters["resident_bytes_per_cell_beyond_text"] = residentBytesPerCell;
}
BENCHMARK(BM_FetchThroughModel)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

// The same fetch without the model, to tell the model's share from the data set's and the row store's.
void BM_FetchDataSetOnly(benchmark::State& state)
{
    Server db(state.range(1) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = std::make_unique<oracle::DataSet>(&db.session);
        ds->setSQL(sql);
        ds->setReadBuffer(int(state.range(0)));
        state.ResumeTiming();

        ds->open();
        ds->fetchAll();

        state.PauseTiming();
        if (ds->recordCount() != rowCount)
            state.SkipWithError("not every row arrived");
        ds.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(state.iterations() * rowCount), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchDataSetOnly)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

// A grid on a fully fetched result, shown offscreen: from the first record to the last one, painted.
void BM_GridToLastRow(benchmark::State& state)
{
    Server db;
    oracle::DataSet ds(&db.session);
    ds.setSQL(sql);
    ds.setQueryAllRecords(true);
    widgets::DataSource source(&ds);
    TThemedDBGrid grid;
    grid.resize(1000, 700);
    grid.setDataSource(&source);
    grid.show();
    ds.open();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        ds.first();
        grid.viewport()->repaint();
        state.ResumeTiming();

        ds.last();
        grid.viewport()->repaint();
        grid.verticalHeader()->viewport()->repaint();
    }
    if (grid.currentIndex().row() != rowCount - 1
        || grid.verticalScrollBar()->value() != grid.verticalScrollBar()->maximum())
        state.SkipWithError("the grid is not on the last row");
}
BENCHMARK(BM_GridToLastRow)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same grid reached by the keyboard's Ctrl+End, as a user does.
void BM_GridCtrlEnd(benchmark::State& state)
{
    Server db;
    oracle::DataSet ds(&db.session);
    ds.setSQL(sql);
    ds.setQueryAllRecords(true);
    widgets::DataSource source(&ds);
    TThemedDBGrid grid;
    grid.resize(1000, 700);
    grid.setDataSource(&source);
    grid.show();
    ds.open();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        ds.first();
        grid.viewport()->repaint();
        state.ResumeTiming();

        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(grid.viewport(), &press);
        grid.viewport()->repaint();
    }
    if (ds.recNo() != rowCount - 1)
        state.SkipWithError("the record is not the last one");
}
BENCHMARK(BM_GridCtrlEnd)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
