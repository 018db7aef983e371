// Script files: whatever the reader makes of a file, every statement read is stored, numbered 1 to n without
// gaps and longer than five characters, and each notice names a line of the file (or, for a script without
// separators, none).
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/scripts/scriptreader.h"

namespace {

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    QStringList statements;
    ScriptReaderHooks hooks;
    hooks.store = [&](int counter, const QString& statement) {
        fuzz::expect(counter == statements.size() + 1, "statements are numbered without gaps");
        statements.append(statement);
        return QString();
    };
    hooks.conditionHolds = [](const QString&) { return true; };
    ListLineSource source(text.lines);
    const ScriptReadResult result = readScript(source, hooks);
    fuzz::expect(result.complete() && result.stored == statements.size(), "every statement read is stored");
    for (const QString& statement : statements)
        fuzz::expect(statement.size() > 5, "a stored statement is longer than five characters");
    for (const ScriptNotice& notice : result.notices)
        fuzz::expect(notice.kind == ScriptNotice::Kind::NoSeparator ? notice.line == 0
                                                                   : notice.line >= 1 && notice.line <= text.lines.size(),
                     "a notice names a line of the file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
