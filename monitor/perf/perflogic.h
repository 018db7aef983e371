#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The performance window's rules that need no window: filters, numbers typed into fields, the SQL-area
// page's binds, ORDER BY line, report and full statement text.
namespace perflogic {

// A filter as a LIKE pattern: the text followed by "%" ("%" before as well when `contains`), or "ALL" when
// the text is empty.
QString filterBind(const QString& text, bool contains = false);

// A whole number typed into a field; nothing when the text is not one. `emptyValue`, when given, is what an
// empty field means.
std::optional<qint64> wholeNumber(const QString& text, std::optional<qint64> emptyValue = std::nullopt);
// A decimal number typed with a decimal comma or a decimal point, whatever the locale; nothing when the text
// is not one.
std::optional<double> decimalNumber(const QString& text);
// The message for a field whose text is not a number.
QString notANumber(const QString& field, const QString& text);

// The number mask of memory sizes in bytes (PGA, memory totals): 19 digits in groups of three, so every value
// of the server's 64-bit counters shows in full, never as "####".
inline const QString kBytesMask = QStringLiteral("9,999,999,999,999,999,999");

// The SID lists of the summary, each a string bind of at most `maxBytes` (a string bind of SQL holds 4000
// bytes): "," followed by its SIDs, each with a ",", matched as whole items. At least one list; any number of
// sessions fits.
inline constexpr int kSidListBytes = 4000;
QStringList sidLists(const QStringList& sids, int maxBytes = kSidListBytes);
// The bind of SID list `index` (from 0): "cSidi", "cSidi2", "cSidi3", ...
QString sidBindName(int index);
// The summary's condition that a session's SID is an item of one of `lists` lists.
QString sidCondition(int lists);

// The SQL-area page's binds, corrected as the page writes them back into its edits.
struct SqlAreaBinds {
    qint64 exec = 1;
    qint64 execDo = 99999999;
    qint64 proc = 0;
    qint64 rPerExec = 100;
    QString text;
};
SqlAreaBinds sqlAreaBinds(const QString& exec, const QString& execDo, const QString& loads, const QString& rPerExec,
                          const QString& search);

// The sort columns offered, the first the initial one.
const QStringList& sqlAreaSortColumns();
// The last line of the SQL-area statement: without "All", statements of nested-table reads are left out;
// then the ORDER BY of the sort column (one of the offered columns, else the first).
QString sqlAreaLastLine(bool all, const QString& sortColumn);

// One row of the SQL-area list for the report.
struct SqlAreaRow {
    QStringList values; // EXEC, R_PER_EXEC, DISK_READS, ROWS_PROC, BUFFER_GETS, PARSE_C, LOADS
    QString fullText;
};
struct SqlAreaReportHead {
    QString search;
    QString execFrom;
    QString execTo;
    QString loads;
    QString sortColumn;
};
QStringList sqlAreaReport(const SqlAreaReportHead& head, const QList<SqlAreaRow>& rows);

// The full text of a statement from its pieces: each piece with line breaks (N), completed from the plain
// piece (P) of the same number where the line break's characters were lost, and the pieces joined.
QString rebuildSqlText(const QStringList& plainPieces, const QStringList& newlinePieces);

} // namespace perflogic
