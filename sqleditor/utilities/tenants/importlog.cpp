#include "sqleditor/utilities/tenants/importlog.h"

#include "platform/text/linereader.h"

#include <array>
#include <cstring>

namespace tenants {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void removeQuotes(QStringView line, QString& into)
{
    into.clear();
    into.reserve(line.size());
    for (QChar c : line)
        if (c != QLatin1Char('"'))
            into.append(c);
}

// Most lines of a log are not statements: the start is looked for by skipping on the character under the
// end of the text (Horspool), which passes over a line of other messages in a few steps.
constexpr char16_t kStart[] = u"CREATE TRIGGER";
constexpr qsizetype kStartLength = std::size(kStart) - 1;

constexpr std::array<qsizetype, 128> startSkips()
{
    std::array<qsizetype, 128> skips{};
    skips.fill(kStartLength);
    for (qsizetype i = 0; i + 1 < kStartLength; ++i)
        skips[static_cast<size_t>(kStart[i])] = kStartLength - 1 - i;
    return skips;
}
constexpr std::array<qsizetype, 128> kStartSkips = startSkips();

bool startsStatement(QStringView line)
{
    const char16_t* text = line.utf16();
    const qsizetype size = line.size();
    for (qsizetype at = 0; at + kStartLength <= size;) {
        const char16_t last = text[at + kStartLength - 1];
        if (last == kStart[kStartLength - 1] && std::memcmp(text + at, kStart, kStartLength * sizeof(char16_t)) == 0)
            return true;
        at += last < 128 ? kStartSkips[last] : kStartLength;
    }
    return false;
}

// Whether text holds `upper` (capitals, digits and signs) in any letter case; only ASCII letters fold, as the
// words looked for are the import program's ASCII keywords.
template <qsizetype N>
bool containsKeyword(QStringView text, const char16_t (&upper)[N])
{
    constexpr qsizetype length = N - 1;
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; };
    const char16_t* data = text.utf16();
    for (qsizetype at = 0; at + length <= text.size(); ++at) {
        if (fold(data[at]) != upper[0])
            continue;
        qsizetype i = 1;
        while (i < length && fold(data[at + i]) == upper[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

bool hasBegin(QStringView text)
{
    return containsKeyword(text, u"BEGIN");
}

bool hasEnd(QStringView text)
{
    return containsKeyword(text, u"END;");
}

} // namespace

bool ImportLogScanner::addLine(QStringView line)
{
    if (complete_) {
        complete_ = false;
        statement_ = {};
    }
    if (!inStatement_) {
        if (!startsStatement(line))
            return false;
        removeQuotes(line, unquoted_);
        statement_.title = unquoted_;
        statement_.text = unquoted_;
        inStatement_ = true;
        depth_ = 0;
    } else {
        removeQuotes(line, unquoted_);
        if (previousWrapped_ && !hasEnd(unquoted_)) {
            appendContinuation(unquoted_);
        } else {
            statement_.text += kCrLf;
            statement_.text += unquoted_;
        }
    }
    // The first line counts too: "CREATE TRIGGER ... BEGIN" opens the trigger's block.
    if (hasBegin(unquoted_))
        ++depth_;
    const bool ends = hasEnd(unquoted_);
    if (ends)
        --depth_;
    previousWrapped_ = unquoted_.size() >= kWrappedLength;
    if (ends && depth_ <= 0) {
        inStatement_ = false;
        complete_ = true;
        previousWrapped_ = false;
        return true;
    }
    return false;
}

void ImportLogScanner::appendContinuation(QStringView line)
{
    // The import program starts a continuation with a blank of its own: the text from the first blank on (all
    // of it when it begins with one) without that blank goes on where the wrapped line stopped.
    QStringView rest = line;
    if (!rest.startsWith(QLatin1Char(' '))) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        rest = blank < 0 ? QStringView() : rest.mid(blank);
    }
    statement_.text += rest.mid(1);
}

ImportLogReader::ImportLogReader(const QString& path) : reader_(path) {}

std::optional<LogStatement> ImportLogReader::next()
{
    for (qsizetype length = reader_.readLine(line_, 0); length >= 0; length = reader_.readLine(line_, 0))
        if (scanner_.addLine(QStringView(line_).left(length)))
            return scanner_.statement();
    return std::nullopt;
}

ScanEnd scanImportLog(LineReader& reader, const std::function<void(const LogStatement&)>& execute)
{
    ImportLogScanner scanner;
    ScanEnd end;
    QString line;
    for (qsizetype length = reader.readLine(line, 0); length >= 0; length = reader.readLine(line, 0)) {
        if (scanner.addLine(QStringView(line).left(length))) {
            ++end.statements;
            execute(scanner.statement());
        }
    }
    if (scanner.inStatement())
        end.openTitle = scanner.openTitle();
    return end;
}

} // namespace tenants
