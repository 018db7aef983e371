#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

// What the monitor job window decides without the server: its statements, the first start of the job,
// and the filters of the long queries and the warnings, whose typed values are always bound.
namespace mivomon {

// The monitor job's header statement.
QString jobsSql();
// The server's date, hour and minute.
QString serverTimeSql();
// Submits the monitor job from :startnaUra ("DD.MM.YYYY HH24:MI"), every 5 minutes, and commits.
QString startSql();
QString transactionsSql();

// The first start after the server's time: the next multiple of five minutes, from minute 55 the next full
// hour, which from 23:55 falls on the next day's 00:00. `date` is "DD.MM.YYYY", `hour` "HH24", `minute`
// "MI"; none when the server's answer is not a time.
std::optional<QString> startTime(const QString& date, const QString& hour, const QString& minute);

// The order of the long queries, one per radio button.
enum class LongQueryOrder { Qu, Executions, RowsPerExec, BufferGets, RowsProcessed };
// The long queries whose text (in capitals) is like :pogoj, in `order`.
QString longQueriesSql(LongQueryOrder order);

// Appends `condition` to `conditions`: the first after "where ", each further one after " and ".
void AddCondition(QString& conditions, const QString& condition);

// A statement with what it binds (name without the colon -> value).
struct BoundQuery {
    QString sql;
    QMap<QString, QVariant> binds;
};
struct InputProblem {
    QString message;
};
// The warnings of type `type` ("*" every type), live ones only unless `deletedToo`, written from `dateFrom`
// (D.M.YYYY, optionally with HH:MI; empty: any time).
std::variant<BoundQuery, InputProblem> warningsQuery(const QString& type, bool deletedToo, const QString& dateFrom);

} // namespace mivomon
