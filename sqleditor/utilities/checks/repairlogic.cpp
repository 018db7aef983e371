/*
 * Builds the statements and PL/SQL blocks of the table repair and keeps the bounds of its record
 * search. Nothing here runs a statement: table and index names are written into the text, since
 * Oracle cannot bind identifiers, while numbers, results and the DBMS_REPAIR arguments are binds.
 * The caller has to declare those binds under exactly the names used here. The two move blocks do
 * not commit, so that is left to the caller as well.
 */
#include "sqleditor/utilities/checks/repairlogic.h"

#include "common/sqlname.h"
#include "sqleditor/utilities/checks/checkslogic.h"

namespace repair {

using checks::qualifiedName;

// If the records up to 50 could be read, readable_ becomes 50, otherwise failing_ does. An answer
// after the end is ignored and not counted.
void Bisection::answer(bool readable)
{
    if (done())
        return;
    (readable ? readable_ : failing_) = probe();
    ++probes_;
}

// Returns 0 for whatever is not a positive whole number: " 500 " gives 500, while "-3", "abc", an
// empty text or a number too large for 64 bits give 0.
qint64 positiveCount(const QString& typed)
{
    bool ok = false;
    const qint64 count = typed.trimmed().toLongLong(&ok);
    return ok && count > 0 ? count : 0;
}

QString existsStatement(const QString& owner, const QString& table)
{
    return QStringLiteral("select * from ") + qualifiedName(owner, table) + QStringLiteral(" where rownum=1");
}

QString countStatement(const QString& owner, const QString& table)
{
    return QStringLiteral("select count(*) vseh from ") + qualifiedName(owner, table);
}

// The hint has to name the alias t, not the table; Oracle silently ignores a hint that does not
// match.
QString indexCountStatement(const QString& owner, const QString& table, const QString& index)
{
    return QStringLiteral("select /*+ INDEX(t ") + quotedIdentifier(index) + QStringLiteral(") */ count(*) vseh from ") +
           qualifiedName(owner, table) + QStringLiteral(" t");
}

// Succeeds only if the rows up to n can be counted; the caller looks at success or failure, not at
// the number.
QString probeStatement(const QString& owner, const QString& table)
{
    return QStringLiteral("select count(*) from ") + qualifiedName(owner, table) + QStringLiteral(" where rownum<=:n");
}

// The condition is never true, so only the columns are taken over and no rows. Indexes and the
// primary key are not copied.
QString createEmptyCopyStatement(const QString& owner, const QString& table, const QString& newTable)
{
    return QStringLiteral("create table ") + qualifiedName(owner, newTable) + QStringLiteral(" as select * from ") +
           qualifiedName(owner, table) + QStringLiteral(" where 1=0");
}

// Collects the rowids first, so that the insert and the delete work on the same rows. With n = 500
// it collects 499, and copied and deleted must both be 499; otherwise the raised error undoes the
// block's inserts and deletes.
QString moveHeadBlock(const QString& owner, const QString& table, const QString& newTable)
{
    const QString from = qualifiedName(owner, table);
    const QString into = qualifiedName(owner, newTable);
    return QStringList{
        QStringLiteral("declare"),
        QStringLiteral("  type rowid_list is table of rowid;"),
        QStringLiteral("  head rowid_list;"),
        QStringLiteral("  copied pls_integer;"),
        QStringLiteral("  deleted pls_integer;"),
        QStringLiteral("begin"),
        QStringLiteral("  select rowid bulk collect into head from ") + from + QStringLiteral(" where rownum < :n;"),
        QStringLiteral("  forall i in 1 .. head.count"),
        QStringLiteral("    insert into ") + into + QStringLiteral(" select * from ") + from +
            QStringLiteral(" where rowid = head(i);"),
        QStringLiteral("  copied := sql%rowcount;"),
        QStringLiteral("  forall i in 1 .. head.count"),
        QStringLiteral("    delete from ") + from + QStringLiteral(" where rowid = head(i);"),
        QStringLiteral("  deleted := sql%rowcount;"),
        QStringLiteral("  if copied <> head.count or deleted <> head.count then"),
        QStringLiteral("    raise_application_error(-20001, 'rows read ' || head.count || ', copied ' || copied || "
                       "', deleted ' || deleted);"),
        QStringLiteral("  end if;"),
        QStringLiteral("  :copied := copied;"),
        QStringLiteral("  :deleted := deleted;"),
        QStringLiteral("end;"),
    }
        .join(QLatin1Char('\n'));
}

// Takes the rowids from the index and handles each row under its own savepoint, so a row that
// cannot be read or inserted is rolled back alone, counted as skipped and left in the old table.
// The not-null condition lets Oracle use the index, which does not hold entries whose columns are
// all null.
QString moveRestBlock(const QString& owner, const QString& table, const QString& newTable, const QString& index,
                      const QString& firstKeyColumn)
{
    const QString from = qualifiedName(owner, table);
    const QString into = qualifiedName(owner, newTable);
    return QStringList{
        QStringLiteral("declare"),
        QStringLiteral("  copied pls_integer := 0;"),
        QStringLiteral("  skipped pls_integer := 0;"),
        QStringLiteral("begin"),
        QStringLiteral("  for r in (select /*+ INDEX(t ") + quotedIdentifier(index) + QStringLiteral(") */ t.rowid rid from ") +
            from + QStringLiteral(" t where t.") + quotedIdentifier(firstKeyColumn) + QStringLiteral(" is not null) loop"),
        QStringLiteral("    begin"),
        QStringLiteral("      savepoint one_row;"),
        QStringLiteral("      insert into ") + into + QStringLiteral(" select * from ") + from +
            QStringLiteral(" where rowid = r.rid;"),
        QStringLiteral("      if sql%rowcount <> 1 then raise_application_error(-20002, 'row not copied'); end if;"),
        QStringLiteral("      delete from ") + from + QStringLiteral(" where rowid = r.rid;"),
        QStringLiteral("      if sql%rowcount <> 1 then raise_application_error(-20003, 'row not deleted'); end if;"),
        QStringLiteral("      copied := copied + 1;"),
        QStringLiteral("    exception"),
        QStringLiteral("      when others then"),
        QStringLiteral("        rollback to savepoint one_row;"),
        QStringLiteral("        skipped := skipped + 1;"),
        QStringLiteral("    end;"),
        QStringLiteral("  end loop;"),
        QStringLiteral("  :copied := copied;"),
        QStringLiteral("  :skipped := skipped;"),
        QStringLiteral("end;"),
    }
        .join(QLatin1Char('\n'));
}

// The name REPAIR_TABLE is repeated in the check and fix blocks and has to stay the same in all
// three.
const char* const kAdminTablesBlock =
    "begin\n"
    "  Dbms_Repair.Admin_Tables(table_name => 'REPAIR_TABLE', table_type => Dbms_Repair.Repair_Table,\n"
    "                           action => Dbms_Repair.Create_Action, tablespace => 'USERS');\n"
    "  Dbms_Repair.Admin_Tables(table_name => 'ORPHAN_KEY_TABLE', table_type => Dbms_Repair.Orphan_Table,\n"
    "                           action => Dbms_Repair.Create_Action, tablespace => 'USERS');\n"
    "end;";

const char* const kCheckObjectBlock =
    "declare\n"
    "  n binary_integer := 0;\n"
    "begin\n"
    "  Dbms_Repair.Check_Object(schema_name => :upor, object_name => :tabela,\n"
    "                           object_type => Dbms_Repair.Table_Object, repair_table_name => 'REPAIR_TABLE',\n"
    "                           corrupt_count => n);\n"
    "  :napak := n;\n"
    "end;";

// Works from what Check_Object recorded in REPAIR_TABLE, so a search has to come first for blocks
// to be marked.
const char* const kFixCorruptBlocksBlock =
    "declare\n"
    "  n binary_integer := 0;\n"
    "begin\n"
    "  Dbms_Repair.Fix_Corrupt_Blocks(schema_name => :upor, object_name => :tabela,\n"
    "                                 object_type => Dbms_Repair.Table_Object, repair_table_name => 'REPAIR_TABLE',\n"
    "                                 fix_count => n);\n"
    "  :popravljeno := n;\n"
    "end;";

// Marked blocks still raise errors in a scan until the skip flag is set on the table.
const char* const kAfterFixBlock =
    "begin\n"
    "  Dbms_Repair.Rebuild_Freelists(schema_name => :upor, object_name => :tabela,\n"
    "                                object_type => Dbms_Repair.Table_Object);\n"
    "  Dbms_Repair.Skip_Corrupt_Blocks(schema_name => :upor, object_name => :tabela,\n"
    "                                  object_type => Dbms_Repair.Table_Object, flags => Dbms_Repair.Skip_Flag);\n"
    "end;";

} // namespace repair
