/*
 * Builds the SQL texts and output lines for counting an owner's tables and listing them by last
 * change, as plain string functions that touch no session. The names selected by tablesSql go one
 * at a time into countSql, and each result becomes a line through countLine or failureLine.
 * totalsBlock instead does its whole count in one PL/SQL block on the server.
 */
#include "sqleditor/utilities/tableutil/tableutilsql.h"

#include "common/sqlname.h"

namespace tableutil {

namespace {

const QString kTabs = QStringLiteral("\t\t\t");

} // namespace

// The bind :tabela is in the text only when withPrefix is true, so the variables declared must
// follow the same flag. The value is matched as it stands and has to bring its own % sign.
QString tablesSql(bool withPrefix)
{
    return QStringLiteral("select table_name from all_tables where owner=:owner")
           + (withPrefix ? QStringLiteral(" and table_name like :tabela") : QString())
           + QStringLiteral(" order by table_name");
}

QString countSql(const QString& owner, const QString& table)
{
    // Object names cannot be binds, so both are quoted into the text.
    return QStringLiteral("select count(*) stevec from ") + quotedIdentifier(owner) + QLatin1Char('.') + quotedIdentifier(table);
}

QString lastUpdatesSql(bool withPrefix)
{
    // ALL_OBJECTS keeps timestamp as text with the year first, so sorting the text also sorts by
    // time.
    return QStringLiteral("select object_name,timestamp cas from all_OBJECTS where object_type='TABLE' and owner=:owner")
           + (withPrefix ? QStringLiteral(" and object_name like :tabela") : QString())
           + QStringLiteral("  order by timestamp desc");
}

QString totalsBlock()
{
    // Each count has its own exception block, so a table that fails adds a line to napake and the
    // loop goes on. Such a table is still in tabel, which is raised before the count. Quotes in a
    // name are doubled: A"B becomes "A""B".
    return QStringLiteral(
        "declare\n"
        "  vseh number := 0;\n"
        "  tabel number := 0;\n"
        "  napake varchar2(32000);\n"
        "  stevec number;\n"
        "begin\n"
        "  for t in (select owner, table_name from dba_tables where owner in ('VESK','RUZIVI')\n"
        "            order by owner, table_name) loop\n"
        "    tabel := tabel + 1;\n"
        "    begin\n"
        "      execute immediate 'select count(*) from \"' || replace(t.owner, '\"', '\"\"') || '\".\"'\n"
        "        || replace(t.table_name, '\"', '\"\"') || '\"' into stevec;\n"
        "      vseh := vseh + stevec;\n"
        "    exception\n"
        "      when others then\n"
        "        if nvl(length(napake), 0) < 31000 then\n"
        "          napake := napake || t.owner || '.' || t.table_name || ': ' || substr(sqlerrm, 1, 200) || chr(10);\n"
        "        end if;\n"
        "    end;\n"
        "  end loop;\n"
        "  dbms_output.put_line(tabel);\n"
        "  dbms_output.put_line(vseh);\n"
        "  :retVseh := vseh;\n"
        "  :retTabel := tabel;\n"
        "  :retNapake := napake;\n"
        "end;");
}

QString countLine(const QString& table, qint64 count)
{
    // A count of 42 gets eight blanks before it; one longer than ten digits is written whole.
    return table + kTabs + QString::number(count).rightJustified(10, QLatin1Char(' '));
}

QString failureLine(const QString& table, const QString& error)
{
    return table + kTabs + error;
}

} // namespace tableutil
