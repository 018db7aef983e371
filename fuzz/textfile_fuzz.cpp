// Text lists in files and the Windows-1250 code page: whatever is read is written back as the same lines.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "platform/text/windows1250.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Any bytes: the lines read, written in the format they were read in, read again as the same lines.
void readWriteRead(const QByteArray& bytes)
{
    const TextList list = TextFile::decode(bytes);
    TextFormat written;
    const TextList again = TextFile::decode(TextFile::encode(list.lines, list.format, &written));
    fuzz::expect(again.lines == list.lines, "a file written as it was read reads back as the same lines");
    fuzz::expect(again.format == written, "a file reads back in the format it was written in");
}

// Any bytes survive Windows-1250 decoding and encoding, the five undefined byte values included.
void windows1250Bytes(const QByteArray& bytes)
{
    bool exact = false;
    fuzz::expect(Windows1250::encode(Windows1250::decode(bytes), &exact) == bytes && exact,
                 "Windows-1250 bytes decoded and encoded again stay the same");
}

// Any lines (without lone surrogates, which no file carries) written in any format read back the same.
void writeRead(FuzzedDataProvider& provider)
{
    static const QString lineEnds[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
    TextFormat format;
    format.encoding = provider.ConsumeBool() ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    format.byteOrderMark = format.encoding == TextEncoding::Utf8 && provider.ConsumeBool();
    format.lineEnd = lineEnds[provider.ConsumeIntegralInRange(0, 2)];
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QString text = fuzz::withoutLoneSurrogates(fuzz::utf16Of(provider.ConsumeRemainingBytesAsString()));
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(breaks);

    TextFormat written;
    const TextList read = TextFile::decode(TextFile::encode(lines, format, &written));
    fuzz::expect(read.lines == lines, "lines written in any format read back the same");
    // Plain ASCII without a byte-order mark is the same text in either encoding and reads as Windows-1250.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    fuzz::expect(read.format.byteOrderMark == written.byteOrderMark
                     && (read.format.encoding == written.encoding || (ascii && !written.byteOrderMark)),
                 "lines read back in the encoding they were written in");
    fuzz::expect(lines.isEmpty() || read.format.lineEnd == format.lineEnd, "lines read back with their line end");
    fuzz::expect(read.format.encoding == TextEncoding::Utf8 || Windows1250::canEncode(text),
                 "only text that Windows-1250 carries stays Windows-1250");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    readWriteRead(bytes);
    windows1250Bytes(bytes);
    FuzzedDataProvider provider(data, size);
    writeRead(provider);
    return 0;
}
