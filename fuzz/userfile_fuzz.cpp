// User import files: whatever file the reader accepts, its canonical form (the writer's) reads back as the
// same users, roles and tablespaces and is written again unchanged: write(read(x)) is a fixed point. A refused
// file names a line of the file (or the file as a whole) and says why.
#include "fuzz/fuzzsupport.h"

#include "monitor/users/userfile.h"
#include "platform/text/textfile.h"

namespace {

// The file without the line numbers, which the canonical form renumbers.
userfile::ImportFile unnumbered(userfile::ImportFile file)
{
    for (userfile::ImportUser& user : file.users)
        user.line = 0;
    return file;
}

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const userfile::ReadResult read = userfile::read(text.lines);
    if (!read.file) {
        fuzz::expect(read.problem.line >= 0 && read.problem.line <= text.lines.size(),
                     "a refused file names one of its lines");
        fuzz::expect(!read.problem.text.isEmpty(), "a refused file says why");
        return;
    }
    const QStringList canonical = userfile::write(*read.file);
    // Through the bytes of a real file, in the encoding and line ends the original had.
    const userfile::ReadResult again =
        userfile::read(TextFile::decode(TextFile::encode(canonical, text.format)).lines);
    fuzz::expect(again.file.has_value(), "the canonical form of an accepted file is accepted");
    fuzz::expect(unnumbered(*again.file) == unnumbered(*read.file), "the canonical form holds the same users");
    fuzz::expect(userfile::write(*again.file) == canonical, "the canonical form is written back unchanged");
    for (const userfile::ImportUser& user : read.file->users)
        fuzz::expect(!user.name.isEmpty() && !user.password.contains(u'"'), "accepted users can be sent");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
