// Schema renaming of a whole script for a hosted installation (zamenjave with "SKRIPTA"): five passes of the
// word replacement over a 10 MB script in which every line names a schema, the way the script runner passes
// whole scripts through it.

#include "sqleditor/core/shell/texthelpers.h"

#include <benchmark/benchmark.h>

namespace {

// About megabytes * 2^20 characters of script, every line with one or two names to rename.
QString script(int megabytes)
{
    const QString lines[] = {
        QStringLiteral("insert into VESK.PR107PAR (attr_007, val1_107) select attr, val from ruzivi.params_stage;\r\n"),
        QStringLiteral("  where owner='VESK' and object_name like 'PR%' -- owner = 'RUZIVI' in the old release\r\n"),
        QStringLiteral("grant select on vesk.pr107par to PLV;\r\n"),
        QStringLiteral("begin dbms_output.put_line('no schema on this line: ' || to_char(sysdate)); end;\r\n"),
        QStringLiteral("/\r\n"),
    };
    QString text;
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    text.reserve(size + 200);
    for (qsizetype i = 0; text.size() < size; ++i)
        text += lines[i % std::size(lines)];
    return text;
}

void BM_ZamenjaveScript(benchmark::State& state)
{
    const QString text = script(int(state.range(0)));
    for (auto _ : state) {
        const QString renamed = zamenjave(text, QStringLiteral("SKRIPTA"), QStringLiteral("IKOR1"), QStringLiteral("FKOR1"));
        benchmark::DoNotOptimize(renamed.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * int64_t(sizeof(QChar)));
}

} // namespace

BENCHMARK(BM_ZamenjaveScript)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
