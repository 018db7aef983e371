#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/rowstore.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace oracle {
class Session;
}

namespace oracle::scripted {

// A column of a scripted result.
struct Column {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

using Row = QVariantList;
// Writes row `row` of a generated result into the store, one append per column.
using RowGenerator = std::function<void(qint64 row, RowStore& into)>;

// One call the code under test made, as recorded by the server.
struct Call {
    enum class Kind { LogOn, LogOff, Execute, Commit, Rollback, Break };
    Kind kind = Kind::Execute;
    int connection = 0;             // 1 for the first logon of the server, 2 for the next, ...
    QString sql;                    // Execute: the text as sent
    QMap<QString, QVariant> binds;  // Execute: IN values by name (upper-case, no colon); LogOn: USER, DATABASE, SYSDBA
};

struct Response;

// What a rule answers. Plain fields; the Rule builder below fills them.
struct Response {
    QList<Column> columns;
    QList<Row> rows;
    qint64 generatedRows = 0;       // with `generator`: rows made on demand, never stored
    RowGenerator generator;
    qint64 rowsProcessed = 0;       // DML
    QMap<QString, QVariant> outValues;
    QMap<QString, std::shared_ptr<Response>> cursors; // REF CURSOR out binds
    QStringList serverOutput;       // lines put in the DBMS_OUTPUT buffer (when enabled)
    std::optional<OracleError> error;
    // A success with information, as the client reports it (ORA-24344 for a unit created with compilation
    // errors): the statement succeeds and carries the warning.
    std::optional<OracleError> warning;
    bool blockUntilBreak = false;   // the call waits until breakExecution(), then fails with ORA-01013
    qint64 fetchBlockedAt = -1;     // the fetch reaching this row waits until breakExecution(), then fails
                                    // with ORA-01013; the rows before it have arrived (the number of rows:
                                    // the fetch that finds their end waits)
    std::optional<bool> transaction; // force the transaction state after the call (DML sets it anyway)
};

// A rule: matches a statement by its normalised text (blanks collapsed, case ignored) or by a regular
// expression, answers with a response or a callback, once or always (the default).
class Rule {
public:
    Rule& returns(const QList<Column>& columns, const QList<Row>& rows = {});
    Rule& generates(const QList<Column>& columns, qint64 rowCount, RowGenerator generator);
    Rule& rowsProcessed(qint64 rows);
    Rule& out(const QString& name, const QVariant& value);
    Rule& cursor(const QString& name, const QList<Column>& columns, const QList<Row>& rows);
    Rule& serverOutput(const QStringList& lines);
    Rule& fails(int code, const QString& message, int offset = 0); // text "ORA-<code>: <message>"
    Rule& succeedsWithInfo(int code, const QString& message); // warning "ORA-<code>: <message>"
    // The statement creates or compiles a stored unit that has compilation errors: ORA-24344 as a warning.
    Rule& compilesWithErrors();
    Rule& blocksUntilBreak();
    // The statement runs, but the fetch that reaches row `row` (from 0) is held until a break; `row` equal to
    // the number of rows holds the fetch that finds their end.
    Rule& fetchBlocksUntilBreakAt(qint64 row);
    Rule& inTransaction(bool on);
    Rule& answers(std::function<Response(const Call&)> callback); // runs on every match; may keep state
    Rule& once();
    Rule& always();

    QString description() const;
    int uses() const { return m_uses; }

private:
    friend class ScriptedServer;
    bool matches(const QString& normalisedSql) const;

    QString m_text; // normalised
    std::optional<QRegularExpression> m_pattern;
    Response m_response;
    std::function<Response(const Call&)> m_callback;
    bool m_once = false;
    int m_uses = 0;
};

// The scripted server double: answers statements from rules, keeps each connection's transaction and
// DBMS_OUTPUT state, and records every call. Thread-safe: a blocked call waits while another thread breaks.
//
// Two calls running at the same time on one connection fail (ORA-20998) and are reported like an
// unmatched statement: a session shared between threads must be in thread-safe mode.
// Built in: the texts COMMIT and ROLLBACK, SAVEPOINT <name> and ROLLBACK TO SAVEPOINT <name> (before the
// rules; a rollback to a savepoint restores the transaction state at that savepoint) and the DBMS_OUTPUT.ENABLE / DISABLE /
// GET_LINE blocks (after the rules).
// A statement that no rule answers is recorded in unmatched(), reported through the unmatched handler
// (tests fail), and fails with ORA-20999 "no scripted answer for: <text>".
class ScriptedServer : public std::enable_shared_from_this<ScriptedServer> {
public:
    static std::shared_ptr<ScriptedServer> create();

    Rule& on(const QString& sql);            // exact text, blanks and case normalised
    Rule& onPattern(const QString& pattern); // regular expression on the normalised text (case-insensitive)
    void clearRules();

