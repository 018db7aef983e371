#include "monitor/sessions/infobinds.h"

namespace infobinds {

QStringList cursorsSql()
{
    return {"select substr(user_name,1,30) UserName,sql_text Tekst", "from v$open_cursor",
            "where (:tekst is null or upper(sql_text) like upper(:tekst)) ",
            "  and (:upor is null or upper(user_name) like upper(:upor)) "};
}

QStringList jobsSql()
{
    return {"select ", "JOB,LOG_USER, PRIV_USER,SCHEMA_USER,LAST_DATE,LAST_SEC,THIS_DATE,THIS_SEC,",
            "NEXT_DATE ,NEXT_SEC ,TOTAL_TIME,BROKEN ,INTERVAL,FAILURES,WHAT,NLS_ENV", "from dba_jobs"};
}

QStringList jobsRunningSql()
{
    return {"select    jr.job, s.sid, s.serial#, p.spid, jr.last_date, jr.last_sec,jr.this_date,jr.this_sec", "from",
            "   dba_jobs_running jr,  v$session s,  v$process p", "where", "   jr.sid = s.sid    and    s.paddr = p.addr"};
}

QStringList sqlAreaSql()
{
    return {"select  substr(sql_text,1,50) TEXT,to_char(executions,'99999999') EXEC,",
            "  to_char(loads,'99999999') LOADS,",
            "  to_char(rows_processed,'9999999999') ROWS_PROC,",
            "  to_char(parse_calls,'99999999') PARSE_C,",
            "  disk_reads,buffer_gets ,sql_text SQL_TEXT_CEL",
            "  from v$sqlarea",
            "  where ",
            "             parsing_user_id<>0 and  (:text = 'CEL_TEXT' or upper(sql_text) like upper(:text) ) and ",
            "             (not lower(sql_text) like '%v$%') and",
            "             executions>=:exec           and",
            "             (loads/executions)*100>=:proc  and",
            "             loads<>0 and executions<>0 ",
            "order by exec desc"};
}

QStringList cacheSql()
{
    return {"select namespace,gets,to_char(gethitratio*100,'999.9') GETHITRATIO,",
            "  pins,to_char(pinhitratio*100,'999.9') PINHITRATIO,",
            "  reloads,invalidations,DLM_LOCK_REQUESTS,DLM_PIN_REQUESTS,",
            " DLM_PIN_RELEASES,DLM_INVALIDATION_REQUESTS,", " DLM_INVALIDATIONS", " from v$libraryCache"};
}

QStringList hitRatioSql()
{
    return {"SELECT s.username UserName,substr(s.program,1,30) Program",
            "           ,io.physical_reads Reads",
            "           ,to_char( (io.block_gets+io.consistent_gets)/",
            "            (io.block_gets+io.consistent_gets+io.physical_reads),'9.9999') Hit_ratio",
            "           ,s.status status ",
            "      FROM  V$Session s,V$Sess_io io",
            "      WHERE (:shema is null or upper(s.schemaname) like upper(:shema))",
            "       AND (:program is null or upper(s.program) like upper(:program))",
            "        AND  (s.status ='INACTIVE' or s.status='ACTIVE' )",
            "        AND  s.sid    = io.sid",
            "        AND  (io.block_gets+io.consistent_gets+io.physical_reads) > 0"};
}

QStringList objCacheSql()
{
    return {"select substr(owner,1,12) OWNER,substr(name,1,12) NAME,",
            "          substr(TYPE,1,12) TYPE,",
            "          sharable_mem SHR_MEM,loads,executions EXEC ,locks,",
            "          to_char(pins,'9999') PINS,kept",
            "from v$db_object_cache",
            "  where ",
            "    (:tip is null or type=:tip )and  ",
            "    (((:upor ='NIL') and (not owner ='SYS' )) or owner like :upor)    and",
            "    (:imeTabele is null or name like :imeTabele)"};
}

QStringList dictSql()
{
    return {"select table_name TableName,substr(comments,1,80) Comments  from dict",
            "  where (:cTable is null or table_name like upper(:cTable)) ",
            "      and (:cComm is null or upper(comments) like upper(:cComm))"};
}

QStringList columnsSql()
{
    return {"select substr(column_name,1,15) ColumnName,data_type Ttpe,", "          data_length  DataLength,",
            "          nullable Null1", "  from  DBA_TAB_COLUMNS ", "where table_name=:TableName", "order by column_id"};
}

QStringList paramSql()
{
    return {"select name Name,substr(value,1,50) Value from v$parameter",
            "where (:isciIme is null or upper(name) like upper(:isciIme))",
            "  and (:isciVred is null or upper(value) like upper(:isciVred))"};
}

QStringList schedulerJobsSql()
{
    return {"select owner, job_name, comments, job_type, job_action, schedule_type, start_date, last_start_date, "
            "last_run_duration, ",
            "       next_run_date, nls_env, repeat_interval, enabled, run_count, failure_count, nls_env",
            "from dba_scheduler_jobs ", "where owner not in ('SYS','ORACLE_OCM')"};
}

QStringList schedulerLogSql()
{
    return {"select LOG_ID, LOG_DATE, OWNER, JOB_NAME, STATUS, ERROR#, REQ_START_DATE, ACTUAL_START_DATE, "
            "RUN_DURATION,  CPU_USED",
            "from DBA_SCHEDULER_JOB_RUN_DETAILS ", "where owner not in ('SYS','ORACLE_OCM') ", "AND JOB_NAME = :JOB_NAME",
            "ORDER BY LOG_DATE DESC"};
}

QStringList schedulerRunningSql()
{
    return {"select jr.owner, jr.job_name, jr.running_instance, jr.session_id, s.serial#, p.spid, jr.elapsed_time, "
            "jr.cpu_used ",
            "from dba_scheduler_running_jobs  jr,  v$session s,  v$process p", "where jr.session_id = s.sid     ",
            "  and s.paddr = p.addr  ", "  and owner not in ('SYS','ORACLE_OCM') ", "order by owner, job_name"};
}

QString prefix(const QString& text)
{
    return text + QLatin1Char('%');
}

SqlAreaBinds sqlAreaBinds(const QString& text, const QString& executions, const QString& loads)
{
    bool execOk = false;
    bool procOk = false;
    const qint64 exec = executions.trimmed().toLongLong(&execOk);
    const qint64 proc = loads.trimmed().toLongLong(&procOk);
    return {text.isEmpty() ? QStringLiteral("CEL_TEXT") : prefix(text), execOk && exec > 0 ? exec : 1,
            procOk && proc >= 0 ? proc : 10};
}

ObjCacheBinds objCacheBinds(const QString& owner, const QString& object, const QString& type)
{
    return {type == QLatin1String("ALL") ? QString() : type, owner.isEmpty() ? QStringLiteral("NIL") : prefix(owner),
            object.isEmpty() ? QString() : prefix(object)};
}

} // namespace infobinds
