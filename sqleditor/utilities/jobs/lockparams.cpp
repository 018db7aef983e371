/*
 * Supplies the SQL texts, the ordered list of updates and the input checks for the locking
 * parameters, without touching the database or a widget itself. saveSteps() fills binds by name,
 * so a bind renamed in one of the update texts must be renamed there too. The checks take the raw
 * text of a field and answer with a message or an optional number, leaving the display to the
 * caller.
 */
#include "sqleditor/utilities/jobs/lockparams.h"

namespace lockparams {

QString loadParamSql()
{
    return QStringLiteral("select val1_107 from vesk.pr107par where attr_007=:attr and stat_107='1'");
}

QString lockingModesSql()
{
    return QStringLiteral("select rowid, sifra007, app__007, userdef1, wksid107, sifrax31, val1_107, sifra107 from "
                          "VESK.PR107PAR where ATTR_007 = 'aiLockingMode' and STAT_107 = '1'");
}

QString saveParamSql()
{
    return QStringLiteral("update vesk.pr107par  set val1_107=:val where attr_007=:attr and stat_107='1'");
}

QString saveParamSpecSql()
{
    return QStringLiteral("update vesk.pr107par  set val1_107=:val where stat_107='1' and sifra107 = :sifra107");
}

QString jobQueueSql()
{
    return QStringLiteral("select value from v$parameter where upper(name)='JOB_QUEUE_PROCESSES'");
}

QList<SaveStep> saveSteps(const QList<ChangedMode>& modes, const SingleValues& values)
{
    QList<SaveStep> steps;
    // Per-user steps carry an empty attribute, by which the page tells them from the attribute
    // updates. Two changed modes give seven steps: 0 and 1 for the rows, 2 to 6 for the
    // attributes.
    for (const ChangedMode& mode : modes)
        steps.append({saveParamSpecSql(),
                      {{QStringLiteral("val"), mode.value}, {QStringLiteral("sifra107"), mode.sifra107}},
                      QString()});
    const QList<QPair<const char*, QString>> singles = {{kLockEnabled, values.lockEnabled},
                                                        {kAlarmEnabled, values.alarmEnabled},
                                                        {kDurationTime, values.durationTime},
                                                        {kCleaningPeriod, values.cleaningPeriod},
                                                        {kPreserveLocks, values.preserveLocks}};
    for (const auto& [attribute, value] : singles)
        steps.append({saveParamSql(),
                      {{QStringLiteral("val"), value}, {QStringLiteral("attr"), QLatin1String(attribute)}},
                      QLatin1String(attribute)});
    return steps;
}

QString durationProblem(const QString& text)
{
    const QString message = QStringLiteral("Minimalni čas zaklepanja je 10 minut");
    bool isNumber = false;
    // toInt() also reports failure for an empty text and for a number too large for an int.
    const int minutes = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        return message + QStringLiteral("\r\n") + QStringLiteral("'%1' is not a valid integer value").arg(text);
    return minutes > 9 ? QString() : message;
}

std::optional<int> jobQueueProcesses(const QString& text)
{
    bool isNumber = false;
    const int processes = text.trimmed().toInt(&isNumber);
    if (!isNumber || processes < 0 || processes > 4000)
        return std::nullopt;
    return processes;
}

QString changeJobQueueSql(int processes)
{
    // ALTER SYSTEM takes no bind variables, so the number becomes part of the text.
    return QStringLiteral("alter system set job_queue_processes=") + QString::number(processes);
}

} // namespace lockparams
