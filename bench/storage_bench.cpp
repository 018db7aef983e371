// The storage windows on large dictionaries, through the real windows on the scripted server: the free-space
// window on a tablespace of 100,000 segments (first rows on screen, every row reached by Ctrl+End, and a new
// order that drops the old list), and the storage manager's tree over 65,000 data files.

#include "bench/eventwait.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/storage/freespace.h"
#include "monitor/storage/storage.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/lastrecordfetch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int segmentCount = 100000;
constexpr int datafileCount = 65000;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::atomic<qint64> rowsMade{0};

void segmentRow(qint64 row, oracle::RowStore& into)
{
    ++rowsMade;
    const QString owner = QStringLiteral("OWNER%1").arg(row % 40);
    const QString name = QStringLiteral("SEGMENT_%1").arg(row, 6, 10, QLatin1Char('0'));
    into.appendText(owner);
    into.appendText(name);
    into.appendText(QStringLiteral("%1").arg((segmentCount - row) * 8192));
    into.appendInteger(segmentCount - row);
    into.appendInteger(1 + row % 100);
    into.appendInteger(1048576);
    into.appendInteger(65536);
    into.appendText(row % 3 == 0 ? QStringLiteral("INDEX") : QStringLiteral("TABLE"));
    into.appendText(owner);
    into.appendText(name);
}

struct Monitor {
    Monitor()
    {
        server = oracle::scripted::ScriptedServer::create();
        server->onPattern("from dba_free_space")
            .returns({{"TABLESPACE"}, {"FREESPACE"}}, {{"BIG", "   10,485,760"}, {"SMALL", "        65,536"}});
        server->onPattern("from dba_segments").answers([](const Call&) {
            Response response;
            response.columns = {{"OWNER"}, {"SEGMENT_NAME"}, {"BYTES"}, {"BLOCKS", FieldType::Integer},
                                {"EXTENTS", FieldType::Integer}, {"NEXT_EXTENT", FieldType::Integer},
                                {"INITIAL_EXTENT", FieldType::Integer}, {"SEGMENT_TYPE"}, {"FULL_OWNER"},
                                {"FULL_SEGMENT_NAME"}};
            response.generatedRows = segmentCount;
            response.generator = segmentRow;
            return response;
        });
        server->on("select tablespace_name name from dba_tablespaces order by tablespace_name")
            .returns({{"NAME"}}, {{"BIG"}, {"SMALL"}});
        server->on("select name from v$datafile order by name")
            .generates({{"NAME"}}, datafileCount, [](qint64 row, oracle::RowStore& into) {
                into.appendText(QStringLiteral("/u%1/oradata/PROD/data_%2.dbf").arg(row % 9).arg(row, 5, 10, QLatin1Char('0')));
            });
        server->on("select segment_name name from dba_rollback_segs order by segment_name").returns({{"NAME"}}, {{"SYSTEM"}});
        server->on("select tablespace_name from dba_tablespaces").returns({{"TABLESPACE_NAME"}}, {{"BIG"}, {"SMALL"}});
        oracle::setDefaultDriver(server->driver());
        frame = std::make_unique<TfmMonitor>();
        fmMonitor = frame.get();
        // Past its first activation: no logon dialog.
        frame->prvicNaFormi = false;
        frame->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        frame->resize(1200, 800);
        frame->show();
    }
    ~Monitor()
    {
        frame.reset();
        oracle::setDefaultDriver(nullptr);
    }

    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMonitor> frame;
};

struct FreeSpaceWindow {
    explicit FreeSpaceWindow(Monitor& monitor) : monitor(monitor)
    {
        window = new TfmFreeSpace(*monitor.frame);
        window->showMaximized();
        window->FormActivate();
        answered();
    }
    ~FreeSpaceWindow()
    {
        answered();
        delete window;
    }

    // As a user meets it: the click starts the list in the background, the event loop runs until the
    // answer is shown, then the grid is painted.
    void refresh()
    {
        window->btRefresh->click();
        answered();
        window->dbgSegments->viewport()->repaint();
    }

    // Ctrl+End fetches the rest of the list in slices while the event loop runs; the last row is painted
    // once every row is in.
    void ctrlEnd()
    {
        window->dbgSegments->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(window->dbgSegments, &press);
        if (!bench::eventLoopUntil([this] { return !window->fetchToLast->running(); }))
            throw std::runtime_error("Ctrl+End did not reach the last segment");
        window->dbgSegments->viewport()->repaint();
    }

