/*
 * Cuts PL/SQL editor text into blocks for compiling and maps the server's errors back to editor
 * lines. cutBlocks leaves out separators and blank lines but records where each kept line stood;
 * CompileErrors looks up server lines in that record. For each block the caller runs startBlock,
 * then passes rows to take until it returns false. Only the block's address is kept, so the block
 * must stay in place meanwhile.
 */
#include "sqleditor/core/plsql/compileblocks.h"

#include "sqleditor/core/shell/texthelpers.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool endsBlock(QStringView line)
{
    return line.startsWith(u'/') && !line.startsWith(u"/*");
}

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

bool isAscii(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// True when the line, upper-cased, holds word (upper-case ASCII). A line of plain ASCII is searched as it is;
// any other is upper-cased first, since characters such as "ı" or "ß" become ASCII letters only then.
bool upperHolds(QStringView line, QLatin1String word)
{
    if (!isAscii(line))
        return line.toString().toUpper().contains(word);
    const qsizetype length = word.size();
    // Finds the word inside longer ones too: "v_beginning" holds BEGIN. Only the line's letters
    // are raised, so word must already be upper case.
    for (qsizetype at = 0; at + length <= line.size(); ++at) {
        qsizetype matched = 0;
        while (matched < length) {
            const char16_t c = line.at(at + matched).unicode();
            const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
            if (upper != char16_t(word.at(matched).unicode()))
                break;
            ++matched;
        }
        if (matched == length)
            return true;
    }
    return false;
}

// Calls take(line) for each line of an editor text: split at LF, a CR before it dropped.
template <typename Take>
void forEachEditorLine(QStringView text, Take take)
{
    // A final LF starts one more, empty line: "a\r\nb\n" gives "a", "b" and "". An empty text
    // gives one empty line.
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        QStringView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        take(line);
        if (end < 0)
            return;
        start = end + 1;
    }
}

// Cuts lines into blocks; forEachLine(add) calls add(line) for each line in order.
template <typename ForEachLine>
QList<CompileBlock> cutBlocks(ForEachLine forEachLine)
{
    QList<CompileBlock> blocks;
    CompileBlock block;
    bool trigger = false;
    bool beginFound = false;
    const auto finish = [&](int nextBase) {
        if (!block.editorLines.isEmpty()) {
            block.text = f_venPodpicje(block.text);
            blocks.append(std::move(block));
        }
        block = CompileBlock();
        block.base = nextBase;
        trigger = false;
        beginFound = false;
    };
    int i = 0;
    forEachLine([&](QStringView line) {
        // Counts separators and blank lines too, so the index remains the editor's line number.
        const int index = i++;
        if (endsBlock(line)) {
            finish(index + 1);
            return;
        }
        if (isBlank(line))
            return;
        if (upperHolds(line, QLatin1String("TRIGGER")))
            trigger = true;
        if (trigger && !beginFound && upperHolds(line, QLatin1String("BEGIN"))) {
            block.triggerOffset = int(block.editorLines.size());
            beginFound = true;
        }
        block.text += line;
        block.text += kCrLf;
        block.editorLines.append(index);
    });
    // The last block needs no "/" line to end it.
    finish(i);
    return blocks;
}

} // namespace

QList<CompileBlock> splitBlocks(const QStringList& lines)
{
    return cutBlocks([&](const auto& add) {
        for (const QString& line : lines)
            add(QStringView(line));
    });
}

QList<CompileBlock> splitBlocks(QStringView text)
{
    return cutBlocks([&](const auto& add) { forEachEditorLine(text, add); });
}

QStringList editorLines(QStringView text)
{
    QStringList lines;
    forEachEditorLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QStringList firstEditorLines(QStringView text, int count)
{
    if (count <= 0)
        return {};
    // Starting at -1 makes the first search begin at 0. For "a\nb\nc" and count 2, end becomes 1,
    // then 3; the cut before that LF avoids an extra empty line.
    qsizetype end = -1;
    for (int line = 0; line < count; ++line) {
        end = text.indexOf(u'\n', end + 1);
        if (end < 0)
            return editorLines(text);
    }
    return editorLines(text.left(end));
}

QString lastnik(const QStringList& lines, const QString& connUser)
{
    for (int i = 0; i < std::min<qsizetype>(2, lines.size()); ++i) {
        const qsizetype dot = lines.at(i).indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString before = lines.at(i).left(dot);
        qsizetype blank = before.size() - 1;
        while (blank >= 0 && !before.at(blank).isSpace())
            --blank;
        QString owner = before.mid(blank + 1).left(100);
        // The length test keeps a lone quote from counting as a quoted name.
        if (owner.size() >= 2 && owner.startsWith(QLatin1Char('"')) && owner.endsWith(QLatin1Char('"')))
            owner = owner.mid(1, owner.size() - 2);
        else
            owner = owner.toUpper();
        // The first line with a dot decides: if a blank stands right before the dot, connUser is
        // returned without trying the next line.
        return owner.isEmpty() ? connUser.toUpper() : owner;
    }
    return connUser.toUpper();
}

void CompileErrors::clear()
{
    errors_.clear();
    current_ = 1;
    block_ = nullptr;
}

void CompileErrors::startBlock(const CompileBlock& block)
{
    // Errors of earlier blocks stay in the list; only clear empties it.
    block_ = &block;
    started_ = false;
    current_ = 1;
}

bool CompileErrors::take(const ErrorRow& row)
{
    if (block_ == nullptr || count() >= maxErrors)
        return false;
    if (!started_) {
        started_ = true;
        object_ = row.object;
        lastDdlTime_ = row.lastDdlTime;
        // The trigger offset applies to the triggers, not to packages that mention one.
        offset_ = row.object.startsWith(QLatin1String("PCK")) ? 0 : block_->triggerOffset;
    } else if (row.object != object_ || row.lastDdlTime != lastDdlTime_) {
        return false;
    }
    TNapake error;
    error.objekt = row.object;
    error.vrsta = editorLineOf(*block_, row.line, offset_) + 1;
    error.kolona = row.position;
    error.napaka = row.text;
    errors_.append(std::move(error));
    return true;
}

const TNapake& CompileErrors::step(int by)
{
    // Stays at the first or last error instead of wrapping round. The list must not be empty,
    // since current_ is at least 1 and the element before it is read.
    current_ = std::clamp(current_ + by, 1, std::max(1, count()));
    return errors_.at(current_ - 1);
}

QString CompileErrors::describe(const TNapake& error)
{
    return QString::number(error.vrsta) + QLatin1Char('/') + QString::number(error.kolona) +
           QLatin1String("   ") + error.napaka;
}

int CompileErrors::editorLineOf(const CompileBlock& block, int serverLine, int triggerOffset)
{
    if (block.editorLines.isEmpty())
        return block.base;
    const qsizetype index = std::clamp<qsizetype>(qsizetype(serverLine) - 1 + triggerOffset, 0,
                                                  block.editorLines.size() - 1);
    return block.editorLines.at(index);
}
