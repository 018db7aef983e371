/*
 * Builds the SQL text for the check windows and runs none of it: the caller executes the result on
 * its own session. Names pass through quotedIdentifier, mostly by way of qualifiedName, and the
 * functions keep no state between calls.
 */
#include "sqleditor/utilities/checks/checkslogic.h"

#include "common/sqlname.h"

namespace checks {

const char* const kEmptyInvalidRows = "truncate table invalid_rows";
const char* const kCreateInvalidRows =
    "create table invalid_rows (owner_name varchar2(128), table_name varchar2(128), partition_name varchar2(128), "
    "subpartition_name varchar2(128), head_rowid rowid, analyze_timestamp date)";

QString qualifiedName(const QString& owner, const QString& name)
{
    return quotedIdentifier(owner) + QLatin1Char('.') + quotedIdentifier(name);
}

QString validateStatement(const QString& owner, const QString& table, bool cascade)
{
    return QStringLiteral("ANALYZE TABLE ") + qualifiedName(owner, table) + QStringLiteral(" VALIDATE STRUCTURE ") +
           (cascade ? QStringLiteral(" CASCADE") : QString());
}

QString orphanQuery(const ForeignKey& key)
{
    // This also guards the loop below, which reads parentColumns at the indexes of columns.
    if (key.columns.isEmpty() || key.parentTable.isEmpty() || key.parentColumns.size() != key.columns.size())
        return {};
    QStringList set;
    QStringList joined;
    // Columns pair by position. For A.T(X) referring to A.P(ID) the conditions become tbl."X" is
    // not null and p."ID"=tbl."X". The aliases keep the two sides apart when both columns have the
    // same name or the key refers to its own table.
    for (qsizetype i = 0; i < key.columns.size(); ++i) {
        const QString column = QStringLiteral("tbl.") + quotedIdentifier(key.columns.at(i));
        set << column + QStringLiteral(" is not null");
        joined << QStringLiteral("p.") + quotedIdentifier(key.parentColumns.at(i)) + QLatin1Char('=') + column;
    }
    return QStringLiteral("select * from ") + qualifiedName(key.owner, key.table) + QStringLiteral(" tbl where ") +
           set.join(QStringLiteral(" and ")) + QStringLiteral(" and not exists (select * from ") +
           qualifiedName(key.parentOwner, key.parentTable) + QStringLiteral(" p where ") +
           joined.join(QStringLiteral(" and ")) + QLatin1Char(')');
}

QString enableConstraintStatement(const QString& owner, const QString& table, const QString& constraint)
{
    // ENABLE without NOVALIDATE makes the server check the rows already in the table, so this
    // fails while orphanQuery still finds any.
    return QStringLiteral("alter table ") + qualifiedName(owner, table) + QStringLiteral(" ENABLE constraint ") +
           quotedIdentifier(constraint);
}

QString triggerStatement(const QString& owner, const QString& trigger, bool enable)
{
    return QStringLiteral("alter trigger ") + qualifiedName(owner, trigger) +
           (enable ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE"));
}

QString dropIndexStatement(const QString& owner, const QString& index)
{
    return QStringLiteral("drop index ") + qualifiedName(owner, index);
}

} // namespace checks
