// Differences files: entries written after a report head read back equal through the file's bytes. Types are
// the package's object types or single words, names single words, texts any lines without line ends.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/compare/structurecompare.h"

#include <QRegularExpression>

namespace {

QString word(FuzzedDataProvider& input, bool allowEmpty)
{
    QString text = QString::fromUtf8(input.ConsumeRandomLengthString(24));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    text.remove(QChar(0xFEFF));
    if (text.isEmpty() && !allowEmpty)
        text = QStringLiteral("X");
    return text;
}

QString lineText(FuzzedDataProvider& input)
{
    QString text = QString::fromUtf8(input.ConsumeRandomLengthString(60));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QStringList head{QStringLiteral("MIVO REPORT"), lineText(input)};
    QList<structure::StruDifference> entries;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        structure::StruDifference entry;
        const QStringList& types = structure::structureTypes();
        entry.ObjType = input.ConsumeBool() ? types.at(input.ConsumeIntegralInRange<int>(0, int(types.size()) - 1))
                                            : word(input, false);
        entry.ObjName = word(input, true);
        QStringList lines;
        const int lineCount = input.ConsumeIntegralInRange(1, 4);
        for (int j = 0; j < lineCount; ++j)
            lines.append(lineText(input));
        entry.Text = lines.join(QStringLiteral("\r\n"));
        entries.append(entry);
    }
    const QStringList written = structure::differencesFileLines(head, entries);
    const TextList text = TextFile::decode(TextFile::encode(written, TextFormat{}));
    fuzz::expect(text.lines == written, "the file's lines read back as written");
    fuzz::expect(structure::readDifferencesFile(text.lines, int(head.size())) == entries,
                 "the entries read back equal");
    return 0;
}
