// The structure check over an owner of 10,000 tables on the scripted server: listing them and validating
// every one, each validation a background statement, until the run has ended. Goal: the window answers all
// the while, no event-loop gap over 50 ms (`longest_gap_ms`).

#include "platform/ini/settingsfile.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/valistru.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTables = 10000;

void BM_ValidateAllTables(benchmark::State& state)
{
    using namespace oracle::scripted;
    // The settings live in a temporary folder, so a run neither reads nor changes the user's own.
    QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    SettingsFile::setFolder(folder.path());
    auto server = ScriptedServer::create();
    oracle::setDefaultDriver(server->driver());
    QList<Row> tables;
    for (int table = 0; table < kTables; ++table)
        tables.append(Row{QStringLiteral("TABLE_%1").arg(table, 5, 10, QLatin1Char('0'))});
    server->onPattern("from all_tables where owner=:upor").returns({{"TABLE_NAME"}}, tables);
    server->on("truncate table invalid_rows");
    server->onPattern("VALIDATE STRUCTURE");
    // The table of invalid rows answers empty after each validation, so the run is expected to end
    // clean.
    server->on("select * from invalid_rows").returns({{"OWNER_NAME"}, {"TABLE_NAME"}});
    {
        // The main window lives in an inner block, so it is destroyed before the default driver is
        // taken away.
        TfmMain main;
        fmMain = &main;
        main.osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        main.currOwner = QStringLiteral("VESK");
        qint64 longestGapMs = 0;
        for (auto _ : state) {
            QPointer<TfmValiStru> window = new TfmValiStru(main);
            window->pAuto = true;
            bool ended = false;
            bool clean = false;
            QObject::connect(window, &TfmValiStru::runEnded, [&] {
                ended = true;
                clean = window->outcome().clean;
            });
            window->show();
            QElapsedTimer sinceBeat;
            qint64 gap = 0;
            QTimer heartbeat;
            // A timer of 0 ms fires on each pass of the event loop, so the time between two beats
            // is how long the loop was kept away from it. A statement of 80 ms run on this thread
            // would show as a gap of about 80 ms, over the goal of 50.
            heartbeat.setInterval(0);
            QObject::connect(&heartbeat, &QTimer::timeout, [&] {
                gap = std::max(gap, sinceBeat.elapsed());
                sinceBeat.restart();
            });
            sinceBeat.start();
            heartbeat.start();
            window->tiStartTimer();
            while (!ended)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            heartbeat.stop();
            longestGapMs = std::max(longestGapMs, gap);
            if (!clean)
                state.SkipWithError("the run did not validate every table cleanly");
            // The window is deleted at once, so each iteration starts without the last one's.
            // Should it have deleted itself already, the QPointer is null and the delete does
            // nothing.
            delete window.data();
        }
        state.counters["tables"] = kTables;
        state.counters["longest_gap_ms"] = double(longestGapMs);
        fmMain = nullptr;
    }
    oracle::setDefaultDriver(nullptr);
    SettingsFile::setFolder(QString());
}
BENCHMARK(BM_ValidateAllTables)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
