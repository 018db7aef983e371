// The lock window's history page on the lock server's request log, through the real window on the scripted
// server, the rows made on demand by a generator:
// - BM_FirstRows: "Refresh" over 1,000,000 matching rows until the grid shows its first rows; only the read
//   buffer is fetched (goal: within 100 ms of the server's answer).
// - BM_Replay: "List all open Locks" over N connections that each lock a record, every second one releasing
//   it again (N/2 locks left open); `rows_per_s` stays flat when the replay is linear (goal: under 2 s at
//   10,000 connections).
// - BM_PrintableList: "Prepare" of the printable list of 1,000,000 rows (goal: under 5 s); `server_s` is
//   the scripted server's own share, its generator making the rows.

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/lock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <Qsci/qsciscintilla.h>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using oracle::FieldType;
using oracle::scripted::Column;

const QList<Column> kLogColumns = {{"LOCKDATE", FieldType::Date},       {"LOCKMESS"},
                                   {"LOCKRESP"},                        {"DURATIONINSEC", FieldType::Number},
                                   {"LOCKHASH"},                        {"LOCKUSER"},
                                   {"LOCKSEJA", FieldType::Integer},    {"LOCKCONN", FieldType::Integer},
                                   {"LOCKSERI", FieldType::Integer}};

// One request of the log, newest first as the history lists it: `row` counts back from the newest.
void appendRequest(oracle::RowStore& into, qint64 rows, qint64 row, const QString& message, qint64 connection)
{
    const qint64 second = rows - row;
    into.appendDateParts(2024, 3, 1 + int(second / 86400), int(second / 3600 % 24), int(second / 60 % 60), int(second % 60));
    into.appendText(message);
    into.appendText(u"OK");
    into.appendInteger(0);
    into.appendText(QString::number(connection));
    into.appendText(u"SCOTT");
    into.appendInteger(17);
    into.appendInteger(connection);
    into.appendInteger(3);
}

// A main window logged on to a scripted server holding `rows` requests made by `generator`.
class Editor {
public:
    Editor(qint64 rows, oracle::scripted::RowGenerator generator)
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = oracle::scripted::ScriptedServer::create();
        oracle::setDefaultDriver(server->driver());
        server->onPattern("from dba_jobs").returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date},
                                                    {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer}});
        server->onPattern("as LDATE from mivo_util\\.mivo_lock").returns({{"TIME"}, {"LDATE"}}, {{QVariant(), QVariant()}});
        server->onPattern("from vesk\\.mivosemaphor").returns({{"CONN_SEM", FieldType::Integer}});
        server->onPattern("^select /\\*\\+ first_rows \\*/ lockDate,lockMess").generates(kLogColumns, rows, std::move(generator));
        main = std::make_unique<TfmMain>();
        fmMain = main.get();
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        main->connUser = QStringLiteral("SCOTT");
        window = new TfmLock(*main);
        window->resize(900, 600);
        window->show();
        settle();
        window->edLDate->setText(QStringLiteral("01.03.2024"));
    }
    ~Editor()
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmMain = nullptr;
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    void settle()
    {
        while (window->paWait->running() || window->Panel1->tiRefreshJobs->isActive())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
    TfmLock* window = nullptr;
};

constexpr qint64 kMillion = 1'000'000;

void plainRequests(qint64 row, oracle::RowStore& into)
{
    const qint64 connection = row % 500;
    appendRequest(into, kMillion, row,
                  QStringLiteral("Z#LOCK%1#SCOTT#17#ORDERS#%2#").arg(connection).arg(row % 100000), connection);
}

void BM_FirstRows(benchmark::State& state)
{
    Editor editor(kMillion, plainRequests);
    for (auto _ : state) {
        editor.window->btLRefreshClick();
        editor.settle();
        editor.window->dbgLog->viewport()->repaint();
    }
    state.counters["fetched"] = double(editor.window->quLog->recordCount());
    if (editor.window->quLog->recordCount() > editor.window->quLog->readBuffer())
        state.SkipWithError("more than the read buffer was fetched");
}
BENCHMARK(BM_FirstRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Replay(benchmark::State& state)
{
    const qint64 connections = state.range(0);
    // Oldest first: each connection locks its own record, then every second one releases it.
    const qint64 rows = connections + connections / 2;
    Editor editor(rows, [connections, rows](qint64 row, oracle::RowStore& into) {
        const qint64 oldest = rows - 1 - row;
        const bool unlock = oldest >= connections;
        const qint64 connection = unlock ? (oldest - connections) * 2 : oldest;
        appendRequest(into, rows, row,
                      QStringLiteral("%1#LOCK%2#SCOTT#17#ORDERS#%3#").arg(unlock ? u"O" : u"Z").arg(connection).arg(connection),
                      connection);
    });
    editor.window->btLRefreshClick();
    editor.settle();
    for (auto _ : state) {
        editor.window->btListOpenClick();
        editor.settle();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["open_lines"] = double(editor.window->meTmp->lines());
}
BENCHMARK(BM_Replay)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The scripted server's own share of a fetch of `rows` requests: the generator making them into a row store,
// as the driver's fetch does on the worker (the window does none of this).
double serverSeconds(qint64 rows)
{
    QList<oracle::ColumnInfo> columns;
    for (const Column& column : kLogColumns)
        columns.append({column.name, column.type});
    oracle::RowStore store(columns);
    QElapsedTimer timer;
    timer.start();
    for (qint64 row = 0; row < rows; ++row)
        plainRequests(row, store);
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_PrintableList(benchmark::State& state)
{
    Editor editor(kMillion, plainRequests);
    editor.window->btLRefreshClick();
    editor.settle();
    for (auto _ : state) {
        editor.window->spPrintClick();
        editor.settle();
    }
    state.counters["lines"] = double(editor.window->meTmp->lines());
    state.counters["server_s"] = serverSeconds(kMillion);
}
BENCHMARK(BM_PrintableList)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
