/*
 * Composes the statements of the table structure browser as text and reshapes what comes back from
 * them; nothing here touches the database. Values such as :upor and :tabela stay bind variables
 * for the caller to fill, while names, links and sort columns, which Oracle cannot bind, are
 * joined into the text. Names in DDL and data statements go through dictionaryName() first. The
 * functions share no changing state, just fixed lists, so they can be called in any order. The
 * rows of constraintsSql() are meant for foldConstraints(), and the filter functions work on the
 * text typed for the data page.
 */
#include "sqleditor/utilities/structure/structuresql.h"

#include "common/sqlname.h"

#include <QHash>
#include <QRegularExpression>

namespace structure {

const QStringList& ownSchemas()
{
    static const QStringList schemas{QStringLiteral("VESK"),       QStringLiteral("RUZIVI"),
                                     QStringLiteral("TARVELO_PRENOS"), QStringLiteral("MIVO_SERVIS"),
                                     QStringLiteral("MIVO_UTIL"),  QStringLiteral("MIVO_AUDIT"),
                                     QStringLiteral("QXV")};
    return schemas;
}

QStringList ownerItems(const QStringList& users)
{
    QStringList items = ownSchemas();
    for (const QString& user : users) {
        // The check runs against the growing list, so a user repeated in the input is also added
        // once. An own schema keeps its place and spelling even if the user list has it in another
        // case.
        if (!items.contains(user, Qt::CaseInsensitive))
            items.append(user);
    }
    return items;
}

QString linkPart(const QString& link)
{
    // Oracle expects the link directly after the table or view name, so callers append this before
    // any alias or where clause.
    return link.isEmpty() ? QString() : QStringLiteral("@") + link;
}

QString usersSql()
{
    return QStringLiteral("SELECT USERNAME FROM ALL_USERS\norder by USERNAME");
}

QString dbLinksSql()
{
    return QStringLiteral("select db_link,userName from ALL_db_links");
}

QString tablesSql(const QString& link)
{
    return QStringLiteral("SELECT owner,table_name,tablespace_name FROM  ALL_TABLES") + linkPart(link)
           + QStringLiteral(" WHERE OWNER like :upor AND  TABLE_NAME like :tabela  order by owner,table_name");
}

QString columnSearchSql(const QString& link)
{
    // For NUMBER columns the two size fields shift their meaning: NUMBER(10,2) comes back as
    // length 10 and precision 2, where VARCHAR2(30) gives length 30 and no precision. The aliases
    // keep the field names the same in both cases.
    return QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, "
                          "decode(DATA_TYPE,'NUMBER',DATA_PRECISION,DATA_LENGTH) DATA_LENGTH, "
                          "decode(DATA_TYPE,'NUMBER',DATA_SCALE,DATA_PRECISION) DATA_PRECISION, "
                          "NULLABLE, COLUMN_ID, DATA_DEFAULT FROM ALL_TAB_COLUMNS")
           + linkPart(link)
           + QStringLiteral(" WHERE OWNER like :upor AND TABLE_NAME like :tabela AND column_name like :kolona"
                            " order by owner, table_name, column_id");
}

const QStringList& columnOrders()
{
    static const QStringList orders{QStringLiteral("Column_name"), QStringLiteral("Column_id"),
                                    QStringLiteral("Data_length"), QStringLiteral("Data_type"),
                                    QStringLiteral("Nullable")};
    return orders;
}

QString tableColumnsSql(const QString& link, const QString& sortColumn)
{
    // An order by column cannot be a bind variable, so the sort text goes into the statement
    // itself. Only the listed names get through; other text, including an empty one, sorts by
    // Column_id.
    const QString order = columnOrders().contains(sortColumn, Qt::CaseInsensitive) ? sortColumn
                                                                                   : QStringLiteral("Column_id");
    const QString at = linkPart(link);
    // The link is added to both views so that columns and comments come from the same database.
    // The order column needs the tabCol prefix because Column_name exists in both views and would
    // be ambiguous alone.
    return QStringLiteral("SELECT tabCol.* , tabCom.Comments FROM  ALL_TAB_COLUMNS") + at
           + QStringLiteral(" tabCol, ALL_COL_COMMENTS") + at
           + QStringLiteral(" tabCom  WHERE tabCol.OWNER=:upor AND tabCol.TABLE_NAME= :tabela and "
                            "       tabCom.OWNER=:upor AND tabCom.TABLE_NAME= :tabela and "
                            "       tabCom.COLUMN_NAME=tabCol.COLUMN_NAME  order by tabCol.")
           + order;
}

QString indexesSql(const QString& link)
{
    return QStringLiteral("SELECT * from all_indexes") + linkPart(link)
           + QStringLiteral(" where table_owner=:upor and table_name=:tabela");
}

