// Replacement rule files: whatever rules a file yields are written as lines that read back as the same rules
// and are written again unchanged; rules the file cannot hold are refused by the writer, never mangled.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/replproc/replrules.h"

namespace {

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const replproc::ReplRules read = replproc::readRules(text.lines);
    QStringList written;
    try {
        written = replproc::writeRules(read);
    } catch (const replproc::RulesError&) {
        fuzz::expect(false, "rules read from a file can be written");
    }
    const replproc::ReplRules again =
        replproc::readRules(TextFile::decode(TextFile::encode(written, text.format)).lines);
    fuzz::expect(again == read, "parse(write(x)) == x");
    fuzz::expect(replproc::writeRules(again) == written, "the written file is written back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
