// The trace window's viewer and its search: loading a 200 MB formatter output into the read-only viewer, from
// the start until its last line is in, with the longest time the event loop was held meanwhile, and then the
// jump to the last line (Ctrl+End) until it is painted; and finding the trace
// of a process among 200 trace files of 2 MB, each read only up to its process line.

#include "monitor/trace/traceloader.h"
#include "monitor/trace/tracelogic.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr qint64 kOutputBytes = 200LL << 20;

// A formatter output of about 200 MB: statement blocks with their call tables, as the formatter writes them.
QString bigOutput(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("tkprof.prf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block;
    for (int i = 0; i < 40; ++i) {
        block += "select par_id, par_vrednost from vesk.pr107par where par_skupina = :b1 and par_id > "
                 + QByteArray::number(i) + "\n\n"
                 "call     count       cpu    elapsed       disk      query    current        rows\n"
                 "------- ------  -------- ---------- ---------- ---------- ----------  ----------\n"
                 "Parse        1      0.00       0.00          0          0          0           0\n"
                 "Execute     42      0.01       0.01          0          0          0           0\n"
                 "Fetch       84      0.04       0.09         17        336          0         412\n"
                 "********************************************************************************\n";
    }
    for (qint64 written = 0; written < kOutputBytes; written += block.size())
        file.write(block);
    return path;
}

void BM_LoadFormatterOutput(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = bigOutput(dir);
    qint64 longestGapMs = 0;
    qint64 longestHoldMs = 0;
    qint64 endMs = 0;
    for (auto _ : state) {
        // As in the trace window: the loader takes the viewer before it is shown.
        QsciScintilla viewer;
        TraceLoader loader(&viewer);
        viewer.resize(900, 600);
        viewer.show();
        bool finished = false;
        QObject::connect(&loader, &TraceLoader::finished, [&finished] { finished = true; });
        // A heartbeat from the event loop: the longest time between two of its beats is the longest the
        // window could not answer.
        QElapsedTimer sinceBeat;
        qint64 gap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(0);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceBeat.elapsed());
            sinceBeat.restart();
        });
        sinceBeat.start();
        heartbeat.start();
        loader.start(path);
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        heartbeat.stop();
        longestGapMs = std::max(longestGapMs, gap);
        longestHoldMs = std::max(longestHoldMs, loader.longestHoldMs());
        // Then Ctrl+End: the last line painted.
        state.PauseTiming();
        QElapsedTimer end;
        end.start();
        viewer.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QCoreApplication::processEvents();
        viewer.viewport()->repaint();
        endMs = std::max(endMs, end.elapsed());
        state.ResumeTiming();
        if (viewer.lines() < 1000000)
            state.SkipWithError("the output did not reach the viewer");
    }
    state.counters["MB"] = double(kOutputBytes) / (1 << 20);
    state.counters["longest_gap_ms"] = double(longestGapMs);
    state.counters["longest_hold_ms"] = double(longestHoldMs);
    state.counters["to_last_line_painted_ms"] = double(endMs);
}
BENCHMARK(BM_LoadFormatterOutput)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindTraceByPid(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray body(2 << 20, 'x');
    for (int i = 0; i < 200; ++i) {
        QFile file(dir.filePath(QStringLiteral("db1_ora_%1.trc").arg(1000 + i)));
        file.open(QIODevice::WriteOnly);
        file.write("Dump file\nOracle process number: 18\nUnix process pid: " + QByteArray::number(1000 + i) +
                   ", image: oracle@db1\n");
        file.write(body);
    }
    for (auto _ : state) {
        const tracelogic::TraceSearch search = tracelogic::findTraceFiles(dir.path(), QStringLiteral("1150"));
        if (search.matches.size() != 1)
            state.SkipWithError("the trace of process 1150 was not found once");
    }
    state.counters["files"] = 200;
    state.counters["folder_MB"] = 400;
}
BENCHMARK(BM_FindTraceByPid)->Unit(benchmark::kMillisecond);

} // namespace
