/*
 * Builds the SQL texts and checks the typed inputs for the monitor job window; the functions share
 * no state. The date, hour and minute that serverTimeSql selects are what startTime takes, and its
 * text result fits the :startnaUra bind of startSql. warningsQuery grows its where clause through
 * AddCondition and returns either a statement with its binds or a message for the user.
 */
#include "sqleditor/utilities/jobs/mivomonlogic.h"

#include "platform/oracle/conversion.h"

#include <QDate>
#include <QStringList>
#include <QTime>

namespace mivomon {

QString jobsSql()
{
    return QStringLiteral("select job,log_user,last_date,next_date,broken,what,failures,total_time from all_jobs "
                          "where upper(what) like '%MIVO_MON%'");
}

QString serverTimeSql()
{
    return QStringLiteral("select to_char(sysdate,'DD.MM.YYYY') dat, to_char(sysdate,'HH24') ura, "
                          "to_char(sysdate,'MI') min from dual");
}

QString startSql()
{
    // The interval adds 1/288 of a day, which is five minutes. The to_date mask must stay in step
    // with the format startTime writes.
    return QStringLiteral("DECLARE job BINARY_INTEGER; ret INTEGER; begin dbms_job.submit( job, "
                          "'begin MIVO_UTIL.MIVO_MONITOR; end;', to_date (:startnaUra,'DD.MM.YYYY HH24:MI'), "
                          "'sysdate+1/(24*12)' ); COMMIT; END;");
}

QString transactionsSql()
{
    return QStringLiteral("select * from mivo_util.kvel_trans");
}

std::optional<QString> startTime(const QString& date, const QString& hour, const QString& minute)
{
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("dd.MM.yyyy"));
    bool hourNumber = false;
    bool minuteNumber = false;
    const int h = hour.trimmed().toInt(&hourNumber);
    const int m = minute.trimmed().toInt(&minuteNumber);
    if (!day.isValid() || !hourNumber || !minuteNumber || h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    QDateTime start(day, QTime(h, 0), Qt::UTC); // plain clock arithmetic, no daylight saving
    // Counts from the full hour: minute 52 gives 52 - 2 + 5 = 55, and minute 50 gives 55 as well,
    // because an exact multiple of five still moves on to the next one.
    start = m >= 55 ? start.addSecs(3600) : start.addSecs(60 * (m - m % 5 + 5));
    return start.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString longQueriesSql(LongQueryOrder order)
{
    // Indexed by the enum's numeric value, so the entries must keep the declaration order of
    // LongQueryOrder.
    static const char* const orders[] = {"QU", "executions desc", "rowsPerExec desc", "BufferGets desc",
                                         "RowsProcessed desc"};
    return QStringList{QStringLiteral("select * from mivo_util.kvel_longQU"),
                       QStringLiteral("where upper(qu) like :pogoj"),
                       QStringLiteral("order by ") + QLatin1String(orders[int(order)])}
        .join(QLatin1Char('\n'));
}

void AddCondition(QString& conditions, const QString& condition)
{
    conditions += (conditions.isEmpty() ? QStringLiteral("where ") : QStringLiteral(" and ")) + condition;
}

std::variant<BoundQuery, InputProblem> warningsQuery(const QString& type, bool deletedToo, const QString& dateFrom)
{
    BoundQuery query;
    QString conditions;
    if (type != QLatin1String("*")) {
        AddCondition(conditions, QStringLiteral("messType=:tip"));
        // Each bind is added together with the condition that names it, so the map holds no name
        // the statement lacks.
        query.binds.insert(QStringLiteral("tip"), type);
    }
    if (!deletedToo)
        AddCondition(conditions, QStringLiteral("deleted='N'"));
    const QString typed = dateFrom.trimmed();
    if (!typed.isEmpty()) {
        // The format with a time is tried first; a bare 5.3.2024 fails it and is parsed again as
        // midnight of that day. Text that fits neither leaves an invalid date and ends in the
        // InputProblem.
        QDateTime from = QDateTime::fromString(typed, QStringLiteral("d.M.yyyy H:mm"));
        if (!from.isValid())
            from = QDateTime(QDate::fromString(typed, QStringLiteral("d.M.yyyy")), QTime(0, 0));
        if (!from.date().isValid())
            return InputProblem{QStringLiteral("Od Datuma: ni datum (D.M.LLLL ali D.M.LLLL HH:MI): ") + typed};
        AddCondition(conditions, QStringLiteral("writeDate>=:datumOd"));
        query.binds.insert(QStringLiteral("datumOd"), oracle::serverDateTime(from.date(), from.time()));
    }
    query.sql = QStringList{QStringLiteral("select messType,WriteDate, readDate,Priority, deleted, messTxt"),
                            QStringLiteral("from MIVO_UTIL.KVEL_WARNING"), conditions,
                            QStringLiteral("ORDER BY Priority,writeDate")}
                    .join(QLatin1Char('\n'));
    return query;
}

} // namespace mivomon
