#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The host application's log as its server package hands it back: text in pieces, joined, then split into
// entries. A line that begins with "##" is an entry header: "##", the day (2 characters), one separator, the
// time up to the first "/", then "/" user "/" action "/" and whatever follows. The lines below a header up to
// the next header are the entry's description; lines above the first header belong to no entry.
namespace mivolog {

// The package's answers besides the pieces of text.
inline constexpr QStringView kAnswerNotReadable = u"NOK";
inline constexpr QStringView kAnswerEnd = u"END";

// A reading stops with TooLarge once the joined text passes this many characters or the package has answered
// this many pieces without "END", so a package that never ends cannot fill the memory or hold the window.
inline constexpr qsizetype kMaxLogCharacters = qsizetype(256) * 1024 * 1024;
inline constexpr int kMaxLogPieces = 1'000'000;

struct LogReading {
    enum class Outcome { Read, NotReadable, TooLarge };
    Outcome outcome = Outcome::Read;
    QString text; // the joined pieces when Read, empty otherwise
};

// Joins the package's answers one at a time, so each answer may come from a separate statement: `add` is
// given each answer in order and returns the reading once it has ended ("END", "NOK" or too large).
class PieceJoiner {
public:
    explicit PieceJoiner(qsizetype maxCharacters = kMaxLogCharacters, int maxPieces = kMaxLogPieces)
        : maxCharacters_(maxCharacters), maxPieces_(maxPieces)
    {
    }
    std::optional<LogReading> add(const QString& piece);

private:
    qsizetype maxCharacters_;
    int maxPieces_;
    int pieces_ = 0;
    QString text_;
};

// Calls `nextPiece` until it answers "END" (Read) or "NOK" (NotReadable), joining the other answers in order.
// An exception of `nextPiece` passes through; the text read so far is dropped.
LogReading readPieces(const std::function<QString()>& nextPiece, qsizetype maxCharacters = kMaxLogCharacters,
                      int maxPieces = kMaxLogPieces);

// One entry: the texts of its three grid cells and where its description lies in the log text.
struct LogEntry {
    QString when;   // " " + day + "." + month + "." + year + "  " + time
    QString user;   // "  " + the field after the first "/"
    QString action; // "  " + the field after that
    qsizetype descriptionStart = 0; // first character of the line below the header
    qsizetype descriptionEnd = 0;   // start of the next header line, or the end of the text
};

// The log split into entries, newest (last in the text) first. The text is kept once; descriptions are
// ranges of it, made into lines only when asked for.
class ParsedLog {
public:
    ParsedLog() = default;
    // `month` and `year` complete the date of each entry, whose header carries only the day.
    ParsedLog(QString text, const QString& month, const QString& year);

    const std::vector<LogEntry>& entries() const { return entries_; }
    std::vector<LogEntry>& entries() { return entries_; }
    bool isEmpty() const { return entries_.empty(); }

    // The description lines of entry `index`, top to bottom.
    QStringList descriptionLines(std::size_t index) const;
    // The description as the memo shows it: each line followed by a line break.
    QString description(std::size_t index) const;

private:
    QString text_;
    std::vector<LogEntry> entries_;
};

// The cells of one header line; false when the line is not a header.
bool parseHeader(QStringView line, const QString& month, const QString& year, LogEntry& entry);

// Splits a text into lines at CR LF, LF or a lone CR; a line break at the very end starts no further line.
QStringList splitLines(QStringView text);

// The saved list: the header row, then each entry's three cells and its non-empty description lines, each
// indented by a tab. Cells of a row are separated by tabs.
struct SavedRow {
    QString cells[3];
    QStringList description;
};
QStringList savedLines(const QString (&headers)[3], const std::vector<SavedRow>& rows);

} // namespace mivolog