    static QString normalised(const QString& sql);

    void setServerVersion(const QString& banner) { m_version = banner; }
    QString serverVersion() const { return m_version; }
    // The next logons fail with this error (none when nullopt).
    void setLogonError(std::optional<OracleError> error) { m_logonError = std::move(error); }
    // A logon to `database` fails with `error` (a database that cannot be reached); others are unaffected.
    void setLogonErrorFor(const QString& database, const OracleError& error);
    // The next logons succeed with this information (ORA-28002, the password expires soon).
    void setLogonWarning(std::optional<OracleError> warning) { m_logonWarning = std::move(warning); }
    std::optional<OracleError> logonWarning() const { return m_logonWarning; }
    // While on, every logon is held on the server until its break (LogonParams::breakSignal) is pressed,
    // then fails with ORA-01013; turning it off lets the held logons go on. waitForHeldLogon waits until
    // one is held (false when none is within the limit).
    void holdLogonsUntilBreak(bool on);
    bool waitForHeldLogon(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Every later call of every connection fails with ORA-03113 (a lost connection).
    void dropConnections();
    // The next commit (the client's call or a COMMIT statement) fails with `error` and, as a deferred
    // constraint's failure does, rolls the transaction back.
    void refuseNextCommit(const OracleError& error);
    // Every later statement (commits and rollbacks too) and every later logon is held this long on the
    // server before it is answered, as a slow server would; a break during the hold (for a logon, its
    // LogonParams::breakSignal) stops it with ORA-01013. Zero: none.
    void holdEveryStatement(std::chrono::milliseconds hold);

    // Recorded calls.
    QList<Call> calls() const;
    QList<Call> executed() const;   // Execute calls only
    QStringList statements() const; // texts of the Execute calls
    int commits() const;
    int rollbacks() const;
    int breaks() const;
    // Waits until some call is held by a blocksUntilBreak() rule (false when none is within the limit), so
    // a test breaks a statement that has certainly reached the server.
    bool waitForBlockedCall(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    void clearCalls();
    QStringList unmatched() const;
    QStringList unusedRules() const; // rules that never answered
    bool inTransaction(int connection = 0) const; // 0: any connection

    using UnmatchedHandler = std::function<void(const QString& sql)>;
    void setUnmatchedHandler(UnmatchedHandler handler);
    // The handler given to every server created afterwards (tests install one that fails the test).
    static void setDefaultUnmatchedHandler(UnmatchedHandler handler);

    std::shared_ptr<Driver> driver();

    // Used by the scripted driver.
    int logOn(const LogonParams& params);
    void logOff(int connection);
    void commit(int connection);
    void rollback(int connection);
    void breakExecution(int connection);
    void clearBreak(int connection);
    // A fetch held until a break (Response::fetchBlockedAt): waits, then raises ORA-01013.
    void holdFetchUntilBreak(int connection);
    bool connectionInTransaction(int connection) const;
    bool ping(int connection) const;
    // Runs one statement; returns the response to deliver (rows, outs) or raises OracleError.
    Response execute(int connection, const QString& sql, StatementKind kind, const QMap<QString, QVariant>& binds);

    ScriptedServer();

private:
    struct Connection {
        bool open = true;
        bool inTransaction = false;
        bool outputEnabled = false;
        QStringList output;
        bool running = false;        // blocked until a break
        bool breakRequested = false;
        bool breakKept = false;      // a break while no call ran: the next call fails as it starts
        bool busy = false;           // inside a call: a second call at the same time is a fault
        QHash<QString, bool> savepoints; // name -> whether a transaction was open when it was set
    };
    std::optional<Response> builtIn(Connection& connection, const QString& normalisedSql,
                                    const QMap<QString, QVariant>& binds);
    void record(Call call);
    void checkAlive(int connection) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_breakSignal;
    mutable std::condition_variable m_blockedSignal;
    std::list<Rule> m_rules;
    QList<Call> m_calls;
    QStringList m_unmatched;
    QHash<int, Connection> m_connections;
    int m_nextConnection = 1;
    QString m_version = QStringLiteral("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production");
    std::optional<OracleError> m_logonError;
    std::optional<OracleError> m_logonWarning;
    QMap<QString, OracleError> m_logonErrors; // by database, upper case
    bool m_dropped = false;
    bool m_holdLogons = false;
    int m_heldLogons = 0;
    std::chrono::milliseconds m_hold{0};
    std::optional<OracleError> m_commitError;
    UnmatchedHandler m_unmatchedHandler;
};

// A fresh scripted server and a session logged on to it as SCOTT/TIGER@TEST.
struct ScriptedLogon {
    std::shared_ptr<ScriptedServer> server;
    std::unique_ptr<Session> session;
};
ScriptedLogon logOnScripted(const QString& user = QStringLiteral("SCOTT"));

} // namespace oracle::scripted
