#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace oracle {
class RowStore;
} // namespace oracle

// The lock server's request log (MIVO_UTIL.MIVO_LOCK): the filtered history statement, the message
// fields, the printable list, the replay that finds locks never released, and the per-minute counts.
namespace lockhistory {

// A comma list as the user types it: blanks separate items too, double quotes group ("a b"), empty items
// are dropped. Each item is bound, never pasted into the statement.
QStringList splitList(const QString& text, QChar delimiter = QLatin1Char(','));

// A field of the history page whose text cannot be used.
struct InputError {
    enum Field { Date, TimeFrom, TimeTo, Duration, Number, Hour, Minute };
    Field field;
    QString text; // what was typed (empty: the field is empty)
};

// A time typed as "h:mm" or "hh:mm" (seconds optional): invalid when hours or minutes are out of range.
QTime parseTime(const QString& text);
// A date typed as "d.m.yyyy": invalid when it is no date.
QDate parseDate(const QString& text);

struct HistoryFilter {
    bool alarms = false;
    QStringList codes; // the checked request codes, "Z#", "AI#", ...
    QString type;
    QString value;
    QString duration; // seconds; empty: 0
    QString connections;
    QString users;
    QString date;
    QString timeFrom;
    QString timeTo;
};

struct Statement {
    QStringList lines;
    QList<QPair<QString, QVariant>> binds; // name without colon, value (QDateTime binds a date)
};

// The history statement of `filter` (twelve lines); `today` decides whether it is ordered. Raises
// InputError for an empty or unreadable date or time and for a duration that is no whole number.
Statement historyStatement(const HistoryFilter& filter, const QDate& today);

// Kind and value of a request message: the last two fields before its last "#".
struct LockMess {
    QString kind;
    QString value;
};
LockMess SplitLockMess(const QString& message);

// One row of the history as the results use it.
struct LogRow {
    QDateTime date;
    QString dateText;
    QString message;
    QString response;
};

// The printable list as one UTF-8 text, as the results memo takes it: two header lines, then one line per
// row in the list's order, the lines separated by "\n". `date`, `message` and `response` are the columns of
// LOCKDATE, LOCKMESS and LOCKRESP in the fetched rows. Written in one pass, straight from the rows, into a
// text sized once ahead.
QByteArray printableList(const oracle::RowStore& rows, int date, int message, int response);

// The locks still open: the rows are replayed from the oldest to the newest, whatever the list's order;
// each open lock gives a line with the first later request by another connection on the same value.
QStringList openLocks(const QList<LogRow>& rows);

// Per-minute statistics: the minute, its count, an empty line after every ten, and the total.
QStringList statisticsMemo(const QList<QPair<QString, qint64>>& minutes);

// The bounds of the statistics ("dd.mm.yyyy hh:mi", hours and minutes in two digits). Raises InputError.
QString minuteBound(const QString& date, const QString& hour, const QString& minute);

} // namespace lockhistory
