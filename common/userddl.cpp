/*
 * Composes the text of user and role statements; nothing here runs them. Most builders insert
 * names exactly as given, so the caller prepares these first: typed ones through checkedName,
 * dictionary ones through dictionaryNames. tablespaceClause converts its own names, and its result
 * is passed on to createUser or alterTablespaces as the clause.
 */
#include "common/userddl.h"

#include "common/sqlname.h"

#include <QLatin1Char>

namespace userddl {

namespace {

// Puts the password in unchanged, without escaping, so passwordProblem has to have accepted it
// first.
QString quotedPassword(const QString& password)
{
    return QLatin1Char('"') + password + QLatin1Char('"');
}

} // namespace

std::optional<QString> checkedName(const QString& typed)
{
    // Checked as the server takes it: in capitals, which can change a letter (a "ǰ" becomes "J" and a
    // combining mark).
    const QString name = typed.trimmed().toUpper();
    // The check sees the trimmed capitals that are returned, so what was checked is what goes in:
    // " scott " passes as "SCOTT".
    if (!isSimpleSqlName(name))
        return std::nullopt;
    return name;
}

std::optional<QString> passwordProblem(const QString& password)
{
    if (password.contains(QLatin1Char('"')))
        return QStringLiteral("A password cannot hold a double quotation mark (\").");
    return std::nullopt;
}

QString tablespaceClause(const QString& defaultTablespace, const QString& temporaryTablespace)
{
    // Each part brings its own leading space, so the clause can follow a user name or password
    // directly; with both names empty it is empty.
    QString clause;
    if (!defaultTablespace.isEmpty())
        clause += QStringLiteral(" DEFAULT TABLESPACE ") + dictionaryName(defaultTablespace);
    if (!temporaryTablespace.isEmpty())
        clause += QStringLiteral(" TEMPORARY TABLESPACE ") + dictionaryName(temporaryTablespace);
    return clause;
}

Ddl createUser(const QString& user, const QString& password, const QString& clause, bool expirePassword)
{
    // Both texts share head and tail, so they differ only in the password.
    const QString head = QStringLiteral("CREATE USER ") + user + QStringLiteral(" IDENTIFIED BY ");
    const QString tail = clause + (expirePassword ? QStringLiteral(" PASSWORD EXPIRE") : QString());
    return {head + quotedPassword(password) + tail, head + kMaskedPassword + tail};
}

Ddl alterPassword(const QString& user, const QString& password)
{
    const QString head = QStringLiteral("ALTER USER ") + user + QStringLiteral(" IDENTIFIED BY ");
    return {head + quotedPassword(password), head + kMaskedPassword};
}

QString grant(const QStringList& grants, const QString& grantee, bool withAdminOption)
{
    // The list needs at least one entry: CONNECT and RESOURCE for SCOTT give "GRANT
    // CONNECT,RESOURCE TO SCOTT".
    QString sql = QStringLiteral("GRANT ") + grants.join(QLatin1Char(',')) + QStringLiteral(" TO ") + grantee;
    if (withAdminOption)
        sql += QStringLiteral(" WITH ADMIN OPTION");
    return sql;
}

QString revoke(const QStringList& grants, const QString& grantee)
{
    return QStringLiteral("REVOKE ") + grants.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + grantee;
}

QString dropUser(const QString& user, bool cascade)
{
    // Without CASCADE the server refuses to drop a user who still owns objects.
    return QStringLiteral("DROP USER ") + user + (cascade ? QStringLiteral(" CASCADE") : QString());
}

QString alterTablespaces(const QString& user, const QString& clause)
{
    return QStringLiteral("ALTER USER ") + user + clause;
}

QString createRole(const QString& role)
{
    return QStringLiteral("CREATE ROLE ") + role;
}

QString dropRole(const QString& role)
{
    return QStringLiteral("DROP ROLE ") + role;
}

QStringList dictionaryNames(const QStringList& names)
{
    QStringList sent;
    sent.reserve(names.size());
    for (const QString& name : names)
        sent.append(dictionaryName(name));
    return sent;
}

} // namespace userddl
