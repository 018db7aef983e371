#pragma once

#include <QString>

// The statements of the server-job windows. Each job window finds its job with one header statement in
// one of two column sets (dictionary jobs or scheduler jobs) and starts and stops it with fixed blocks.
namespace jobsql {

// The columns a job header shows, per kind of job.
struct JobColumns {
    QString job;      // job number (dictionary) or job name (scheduler)
    QString user;
    QString start;
    QString broken;   // BROKEN or STATE
    QString what;
    QString failures;

    static JobColumns dictionary();
    static JobColumns scheduler();
};

// May the user start server jobs: :upor is the connection user.
QString grantSql();
// The start or stop log row of `jobName` ("LOCK_JOB", "AUDIT_JOB"), with :ACTION, :PRIIMEKINIME, :RAZLOG.
QString logInsertSql(const QString& jobName);

// The lock server: the header, the start block (out :rez "OK" or "NOK"), the stop of the server and the
// stop of its job, for the dictionary job and for the scheduler job.
namespace lock {
QString jobsSql();
QString startSql();
QString stopSql();
QString stopJobSql(); // :job is the job number
QString jobsSqlOra19();
QString startSqlOra19();
QString stopSqlOra19();
QString stopJobSqlOra19();
} // namespace lock

// The audit server: the same pattern for VESK.AUDIT_JOB; its job is stopped like the lock server's.
namespace audit {
QString jobsSql();
QString startSql();
QString stopSql();
QString jobsSqlOra19();
QString startSqlOra19();
QString stopJobSqlOra19();
} // namespace audit

// The tool schema's analyze job: found by MIVO_ANALYZE, started daily at 01:00 from the next night on.
namespace analyze {
QString jobsSql();
QString startSql();
} // namespace analyze

// The stop of a tool-schema job (:job its number): marked broken, removed, and committed, so that the
// removal holds.
QString toolJobStopSql();

// The scheduler's start block of VESK.<name> (out :rez) and the stop of that job while it runs.
QString schedulerStartSql(const QString& name, const QString& action, const QString& comments);
QString schedulerStopJobSql(const QString& name);

} // namespace jobsql
