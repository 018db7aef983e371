// The monitoring window's sampling and chart: a day of sampling at the fastest rate (a tick every 500 ms,
// 172,800 ticks, driven through the tick handler without waiting) of 20 statistics of each of 1,000 sessions,
// five of them charted, started again each time the window stops at its 1,000th sample, with the resident
// memory at the end against that after the first 1,000 samples; and each chart page drawn offscreen with 20
// and with 1,000 points a page.

#include "bench/bigtable.h"
#include "common/windowwait.h"
#include "monitor/chart/mon.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/widgets/pagedlinechart.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using oracle::FieldType;
using oracle::scripted::Column;

namespace {

constexpr int kSessions = 1000;
constexpr int kStatistics = 20;
constexpr int kCharted = 5;
// A day of ticks at the fastest interval (1, that is 500 ms).
constexpr qint64 kDayOfTicks = 24LL * 60 * 60 * 2;

// The window on a scripted server whose statistics view lists 40 statistics and whose sampling query gives
// 20 values of each of 1,000 sessions, growing from one sample to the next as the server's counters do.
struct Sampler {
    Sampler()
    {
        // A box would wait for a user: each is recorded instead, and the run fails on it.
        NoDisplay::setActive(true);
        NoDisplay::clearRecorded();
        server = oracle::scripted::ScriptedServer::create();
        QList<oracle::scripted::Row> statistics;
        for (int i = 0; i < 2 * kStatistics; ++i)
            statistics.append({i, QStringLiteral("statistic %1").arg(i), 1});
        server->on("select *  from v$sysstat")
            .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}, {"CLASS", FieldType::Integer}}, statistics);
        server->onPattern("from v\\$sesstat").answers([this](const oracle::scripted::Call&) {
            oracle::scripted::Response response;
            response.columns = {{"SID", FieldType::Integer}, {"STATISTIC#", FieldType::Integer},
                                {"VALUE", FieldType::Integer}};
            response.generatedRows = qint64(kSessions) * kStatistics;
            const qint64 tick = ++sampled;
            response.generator = [tick](qint64 row, oracle::RowStore& into) {
                into.appendInteger(row / kStatistics + 1);
                into.appendInteger(2 * (row % kStatistics));
                into.appendInteger(tick * (row % 97 + 1) + row);
            };
            return response;
        });
        // The server pages the window prepares when it opens: no definitions, no jobs.
        const QList<Column> definitions = {{"ROWID", FieldType::RowId}, {"STATNRX0", FieldType::Integer},
                                           {"URARODX0"}, {"URARDOX0"}, {"INTMR_X0", FieldType::Integer},
                                           {"URANODX0"}, {"URANDOX0"}, {"INTMN_X0", FieldType::Integer},
                                           {"JOBNR_X0", FieldType::Integer}, {"NASL__X0", FieldType::Date},
                                           {"STAT__X0"}, {"DNEVI_X0"}};
        server->onPattern("from mivo_util\\.mivo_stat st").returns(definitions);
        server->onPattern("from dba_jobs").returns({{"JOB", FieldType::Integer}, {"BROKEN"},
                                                    {"NEXT_DATE", FieldType::Date}, {"NEXT_SEC"}, {"WHAT"}});
        server->onPattern("\"zacetek\"").returns({{"zacetek"}, {"konec"}, {"stevec", FieldType::Integer}});
        oracle::setDefaultDriver(server->driver());
        frame = std::make_unique<TfmMonitor>();
        fmMonitor = frame.get();
        frame->prvicNaFormi = false; // past its first activation: no logon dialog
        frame->currMonPix = QStringLiteral("20");
        frame->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        frame->resize(1280, 900);
        frame->show();
        window = new TfmMon(*frame);
        window->resize(1200, 800);
        window->show();
        for (int row = 0; row < 2 * kStatistics; row += 2)
            window->sgParamsClick(row, 0);
        window->cbEachSession->setChecked(true);
        window->edIntMin->setText(QStringLiteral("1"));
    }
    ~Sampler()
    {
        delete window;
        frame.reset();
        oracle::setDefaultDriver(nullptr);
    }

    // Start, then five of the sampled statistics charted at `points` a page.
    void startCharting(int points)
    {
        window->btStartClick();
        answered();
        for (int row = 0; row < kCharted; ++row)
            window->sgShowClick(row * 3, 0);
        window->edPix->setText(QString::number(points));
        window->btPaintClick();
        QApplication::processEvents();
    }

    // The sample is taken in the background: the window's thread goes on until its answer.
    void answered()
    {
        while (window->paWait->running())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // One tick as the timer gives it, its sample's answer, then what the window posted meanwhile (its repaint
    // among it); a stopped window is started again, as a user watching for a day does.
    void tick()
    {
        if (!window->sampling())
            window->btStartClick();
        else
            window->tiSessInfoTimer();
        answered();
        QApplication::processEvents();
        if (sampled % 1000 == 0)
            server->clearCalls();
    }

    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMonitor> frame;
    TfmMon* window = nullptr;
    qint64 sampled = 0;
};

