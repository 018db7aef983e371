// Script files: whatever the reader makes of a file, every statement read is stored, numbered 1 to n without
// gaps and longer than five characters, each notice names a line of the file (or, for a script without
// separators, none), and no statement holds a separator line unless a declared value was put into it.
// Round trip: the statements written back as a script, each followed by a "/" line, in the file's own
// format, read back as the same statements in the same order. And the file streamed from the disk line by
// line (FileLineSource) reads as the same file decoded whole.
// Outside the round trip, because the grammar reads them differently by design, are statements that
//  - hold a comment line ("--" in the first column), which reading drops: a first line that had blanks before
//    its dashes becomes one when the statement is trimmed, and text after "#ENDIF" on its line or a declared
//    value can make one;
//  - begin with "#DECLARE" or "#IF": text after a condition's "#ENDIF" may, and reading it again would take it
//    for a directive;
//  - hold a separator line, which only a declared value put at the start of a line can make;
//  - begin or end with blanks or control characters, which only a declared value put at either end can bring
//    (the reader trims a block before it puts values in), and which reading again trims.
// Conditions hold or fail by the length of their text, so both outcomes and the negated form are reached.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/scripts/scriptreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isSeparatorLine(const QString& line)
{
    for (const QChar c : line) {
        if (c.unicode() > u' ')
            return c == u'/';
    }
    return false;
}

bool holdsSeparatorLine(const QString& statement)
{
    for (const QString& line : statement.split(kCrLf))
        if (isSeparatorLine(line))
            return true;
    return false;
}

// True when the statement written back reads as itself (see above).
bool writesBack(const QString& statement)
{
    if (trimControl(statement) != statement)
        return false;
    if (statement.startsWith(QLatin1StringView("#DECLARE"), Qt::CaseInsensitive)
        || statement.startsWith(QLatin1StringView("#IF"), Qt::CaseInsensitive))
        return false;
    for (const QString& line : statement.split(kCrLf))
        if (line.startsWith(QLatin1StringView("--")) || isSeparatorLine(line))
            return false;
    return true;
}

struct Reading {
    ScriptReadResult result;
    QStringList statements;
};

Reading read(ScriptLineSource& source)
{
    Reading reading;
    ScriptReaderHooks hooks;
    hooks.store = [&](int counter, const QString& statement) {
        fuzz::expect(counter == reading.statements.size() + 1, "statements are numbered without gaps");
        reading.statements.append(statement);
        return QString();
    };
    hooks.conditionHolds = [](const QString& condition) { return condition.size() % 2 == 0; };
    reading.result = readScript(source, hooks);
    return reading;
}

Reading read(const QStringList& lines)
{
    ListLineSource source(lines);
    return read(source);
}

// The bytes as a file, read line by line from the disk.
Reading readFile(const QByteArray& bytes)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile file(path);
    fuzz::expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                 "the script file is written");
    file.close();
    FileLineSource source(path);
    return read(source);
}

bool sameNotices(const QList<ScriptNotice>& a, const QList<ScriptNotice>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ScriptNotice& x, const ScriptNotice& y) { return x.kind == y.kind && x.line == y.line; });
}

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const Reading first = read(text.lines);
    const ScriptReadResult& result = first.result;
    fuzz::expect(result.complete() && result.stored == first.statements.size(), "every statement read is stored");
    for (const ScriptNotice& notice : result.notices)
        fuzz::expect(notice.kind == ScriptNotice::Kind::NoSeparator ? notice.line == 0
                                                                   : notice.line >= 1 && notice.line <= text.lines.size(),
                     "a notice names a line of the file");

    QStringList kept;
    QStringList written;
    for (const QString& statement : first.statements) {
        fuzz::expect(statement.size() > 5, "a stored statement is longer than five characters");
        fuzz::expect(!result.declarations.isEmpty() || !holdsSeparatorLine(statement),
                     "a statement holds no separator line unless a declared value made one");
        if (!writesBack(statement))
            continue;
        kept.append(statement);
        written += statement.split(kCrLf);
        written.append(QStringLiteral("/"));
    }
    const TextList again = TextFile::decode(TextFile::encode(written, text.format));
    fuzz::expect(read(again.lines).statements == kept, "statements written back as a script read back the same");

    const Reading streamed = readFile(bytes);
    fuzz::expect(streamed.statements == first.statements && sameNotices(streamed.result.notices, result.notices),
                 "the file streamed from the disk reads as the same file read whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