    void answered()
    {
        if (!bench::eventLoopUntil([&] { return !window->paWait->running(); }))
            throw std::runtime_error("the free-space window did not answer");
    }

    Monitor& monitor;
    TfmFreeSpace* window;
};

// From the click on "Osveži" to the first rows painted in the segment grid.
void BM_FreeSpaceFirstRows(benchmark::State& state)
{
    Monitor monitor;
    FreeSpaceWindow freeSpace(monitor);
    for (auto _ : state) {
        const Clock::time_point clicked = Clock::now();
        freeSpace.refresh();
        const Clock::time_point painted = Clock::now();
        if (freeSpace.window->dbgSegments->dataModel()->rowCount() == 0)
            state.SkipWithError("no segments shown");
        state.SetIterationTime(msBetween(clicked, painted) / 1000.0);
        state.PauseTiming();
        monitor.server->clearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreeSpaceFirstRows)->UseManualTime()->Unit(benchmark::kMillisecond);

// "Osveži", then Ctrl+End: one iteration's time from the click on "Osveži" to the last of the 100,000 rows
// current and painted.
void timeCtrlEnd(benchmark::State& state, Monitor& monitor, FreeSpaceWindow& freeSpace)
{
    const Clock::time_point clicked = Clock::now();
    freeSpace.refresh();
    freeSpace.ctrlEnd();
    const Clock::time_point painted = Clock::now();
    if (freeSpace.window->quSegm->recNo() != segmentCount - 1
        || freeSpace.window->dbgSegments->currentIndex().row() != segmentCount - 1)
        state.SkipWithError("the grid is not on the last segment");
    state.SetIterationTime(msBetween(clicked, painted) / 1000.0);
    state.PauseTiming();
    monitor.server->clearCalls();
    state.ResumeTiming();
}

void BM_FreeSpaceCtrlEnd(benchmark::State& state)
{
    Monitor monitor;
    FreeSpaceWindow freeSpace(monitor);
    for (auto _ : state)
        timeCtrlEnd(state, monitor, freeSpace);
}
BENCHMARK(BM_FreeSpaceCtrlEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first Ctrl+End of a fresh window, as a user meets it: a new window each time.
void BM_FreeSpaceFirstCtrlEnd(benchmark::State& state)
{
    Monitor monitor;
    for (auto _ : state) {
        FreeSpaceWindow freeSpace(monitor);
        timeCtrlEnd(state, monitor, freeSpace);
    }
}
BENCHMARK(BM_FreeSpaceFirstCtrlEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new order while the old list stands on its first rows: from the click on "Osveži" to the new list
// painted; rows_made_per_switch counts the rows the server made, old list and new, so a switch that read
// the old list to its end would show 100,000 more.
void BM_FreeSpaceNewOrder(benchmark::State& state)
{
    Monitor monitor;
    FreeSpaceWindow freeSpace(monitor);
    freeSpace.refresh();
    qint64 made = 0;
    qint64 switches = 0;
    bool bySize = true;
    for (auto _ : state) {
        bySize = !bySize;
        (bySize ? static_cast<QRadioButton*>(freeSpace.window->rbSize) : freeSpace.window->rbName)->setChecked(true);
        const qint64 before = rowsMade;
        freeSpace.refresh();
        made += rowsMade - before;
        ++switches;
        state.PauseTiming();
        monitor.server->clearCalls();
        state.ResumeTiming();
    }
    state.counters["rows_made_per_switch"] = double(made) / double(switches);
}
BENCHMARK(BM_FreeSpaceNewOrder)->Unit(benchmark::kMillisecond);

// The storage manager's tree filled again over 65,000 data files.
void BM_FillTree(benchmark::State& state)
{
    Monitor monitor;
    auto* storage = new TfmStorage(*monitor.frame);
    storage->show();
    storage->tvStorage->expandItem(storage->tnDF);
    if (!bench::eventLoopUntil([&] { return !storage->paWait->running(); }))
        state.SkipWithError("the storage manager did not answer");
    for (auto _ : state) {
        storage->FillTree();
        if (!bench::eventLoopUntil([&] { return !storage->paWait->running(); }))
            state.SkipWithError("the tree was not filled");
        storage->tvStorage->viewport()->repaint();
        if (storage->tnDF->childCount() != datafileCount)
            state.SkipWithError("the tree does not hold every data file");
        state.PauseTiming();
        monitor.server->clearCalls();
        state.ResumeTiming();
    }
    delete storage;
}
BENCHMARK(BM_FillTree)->Unit(benchmark::kMillisecond);

} // namespace