void BM_DayOfSampling(benchmark::State& state)
{
    Sampler sampler;
    const qint64 ticks = state.range(0);
    qint64 afterFirstThousand = 0;
    qint64 atEnd = 0;
    qint64 longestTickUs = 0;
    for (auto _ : state) {
        sampler.startCharting(20);
        while (sampler.sampled < samples::kMaxSamples)
            sampler.tick();
        sampler.server->clearCalls();
        afterFirstThousand = bigtable::residentBytes();
        QElapsedTimer tick;
        while (sampler.sampled < ticks) {
            tick.start();
            sampler.tick();
            longestTickUs = std::max(longestTickUs, tick.nsecsElapsed() / 1000);
        }
        sampler.server->clearCalls();
        atEnd = bigtable::residentBytes();
        if (sampler.window->tcMon->pointCount(0) > samples::kMaxSamples)
            state.SkipWithError("the chart holds more points than the window holds samples");
        if (!NoDisplay::recorded().isEmpty())
            state.SkipWithError(qPrintable(NoDisplay::recorded().first()));
    }
    state.counters["ticks"] = double(sampler.sampled);
    state.counters["after_1000_MB"] = double(afterFirstThousand) / (1 << 20);
    state.counters["at_end_MB"] = double(atEnd) / (1 << 20);
    state.counters["growth_pct"] = 100.0 * double(atEnd - afterFirstThousand) / double(afterFirstThousand);
    state.counters["longest_tick_ms"] = double(longestTickUs) / 1000.0;
}
// The day, a tenth of it and three runs of 1,000 samples for quicker looks: each restart of the window is
// one more chance to keep what the last run held.
BENCHMARK(BM_DayOfSampling)
    ->Arg(kDayOfTicks)
    ->Arg(kDayOfTicks / 10)
    ->Arg(3 * samples::kMaxSamples)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Every page of 1,000 samples drawn into an image the size of the chart on screen, as a user paging
// through the chart sees it: the page set, then the chart widget rendered.
void BM_ChartPage(benchmark::State& state)
{
    Sampler sampler;
    const int points = int(state.range(0));
    sampler.startCharting(points);
    while (sampler.sampled < samples::kMaxSamples)
        sampler.tick();
    if (!NoDisplay::recorded().isEmpty())
        state.SkipWithError(qPrintable(NoDisplay::recorded().first()));
    widgets::PagedLineChart& chart = *sampler.window->tcMon;
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 longestPageUs = 0;
    qint64 allPagesUs = 0;
    qint64 pages = 0;
    for (auto _ : state) {
        for (int page = 1; page <= chart.pageCount(); ++page) {
            QElapsedTimer drawn;
            drawn.start();
            chart.setPage(page);
            static_cast<QWidget&>(chart).render(&image);
            const qint64 us = drawn.nsecsElapsed() / 1000;
            longestPageUs = std::max(longestPageUs, us);
            allPagesUs += us;
            ++pages;
        }
    }
    state.counters["pages"] = double(chart.pageCount());
    state.counters["per_page_ms"] = double(allPagesUs) / 1000.0 / double(std::max<qint64>(1, pages));
    state.counters["longest_page_ms"] = double(longestPageUs) / 1000.0;
}
BENCHMARK(BM_ChartPage)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
