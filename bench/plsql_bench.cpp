// The PL/SQL editor on a large script: a generated package source of 17.6 MB (200,000 lines in 2,000 blocks,
// every tenth block a trigger) loaded from its file into the editor, cut into blocks, compiled on the scripted
// server, and the compile errors stepped through. The error query answers 1,000 rows for a block; the editor
// keeps the first 100.

#include "platform/ini/settingsfile.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/plsql/compileblocks.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

namespace {

constexpr int kBlocks = 2000;
constexpr int kLinesPerBlock = 100;
constexpr int kErrorRows = 1000;

// 2,000 blocks of 100 lines (the separator line included), about 100 characters a line.
QStringList packageSource()
{
    QStringList lines;
    lines.reserve(kBlocks * kLinesPerBlock);
    const QString filler = QStringLiteral("  v_total := v_total + nvl(p_amount, 0) * 1.22; -- %1 ") + QString(44, QLatin1Char('.'));
    for (int block = 0; block < kBlocks; ++block) {
        const bool trigger = block % 10 == 9;
        if (trigger) {
            lines.append(QStringLiteral("create or replace trigger vesk.trg_%1").arg(block));
            lines.append(QStringLiteral("before insert on vesk.orders for each row"));
        } else {
            lines.append(QStringLiteral("create or replace procedure vesk.proc_%1 (p_amount number) is").arg(block));
            lines.append(QStringLiteral("  v_total number := 0;"));
        }
        lines.append(QStringLiteral("begin"));
        for (int i = 3; i < kLinesPerBlock - 2; ++i)
            lines.append(i % 25 == 0 ? QString() : filler.arg(i));
        lines.append(QStringLiteral("end;"));
        lines.append(QStringLiteral("/"));
    }
    return lines;
}

// A main window logged on to a scripted server that accepts every block and answers the error query with
// 1,000 rows of one object.
struct EditorOnServer {
    EditorOnServer()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = oracle::scripted::ScriptedServer::create();
        server->setUnmatchedHandler([](const QString&) {});
        oracle::setDefaultDriver(server->driver());
        server->on("select  sysdate cas from dual")
            .returns({{"CAS", FieldType::Date}}, {{QDateTime(QDate(2026, 12, 12), QTime(10, 0))}});
        server->onPattern("^create or replace");
        server->onPattern("from all_errors e,all_objects o").answers([](const Call&) {
            Response response;
            response.columns = {{"OBJECT"}, {"LINE", FieldType::Integer}, {"POSITION", FieldType::Integer}, {"TEXT"},
                                {"LAST_DDL_TIME", FieldType::Date}};
            const QDateTime ddl(QDate(2026, 12, 12), QTime(10, 0, 1));
            for (int i = 0; i < kErrorRows; ++i)
                response.rows.append({QStringLiteral("PROC_0"), 1 + i % 90, 3,
                                      QStringLiteral("PLS-00201: identifier 'X' must be declared"), ddl});
            return response;
        });
        main = std::make_unique<TfmMain>();
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        main->connUser = QStringLiteral("SCOTT");
        window = new TfmEditPL(*main);
        window->setHistoryPath(folder.filePath(QStringLiteral("PL_SQL.INI")));
        window->show();
    }
    ~EditorOnServer()
    {
        window->mePLSQL->clear();
        window->currCont.clear();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
    TfmEditPL* window = nullptr;
};

const QStringList& source()
{
    static const QStringList lines = packageSource();
    return lines;
}

void BM_LoadFile(benchmark::State& state)
{
    EditorOnServer editor;
    const QString path = editor.folder.filePath(QStringLiteral("big.sql"));
    TextFile::save(path, source());
    for (auto _ : state) {
        editor.window->naloziFile(path);
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.window->mePLSQL->lines());
    }
    state.counters["megabytes"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor's text cut into blocks, as the compile does.
void BM_Split(benchmark::State& state)
{
    const QString text = source().join(QLatin1Char('\n'));
    for (auto _ : state) {
        const QList<CompileBlock> blocks = splitBlocks(QStringView(text));
        benchmark::DoNotOptimize(blocks.size());
    }
}
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);

// One block compiled: the server time, the block, the 1,000 error rows read and the kept ones placed.
void BM_CompileErrorRows(benchmark::State& state)
{
    EditorOnServer editor;
    editor.window->mePLSQL->setText(source().mid(0, kLinesPerBlock - 1).join(QLatin1Char('\n')));
    for (auto _ : state) {
        editor.window->spCompileClick();
        benchmark::DoNotOptimize(editor.window->compileErrors().count());
    }
    state.counters["kept"] = editor.window->compileErrors().count();
}
BENCHMARK(BM_CompileErrorRows)->Unit(benchmark::kMillisecond);

// The whole 2,000-block text compiled on the scripted server.
void BM_CompileAll(benchmark::State& state)
{
    EditorOnServer editor;
    editor.window->mePLSQL->setText(source().join(QLatin1Char('\n')));
    for (auto _ : state) {
        editor.window->spCompileClick();
        benchmark::DoNotOptimize(editor.window->compileErrors().count());
    }
}
BENCHMARK(BM_CompileAll)->Unit(benchmark::kMillisecond)->Iterations(1);

// Next in the error panel of the compiled 200,000-line text: the caret put on the error's line.
void BM_NextError(benchmark::State& state)
{
    EditorOnServer editor;
    editor.window->mePLSQL->setText(source().join(QLatin1Char('\n')));
    editor.window->spCompileClick();
    for (auto _ : state) {
        editor.window->showError(editor.window->compileErrors().canGoOn() ? 1 : -99);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_NextError)->Unit(benchmark::kMicrosecond);

} // namespace
