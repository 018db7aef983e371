#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The DDL of the users window and of the user import file. Names read from the dictionary go in through
// dictionaryName (common/sqlname); names the user typed or a file holds are checked first (checkedName) and
// go in upper-cased, as the server would read them; a password always goes in double quotation marks.
namespace userddl {

// A statement and the text shown for it in messages and the debug display: the same text, with any password
// replaced by asterisks.
struct Ddl {
    QString sql;
    QString display;
};

inline const QString kMaskedPassword = QStringLiteral("\"********\"");

// A typed name as it goes into a statement, or nullopt when it is not a simple SQL name (the name is trimmed
// first).
std::optional<QString> checkedName(const QString& typed);

// Why a password cannot be sent, or nullopt when it can: one holding a double quotation mark cannot.
std::optional<QString> passwordProblem(const QString& password);

// " DEFAULT TABLESPACE " + default, then " TEMPORARY TABLESPACE " + temporary, each only when given
// (dictionary names).
QString tablespaceClause(const QString& defaultTablespace, const QString& temporaryTablespace);

// With `expirePassword`, " PASSWORD EXPIRE" follows: the user chooses a password at the first logon.
Ddl createUser(const QString& user, const QString& password, const QString& clause, bool expirePassword = false);
Ddl alterPassword(const QString& user, const QString& password);
// "GRANT a,b TO user" (plus " WITH ADMIN OPTION"); the grants are privileges or names as they go in.
QString grant(const QStringList& grants, const QString& grantee, bool withAdminOption = false);
QString revoke(const QStringList& grants, const QString& grantee);
QString dropUser(const QString& user, bool cascade);
QString alterTablespaces(const QString& user, const QString& clause);
QString createRole(const QString& role);
QString dropRole(const QString& role);

// Dictionary names as they go into a statement.
QStringList dictionaryNames(const QStringList& names);

} // namespace userddl
