/*
 * Builds the SQL and PL/SQL texts with which the job windows find, start, stop and log their
 * server jobs; nothing is executed here, the texts go back to the caller. Two families stand side
 * by side: dbms_job blocks and, under the Ora19 names, dbms_scheduler blocks, whose start and stop
 * each come from one shared template. Names with a colon stay bind variables for the caller to
 * set, while %1 to %3 are filled in here.
 */
#include "sqleditor/utilities/jobs/jobsql.h"

namespace jobsql {

// The braces fill the struct by position, so the order must follow the fields of JobColumns. Each
// name must also be a column of the header statement that is read with this set.
JobColumns JobColumns::dictionary()
{
    return {QStringLiteral("JOB"),   QStringLiteral("LOG_USER"), QStringLiteral("NEXT_DATE"),
            QStringLiteral("BROKEN"), QStringLiteral("WHAT"),    QStringLiteral("FAILURES")};
}

// Same positions, partly another meaning: `start` is the last start here, while the dictionary set
// gives the next one, and `broken` holds a state word such as RUNNING.
JobColumns JobColumns::scheduler()
{
    return {QStringLiteral("JOB_NAME"), QStringLiteral("OWNER"),      QStringLiteral("LAST_START_DATE"),
            QStringLiteral("STATE"),    QStringLiteral("JOB_ACTION"), QStringLiteral("FAILURE_COUNT")};
}

// Counts direct grants only: dba_sys_privs lists a privilege received through a role under the
// role's name. The comparison is case-sensitive, so :upor must be spelled as Oracle stores the
// user.
QString grantSql()
{
    return QStringLiteral("select count(*) stevilo from dba_sys_privs where grantee= :upor and "
                          "privilege='EXECUTE ANY PROCEDURE'");
}

// Only the job name is written into the text; the other three values stay binds and may contain
// quotes. The row's time is the server's sysdate, and the insert does not commit by itself.
QString logInsertSql(const QString& jobName)
{
    return QStringLiteral("insert into vesk.job_start_log (log_id, job_name, job_date, job_action, actor_name, job_info)\n"
                          "values (vesk.getsequence('JOB_START_LOG'), '%1', sysdate, :ACTION, :PRIIMEKINIME, :RAZLOG)")
        .arg(jobName);
}

// The block has three outcomes: a missing job is created and enabled (OK), a job in state STOPPED,
// SUCCEEDED or DISABLED is run again (OK), and any other state, RUNNING included, gives NOK and
// changes nothing. The count comes first because `select into` raises an error when it finds no
// row, and `rownum = 1` keeps it to one row.
QString schedulerStartSql(const QString& name, const QString& action, const QString& comments)
{
    // CREATE_JOB leaves a job disabled by default, so the attributes are in place before the
    // closing ENABLE lets it run. AUTO_DROP FALSE keeps the job after its run, so that a later
    // start finds it and takes the run_job branch. The three values land inside quoted literals,
    // so a single quote in them would have to arrive doubled.
    return QStringLiteral(
        "declare\n"
        "  stevilo number;\n"
        "  stanje varchar2(30);\n"
        "begin\n"
        "  select count(*) into stevilo from all_scheduler_jobs where job_name = '%1';\n"
        "  if stevilo > 0 then\n"
        "    select state into stanje from all_scheduler_jobs where job_name = '%1' and rownum = 1;\n"
        "    if stanje = 'RUNNING' then\n"
        "      :rez := 'NOK';\n"
        "    elsif stanje in ('STOPPED', 'SUCCEEDED', 'DISABLED') then\n"
        "      dbms_scheduler.run_job(job_name=>'VESK.%1', USE_CURRENT_SESSION=>FALSE);\n"
        "      DBMS_SCHEDULER.ENABLE('VESK.%1');\n"
        "      :rez := 'OK';\n"
        "    else\n"
        "      :rez := 'NOK';\n"
        "    end if;\n"
        "  else\n"
        "    SYS.DBMS_SCHEDULER.CREATE_JOB(\n"
        "      job_name => 'VESK.%1',\n"
        "      start_date => SYSDATE,\n"
        "      repeat_interval => NULL,\n"
        "      end_date => NULL,\n"
        "      job_class => 'DEFAULT_JOB_CLASS',\n"
        "      job_type => 'PLSQL_BLOCK',\n"
        "      job_action => '%2',\n"
        "      comments => '%3');\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'RESTARTABLE', value => TRUE);\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'LOGGING_LEVEL', value => SYS.DBMS_SCHEDULER.LOGGING_RUNS);\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'MAX_FAILURES', value => 10);\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'AUTO_DROP', value => FALSE);\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'RESTART_ON_RECOVERY', value => TRUE);\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'RESTART_ON_FAILURE', value => FALSE);\n"
        "    SYS.DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'VESK.%1', attribute => 'STOP_ON_WINDOW_CLOSE', value => FALSE);\n"
        "    SYS.DBMS_SCHEDULER.ENABLE('VESK.%1');\n"
        "    :rez := 'OK';\n"
        "  end if;\n"
        "end;")
        .arg(name, action, comments);
}

// Acts only while the job is RUNNING; otherwise the block ends without a change or an error. The
// job is disabled but not dropped, which leaves it in a state from which schedulerStartSql can run
// it again.
QString schedulerStopJobSql(const QString& name)
{
    return QStringLiteral("declare\n"
                          "  stevilo number;\n"
                          "begin\n"
                          "  select count(*) into stevilo from all_scheduler_jobs where job_name = '%1' AND state = 'RUNNING';\n"
                          "  if stevilo > 0 then\n"
                          "    dbms_scheduler.stop_job(job_name=>'VESK.%1', force=>TRUE);\n"
                          "    DBMS_SCHEDULER.DISABLE(name => 'VESK.%1');\n"
                          "    COMMIT;\n"
                          "  end if;\n"
                          "end;")
        .arg(name);
}

namespace lock {

// Compares the upper-cased job text, so the vesk.pckSemaphorServer.server submitted by startSql is
// found whatever its case.
QString jobsSql()
{
    return QStringLiteral("select job,log_user,next_date,broken,what,failures  from dba_jobs\n"
                          "where upper(what) like '%PCKSEMAPHORSERVER.SERVER%'");
}

// The null interval makes this a one-time job, due at once through sysdate. The commit is needed
// because the job queue sees a submitted job only after it.
QString startSql()
{
    return QStringLiteral("declare\n"
                          "  job binary_integer;\n"
                          "  stevilo number;\n"
                          "begin\n"
                          "  select count(*) into stevilo from all_jobs where upper(what) like '%PCKSEMAPHORSERVER.SERVER%';\n"
                          "  if stevilo > 0 then\n"
                          "    :rez := 'NOK';\n"
                          "  else\n"
                          "    dbms_job.submit(job,'begin vesk.pckSemaphorServer.server; end;',sysdate,null);\n"
                          "    commit;\n"
                          "    :rez := 'OK';\n"
                          "  end if;\n"
                          "end;");
}

QString stopSql() { return QStringLiteral("begin vesk.pckSemaphor.ShutdownSemaphor; end;"); }

// The job is marked broken and committed first, so that the queue does not start it again before
// the removal.
QString stopJobSql()
{
    return QStringLiteral("begin dbms_job.broken(:job,true); commit; dbms_job.remove(:job); commit; end;");
}

// Returns the job only while it runs, so a stopped job that still exists gives no row.
QString jobsSqlOra19()
{
    return QStringLiteral("select job_name, owner, last_start_date, state, job_action, failure_count from all_scheduler_jobs\n"
                          "where job_name = 'LOCK_JOB' and state = 'RUNNING'");
}

QString startSqlOra19()
{
    return schedulerStartSql(QStringLiteral("LOCK_JOB"), QStringLiteral("BEGIN VESK.PCKSEMAPHORSERVER.SERVER; END;"),
                             QStringLiteral("Job za zaklepanje. Stalno tece."));
}

QString stopSqlOra19() { return QStringLiteral("begin vesk.pckSemaphor.ShutdownSemaphor; commit; end;"); }

QString stopJobSqlOra19() { return schedulerStopJobSql(QStringLiteral("LOCK_JOB")); }


} // namespace lock

} // namespace jobsql

