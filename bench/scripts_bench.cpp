// The script store's reader on a large script file: a generated 100 MB script (statements, PL/SQL blocks,
// comment lines, CR LF line ends and Windows-1250 letters) split into statements with a store that discards
// them. The same cached file counted by `wc -l` gives the yardstick: the counter `vs_wc` is the time of
// `wc -l` divided by the reader's (goal: at least 0.5). `peak_heap_bytes` is the most heap in use above the
// start while reading, sampled as statements arrive; `largest_statement_bytes` the largest statement's text.

#include "sqleditor/core/scripts/scriptreader.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr qint64 kScriptBytes = 100LL * 1000 * 1000;

QString makeScript(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("v900.sql"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk;
    for (int i = 0; i < 200; ++i) {
        chunk += "-- step " + QByteArray::number(i) + "\r\n";
        chunk += "insert into vesk.pr107par (ime, opis) values ('K" + QByteArray::number(i)
                 + "', '\xE8rke \x9A\x9E \x8A\x8E')\r\n/\r\n";
        chunk += "create or replace procedure p" + QByteArray::number(i) + " is\r\nbegin\r\n"
                 "  update t set x = x + 1 where id = " + QByteArray::number(i) + ";\r\n"
                 "  -- indented comment stays\r\nend;\r\n/\r\n";
        chunk += "alter table t" + QByteArray::number(i % 7) + " add (c" + QByteArray::number(i) + " number)\r\n/\r\n";
    }
    qint64 written = 0;
    while (written < kScriptBytes)
        written += file.write(chunk);
    return path;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_SplitScriptFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeScript(dir);
    const qint64 bytes = QFileInfo(path).size();

    double wcSeconds = 0;
    {
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        wc.waitForFinished(-1); // warms the page cache
        const auto start = std::chrono::steady_clock::now();
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        wc.waitForFinished(-1);
        wcSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    qint64 statements = 0;
    size_t peak = 0;
    qsizetype largest = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        const size_t base = heapInUse();
        ScriptReaderHooks hooks;
        hooks.store = [&](int counter, const QString& text) {
            largest = std::max(largest, text.size() * qsizetype(sizeof(QChar)));
            if (counter % 1024 == 0)
                peak = std::max(peak, heapInUse() - std::min(base, heapInUse()));
            return QString();
        };
        const auto start = std::chrono::steady_clock::now();
        FileLineSource source(path);
        const ScriptReadResult result = readScript(source, hooks);
        readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        statements = result.stored;
        benchmark::DoNotOptimize(result.stored);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["statements"] = double(statements);
    state.counters["wc_seconds"] = wcSeconds;
    state.counters["vs_wc"] = wcSeconds / readSeconds;
    state.counters["peak_heap_bytes"] = double(peak);
    state.counters["largest_statement_bytes"] = double(largest);
}
BENCHMARK(BM_SplitScriptFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
