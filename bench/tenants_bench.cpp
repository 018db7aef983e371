// The tenant upkeep's import-log scanner on a generated 200 MB log of the Oracle import program: 10,000
// failed triggers, their lines quoted and long lines split as the import program writes them, nested blocks,
// between pages of other messages (CR LF line ends, Windows-1250 letters). Each rebuilt trigger goes to an
// executor that discards it. The same cached file counted by `wc -l` gives the yardstick: `vs_wc` is the best
// time of `wc -l` divided by the scanner's best (goal: at least 0.5). `peak_heap_bytes` is the most heap in use
// above the start while scanning, sampled as statements arrive in an untimed scan; `largest_statement_bytes`
// the largest statement's text (the memory goal: the peak bounded by it, not by the file).

#include "platform/text/linereader.h"
#include "sqleditor/utilities/tenants/importlog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr qint64 kLogBytes = 200LL * 1000 * 1000;
constexpr int kTriggers = 10000;

QByteArray failedTrigger(int i)
{
    const QByteArray n = QByteArray::number(i);
    QByteArray t = "IMP-00017: following statement failed with ORACLE error 4098:\r\n";
    t += " \"CREATE TRIGGER \"IKOR1\".\"BT" + n + "\" BEFORE INSERT OR UPDATE ON \"IKOR1\".\"PR107PAR\" FOR EACH R\"\r\n";
    t += " \"OW BEGIN\"\r\n";
    t += " \"  IF :NEW.OPIS IS NULL THEN BEGIN :NEW.OPIS := '\xE8rke \x9A\x9E'; END; END IF;\"\r\n";
    for (int line = 0; line < 8; ++line)
        t += " \"  :NEW.C" + QByteArray::number(line) + " := NVL(:NEW.C" + QByteArray::number(line)
             + ", 0) + 1; -- keep the running count of the row in step\"\r\n";
    t += " \"END;\"\r\n";
    t += "IMP-00041: Warning: object created with compilation warnings\r\n";
    return t;
}

QString makeLog(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("IKOR1.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray filler;
    for (int i = 0; i < 40; ++i)
        filler += ". . importing table \"PR" + QByteArray::number(100 + i) + "PAR\"      1234 rows imported\r\n";
    const qint64 perTrigger = kLogBytes / kTriggers;
    qint64 written = 0;
    for (int i = 0; i < kTriggers; ++i) {
        const qint64 target = perTrigger * (i + 1);
        written += file.write(failedTrigger(i));
        while (written < target)
            written += file.write(filler);
    }
    return path;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_ScanImportLog(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeLog(dir);
    const qint64 bytes = QFileInfo(path).size();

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

    size_t peak = 0;
    qsizetype largest = 0;
    {
        const size_t base = heapInUse();
        int count = 0;
        LineReader reader(path);
        tenants::scanImportLog(reader, [&](const tenants::LogStatement& s) {
            largest = std::max(largest, s.text.size() * qsizetype(sizeof(QChar)));
            if (++count % 64 == 0)
                peak = std::max(peak, heapInUse() - std::min(base, heapInUse()));
        });
    }

    int statements = 0;
    qint64 characters = 0;
    double scanSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LineReader reader(path);
        const tenants::ScanEnd end =
            tenants::scanImportLog(reader, [&](const tenants::LogStatement& s) { characters += s.text.size(); });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scanSeconds = scanSeconds == 0 ? seconds : std::min(scanSeconds, seconds);
        statements = end.statements;
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["statements"] = statements;
    state.counters["wc_seconds"] = wcSeconds;
    state.counters["vs_wc"] = wcSeconds / scanSeconds;
    state.counters["peak_heap_bytes"] = double(peak);
    state.counters["largest_statement_bytes"] = double(largest);
}
BENCHMARK(BM_ScanImportLog)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
