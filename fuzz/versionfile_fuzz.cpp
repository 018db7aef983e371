// Version files: the objects of any file read are written back as lines that read as the same objects and are
// written again unchanged; a line that cannot be read is reported with its number and a reason, never
// dropped; a file with no object at all is refused by name.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/versioncheck/versionfile.h"

namespace {

const QString kName = QStringLiteral("fuzz.VER");

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    VersionFile read;
    try {
        read = readVersionFile(text.lines, kName);
    } catch (const VersionFileError& error) {
        fuzz::expect(QString::fromUtf8(error.what()).contains(kName), "a refused file is named");
        return;
    }
    qsizetype filled = 0;
    for (const QString& line : text.lines)
        filled += line.trimmed().isEmpty() ? 0 : 1;
    fuzz::expect(read.lines.size() + read.bad.size() == filled, "every line that is not blank is an object or reported");
    for (const BadVersionLine& bad : read.bad)
        fuzz::expect(bad.line >= 1 && bad.line <= text.lines.size() && !bad.reason.isEmpty(),
                     "a line that cannot be read is named and explained");
    if (read.lines.isEmpty())
        return;
    QStringList written;
    try {
        written = writeVersionFile(read.lines, kName);
    } catch (const VersionFileError&) {
        fuzz::expect(false, "objects that were read can be written");
    }
    const VersionFile again = readVersionFile(TextFile::decode(TextFile::encode(written, text.format)).lines, kName);
    fuzz::expect(again.bad.isEmpty() && again.lines == read.lines, "the written file reads back as the same objects");
    fuzz::expect(writeVersionFile(again.lines, kName) == written, "the written file is written back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
