/*
 * Builds the dictionary queries on foreign keys and turns their rows into tree nodes, labels and
 * alter table scripts, without running any SQL. The references tree is a dialogue with the caller:
 * start() sets the root, next() names a table, the caller runs referencesSql() for it and hands
 * the rows to answer(), until next() returns false. The stack, the visited set and the node list
 * carry the walk from one call to the next. The script functions keep no state. Both answer() and
 * referenceScripts() group neighbouring rows, so they depend on the sort order of their
 * statements.
 */
#include "sqleditor/utilities/structure/references.h"

#include "common/sqlname.h"

#include <algorithm>

namespace structure {

QString ReferenceNode::text() const
{
    return mark + QLatin1Char(' ') + constraint + QStringLiteral("   ") + table + QStringLiteral(" (") + owner
           + QStringLiteral(")  ") + columns;
}

QString referencesSql()
{
    // The order by is part of the contract: answer() merges only adjacent rows of one constraint.
    // The outer join keeps a foreign key whose key columns are not returned, with an empty column.
    return QStringLiteral(
        "select fk.constraint_name, fk.r_owner, fk.r_constraint_name, pk.owner target_owner, "
        "pk.table_name target_table, col.column_name "
        "from all_constraints fk, all_constraints pk, all_cons_columns col "
        "where fk.owner= :upor and fk.table_name= :tabela and fk.constraint_type='R' and "
        "pk.owner=fk.r_owner and pk.constraint_name=fk.r_constraint_name and "
        "col.owner(+)=pk.owner and col.constraint_name(+)=pk.constraint_name "
        "order by fk.constraint_name, col.position");
}

namespace {

QString tableKey(const QString& owner, const QString& table)
{
    return owner + QLatin1Char('.') + table;
}

} // namespace

void ReferenceWalk::start(const QString& owner, const QString& table)
{
    // The root gets no node of its own, so its children carry parent -1. It counts as visited from
    // the start, so a key that points back to it is marked "*" and not expanded again.
    pending_ = {{owner, table, -1}};
    visited_ = {tableKey(owner, table)};
    nodes_.clear();
}

bool ReferenceWalk::next(Request& request) const
{
    if (pending_.isEmpty())
        return false;
    // This only peeks; answer() does the removal. Calling next() twice gives the same table, and a
    // table without foreign keys still needs answer() with an empty list, or the walk never moves
    // on.
    request = pending_.constLast();
    return true;
}

void ReferenceWalk::answer(const QList<ReferenceRow>& rows)
{
    if (pending_.isEmpty())
        return;
    const Request asked = pending_.takeLast();
    QList<Request> expand;
    // Reset for each answer, so the first row opens a new node even if the last node of an earlier
    // table came from a constraint of the same name.
    const ReferenceRow* previous = nullptr;
    for (const ReferenceRow& row : rows) {
        // The rows of one key follow one another, one per column of the key it refers to.
        if (previous && previous->constraint == row.constraint && !nodes_.isEmpty()) {
            ReferenceNode& node = nodes_.last();
            node.columns += (node.columns.isEmpty() ? QString() : QStringLiteral(",")) + row.column;
            previous = &row;
            continue;
        }
        previous = &row;
        ReferenceNode node;
        node.parent = asked.parent;
        // The node shows the name of the referenced key, while the grouping above compares the
        // foreign key's name.
        node.constraint = row.rConstraint;
        node.owner = row.targetOwner;
        node.table = row.targetTable;
        node.columns = row.column;
        const QString key = tableKey(row.targetOwner, row.targetTable);
        // The lookup must come before the insert, or every table would look visited. With two keys
        // to the same new table, the first node gets " " and is expanded, the second gets "*" and
        // is not.
        node.mark = visited_.contains(key) ? QStringLiteral("*") : QStringLiteral(" ");
        visited_.insert(key);
        nodes_.append(node);
        if (node.mark == QLatin1String(" "))
            expand.append({row.targetOwner, row.targetTable, int(nodes_.size()) - 1});
    }
    // The stack is read from its end, so the new tables go on reversed: for children B, C it
    // receives C, B and B is read next. B's own children then land above C, which makes the walk
    // depth first.
    std::reverse(expand.begin(), expand.end());
    pending_.append(expand);
}

QString primaryKeySql()
{
    // A table without a primary key gives no rows here.
    return QStringLiteral("select pk.owner, pk.constraint_name, col.column_name "
                          "from all_constraints pk, all_cons_columns col "
                          "where pk.owner= :upor and pk.table_name= :tabela and pk.constraint_type='P' and "
                          "col.owner=pk.owner and col.constraint_name=pk.constraint_name "
                          "order by pk.constraint_name, col.position");
}

QString dependentsSql()
{
    // There is no distinct: a table with two foreign keys to this key is listed twice.
    return QStringLiteral("select owner,table_name from all_constraints where r_owner= :upor and r_constraint_name= :pk "
                          "order by owner, table_name");
}

QString primaryKeyNodeText(const QString& constraint, const QString& owner, const QStringList& columns)
{
    return constraint + QStringLiteral(" (") + owner + QStringLiteral(")   ") + columns.join(QLatin1Char(','));
}

QString dependentNodeText(const QString& keyOwner, const QString& owner, const QString& table)
{
    return owner == keyOwner ? table : table + QStringLiteral(" (") + owner + QLatin1Char(')');
}

QString allForeignKeysSql()
{
    // The key's columns are read under the key's own owner: a key of another schema keeps its columns.
    return QStringLiteral(
        "select fk.owner,fk.table_name,fk.constraint_name,fk.delete_rule,col.column_name,col.position\n"
        "   from all_constraints fk,all_constraints pk,all_cons_columns col\n"
        "  where   pk.owner= :upor and pk.table_name= :tabela and pk.constraint_type='P' and\n"
        "               fk.r_owner= pk.owner  and fk.r_constraint_name=pk.constraint_name  and\n"
        "               col.owner=fk.owner and col.constraint_name=fk.constraint_name\n"
        "order by fk.owner,fk.constraint_name,col.position ");
}

ReferenceScripts referenceScripts(const QList<ForeignKeyRow>& rows, const QString& owner, const QString& table,
                                  bool drop)
{
    ReferenceScripts scripts;
    const QString slash = QStringLiteral("/");
    for (qsizetype i = 0; i < rows.size();) {
        const ForeignKeyRow& key = rows.at(i);
        QStringList columns;
        qsizetype j = i;
        // Starting at j = i consumes at least one row, so the outer loop advances. Rows FK1/A,
        // FK1/B, FK2/C move i from 0 to 2 to 3. The owner is compared too, because two schemas may
        // use the same constraint name.
        for (; j < rows.size() && rows.at(j).owner == key.owner && rows.at(j).constraint == key.constraint; ++j)
            columns.append(dictionaryName(rows.at(j).column));
        i = j;
        const QString alter = QStringLiteral("alter table ") + dictionaryName(key.owner) + QLatin1Char('.')
                              + dictionaryName(key.table);
        const QString name = quotedIdentifier(key.constraint);
        if (!drop) {
            scripts.disable << alter + QStringLiteral(" disable constraint ") + name + QLatin1Char(' ') << slash;
            scripts.restore << alter + QStringLiteral(" enable constraint ") + name + QLatin1Char(' ') << slash;
            continue;
        }
        QString rule;
        // Other rules, such as "NO ACTION", add no clause: Oracle has no such wording and refuses
        // the delete by default.
        if (key.deleteRule == QLatin1String("CASCADE"))
            rule = QStringLiteral(" on delete cascade");
        else if (key.deleteRule == QLatin1String("SET NULL"))
            rule = QStringLiteral(" on delete set null");
        scripts.disable << alter + QStringLiteral(" drop constraint ") + name << slash;
        // No column list follows the referenced table, so Oracle takes its primary key. That fits
        // allForeignKeysSql(), which selects keys pointing at a type 'P' constraint.
        scripts.restore << alter + QStringLiteral(" add constraint ") + name + QStringLiteral(" foreign key(")
                               + columns.join(QLatin1Char(',')) + QStringLiteral(") references ")
                               + dictionaryName(owner) + QLatin1Char('.') + dictionaryName(table) + rule
                               + QLatin1Char(' ')
                        << slash;
    }
    return scripts;
}

QStringList restoreFileLines(const QString& owner, const QString& table, const QStringList& restore)
{
    return QStringList{QStringLiteral("-- ") + owner + QLatin1Char('.') + table} + restore;
}

QString restoreFileName(const QString& folder, const QString& table)
{
    return folder + table + QStringLiteral(".SQL");
}

QString restoreFileTable(const QStringList& lines)
{
    if (lines.isEmpty() || !lines.constFirst().startsWith(QLatin1String("--")))
        return {};
    // Undoes the first line of restoreFileLines(): "-- HR.EMP" loses its two dashes and the blank,
    // leaving "HR.EMP".
    return lines.constFirst().mid(2).trimmed();
}

QStringList scriptStatements(const QStringList& lines)
{
    QStringList statements;
    for (const QString& line : lines) {
        // Each line kept counts as one whole statement, which holds for referenceScripts() because
        // it puts a statement on a single line.
        if (!line.startsWith(QLatin1Char('/')) && !line.trimmed().isEmpty())
            statements.append(line);
    }
    return statements;
}

} // namespace structure
