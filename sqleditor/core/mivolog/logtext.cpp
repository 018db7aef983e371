/*
 * Joins a log that arrives in pieces, splits it into entries and lays out rows for saving.
 * `PieceJoiner` collects pieces until an end mark, an error mark or a limit closes the reading.
 * `ParsedLog` keeps the whole text and stores for each entry only the offsets of its description,
 * which is cut out when asked for. Line ends are found by `lineAt` throughout, so parsing and
 * splitting agree on LF, CR and CRLF.
 */
#include "sqleditor/core/mivolog/logtext.h"

#include <algorithm>

namespace mivolog {

namespace {

// The end of the line that starts at `from` and the start of the next one.
struct LineBounds {
    qsizetype end;
    qsizetype next;
};

LineBounds lineAt(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    qsizetype at = from;
    while (at < size && text[at] != u'\n' && text[at] != u'\r')
        ++at;
    // A last line without a break has no successor, so both bounds are the text's size and the
    // callers' loops stop.
    if (at == size)
        return {at, at};
    // CRLF counts as one break: "a\r\nb" read from 0 gives end 1 and next 3, with no empty line
    // between.
    if (text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n')
        return {at, at + 2};
    return {at, at + 1};
}

bool isHeader(QStringView line)
{
    return line.startsWith(u"##");
}

// The text of a header between slash `after` and the next slash (or the end of the line).
QStringView fieldAfter(QStringView line, qsizetype slash)
{
    if (slash < 0)
        return {};
    const qsizetype next = line.indexOf(u'/', slash + 1);
    return next < 0 ? line.mid(slash + 1) : line.mid(slash + 1, next - slash - 1);
}

} // namespace

std::optional<LogReading> PieceJoiner::add(const QString& piece)
{
    const auto ended = [this](LogReading::Outcome outcome) {
        LogReading reading;
        reading.outcome = outcome;
        // Only a complete reading hands over its text; after an error or an exceeded limit the
        // part collected so far is dropped.
        if (outcome == LogReading::Outcome::Read)
            reading.text = std::move(text_);
        text_.clear();
        return reading;
    };
    ++pieces_;
    if (piece == kAnswerNotReadable)
        return ended(LogReading::Outcome::NotReadable);
    if (piece == kAnswerEnd)
        return ended(LogReading::Outcome::Read);
    // Tested before appending, so the collected text never grows beyond the limit; reaching it
    // exactly is allowed.
    if (text_.size() + piece.size() > maxCharacters_)
        return ended(LogReading::Outcome::TooLarge);
    text_.append(piece);
    // The end mark counts as a piece: with a limit of 3, two texts and the end mark are read, but
    // a third text is too large. This also bounds the loop in `readPieces`.
    if (pieces_ >= maxPieces_)
        return ended(LogReading::Outcome::TooLarge);
    return std::nullopt;
}

LogReading readPieces(const std::function<QString()>& nextPiece, qsizetype maxCharacters, int maxPieces)
{
    PieceJoiner joiner(maxCharacters, maxPieces);
    for (;;) {
        if (std::optional<LogReading> reading = joiner.add(nextPiece()))
            return std::move(*reading);
    }
}

bool parseHeader(QStringView line, const QString& month, const QString& year, LogEntry& entry)
{
    if (!isHeader(line))
        return false;
    // With month "03" and year "2024", "##05 10:30/SCOTT/changed" gives " 05.03.2024  10:30", "
    // SCOTT" and "  changed". A missing slash leaves the fields after it blank, and the header
    // still counts.
    const qsizetype slash = line.indexOf(u'/');
    const QStringView time = slash > 5 ? line.mid(5, slash - 5) : QStringView();
    entry.when = QStringLiteral(" ");
    entry.when.append(line.mid(2, 2)).append(u'.').append(month).append(u'.').append(year).append(u"  ").append(time);
    entry.user = QStringLiteral("  ");
    entry.user.append(fieldAfter(line, slash));
    const qsizetype second = slash < 0 ? -1 : line.indexOf(u'/', slash + 1);
    entry.action = QStringLiteral("  ");
    entry.action.append(fieldAfter(line, second));
    return true;
}

ParsedLog::ParsedLog(QString text, const QString& month, const QString& year) : text_(std::move(text))
{
    const QStringView view(text_);
    // Walk the text from the top; an entry's description ends where the next header starts. The entries are
    // then turned round, so the newest (last) comes first.
    qsizetype at = 0;
    while (at < view.size()) {
        const LineBounds bounds = lineAt(view, at);
        LogEntry entry;
        if (parseHeader(view.mid(at, bounds.end - at), month, year, entry)) {
            // The end is known only when the next header turns up; until then the description runs
            // to the end of the text. Lines before the first header belong to no entry.
            if (!entries_.empty())
                entries_.back().descriptionEnd = at;
            entry.descriptionStart = bounds.next;
            entry.descriptionEnd = view.size();
            entries_.push_back(std::move(entry));
        }
        at = bounds.next;
    }
    // Must come after the walk, which closes the entry at the back. The offsets point into the
    // text, so reordering does not disturb them.
    std::reverse(entries_.begin(), entries_.end());
}

QStringList ParsedLog::descriptionLines(std::size_t index) const
{
    const LogEntry& entry = entries_.at(index);
    return splitLines(QStringView(text_).mid(entry.descriptionStart, entry.descriptionEnd - entry.descriptionStart));
}

QString ParsedLog::description(std::size_t index) const
{
    QString shown;
    // Each line gets a plain "\n", whatever break the log used.
    for (const QString& line : descriptionLines(index))
        shown += line + QLatin1Char('\n');
    return shown;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype at = 0;
    // A final break adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
    // and "b".
    while (at < text.size()) {
        const LineBounds bounds = lineAt(text, at);
        lines.append(text.mid(at, bounds.end - at).toString());
        at = bounds.next;
    }
    return lines;
}

QStringList savedLines(const QString (&headers)[3], const std::vector<SavedRow>& rows)
{
    const QChar tab = u'\t';
    QStringList lines{headers[0] + tab + headers[1] + tab + headers[2]};
    for (const SavedRow& row : rows) {
        lines.append(row.cells[0] + tab + row.cells[1] + tab + row.cells[2]);
        for (const QString& line : row.description) {
            // Empty description lines are left out of the saved file; the others are set off from
            // the cell lines by a leading tab.
            if (!line.isEmpty())
                lines.append(tab + line);
        }
    }
    return lines;
}

} // namespace mivolog
