// The refresh block builder: blocks for 1,000 tables of 50 columns with every option, and one table's block
// by its number of columns (the growth should be linear). The refresh window while the pipe delivers 10,000
// progress messages and 1,000 row errors: the longest event-loop pause and how long after the last message the
// final counts show.

#include "sqleditor/utilities/refresh/refresh.h"
#include "sqleditor/utilities/refresh/refreshblock.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <mutex>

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

// The pipe's messages as the block of a 1,000,000-row table sends them: progress every 100 rows, a row error
// every 10th message, the end.
QStringList pipeMessages()
{
    QStringList messages{QString()};
    for (int i = 1; i <= 10000; ++i) {
        messages << QStringLiteral(" ?S%1?U%2?I%3?").arg(i * 100).arg(i * 40).arg(i * 10);
        if (i % 10 == 0)
            messages << QStringLiteral("# ?+%1  ROW%1\r\n    ORA-00001: unique constraint (SHOP.PK) violated?").arg(i);
    }
    messages << QStringLiteral("#/?S1000000?U400000?I100000?D0?");
    return messages;
}

void BM_WindowDrainsTheRefreshPipe(benchmark::State& state)
{
    using oracle::scripted::Call;
    using oracle::scripted::Response;
    EditorFixture fixture;
    fixture.scriptLogon();
    auto& server = *fixture.server;
    server.on("select username from all_users order by userName").returns({{"USERNAME"}}, {{"SHOP"}});
    server.on("select db_link from user_db_links").returns({{"DB_LINK"}});
    server.onPattern("from all_tab_columns where owner= :upor and table_name=:tabela order by column_id")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"ID", "NUMBER"}, {"NAME", "VARCHAR2"}});
    server.onPattern("constraint_type='P'").returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"ID", "NUMBER"}});
    // The pipe: the block fills it as it runs; each read hands out one message, the time of the last is kept.
    std::mutex mutex;
    std::deque<QString> pipe;
    QElapsedTimer clock;
    std::atomic<qint64> lastDelivered{-1};
    server.onPattern("readPipe\\('REFRESH'").answers([&](const Call&) {
        Response response;
        std::lock_guard guard(mutex);
        if (!pipe.empty()) {
            response.outValues.insert(QStringLiteral("OUTNIZ"), pipe.front());
            pipe.pop_front();
            if (pipe.empty())
                lastDelivered = clock.elapsed();
        }
        return response;
    });
    const QStringList messages = pipeMessages();
    server.onPattern("^DECLARE").answers([&](const Call&) {
        for (qsizetype i = 0; i < messages.size(); i += 100) {
            {
                std::lock_guard guard(mutex);
                for (const QString& message : messages.mid(i, 100))
                    pipe.push_back(message);
            }
            QThread::msleep(1);
        }
        Response response;
        response.transaction = true; // its rows wait for Commit or Rollback
        return response;
    });
    TfmMain main;
    main.setPrompts(std::make_unique<RecordingPrompts>());
    main.osOracle->logOn(QStringLiteral("SHOP"), QStringLiteral("SHOP"), QStringLiteral("TEST"));

    for (auto _ : state) {
        QPointer<TfmRefresh> window = new TfmRefresh(main);
        window->show();
        fixtures::processEventsUntil([&] { return !window->busy(); });
        window->cbUserSource->setEditText(QStringLiteral("SHOP"));
        window->cbTableSource->setEditText(QStringLiteral("ITEMS"));
        window->cbUserDest->setEditText(QStringLiteral("SHOP"));
        window->cbTableDest->setEditText(QStringLiteral("ITEMS_COPY"));
        window->loadColumns();
        fixtures::processEventsUntil([&] { return !window->busy(); });

        lastDelivered = -1;
        clock.start();
        qint64 longestGap = 0;
        qint64 previous = 0;
        qint64 finalShown = -1;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - previous);
            previous = now;
            if (finalShown < 0 && window->laDeleted->text() == QLatin1String("0")) // set by the end message only
                finalShown = now;
        });
        tick.start();
        window->btRefreshClick();
        fixtures::processEventsUntil([&] { return !window->running(); }, std::chrono::seconds(60));
        tick.stop();
        state.counters["longest_gap_ms"] = double(longestGap);
        state.counters["final_after_last_ms"] = double(finalShown - lastDelivered);
        state.counters["run_ms"] = double(clock.elapsed());
        state.counters["errors_shown"] = double(window->meErr->blockCount());
        window->btRollbackClick();
        fixtures::processEventsUntil([&] { return !window->busy(); });
        delete window.data();
    }
}
BENCHMARK(BM_WindowDrainsTheRefreshPipe)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
