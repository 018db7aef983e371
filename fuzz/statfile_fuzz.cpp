// Statistics selection files (".sta"): whatever the reader takes from a file, the file written from it (its
// comment and its statistic lines) reads back as the same comment and numbers, and every number read is the
// whole number its line starts with.
#include "fuzz/fuzzsupport.h"

#include "monitor/perf/statfile.h"
#include "platform/text/textfile.h"

namespace {

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const statfile::Selection read = statfile::parse(text.lines);
    QStringList entries;
    for (qsizetype i = 1; i < text.lines.size(); ++i) {
        const QString& line = text.lines.at(i);
        const qint64 number = statfile::entryNumber(line);
        if (number >= 0) {
            entries.append(line);
            fuzz::expect(line.trimmed().startsWith(QString::number(number)) ||
                             line.trimmed().startsWith(QLatin1Char('0')),
                         "a number is read whole from the start of its line");
        }
    }
    fuzz::expect(entries.size() == read.numbers.size(), "every statistic line gives one number");
    for (qint64 number : read.numbers)
        fuzz::expect(number >= 0, "numbers are not negative");

    const QStringList written = statfile::write(read.comment, entries);
    const statfile::Selection again =
        statfile::parse(TextFile::decode(TextFile::encode(written, text.format)).lines);
    fuzz::expect(again.numbers == read.numbers, "the written file holds the same numbers");
    fuzz::expect(again.badLines.isEmpty(), "the written file has only statistic lines");
    fuzz::expect(again.comment == read.comment, "the written file keeps the comment");
    fuzz::expect(statfile::numberList(again.numbers) == statfile::numberList(read.numbers),
                 "the comma list is the same");
    for (qint64 number : read.numbers)
        fuzz::expect(statfile::entryNumber(statfile::entryText(number, QStringLiteral("name"))) == number,
                     "an entry written for a number reads back as it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
