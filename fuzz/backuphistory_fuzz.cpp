// Backup history files (SHRANI.HST): the system check's copy of any history file reads back as the report head
// followed by the file's lines, and is marked failed exactly when the file reports a failed backup.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/syscheck/sysreport.h"

namespace {

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const QStringList head = sysreport::reportHead(QStringLiteral("Tarvelo"), QStringLiteral("Cesta 1"),
                                                   QStringLiteral("Kranj"), QStringLiteral("04 123"));
    const sysreport::HistoryStep step =
        sysreport::historyStep(head, sysreport::HistoryFile{QStringLiteral("/x/SHRANI.HST"), {}}, text.lines);
    fuzz::expect(step.copy == head + text.lines, "the copy is the head and the file's lines");
    fuzz::expect(step.failed == text.lines.join(QLatin1Char('\n')).contains(sysreport::kHistoryFailed),
                 "the copy is marked failed exactly when a backup failed");
    const QStringList again = TextFile::decode(TextFile::encode(step.copy, text.format)).lines;
    fuzz::expect(again == step.copy, "read(write(copy)) == copy");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