QString indexColumnsSql(const QString& link)
{
    // The binds here are :owner and :index_name, unlike the :upor and :tabela of the neighbouring
    // statements. The owner is that of the index, which may differ from the table's.
    return QStringLiteral("SELECT * from all_ind_columns") + linkPart(link)
           + QStringLiteral(" where index_owner=:owner and index_name=:index_name order by column_position");
}

QString constraintsSql()
{
    // The outer join keeps constraints that have no column rows. A constraint over several columns
    // returns one row per column, which foldConstraints() joins for primary keys.
    return QStringLiteral(
        "select con.constraint_name, con.validated, con.constraint_type, con.r_constraint_name, "
        "con.search_condition, con.status, col.column_name from ALL_CONSTRAINTS con, "
        "(select constraint_name, column_name from all_cons_columns where owner=:UPOR and table_name=:TABELA) col "
        "where col.constraint_name(+)=con.constraint_name and con.OWNER=:UPOR and con.TABLE_NAME=:TABELA");
}

QString triggersSql(const QString& link)
{
    return QStringLiteral("select trigger_name, status, trigger_type, triggering_event, referencing_names, "
                          "when_clause, description, trigger_body from all_triggers")
           + linkPart(link) + QStringLiteral(" where owner=:upor and table_name=:tabela");
}

QString viewsSql(bool withProbe, bool materialized)
{
    const QString view = materialized ? QStringLiteral("all_Mviews") : QStringLiteral("all_views");
    const QString name = materialized ? QStringLiteral("mview_name") : QStringLiteral("view_name");
    QString sql = QStringLiteral("select * from ") + view + QStringLiteral(" where owner like :upor");
    // Without the probe the statement has no :tabela bind, so the caller must bind according to
    // the same flag. The package function has to exist on the server, or the statement does not
    // parse. A table text of '*' lets every view of the owner through.
    if (withProbe)
        sql += QStringLiteral(" and (:tabela='*' or vesk.pckMivoMemo.instrAllViews(:upor, ") + view
               + QLatin1Char('.') + name + QStringLiteral(", :tabela)>0)");
    return sql;
}

QList<ConstraintLine> foldConstraints(const QList<ConstraintRecord>& records)
{
    QList<ConstraintLine> lines;
    // Holds an index rather than a pointer, because appending to the list may move its elements.
    // The lookup by name also means the rows of one key need not be adjacent, which matters as
    // constraintsSql() has no order by.
    QHash<QString, qsizetype> primaryKeys; // name -> its row
    for (const ConstraintRecord& record : records) {
        if (record.type == QLatin1String("P")) {
            const auto found = primaryKeys.constFind(record.name);
            if (found != primaryKeys.constEnd()) {
                // Key PK_A with rows X and Y ends as one line with the value "X,Y".
                lines[*found].value += QLatin1Char(',') + record.column;
                continue;
            }
            primaryKeys.insert(record.name, lines.size());
        }
        ConstraintLine line;
        line.name = record.name;
        line.status = record.status;
        if (record.type == QLatin1String("C")) {
            line.value = record.searchCondition;
            line.typeLabel = QStringLiteral("Cons.");
        } else if (record.type == QLatin1String("P")) {
            line.value = record.column;
            line.typeLabel = QStringLiteral("PK");
        } else {
            // Lines outside the primary key are not folded, so a foreign key over two columns
            // gives two lines. A type without its own label shows its raw code: a unique key on
            // CODE reads "U" with the value "  -  CODE", as it refers to no other key.
            line.value = record.rConstraintName + QStringLiteral("  -  ") + record.column;
            line.typeLabel = record.type == QLatin1String("R") ? QStringLiteral("Ref.") : record.type;
        }
        lines.append(line);
    }
    return lines;
}

namespace {

QString ownerDot(const QString& owner, const QString& name)
{
    // The two parts are converted separately, so the dot between them remains the separator of
    // schema and object.
    return dictionaryName(owner) + QLatin1Char('.') + dictionaryName(name);
}

} // namespace

QString constraintDdl(const QString& owner, const QString& table, const QString& action, const QString& constraint)
{
    // The action is inserted as given, so it must be a keyword that fits before "constraint", such
    // as "disable", "enable" or "drop".
    return QStringLiteral("alter table ") + ownerDot(owner, table) + QLatin1Char(' ') + action
           + QStringLiteral(" constraint ") + dictionaryName(constraint);
}

QString dropIndexDdl(const QString& owner, const QString& index)
{
    return QStringLiteral("drop index ") + ownerDot(owner, index);
}

QString triggerDdl(const QString& owner, const QString& trigger, bool enable)
{
    return QStringLiteral("alter trigger ") + ownerDot(owner, trigger)
           + (enable ? QStringLiteral(" enable") : QStringLiteral(" disable"));
}

