// The script store's reader on a large script file: a generated 100 MB script (statements, PL/SQL blocks,
// comment lines, CR LF line ends and Windows-1250 letters) split into statements with a store that discards
// them. The same cached file counted by `wc -l` gives the yardstick: the counter `vs_wc` is the best time of
// `wc -l` divided by the reader's best (goal: at least 0.5). `peak_heap_bytes` is the most heap in use above the
// start while reading, sampled as statements arrive in an untimed reading; `largest_statement_bytes` the largest
// statement's text.
// Then storing N statements through the store's insert, and running N stored statements with each outcome
// written back (lock, update, commit), on the scripted server: `statements_per_s` (goal: at least 2,000 each)
// and `us_per_statement` (goal: at 100,000 within 1.5 times the figure at 1,000).

#include "platform/oracle/query.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/scripts/scriptreader.h"
#include "sqleditor/core/scripts/scriptsql.h"
#include "sqleditor/core/scripts/statementrunner.h"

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

    // The best of three counts after one that warms the page cache, as the reader's best run is taken:
    // on a loaded machine single runs vary by half.
    double wcSeconds = 0;
    {
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        wc.waitForFinished(-1);
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
            wc.waitForFinished(-1);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            wcSeconds = run == 0 ? seconds : std::min(wcSeconds, seconds);
        }
    }

    // The heap is sampled in a reading of its own, before the timed ones, so that sampling it costs them
    // nothing.
    size_t peak = 0;
    qsizetype largest = 0;
    {
        const size_t base = heapInUse();
        ScriptReaderHooks hooks;
        hooks.store = [&](int counter, const QString& text) {
            largest = std::max(largest, text.size() * qsizetype(sizeof(QChar)));
            if (counter % 1024 == 0)
                peak = std::max(peak, heapInUse() - std::min(base, heapInUse()));
            return QString();
        };
        FileLineSource source(path);
        readScript(source, hooks);
    }

    qint64 statements = 0;
    qint64 characters = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        ScriptReaderHooks hooks;
        hooks.store = [&](int, const QString& text) {
            characters += text.size();
            return QString();
        };
        const auto start = std::chrono::steady_clock::now();
        FileLineSource source(path);
        const ScriptReadResult result = readScript(source, hooks);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        readSeconds = readSeconds == 0 ? seconds : std::min(readSeconds, seconds);
        statements = result.stored;
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["statements"] = double(statements);
    state.counters["wc_seconds"] = wcSeconds;
    state.counters["vs_wc"] = wcSeconds / readSeconds;
    state.counters["peak_heap_bytes"] = double(peak);
    state.counters["largest_statement_bytes"] = double(largest);
}
BENCHMARK(BM_SplitScriptFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void reportRate(benchmark::State& state, qint64 statements, double seconds)
{
    state.counters["statements_per_s"] = double(statements) / seconds;
    state.counters["us_per_statement"] = seconds * 1e6 / double(statements);
}

void BM_StoreStatements(benchmark::State& state)
{
    const qint64 count = state.range(0);
    QStringList lines;
    for (qint64 i = 0; i < count; ++i)
        lines << QStringLiteral("update vesk.t set x = %1 where id = %1").arg(i) << QStringLiteral("/");
    double seconds = 0;
    for (auto _ : state) {
        auto logon = oracle::scripted::logOnScripted();
        logon.server->onPattern("^insert into mivo_util\\.mivo_exs").rowsProcessed(1);
        oracle::Query insert(logon.session.get());
        insert.setSQL(scriptsql::insert(true));
        insert.declareVariable(QStringLiteral("script_name"), oracle::VariableType::String);
        insert.declareVariable(QStringLiteral("script_counter"), oracle::VariableType::Integer);
        insert.declareVariable(QStringLiteral("script_cont"), oracle::VariableType::LongString);
        insert.declareVariable(QStringLiteral("script_owner"), oracle::VariableType::String);
        ScriptReaderHooks hooks;
        hooks.store = [&](int counter, const QString& text) {
            insert.setVariable(QStringLiteral("script_name"), QStringLiteral("V900"));
            insert.setVariable(QStringLiteral("script_counter"), counter);
            insert.setVariable(QStringLiteral("script_cont"), text);
            insert.setVariable(QStringLiteral("script_owner"), QStringLiteral("SCOTT"));
            insert.execute();
            logon.session->commit();
            return QString();
        };
        ListLineSource source(lines);
        const auto start = std::chrono::steady_clock::now();
        const ScriptReadResult result = readScript(source, hooks);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.stored != count)
            state.SkipWithError("not every statement was stored");
    }
    reportRate(state, count, seconds);
}
BENCHMARK(BM_StoreStatements)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RunStatements(benchmark::State& state)
{
    const qint64 count = state.range(0);
    double seconds = 0;
    for (auto _ : state) {
        auto logon = oracle::scripted::logOnScripted();
        logon.server->onPattern("^update vesk\\.t set x").rowsProcessed(1);
        logon.server->onPattern("for update nowait").returns({{"SCRIPT_STAT"}}, {{"N"}});
        logon.server->onPattern("^update mivo_util\\.mivo_exs set script_stat").rowsProcessed(1);
        StatementRunner runner(*logon.session, {QStringLiteral("SCOTT"), QString(), {}, QString()});
        const auto start = std::chrono::steady_clock::now();
        for (qint64 i = 0; i < count; ++i) {
            const StatementOutcome outcome = runner.run(QStringLiteral("update vesk.t set x = %1 where id = %1").arg(i));
            runner.writeBack(QStringLiteral("R%1").arg(i), outcome);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportRate(state, count, seconds);
}
BENCHMARK(BM_RunStatements)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