namespace jobsql::audit {

QString jobsSql()
{
    return QStringLiteral("select job,log_user,next_date,broken,what,failures  from dba_jobs\n"
                          "where upper(what) like '%PCKAUDITSERVER.SERVER%'");
}

// Answers NOK as long as a job with the audit server's text is listed in all_jobs, whether or not
// it is running at that moment.
QString startSql()
{
    return QStringLiteral("declare\n"
                          "  job binary_integer;\n"
                          "  stevilo number;\n"
                          "begin\n"
                          "  select count(*) into stevilo from all_jobs where upper(what) like '%PCKAUDITSERVER.SERVER%';\n"
                          "  if stevilo > 0 then\n"
                          "    :rez := 'NOK';\n"
                          "  else\n"
                          "    dbms_job.submit(job,'begin vesk.pckAuditServer.server; end;',sysdate,null);\n"
                          "    commit;\n"
                          "    :rez := 'OK';\n"
                          "  end if;\n"
                          "end;");
}

QString stopSql()
{
    return QStringLiteral("begin\n  vesk.PCKAUDITKLIENT.SHUTDOWNAUDIT;\nend;");
}

QString jobsSqlOra19()
{
    return QStringLiteral("select job_name, owner, last_start_date, state, job_action, failure_count from all_scheduler_jobs\n"
                          "where job_name = 'AUDIT_JOB' and state = 'RUNNING'");
}

QString startSqlOra19()
{
    return schedulerStartSql(QStringLiteral("AUDIT_JOB"), QStringLiteral("BEGIN VESK.PCKAUDITSERVER.SERVER; END;"),
                             QStringLiteral("Job za AUDIT. Stalno tece."));
}

QString stopJobSqlOra19() { return schedulerStopJobSql(QStringLiteral("AUDIT_JOB")); }

} // namespace jobsql::audit

namespace jobsql {

namespace analyze {

// Selects LAST_DATE and TOTAL_TIME on top of the columns named in JobColumns::dictionary.
QString jobsSql()
{
    return QStringLiteral("select job,log_user,last_date,next_date,broken,what,failures,total_time from dba_jobs "
                          "where upper(what) like '%MIVO_ANALYZE%'");
}

// The first date and the repeat expression are the same: midnight of the next day plus 1/24 day.
// Submitted on a Monday at 15:00, the job first runs on Tuesday at 01:00, and the expression
// evaluated then gives Wednesday at 01:00.
QString startSql()
{
    return QStringLiteral("DECLARE job BINARY_INTEGER; begin dbms_job.submit( job, 'begin MIVO_UTIL.MIVO_ANALYZE; end;', "
                          "trunc(sysdate)+1+1/24, 'trunc(sysdate)+1+1/24' ); commit; END;");
}

} // namespace analyze

// One commit covers both calls here, while lock::stopJobSql also commits between them.
QString toolJobStopSql()
{
    return QStringLiteral("begin dbms_job.broken(:job,true); dbms_job.remove(:job); commit; end;");
}

} // namespace jobsql
