// The host application's log viewer on a month's log of 20 MB and 100,000 entries, handed back by the host
// package in pieces of 32,000 characters (the most a PL/SQL function returns is 32,767):
// - BM_JoinAndParse: joining the pieces and splitting the text into entries, for 25,000 to 100,000 entries;
//   `chars_per_s` stays flat when the work is linear (goal: no fall with size).
// - BM_RefreshShowsLog: the whole "Refresh" of the window on the scripted server, one call per piece, until
//   the entries are in the grid and the window has painted (goal: under 1 s at 100,000 entries).

#include "common/prompts.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/mivolog/logmodel.h"
#include "sqleditor/core/mivolog/logtext.h"
#include "sqleditor/core/mivolog/mivolog.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPieceSize = 32000;

// A log of `entries` entries of about 200 characters each: a header and two or three description lines.
QString makeLog(int entries)
{
    QString text;
    text.reserve(qsizetype(entries) * 210);
    for (int entry = 0; entry < entries; ++entry) {
        const int second = entry % 86400;
        text += QStringLiteral("##%1 %2:%3:%4/USER%5/ACTION%6/trajanje %7 s\r\n")
                    .arg(1 + entry % 28, 2, 10, QLatin1Char('0'))
                    .arg(second / 3600, 2, 10, QLatin1Char('0'))
                    .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                    .arg(entry % 50)
                    .arg(entry % 17)
                    .arg(entry % 900);
        text += QStringLiteral("  statement: update vesk.racuni set status = 'Z' where id = %1\r\n").arg(entry);
        text += QStringLiteral("  rows: %1, waits: lock on RACUNI held by session %2 for a while\r\n")
                    .arg(entry * 7 % 1000)
                    .arg(entry % 400);
        if (entry % 3 == 0)
            text += QStringLiteral("  note: invoicing run of the night batch, nothing to do\r\n");
    }
    return text;
}

void BM_JoinAndParse(benchmark::State& state)
{
    const QString log = makeLog(int(state.range(0)));
    for (auto _ : state) {
        qsizetype at = 0;
        const mivolog::LogReading reading = mivolog::readPieces([&log, &at] {
            if (at >= log.size())
                return QStringLiteral("END");
            const QString piece = log.mid(at, kPieceSize);
            at += kPieceSize;
            return piece;
        });
        const mivolog::ParsedLog parsed(reading.text, QStringLiteral("11"), QStringLiteral("2026"));
        benchmark::DoNotOptimize(parsed.entries().size());
    }
    state.counters["mb"] = double(log.size()) / 1e6;
    state.counters["chars_per_s"] = benchmark::Counter(double(log.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JoinAndParse)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A main window logged on to a scripted server whose host package hands back `log` in pieces.
class Editor {
public:
    explicit Editor(QString log) : text(std::move(log))
    {
        using namespace oracle::scripted;
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = ScriptedServer::create();
        oracle::setDefaultDriver(server->driver());
        server->onPattern("from vesk\\.pr107par").returns({{"VAL1_107"}}, {{"/u01/vesk/log"}});
        server->onPattern("vesk.pckOsnUtil.MIVO_showLog").answers([this](const Call&) {
            Response response;
            if (at >= text.size()) {
                response.outValues.insert(QStringLiteral("RETNIZ"), QStringLiteral("END"));
                at = 0;
            } else {
                response.outValues.insert(QStringLiteral("RETNIZ"), text.mid(at, kPieceSize));
                at += kPieceSize;
            }
            return response;
        });
        main = std::make_unique<TfmMain>();
        fmMain = main.get();
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
    }
    ~Editor()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmMain = nullptr;
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
    QString text;
    qsizetype at = 0;
};

void BM_RefreshShowsLog(benchmark::State& state)
{
    Editor editor(makeLog(int(state.range(0))));
    auto* window = new TfmMivoLog(*editor.main);
    window->resize(760, 520);
    window->show();
    QApplication::processEvents();
    for (auto _ : state) {
        window->btRefresh->click();
        window->sgPrikaz->viewport()->repaint();
        QApplication::processEvents();
    }
    if (window->logModel->rowCount() != state.range(0))
        state.SkipWithError("the grid does not list every entry");
    state.counters["mb"] = double(editor.text.size()) / 1e6;
    state.counters["entries"] = double(window->logModel->rowCount());
    window->close();
}
BENCHMARK(BM_RefreshShowsLog)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
