// Master-detail files: whatever file the reader accepts is written back as lines that read as the same three
// queries and are written again unchanged; a refused file names the file and a line. Reading never changes
// a query by a line (the closing empty line of a block is not part of its text).
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/querywindows/mdqfile.h"

namespace {

const QString kName = QStringLiteral("fuzz.mdq");

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    MdqDefinitions read;
    try {
        read = readMdq(text.lines, kName);
    } catch (const MdqError& error) {
        fuzz::expect(QString::fromUtf8(error.what()).contains(kName), "a refused file is named");
        return;
    }
    QStringList written;
    try {
        written = writeMdq(read, kName);
    } catch (const MdqError&) {
        fuzz::expect(false, "what was read can be written");
    }
    // Through the bytes of a real file, in the encoding and line ends the original had.
    const MdqDefinitions again = readMdq(TextFile::decode(TextFile::encode(written, text.format)).lines, kName);
    fuzz::expect(again == read, "the written file reads back as the same queries");
    fuzz::expect(writeMdq(again, kName) == written, "the written file is written back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
