#include "sqleditor/core/scripts/scriptsql.h"

namespace scriptsql {

QString listing(bool perOwner)
{
    return QStringLiteral("SELECT exs.*,exs.rowid FROM MIVO_UTIL.MIVO_EXS exs WHERE   ")
           + (perOwner ? QStringLiteral("(:lastnik='*' or SCRIPT_OWNER=:lastnik) and   ") : QString())
           + QStringLiteral("SCRIPT_NAME=:SKRIPTA AND   (:stat ='A' or SCRIPT_STAT=:stat) AND   "
                            "(:napaka='A' or  instr( upper(script_err),:napaka)<>0 )   AND   "
                            "(:filter='A' or mivo_util.getMemoFiltExs(rowid,:filter) ='T') ORDER BY SCRIPT_COUNTER");
}

QString allScripts(bool perOwner)
{
    if (perOwner)
        return QStringLiteral(" select script_name,count(*) from mivo_util.mivo_exs   where script_owner=:upor "
                              "group by script_name order by script_name desc");
    return QStringLiteral(" select  /*+ INDEX(mivo_exs, MIVO_EX1)*/ script_name,count(*) from mivo_util.mivo_exs "
                          "group by script_name order by script_name desc");
}

QString count(bool perOwner)
{
    return QStringLiteral("select count(*)  stevilo\nfrom mivo_util.mivo_exs\nwhere script_name=:skripta")
           + (perOwner ? QStringLiteral("\n and  script_owner=:upor") : QString());
}

const char* const toExecute = "SELECT count(*) stevec FROM MIVO_UTIL.MIVO_EXS \n"
                              "WHERE SCRIPT_NAME=:SKRIPTA AND\n"
                              "(:lastnik='*' or SCRIPT_OWNER=:lastnik) and\n"
                              "(:stat ='A' or SCRIPT_STAT=:stat) AND\n"
                              "(:napaka='A' or  instr(upper(script_err),:napaka)<>0 )   AND \n"
                              "(:filter='A' or mivo_util.getMemoFiltExs(rowid,:filter) ='T')";

const char* const filterScripts = "SELECT  script_name FROM MIVO_UTIL.MIVO_EXS exs\n"
                                  "WHERE \n"
                                  "(:lastnik='*' or SCRIPT_OWNER=:lastnik) and\n"
                                  "SCRIPT_NAME  like :SKRIPTA and\n"
                                  "(:stat='A' or SCRIPT_STAT=:stat) and\n"
                                  "( :napaka ='A' or  instr( upper(script_err),:napaka)<>0)  and \n"
                                  "( :filter ='A' or  mivo_util.getMemoFiltExs(rowid,:filter) ='T' )\n"
                                  "\n"
                                  "GROUP  BY SCRIPT_NAME";

const char* const optionalColumns = "select count(*) stevilo from all_tab_columns where owner='MIVO_UTIL' "
                                    "and table_name='MIVO_EXS' and column_name in ('SCRIPT_OWNER','SCRIPT_DATE')";

QString insert(bool optionalColumns)
{
    return QStringLiteral(" insert into mivo_util.mivo_exs (script_name,script_counter,script_stat,script_cont,script_err")
           + (optionalColumns ? QStringLiteral(",script_owner,script_date") : QString())
           + QStringLiteral(") values (:script_name,:script_counter,'N',:script_cont,null")
           + (optionalColumns ? QStringLiteral(",:script_owner,sysdate") : QString()) + QStringLiteral(")");
}

const char* const longText = "select script_cont from mivo_util.mivo_exs where rowid=:rid";

const char* const lockRow = "select script_stat from mivo_util.mivo_exs where rowid=:rid for update nowait";

const char* const writeBack = "update mivo_util.mivo_exs set script_stat=:stat, script_err=:err where rowid=:rid";

const char* const writeText = "update mivo_util.mivo_exs set script_cont=:cont where rowid=:rid";

const char* const writeState = "update mivo_util.mivo_exs set script_stat=:stat where rowid=:rid";

QString reset(bool perOwner)
{
    return QStringLiteral("update  MIVO_UTIL.MIVO_EXS set script_stat='N',script_err=''  where  SCRIPT_NAME=:skripta")
           + (perOwner ? QStringLiteral(" and SCRIPT_OWNER=:upor") : QString());
}

QString deleteScript(bool perOwner)
{
    return QStringLiteral("DELETE MIVO_UTIL.MIVO_EXS WHERE SCRIPT_NAME=:skripta")
           + (perOwner ? QStringLiteral("\n and SCRIPT_OWNER=:upor") : QString());
}

const char* const deleteRow = "delete mivo_util.mivo_exs where rowid=:rid";

const char* const referencingKeys = "select fk.owner,fk.table_name,fk.constraint_name\n"
                                    "from all_constraints fk,all_constraints pk\n"
                                    "where   pk.owner= :upor and pk.table_name= :tabela and pk.constraint_type='P' and\n"
                                    "fk.r_owner= pk.owner  and fk.r_constraint_name=pk.constraint_name";

const char* const largeRollbackSegment = "select * from v$rollstat  where usn in\n"
                                         " (select usn  from v$rollname where name=:largeRB)";

const char* const search = "SELECT exs.*,exs.rowid FROM MIVO_UTIL.MIVO_EXS exs\n"
                           "WHERE (:skripte='A' or script_name like :skripte) and\n"
                           "(:stat ='A' or SCRIPT_STAT=:stat) AND\n"
                           "(:napaka='A' or  instr(script_err,:napaka)<>0 )   AND \n"
                           "(:filter='A' or mivo_util.getMemoFiltExs(rowid,:filter) ='T')\n"
                           "ORDER BY SCRIPT_NAME,SCRIPT_COUNTER";

QString statistics(bool perOwner)
{
    if (perOwner)
        return QStringLiteral(
            " select /*+ INDEX(mivo_exs, MIVO_EX1)*/ script_owner,script_name,script_date,script_stat,count(*) stevec "
            "from mivo_util.mivo_exs  where (:skripta='A' or script_name like :skripta)    and script_owner=:upor "
            "   group by script_owner,script_name,script_date ,script_stat   "
            "order by nvl(script_date,'1.1.2000') desc,script_name desc,script_stat desc");
    return QStringLiteral(
        " select /*+ INDEX(mivo_exs, MIVO_EX1)*/ script_name,script_date,script_stat,count(*) stevec from mivo_util.mivo_exs "
        "  where (:skripta='A' or script_name like :skripta)    group by script_name,script_date,script_stat  "
        "order by nvl(script_date,'1.1.2000') desc,script_name desc,script_stat desc");
}

} // namespace scriptsql
