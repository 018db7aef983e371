// Structure scripts: any text is read and compared without a crash or a hang; a script whose section headers
// are unique, compared with itself, gives no difference, also after a round trip through the file's bytes.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/compare/structurecompare.h"

#include <QSet>

namespace {

void anyScript(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const QList<structure::SfgSection> sections = structure::parseSfg(text.lines);
    QSet<QString> headers;
    bool unique = true;
    for (const structure::SfgSection& section : sections) {
        fuzz::expect(section.header.startsWith(QLatin1String("###")), "a section starts at a header line");
        unique = unique && !headers.contains(section.header);
        headers.insert(section.header);
    }
    const structure::CompareResult self = structure::CompareStructures(text.lines, text.lines);
    if (unique)
        fuzz::expect(self.entries.isEmpty(), "a script with unique headers equals itself");
    fuzz::expect(self.entries.size() <= structure::kMostDifferences, "no more entries than the limit");
    const QStringList again = TextFile::decode(TextFile::encode(text.lines, text.format)).lines;
    if (unique)
        fuzz::expect(structure::CompareStructures(text.lines, again).entries.isEmpty(),
                     "the script saved and read again equals itself");
    structure::CompareStructures(again, QStringList{});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyScript(fuzz::bytesOf(data, size));
    return 0;
}
