#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Statements and pure logic of the table structure browser: the owner list, the dictionary statements with
// and without a database link, the folded constraints, and the data page's statement and filter.
namespace structure {

// The system's own schemas, listed first in the owner combo, in this order.
const QStringList& ownSchemas();

// The owner combo's items: the own schemas, then every other user in the order given, compared without
// regard to case.
QStringList ownerItems(const QStringList& users);

// What a page was last filled for: a table is the same only with the same owner and link.
struct TableKey {
    QString owner;
    QString table;
    QString link;
    bool isEmpty() const { return table.isEmpty(); }
    bool operator==(const TableKey&) const = default;
};

// "@" + link, or nothing without one.
QString linkPart(const QString& link);

QString usersSql();
QString dbLinksSql();
QString tablesSql(const QString& link);
QString columnSearchSql(const QString& link);
// The current table's columns with their comments, sorted by `sortColumn` (one of columnOrders()).
QString tableColumnsSql(const QString& link, const QString& sortColumn);
// The items of the Columns page's sort combo; a sort text not among them sorts by column id.
const QStringList& columnOrders();
QString indexesSql(const QString& link);
QString indexColumnsSql(const QString& link);
QString constraintsSql();
QString triggersSql(const QString& link);
// The views of an owner: with the host function (`withProbe`) filtered by the table text, else all of them.
QString viewsSql(bool withProbe, bool materialized);

// A row of the constraints statement.
struct ConstraintRecord {
    QString name;
    QString type;
    QString rConstraintName;
    QString searchCondition;
    QString status;
    QString column;
};

// A row of the Constraints page.
struct ConstraintLine {
    QString name;
    QString value;
    QString typeLabel;
    QString status;
    bool operator==(const ConstraintLine&) const = default;
};

// The Constraints page's rows: a primary key's further columns join its first row's value with ",".
QList<ConstraintLine> foldConstraints(const QList<ConstraintRecord>& records);

// The DDL of the pages, on names read from the dictionary.
QString constraintDdl(const QString& owner, const QString& table, const QString& action, const QString& constraint);
QString dropIndexDdl(const QString& owner, const QString& index);
QString triggerDdl(const QString& owner, const QString& trigger, bool enable);

// The data page's statement: the marked columns (all when none), the table of `owner`, and over a link the
// bare names without ROWID.
QString dataSelect(const QStringList& markedColumns, const QString& owner, const QString& table, const QString& link);

// Every character outside single quotes in capitals; text inside quotes stays as typed.
QString upperOutsideQuotes(const QString& filter);

// Whether a data type is a large object ("CLOB", "BLOB", "NCLOB", ...).
bool isLobType(const QString& dataType);

// A title click on column `field` with the filter `filter`: the new filter, or nothing when the column is
// already named in the condition or the filter is empty (then its value is shown in the cell memo).
struct TitleClick {
    bool showMemo = false;
    QString filter;
};
TitleClick titleClickFilter(const QString& filter, const QString& field);

// The message of a failed read: the statement, the server's message, line and position.
QString readErrorMessage(const QString& statement, const QString& error, int line, int position);

} // namespace structure