QString dataSelect(const QStringList& markedColumns, const QString& owner, const QString& table, const QString& link)
{
    QString list;
    // A local select adds ROWID to identify the rows. The alias XX is needed for that: Oracle
    // rejects a bare * next to another column but accepts XX.*.
    if (link.isEmpty()) {
        for (qsizetype i = 0; i < markedColumns.size(); ++i) {
            // Breaks the line before the columns at index 7, 14 and so on, so each line holds at
            // most seven.
            if (i > 0)
                list += (i % 7 == 0) ? QStringLiteral(",\r\n") : QStringLiteral(",");
            list += QStringLiteral("XX.") + dictionaryName(markedColumns.at(i)) + QLatin1Char(' ');
        }
        list += markedColumns.isEmpty() ? QStringLiteral("XX.*,ROWID") : QStringLiteral(",ROWID");
        return QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + ownerDot(owner, table)
               + QStringLiteral(" XX");
    }
    QStringList names;
    for (const QString& column : markedColumns)
        names.append(dictionaryName(column));
    list = names.isEmpty() ? QStringLiteral("*") : names.join(QLatin1Char(','));
    return QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + ownerDot(owner, table) + linkPart(link);
}

QString upperOutsideQuotes(const QString& filter)
{
    QString result;
    result.reserve(filter.size());
    bool quoted = false;
    for (const QChar c : filter) {
        // A doubled quote inside a literal flips the state twice, so the text after it still
        // counts as quoted. For example, name='it''s' and x=1 becomes NAME='it''s' AND X=1. After
        // an unclosed quote the rest stays as typed.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        result.append(quoted || c == QLatin1Char('\'') ? c : c.toUpper());
    }
    return result;
}

bool isLobType(const QString& dataType)
{
    return dataType.toUpper().contains(QLatin1String("LOB"));
}

namespace {

// Whether `word` occurs in `text` as a whole name (not as part of a longer one).
bool containsName(const QString& text, const QString& word)
{
    static const QString nameChars = QStringLiteral("_$#");
    const QString upper = text.toUpper();
    const QString wanted = word.toUpper();
    // A hit inside a longer name is passed over and the search resumes one character on. Looking
    // for ID in "EMP_ID=1 AND ID>2", the hit at 4 fails because "_" precedes it, and the one at 13
    // counts.
    for (qsizetype at = upper.indexOf(wanted); at >= 0; at = upper.indexOf(wanted, at + 1)) {
        const qsizetype end = at + wanted.size();
        const bool before = at > 0 && (upper.at(at - 1).isLetterOrNumber() || nameChars.contains(upper.at(at - 1)));
        const bool after = end < upper.size() && (upper.at(end).isLetterOrNumber() || nameChars.contains(upper.at(end)));
        if (!before && !after)
            return true;
    }
    return false;
}

} // namespace

TitleClick titleClickFilter(const QString& filter, const QString& field)
{
    TitleClick click;
    // The presence of ORDER BY decides what a click adds: a further sort column if it is there,
    // otherwise a condition to complete. The condition is then the text after that keyword, so a
    // column named in the WHERE part can still be added to the sort.
    const qsizetype orderAt = filter.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    const bool ordering = orderAt >= 0;
    QString condition;
    if (ordering) {
        condition = filter.mid(orderAt + 8);
    } else {
        const qsizetype whereAt = filter.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
        condition = whereAt >= 0 ? filter.mid(whereAt + 5) : filter.mid(5);
    }
    if (filter.trimmed().isEmpty() || containsName(condition, field)) {
        click.showMemo = true;
        return click;
    }
    const QString tail = condition.trimmed().toUpper();
    // The character before AND or OR must not belong to a name, so a condition ending in BRAND is
    // not taken for an open AND. Capitals suffice because the tail is converted first.
    static const QRegularExpression openEnd(QStringLiteral("(^|[^A-Z0-9_$#])(AND|OR)$"));
    // No joiner is needed where the text already waits for a name. Clicking B turns "where A=1
    // and" into "where A=1 and B=", and "order by A," into "order by A, B". Otherwise "where A=1"
    // gains AND with "B=", and "order by A" gains ",B".
    QString joiner;
    if (tail.isEmpty() || (!ordering && openEnd.match(tail).hasMatch()) || (ordering && tail.endsWith(QLatin1Char(','))))
        joiner = QString();
    else
        joiner = ordering ? QStringLiteral(",") : QStringLiteral(" AND ");
    click.filter = filter + QLatin1Char(' ') + joiner + field + (ordering ? QString() : QStringLiteral("="));
    return click;
}

QString readErrorMessage(const QString& statement, const QString& error, int line, int position)
{
    // Line and position are printed as passed in, with no shift between counting from 0 and from
    // 1.
    return QStringLiteral("SQL :\r\n") + statement + QStringLiteral("\r\n\r\n") + error + QStringLiteral("\r\nLine : ")
           + QString::number(line) + QStringLiteral("  Pos:") + QString::number(position);
}

} // namespace structure
