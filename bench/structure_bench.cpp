// The structure comparison on a schema of 10,000 tables (200,000 script lines with "#CON", "#IND", "PK_" and
// "SYS_" lines among them), the reference differing in 1% of the tables:
// - BM_CompareStructures/<tables>: the comparison alone, 2,500 to 10,000 tables; `lines_per_s` stays flat when
//   it is linear (the current sections are found through an index built once); `growth_per_text` is the
//   resident growth over the two texts' size (goal: under 4).
// - BM_GenerateSaveLoadCompare: the unattended run through the window's code on the scripted server: the
//   package's lines fetched a batch a round trip, the ".sfg" saved, both scripts loaded and compared, the
//   differences saved (goal: all under 2 s); `round_trips` counts the package's calls.

#include "bench/bigtable.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/compare/cmpstru.h"
#include "sqleditor/utilities/compare/structurecompare.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The structure script of `tables` tables of 20 lines each; `changedEvery` > 0 changes every such table.
QStringList makeScript(int tables, int changedEvery)
{
    QStringList lines;
    lines.reserve(qsizetype(tables) * 20 + 1);
    for (int table = 0; table < tables; ++table) {
        const bool changed = changedEvery > 0 && table % changedEvery == 0;
        lines << QStringLiteral("###TABLE#T%1#USERS").arg(table, 5, 10, QLatin1Char('0'));
        for (int column = 0; column < 13; ++column)
            lines << QStringLiteral("COLUMN_%1 NUMBER(%2)").arg(column).arg(changed && column == 5 ? 12 : 10);
        lines << QStringLiteral("#CON") << QStringLiteral("PK_T%1 UNIQUE").arg(table)
              << QStringLiteral("SYS_C%1 CHECK").arg(table) << QStringLiteral("FK_T%1 R PK_T%2").arg(table).arg(table / 2)
              << QStringLiteral("#IND") << QStringLiteral("IX_T%1 COLUMN_1,COLUMN_2").arg(table);
    }
    lines << QStringLiteral("###END##");
    return lines;
}

qint64 textBytes(const QStringList& lines)
{
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += (line.size() + 2) * 2;
    return bytes;
}

void BM_CompareStructures(benchmark::State& state)
{
    const int tables = int(state.range(0));
    const QStringList reference = makeScript(tables, 100);
    const QStringList current = makeScript(tables, 0);
    const qint64 before = bigtable::residentBytes();
    qint64 growth = 0;
    int differences = 0;
    for (auto _ : state) {
        const structure::CompareResult result = structure::CompareStructures(reference, current, {}, 1000000);
        differences = int(result.entries.size());
        growth = std::max(growth, bigtable::residentBytes() - before);
        benchmark::DoNotOptimize(result.entries.size());
    }
    if (differences != (tables + 99) / 100)
        state.SkipWithError("not every changed table was found");
    state.counters["lines"] = double(reference.size());
    state.counters["lines_per_s"] =
        benchmark::Counter(double(reference.size() + current.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["growth_per_text"] = double(growth) / double(textBytes(reference) + textBytes(current));
}
BENCHMARK(BM_CompareStructures)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A main window logged on to a scripted server whose tool package hands out `lines` as the real block
// gathers them: lines up to about 16,000 characters a call.
class Editor {
public:
    explicit Editor(QStringList structure) : lines(std::move(structure))
    {
        using namespace oracle::scripted;
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = ScriptedServer::create();
        oracle::setDefaultDriver(server->driver());
        server->onPattern("PCKSTRUKTURE.GETALLSTRUCTURE").answers([this](const Call&) {
            at = 0;
            return Response{};
        });
        server->onPattern("PCKSTRUKTURE.GETFROMTABLE").answers([this](const Call&) {
            ++roundTrips;
            Response response;
            QString text;
            QString lengths;
            while (at < lines.size() && text.size() <= 16000) {
                text += lines.at(at);
                lengths += QString::number(lines.at(at).size()) + QLatin1Char(',');
                ++at;
            }
            response.outValues.insert(QStringLiteral("LINES"), text);
            response.outValues.insert(QStringLiteral("LENS"), lengths);
            response.outValues.insert(QStringLiteral("DONE"), at >= lines.size() ? 1 : 0);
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
    QStringList lines;
    qsizetype at = 0;
    int roundTrips = 0;
};

void BM_GenerateSaveLoadCompare(benchmark::State& state)
{
    Editor editor(makeScript(10000, 0));
    const QString reference = editor.folder.filePath(QStringLiteral("reference.sfg"));
    TextFile::save(reference, makeScript(10000, 100));
    TfmCmpStru::RunOutcome outcome;
    for (auto _ : state) {
        editor.roundTrips = 0;
        outcome = {};
        auto* window = new TfmCmpStru(*editor.main);
        window->report = &outcome;
        window->pAuto = true;
        window->edfSource->setText(reference);
        window->edfDest->setText(editor.folder.filePath(QStringLiteral("current.sfg")));
        window->pShraniDir = editor.folder.filePath(QStringLiteral("differences.dfr"));
        window->show();
        window->tiStart->stop();
        window->tiStartTimer();
        while (!outcome.finished)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!outcome.ok || outcome.differences != 100)
        state.SkipWithError("the run did not find the hundred changed tables");
    state.counters["lines"] = double(editor.lines.size());
    state.counters["round_trips"] = double(editor.roundTrips);
}
BENCHMARK(BM_GenerateSaveLoadCompare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
