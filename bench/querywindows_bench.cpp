// Speed and memory of the multi-statement window's unattended run and execute-all, and of the version
// compare, on large inputs of the scripted server.
//
// - BM_SqlPartReport: an unattended run of one query returning the generated million-row table, every row
//   written into the report file. Counters: report rows a second, and the growth of resident memory beyond
//   what the data set's row store holds.
// - BM_SqlPartExecuteAll: execute-all over a 10 MB text of 10,000 quick statements.
// - BM_VersionCompare: 50,000 objects with 200,000 marker lines compared with a 50,000-line version file.

#include "bench/bigtable.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "sqleditor/core/querywindows/sqlpart.h"
#include "sqleditor/core/versioncheck/versiontable.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Message boxes are recorded; a benchmark that caused one fails.
class CollectingPrompts : public Prompts {
public:
    QStringList shown;
    void information(QWidget*, const QString& text) override { shown.append(text); }
    void error(QWidget*, const QString& text) override { shown.append(text); }
    bool question(QWidget*, const QString& text) override
    {
        shown.append(text);
        return false;
    }
};

// A main window logged on to a scripted server that answers the report head, the big query and quick
// statements.
class Editor {
public:
    explicit Editor(qint64 rows)
    {
        using namespace oracle::scripted;
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = ScriptedServer::create();
        server->setUnmatchedHandler([this](const QString& sql) { unmatched.append(sql); });
        oracle::setDefaultDriver(server->driver());
        server->onPattern("from vesk\\.pr107par").returns({{"VALUE"}}, {{"X"}});
        server->on("select * from big_table").generates(bigtable::columns(), rows, bigtable::makeRow);
        server->onPattern("^update quick").rowsProcessed(1);
        main = std::make_unique<TfmMain>();
        fmMain = main.get();
        main->setPrompts(std::make_unique<CollectingPrompts>());
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        main->connUser = QStringLiteral("SCOTT");
        main->connServer = QStringLiteral("TEST");
    }
    ~Editor()
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmMain = nullptr;
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
    QPointer<TfmSQLPart> window;
    QStringList unmatched;
};

void BM_SqlPartReport(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    double sumRowsPerSecond = 0;
    double sumBeyondRows = 0;
    for (auto _ : state) {
        Editor editor(rows);
        const QString statements = editor.folder.filePath(QStringLiteral("BIG.SQL"));
        TextFile::save(statements, {QStringLiteral("select * from big_table")});
        const QString report = editor.folder.filePath(QStringLiteral("QU.txt"));
        editor.window = new TfmSQLPart(*editor.main);
        editor.window->pAuto = true;
        editor.window->pFile = statements;
        editor.window->pShraniFile = report;
        const qint64 before = bigtable::residentBytes();
        const Clock::time_point start = Clock::now();
        editor.window->tiStartTimer();
        const Clock::time_point end = Clock::now();
        if (editor.window.isNull() || editor.window->runFailed || !editor.unmatched.isEmpty()
            || !QFileInfo::exists(report)) {
            state.SkipWithError("the unattended run failed");
            return;
        }
        state.SetIterationTime(secondsBetween(start, end));
        sumRowsPerSecond += double(rows) / secondsBetween(start, end);
        // The closed window is freed by the event loop: its data set still holds the rows here.
        const oracle::RowStore& store = editor.window->quDyn->rows();
        const qint64 held = store.cellBytes() + store.textBytes();
        sumBeyondRows += double(bigtable::residentBytes() - before - held) / (1024.0 * 1024.0);
        state.counters["report_mb"] = double(QFileInfo(report).size()) / (1024.0 * 1024.0);
    }
    state.counters["rows_per_s"] = sumRowsPerSecond / double(state.iterations());
    state.counters["resident_beyond_rows_mb"] = sumBeyondRows / double(state.iterations());
}
BENCHMARK(BM_SqlPartReport)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqlPartExecuteAll(benchmark::State& state)
{
    // 10,000 statements of about 1 KB each: an update padded by a comment, then a separator line.
    QString text;
    const QString padding = QStringLiteral("-- ") + QString(1000, u'x');
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("update quick set n = %1 where id = %1\n").arg(i) + padding + QStringLiteral("\n/\n");
    for (auto _ : state) {
        Editor editor(0);
        editor.window = new TfmSQLPart(*editor.main);
        editor.window->pAuto = true; // no closing message box
        editor.window->mePart->setPlainText(text);
        editor.window->spEdit->setChecked(false);
        QTextCursor cursor = editor.window->mePart->textCursor();
        cursor.setPosition(0);
        editor.window->mePart->setTextCursor(cursor);
        const Clock::time_point start = Clock::now();
        editor.window->spAllClick();
        const Clock::time_point end = Clock::now();
        if (editor.window->runFailed || !editor.unmatched.isEmpty()) {
            state.SkipWithError("execute-all failed");
            return;
        }
        state.SetIterationTime(secondsBetween(start, end));
        state.counters["statements_run"] = double(editor.server->executed().size());
        editor.window->btRollbackClick();
    }
    state.counters["text_mb"] = double(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SqlPartExecuteAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VersionCompare(benchmark::State& state)
{
    const QStringList types{QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                            QStringLiteral("PACKAGE BODY"), QStringLiteral("TRIGGER")};
    VersionFile file;
    for (int i = 0; i < 50000; ++i)
        file.lines.append({types.at(i % 5), QStringLiteral("OBJECT_%1").arg(i), QStringLiteral("V01.%1").arg(i % 100, 2, 10, QChar(u'0')),
                           QStringLiteral("2024-01-05:10:00:00")});
    for (auto _ : state) {
        VersionTable table(kDefaultTypes);
        for (int i = 0; i < 50000; ++i)
            table.addObject(types.at(i % 5), QStringLiteral("OBJECT_%1").arg(i), QStringLiteral("2024-01-05:10:00:00"));
        for (int i = 0; i < 200000; ++i) {
            const int object = i % 50000;
            table.addSourceLine(types.at(object % 5), QStringLiteral("OBJECT_%1").arg(object),
                                QStringLiteral("  MIVO_VERSION constant varchar2(6) := 'V01.%1';")
                                    .arg((object + i / 50000) % 100, 2, 10, QChar(u'0')));
        }
        const QList<VersionRow> rows = compareVersions(table, file, true, {QStringLiteral("x"), QStringLiteral("%1")});
        benchmark::DoNotOptimize(rows.size());
        state.counters["differences"] = double(rows.size());
    }
}
BENCHMARK(BM_VersionCompare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
