/*
 * Runs short SQL statements on a session supplied by the caller, to look up parameters, the server
 * version and the place of the audit tables, or to change session and server state. The usual path
 * builds an oracle::Query, binds the caller's values, executes it and reads the first row, often
 * through firstValue. Lookups that have a fallback catch OracleError and return a default, and
 * several of them first pass a busy session on through rethrowWhenBusy. The statements that change
 * something let the server's error reach the caller. Two functions also hold a TransactionGuard
 * for their whole run, so that they leave no new transaction behind.
 */
#include "sqleditor/core/shell/serverhelpers.h"

#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <QRegularExpression>

namespace serverhelpers {

namespace {

// The first row's field `name` of a select, or nullopt when it returns no row.
std::optional<QString> firstValue(oracle::Query& query, const QString& name)
{
    query.execute();
    // No row gives nullopt, so each caller picks its own default with value_or; a row whose field
    // is empty still gives a string.
    if (query.eof())
        return std::nullopt;
    return query.fieldByName(name)->asString();
}

// A session that runs another thread's statement answers nothing: the caller shows that, or skips its
// automatic work, instead of taking a missing value.
void rethrowWhenBusy(const oracle::OracleError& error)
{
    // Any other error simply returns to the calling catch block, which then goes on to its
    // fallback value.
    if (error.isSessionBusy())
        throw error;
}

// Rolls the session back when a helper's statements left a transaction open that was not open before.
// It holds the session's call lock from the first look at the transaction to the rollback, so that no other
// thread's statement can open a transaction in between and be rolled back with the helper's; on the
// user-interface thread a busy session raises OracleError::sessionBusy at once.
class TransactionGuard {
public:
    explicit TransactionGuard(oracle::Session& session)
        : session_(session), lock_(session.lockCalls()), before_(session.inTransaction())
    {
    }
    ~TransactionGuard()
    {
        // An exception must not leave a destructor, least of all while another one is unwinding
        // the stack, so an OracleError from the check or the rollback ends here.
        try {
            // A transaction that was already open belongs to the caller and stays open, together
            // with whatever the helper added to it.
            if (!before_ && session_.connected() && session_.inTransaction())
                session_.rollback();
        } catch (const oracle::OracleError&) {
            // The session was lost meanwhile; there is nothing left to roll back.
        }
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    oracle::Session& session_;
    // Members are initialised in the order they are declared, so the lock is held before before_
    // looks at the transaction. The destructor body runs before the members are destroyed, so the
    // rollback still happens under the lock. Moving lock_ below before_ would open a gap between
    // the look and the lock.
    oracle::CallLock lock_;
    bool before_;
};

// Number of tables of `owner` whose names begin with AUD_, through `link` when it is not empty; errors
// count as none.
qint64 auditTableCount(oracle::Session& session, const QString& owner, const QString& link)
{
    // A link name cannot be a bind variable and has to be pasted into the SQL text, so its form is
    // checked first. It must start with an ASCII letter; after that letters, digits and _ $ # . @
    // may follow. MIVOAUDT.WORLD passes, while a name with a blank counts as no tables without
    // running a query.
    static const QRegularExpression linkName(QStringLiteral("^[A-Za-z][\\w$#.@]*$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    if (!link.isEmpty() && !linkName.match(link).hasMatch())
        return 0;
    oracle::Query query(&session);
    query.setSQL(QStringLiteral("select count(*) vseh from all_tables") +
                 (link.isEmpty() ? QString() : QLatin1Char('@') + link) +
                 QStringLiteral(" where owner=:lastnik and  table_name like 'AUD_%'"));
    query.declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    query.setVariable(QStringLiteral("lastnik"), owner);
    try {
        return firstValue(query, QStringLiteral("VSEH")).value_or(QStringLiteral("0")).toLongLong();
    } catch (const oracle::OracleError&) {
        return 0;
    }
}

} // namespace

// The names are bound exactly as given, and Oracle's dictionary keeps unquoted names in upper
// case, so callers pass upper case: "MIVO_UTIL" finds what "mivo_util" would miss. Errors are not
// caught here; BeriParameter relies on its own handler for them.
bool tableExists(oracle::Session& session, const QString& owner, const QString& table)
{
    oracle::Query query(&session);
    query.setSQL(QStringList{QStringLiteral("select count(*) stevilo from all_tables"),
                             QStringLiteral("where owner=:lastnik and table_name=:tabela")});
    query.declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    query.declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    query.setVariable(QStringLiteral("lastnik"), owner);
    query.setVariable(QStringLiteral("tabela"), table);
    return firstValue(query, QStringLiteral("STEVILO")).value_or(QStringLiteral("0")).toLongLong() > 0;
}

// No row and a failed select both end as an empty string, so the caller cannot tell them apart;
// only a busy session is raised.
QString GetParam107(oracle::Session& session, const QString& name)
{
    oracle::Query query(&session);
    query.setSQL(QStringLiteral("select val1_107 value from vesk.pr107par where attr_007=:ime"));
    query.declareVariable(QStringLiteral("ime"), oracle::VariableType::String);
    query.setVariable(QStringLiteral("ime"), name);
    try {
        return firstValue(query, QStringLiteral("VALUE")).value_or(QString());
    } catch (const oracle::OracleError& error) {
        rethrowWhenBusy(error);
        return {};
    }
}

void BeriParameter(oracle::Session& session, const QString& key, QString& value, QString& description)
{
    value.clear();
    description.clear();
    try {
        // Looking in the dictionary first lets a database without the tool's table answer with
        // empty outputs instead of a server error.
        if (!tableExists(session, QStringLiteral("MIVO_UTIL"), QStringLiteral("TARVELOSYS")))
            return;
        oracle::Query query(&session);
        query.setSQL(QStringList{QStringLiteral(" select sysVred,sysOpis from mivo_util.tarveloSys "),
                                 QStringLiteral("   where sysSprem=:sprem")});
        query.declareVariable(QStringLiteral("sprem"), oracle::VariableType::String);
        query.setVariable(QStringLiteral("sprem"), key);
        query.execute();
        if (!query.eof()) {
            value = query.fieldByName(QStringLiteral("SYSVRED"))->asString();
            description = query.fieldByName(QStringLiteral("SYSOPIS"))->asString();
        }
    } catch (const oracle::OracleError& error) {
        // The value may already be set when reading the description fails, so both are emptied
        // again: the caller gets a whole row or nothing.
        value.clear();
        description.clear();
        rethrowWhenBusy(error);
    }
}

ServerVersion getOracleVersion(oracle::Session& session)
{
    QString parameter;
    QString description;
    // A busy session raises from this call and ends the function here, before the handlers below,
    // which swallow every OracleError.
    BeriParameter(session, QStringLiteral("OracleVersion"), parameter, description);
    if (!parameter.isEmpty())
        return parseVersionText(parameter);

    ServerVersion version{QStringLiteral("8.xxx"), QStringLiteral("8"), QStringLiteral("0")};
    try {
        oracle::Query banner(&session);
        banner.setSQL(QStringLiteral("select * from V$VERSION where upper(banner) like 'ORACLE%'"));
        banner.execute();
        if (!banner.eof()) {
            // A banner in which versionFromBanner finds no release falls through to the compatible
            // parameter, just as a failed select does.
            if (const auto release = versionFromBanner(banner.fieldByName(QStringLiteral("BANNER"))->asString()))
                return parseVersionText(*release);
        }
    } catch (const oracle::OracleError&) {
        // Older servers or missing rights: the compatible parameter below answers instead.
    }
    try {
        oracle::Query compatible(&session);
        compatible.setSQL(QStringLiteral("select value from v$parameter where name='compatible'"));
        if (const auto value = firstValue(compatible, QStringLiteral("VALUE")))
            version = parseVersionText(*value);
    } catch (const oracle::OracleError&) {
        // Nothing readable: the defaults stand.
    }
    return version;
}

QString auditHostKind(oracle::Session& session, QString& linkUser, QString& linkHost)
{
    linkUser.clear();
    linkHost.clear();
    // In Oracle even a plain select through a database link opens a transaction, so the guard has
    // to exist before the first statement.
    TransactionGuard guard(session);
    try {
        oracle::Query link(&session);
        link.setSQL(QStringLiteral(
            "select username,host from user_db_links where user='VESK' and db_link='MIVOAUDT'"));
        link.execute();
        if (!link.eof()) {
            linkUser = link.fieldByName(QStringLiteral("USERNAME"))->asString();
            linkHost = link.fieldByName(QStringLiteral("HOST"))->asString();
        }
    } catch (const oracle::OracleError&) {
        // The user may have been read before the host failed; clearing both keeps the outputs a
        // pair.
        linkUser.clear();
        linkHost.clear();
    }
    // The dictionary holds owners in upper case, hence toUpper. At least six tables are needed: 6
    // through the link give "Z", while 5, or a link that cannot be queried and so counts 0, moves
    // on to the local schema, where the same limit decides between "L" and "N".
    if (!linkHost.isEmpty() && auditTableCount(session, linkUser.toUpper(), linkHost) > 5)
        return QStringLiteral("Z");
    if (auditTableCount(session, QStringLiteral("VESK"), QString()) > 5)
        return QStringLiteral("L");
    return QStringLiteral("N");
}

bool setSessionDateFormat(oracle::Session& session, oracle::Session& mainSession, const QString& format)
{
    // The format is placed between double quotes in the statement, so a quote inside it would end
    // it early. The test comes before the guard, so a refused format takes no lock and runs
    // nothing.
    if (format.contains(QLatin1Char('"')))
        return false;
    TransactionGuard guard(mainSession);
    oracle::Query query(&session);
    query.setSQL(QStringLiteral("alter session set nls_date_format=\"") + format + QLatin1Char('"'));
    query.execute();
    return true;
}

bool canUseLargeRB(oracle::Session& session)
{
    oracle::Query query(&session);
    query.setSQL(QStringLiteral(" select VESK.PCKLogParam.CanUseLargeRB largeRB from dual"));
    try {
        // The comparison ignores case, so "d" counts as yes. No row or an empty answer counts as
        // no, in contrast to a failed call, which allows the switch.
        return firstValue(query, QStringLiteral("LARGERB")).value_or(QString()).toUpper() == QLatin1String("D");
    } catch (const oracle::OracleError& error) {
        rethrowWhenBusy(error);
        return true;
    }
}

void activateLargeRB(oracle::Session& session, const QString& name, const QString& state)
{
    oracle::Query query(&session);
    query.setSQL(QStringList{QStringLiteral("begin"), QStringLiteral("mivo_util.activateLARGERB(:segment,:stanje);"),
                             QStringLiteral("end;")});
    query.declareVariable(QStringLiteral("segment"), oracle::VariableType::String);
    query.declareVariable(QStringLiteral("stanje"), oracle::VariableType::String);
    query.setVariable(QStringLiteral("segment"), name);
    query.setVariable(QStringLiteral("stanje"), state);
    query.execute();
}

void setRestrictedSession(oracle::Session& session, const QString& mode)
{
    // The mode becomes part of the statement text, since ALTER SYSTEM takes no bind variables;
    // only the two listed words get through. " enable " is trimmed and upper-cased to ENABLE,
    // while an empty mode raises the client error.
    const QString upper = mode.trimmed().toUpper();
    if (upper != QLatin1String("ENABLE") && upper != QLatin1String("DISABLE"))
        throw oracle::OracleError::client(QStringLiteral("ALTER SYSTEM ") + mode + QStringLiteral(" RESTRICTED SESSION"));
    oracle::Query query(&session);
    query.setSQL(QStringLiteral("ALTER SYSTEM ") + upper + QStringLiteral(" RESTRICTED SESSION"));
    query.execute();
}

QString unrestrictedSessions(oracle::Session& session, const QString& group)
{
    oracle::Query query(&session);
    // The inner select yields grantees of the role that also hold, by a grant of their own, a
    // privilege with RESTRICTED in its name. A member of the role without such a grant is
    // therefore listed too. Sessions without a user name drop out as soon as the inner select
    // returns a row, because null is then not "not in" the list.
    query.setSQL(QStringList{
        QStringLiteral("select userName,osUser,terminal,program from v$session "),
        QStringLiteral("where username not in ("), QStringLiteral("     select grantee from dba_role_privs"),
        QStringLiteral("    where granted_role=:grupa and"),
        QStringLiteral("        exists (select grantee from dba_sys_privs where grantee=dba_role_privs.grantee and"),
        QStringLiteral("                          privilege like '%RESTRICTED%')"), QStringLiteral("  )")});
    query.declareVariable(QStringLiteral("grupa"), oracle::VariableType::String);
    query.setVariable(QStringLiteral("grupa"), group);
    QString list;
    for (query.execute(); !query.eof(); query.next()) {
        list += query.fieldByName(QStringLiteral("USERNAME"))->asString() + QLatin1Char(' ') +
                query.fieldByName(QStringLiteral("PROGRAM"))->asString() + QLatin1Char(' ') +
                query.fieldByName(QStringLiteral("TERMINAL"))->asString() + QLatin1Char(' ') +
                query.fieldByName(QStringLiteral("OSUSER"))->asString() + QStringLiteral("\r\n");
    }
    return list;
}

bool isExemptUser(const QString& user)
{
    static const QStringList exempt = {
        QStringLiteral("SYS"),        QStringLiteral("SYSTEM"),    QStringLiteral("VESK"),   QStringLiteral("RUZIVI"),
        QStringLiteral("MIVO_SERVIS"), QStringLiteral("MIVO_UTIL"), QStringLiteral("MIVO_AUDIT"),
        QStringLiteral("BLOB"),       QStringLiteral("TORVA37"),   QStringLiteral("DORVEK"), QStringLiteral("KLD"),
        QStringLiteral("DELSAN"),     QStringLiteral("VILMAK"),    QStringLiteral("DORVEKHX")};
    // The whole name must match after trimming: " sys " is exempt, "SYSX" and an empty name are
    // not.
    return exempt.contains(user.trimmed(), Qt::CaseInsensitive);
}

} // namespace serverhelpers
