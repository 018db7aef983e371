// The user's comments file: whatever file is shown in the memo and saved unchanged reads back as the same
// memo, and keeps its encoding and line ends.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/records/recordslogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TextList file = TextFile::decode(fuzz::bytesOf(data, size));
    const QString memo = records::memoText(file.lines);
    TextFormat written;
    const TextList saved = TextFile::decode(TextFile::encode(records::commentLines(memo), file.format, &written));
    fuzz::expect(records::memoText(saved.lines) == memo, "a memo saved unchanged reads back the same");
    fuzz::expect(saved.lines.isEmpty() || written.lineEnd == file.format.lineEnd,
                 "a memo is saved with the line ends its file had");
    return 0;
}
