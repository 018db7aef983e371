#pragma once

#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/variables.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace oracle {

class RowStore;

// What kind of statement a text is; the layer decides it from the first word (after blanks and comments)
// and tells the driver when it prepares the statement.
enum class StatementKind {
    Select,     // SELECT, WITH
    Dml,        // INSERT, UPDATE, DELETE, MERGE
    PlSqlBlock, // BEGIN, DECLARE, CALL
    Ddl,        // CREATE, ALTER, DROP, TRUNCATE, GRANT, REVOKE, RENAME, COMMENT, ANALYZE, AUDIT, NOAUDIT, PURGE, FLASHBACK
    Other       // COMMIT, ROLLBACK, SET, LOCK, EXPLAIN, ...
};

StatementKind statementKindOf(const QString& sql);

// Names of the bind variables of a text in order of first use, upper-cased without the colon; a name
// used twice appears once. Quoted strings, quoted identifiers and comments are skipped, ":=" is no bind.
// DDL texts have no binds (trigger bodies use ":new" and ":old").
QStringList bindNamesOf(const QString& sql);

// The character set a text bind travels in: the database's, or the national one (the form NCHAR, NVARCHAR2
// and NCLOB columns need, so that a database whose character set is not Unicode keeps every character).
enum class CharsetForm { Implicit, National };

// The break of a logon under way, pressed from another thread. A driver that can stop its logon makes it
// fail with ORA-01013 when pressed; one that cannot lets it run to its end, and whoever broke it logs the
// connection off.
class LogonBreak {
public:
    void press();
    bool pressed() const;
    // `notify` is called once the break is pressed (at once when it is pressed already); it replaces an
    // earlier one. It must not call back into this object.
    void onPress(std::function<void()> notify);

private:
    mutable std::mutex m_mutex;
    bool m_pressed = false;
    std::function<void()> m_notify;
};

// Logon data of a connection.
struct LogonParams {
    QString user;
    QString password;
    QString database; // TNS alias or connect string; empty for the local default
    bool sysdba = false;
    std::shared_ptr<LogonBreak> breakSignal = {}; // set for a logon that can be broken (a background logon)
};

// One prepared statement of a connection. Every failure raises OracleError. A statement is used by one
// thread at a time (the session serialises calls).
class DriverStatement {
public:
    virtual ~DriverStatement() = default;

    virtual StatementKind kind() const = 0;

    // Binds by name (upper-cased, no colon). `value` is a null QVariant for NULL, else QString (String,
    // LongString, Number), qint64 (Integer), double (Float), QDateTime (Date) or QByteArray (Raw); ignored
    // for Out and for Cursor binds. Called before execute(); rebinding a name replaces it.
    virtual void bind(const QString& name, VariableType type, BindDirection direction, const QVariant& value,
                      CharsetForm form = CharsetForm::Implicit) = 0;

    // Runs the statement. For a select this opens the cursor; rows come through fetch().
    virtual void execute() = 0;

    // After execute(): value of an Out or InOut bind (null QVariant for NULL).
    virtual QVariant outValue(const QString& name) const = 0;
    // After execute(): the opened cursor of a Cursor bind as a statement that yields rows (describe and
    // fetch); null when the block left it closed.
    virtual std::unique_ptr<DriverStatement> takeCursor(const QString& name) = 0;

    // The select list (after execute()).
    virtual QList<ColumnInfo> describe() = 0;
    // Appends up to maxRows rows to `into` (whose columns are describe()'s); returns the number appended.
    // Fewer than maxRows means the cursor is exhausted. LONG and LOB contents are read in full.
    virtual int fetch(RowStore& into, int maxRows) = 0;

    // Rows processed by the last execute (DML) or rows fetched so far (select).
    virtual qint64 rowsProcessed() const = 0;

    // After execute(): the information the server gave with a success (a stored unit created with
    // compilation errors, ORA-24344); none after a plain success. The statement did succeed.
    virtual std::optional<OracleError> warning() const = 0;
};

// One logged-on connection. breakExecution() may be called from any thread while another thread is
// inside a call of this connection; the running call then fails with ORA-01013. When no call runs (the
// call is still being handed over), the break is kept and the next call fails at once with ORA-01013
// without reaching the server, until clearBreak() forgets it; the session clears it when its call ends.
class DriverConnection {
public:
    virtual ~DriverConnection() = default;

    virtual void logOff() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual QString serverVersion() = 0; // the server's banner, e.g. "Oracle Database 19c ... Release 19.0.0.0.0 - Production"
    virtual void breakExecution() = 0;
    virtual void clearBreak() = 0;
    virtual bool ping() = 0;             // false when the connection is lost
    // The information the server gave with the logon (a password about to expire, ORA-28002); none when the
    // logon was a plain success.
    virtual std::optional<OracleError> logonWarning() const = 0;

    virtual std::unique_ptr<DriverStatement> prepare(const QString& sql, StatementKind kind) = 0;
};

// A way to reach servers: the OCI driver in the programs, the scripted server in tests.
class Driver {
public:
    virtual ~Driver() = default;
    virtual QString name() const = 0;
    // Raises OracleError when the logon fails.
    virtual std::unique_ptr<DriverConnection> logOn(const LogonParams& params) = 0;
};

// The process-wide driver used by sessions that have none of their own; null until set.
void setDefaultDriver(std::shared_ptr<Driver> driver);
std::shared_ptr<Driver> defaultDriver();

} // namespace oracle
