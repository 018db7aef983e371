// The system check report over a dictionary of many tables on the scripted server, which answers at once, so
// the time is the window's own (goal: the report for 10,000 tables built and written in under 1 s):
// - BM_SystemReport: "Start" until both files are written (the tables counted a hundred a statement in the
//   background), for 1,000 and 10,000 tables; `tables_per_s` stays flat when the work is linear.

#include "common/prompts.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/syscheck/syscheck.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A main window logged on to a scripted server with `tables` host-application tables.
class Editor {
public:
    explicit Editor(int tables)
    {
        using namespace oracle::scripted;
        // The test paths, the settings folder and the environment variables are all set before
        // TfmMain is built, so that whatever it looks up while starting leads to test locations
        // and the temporary folder.
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        for (const char* name : {"MIVO_C_DIR", "MIVO_D_DIR", "MIVO_PRENOS_DIR"})
            qputenv(name, QFile::encodeName(folder.path()));
        server = ScriptedServer::create();
        oracle::setDefaultDriver(server->driver());
        server->onPattern("from vesk\\.pr107par where attr_007=:ime").returns({{"VALUE"}}, {{"Tarvelo d.o.o."}});
        server->onPattern("from dba_data_files order by file_name").returns({{"FILE_NAME"}}, {{"/u01/oradata/a.dbf"}});
        // Columns without rows make an empty result: the query succeeds and finds nothing.
        server->onPattern("from v\\$parameter where name=:name").returns({{"VALUE"}});
        // on() takes the statement as plain text, so the dollar sign stands unescaped here, unlike
        // in the patterns.
        server->on("select log_mode from v$database").returns({{"LOG_MODE"}}, {{"ARCHIVELOG"}});
        server->onPattern("from dba_free_space").returns({{"TABLESPACE_NAME"}, {"VELIKOST"}, {"PROSTO"}});
        server->onPattern("from dba_constraints where owner in")
            .returns({{"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_CONSTRAINT_NAME"}});
        server->onPattern("from mivo_util\\.mivo_exs group by script_name").returns({{"SCRIPT_NAME"}});
        QList<Row> rows;
        // Owners alternate: T00000 belongs to RUZIVI, T00001 to VESK. Five padded digits make the
        // order by name the same as the order by number.
        for (int table = 0; table < tables; ++table)
            rows.append({table % 2 ? QStringLiteral("VESK") : QStringLiteral("RUZIVI"),
                         QStringLiteral("T%1").arg(table, 5, 10, QLatin1Char('0'))});
        server->onPattern("from dba_tables where owner in").returns({{"OWNER"}, {"TABLE_NAME"}}, rows);
        server->onPattern("count\\(\\*\\) stevec from").answers([](const Call& call) {
            Response response;
            response.columns = {{"N", oracle::FieldType::Integer}, {"STEVEC", oracle::FieldType::Integer}};
            // A counting statement joins one select per table with "union all", so a hundred
            // tables show 99 joins and get 100 rows; a single table has none and gets one.
            const qsizetype parts = call.sql.count(QStringLiteral("union all")) + 1;
            for (qsizetype part = 0; part < parts; ++part)
                response.rows.append({qint64(part), qint64((part * 7919) % 100000)});
            return response;
        });
        main = std::make_unique<TfmMain>();
        fmMain = main.get();
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
    }
    ~Editor()
    {
        // Objects left to deleteLater go first, while the main window and the driver still exist.
        // The rest undoes process-wide settings, so that the run with the next table count starts
        // from the same state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmMain = nullptr;
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
        for (const char* name : {"MIVO_C_DIR", "MIVO_D_DIR", "MIVO_PRENOS_DIR"})
            qunsetenv(name);
    }

    // Declared first and therefore destroyed last: the folder and the files in it are removed
    // after the other members are gone.
    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
};

void BM_SystemReport(benchmark::State& state)
{
    const int tables = int(state.range(0));
    Editor editor(tables);
    auto* window = new TfmSysCheck(*editor.main);
    window->edShrani->setText(editor.folder.filePath(QStringLiteral("SI")));
    window->edShraniSHR->setText(editor.folder.filePath(QStringLiteral("SH")));
    window->show();
    // Handles what showing the window posted, so that it is not timed with the first report.
    QApplication::processEvents();
    for (auto _ : state) {
        window->btSistem->click();
        // The report goes on after the click returns, and its background answers need the event
        // loop. From the second iteration on, this relies on the click clearing the previous run's
        // finished flag before it returns.
        while (!window->outcome().finished)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!window->outcome().reportWritten)
        state.SkipWithError("the report was not written");
    // The count is taken per iteration and divided by the time: 10,000 tables in half a second
    // give 20,000 a second.
    state.counters["tables_per_s"] = benchmark::Counter(double(tables), benchmark::Counter::kIsIterationInvariantRate);
    // Deleted before the editor leaves scope, because the window was built on its main window.
    delete window;
}
// Wall-clock time, since part of the work is done in the background and this thread's processor
// time would miss it.
BENCHMARK(BM_SystemReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
