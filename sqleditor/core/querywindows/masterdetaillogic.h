#pragma once

#include "common/sqlname.h"

#include <QList>
#include <QString>
#include <QStringList>

// The master-detail window's text work, apart from any window.


// The text that the table choice writes: "SELECT", "*", "FROM" owner.table and, when given, the WHERE
// clause that links a detail to its master.
QStringList tableQueryText(const QString& owner, const QString& table, const QString& whereClause);

// The column list line after a click on a column: "*" becomes the column; a listed column (a whole name,
// quoted or not) is removed with its comma; any other is appended after a comma; an empty list is "*".
QString toggleColumn(const QString& columnList, const QString& column);

// The variables of a master query: each ":" followed by I (integer) or S (string), either case; the name
// runs from that letter over letters, digits and "_" and is upper-cased. A name that comes again is the
// same variable. At most three.
struct MasterVariable {
    QString name;
    bool integer = false;
    friend bool operator==(const MasterVariable&, const MasterVariable&) = default;
};
struct MasterVariables {
    enum class Error { None, NotTyped, TooMany };
    QList<MasterVariable> variables;
    Error error = Error::None;
};
inline constexpr int kMaxMasterVariables = 3;
MasterVariables parseMasterVariables(const QString& text);

// A primary-key column of a master table, in key order.
struct KeyColumn {
    QString name;
    QString dataType;
};
// How a detail follows its master: the master fields joined by ";", and the WHERE clause comparing each key
// column with the variable of its name (integer when the column's type is INTEGER).
struct MasterLink {
    QString masterFields;
    QString whereClause;
    QList<MasterVariable> variables;
};
MasterLink masterLink(const QList<KeyColumn>& keys);

// The WHERE clause of a stored text: from its first WHERE (any case) on, at most 5000 characters; empty
// when there is none.
QString whereClauseOf(const QString& text);

// True when the upper-cased text holds ROWID: its grid is editable and its changes are cached.
bool selectsRowId(const QString& text);
