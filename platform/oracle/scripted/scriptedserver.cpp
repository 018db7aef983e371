/*
 * Plays an Oracle server in memory: rules pair a statement text or pattern with a canned Response,
 * and execute() finds the rule for a statement and returns, delays, blocks or fails accordingly.
 * Calls arriving from the driver are recorded, so a caller can afterwards ask what was executed,
 * committed or left unanswered. Rules, calls and the state of the connections share m_mutex. Two
 * condition variables work with it: m_breakSignal wakes calls that are being held, and
 * m_blockedSignal tells a waiting thread that a call has begun to be held.
 */
#include "platform/oracle/scripted/scriptedserver.h"

#include "platform/oracle/scripted/scripteddriver.h"
#include "platform/oracle/session.h"

#include <QDebug>

#include <algorithm>
#include <utility>

namespace oracle::scripted {

namespace {

// Guards the handler shared by all servers, which a server's own m_mutex could not do.
std::mutex defaultHandlerGuard;
ScriptedServer::UnmatchedHandler defaultHandler;

OracleError cancelled()
{
    return OracleError::server(OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
}

} // namespace

// ---- rules ----------------------------------------------------------------------------------------

Rule& Rule::returns(const QList<Column>& columns, const QList<Row>& rows)
{
    m_response.columns = columns;
    m_response.rows = rows;
    return *this;
}

Rule& Rule::generates(const QList<Column>& columns, qint64 rowCount, RowGenerator generator)
{
    m_response.columns = columns;
    m_response.generatedRows = rowCount;
    m_response.generator = std::move(generator);
    return *this;
}

Rule& Rule::rowsProcessed(qint64 rows)
{
    m_response.rowsProcessed = rows;
    return *this;
}

Rule& Rule::out(const QString& name, const QVariant& value)
{
    m_response.outValues.insert(Variables::normalisedName(name), value);
    return *this;
}

Rule& Rule::cursor(const QString& name, const QList<Column>& columns, const QList<Row>& rows)
{
    auto response = std::make_shared<Response>();
    response->columns = columns;
    response->rows = rows;
    m_response.cursors.insert(Variables::normalisedName(name), response);
    return *this;
}

Rule& Rule::serverOutput(const QStringList& lines)
{
    m_response.serverOutput = lines;
    return *this;
}

Rule& Rule::fails(int code, const QString& message, int offset)
{
    m_response.error = OracleError::server(code, message, offset);
    return *this;
}

Rule& Rule::succeedsWithInfo(int code, const QString& message)
{
    m_response.warning = OracleError::server(code, message);
    return *this;
}

Rule& Rule::compilesWithErrors()
{
    // Stored as a warning and not as an error, so execute() still returns a response and the
    // statement reports this through warning().
    return succeedsWithInfo(24344, QStringLiteral("success with compilation error"));
}

Rule& Rule::blocksUntilBreak()
{
    m_response.blockUntilBreak = true;
    return *this;
}

// Rows count from 0. With 5 rows, 2 blocks after two rows have been delivered, and 5 blocks the
// fetch that would find the end.
Rule& Rule::fetchBlocksUntilBreakAt(qint64 row)
{
    m_response.fetchBlockedAt = row;
    return *this;
}

// Overrides what execute() would conclude from the kind of statement, for example for a PL/SQL
// block that changes data.
Rule& Rule::inTransaction(bool on)
{
    m_response.transaction = on;
    return *this;
}

// The callback's response replaces the rule's fixed one entirely: rows, errors or output set on
// the rule by the other methods are then not used.
Rule& Rule::answers(std::function<Response(const Call&)> callback)
{
    m_callback = std::move(callback);
    return *this;
}

Rule& Rule::once()
{
    m_once = true;
    return *this;
}

Rule& Rule::always()
{
    m_once = false;
    return *this;
}

QString Rule::description() const
{
    return m_pattern ? QStringLiteral("pattern ") + m_pattern->pattern() : m_text;
}

// The text must already be normalised. A plain rule needs the whole text to be equal, while a
// pattern matches anywhere in it unless it has anchors. A spent once() rule stops matching, which
// lets an older rule for the same text answer from then on.
bool Rule::matches(const QString& normalisedSql) const
{
    if (m_once && m_uses > 0)
        return false;
    if (m_pattern)
        return m_pattern->match(normalisedSql).hasMatch();
    return m_text == normalisedSql;
}

// ---- server ---------------------------------------------------------------------------------------

ScriptedServer::ScriptedServer()
{
    // The default handler is copied here, so a later setDefaultUnmatchedHandler() affects servers
    // created after it and not this one.
    std::lock_guard lock(defaultHandlerGuard);
    m_unmatchedHandler = defaultHandler;
}

// The server has to be owned by a shared_ptr, because driver() uses shared_from_this() and logOn()
// uses weak_from_this().
std::shared_ptr<ScriptedServer> ScriptedServer::create()
{
    return std::make_shared<ScriptedServer>();
}

// Runs of white space become one space and the ends are trimmed, so "select *\n  from dual"
// becomes "SELECT * FROM DUAL". Quoted literals are folded too: 'a' and 'A' select the same rule.
QString ScriptedServer::normalised(const QString& sql)
{
    return sql.simplified().toUpper();
}

Rule& ScriptedServer::on(const QString& sql)
{
    std::lock_guard lock(m_mutex);
    // Rules go to the front and execute() takes the first match, so a newer rule overrides an
    // older one that matches the same statement.
    Rule& rule = m_rules.emplace_front();
    rule.m_text = normalised(sql);
    return rule;
}

Rule& ScriptedServer::onPattern(const QString& pattern)
{
    std::lock_guard lock(m_mutex);
    Rule& rule = m_rules.emplace_front();
    rule.m_pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    // A broken pattern ends the program at the place that defines it, since it would otherwise
    // just never match.
    if (!rule.m_pattern->isValid())
        qFatal("Scripted rule pattern \"%s\" is invalid: %s", qPrintable(pattern), qPrintable(rule.m_pattern->errorString()));
    return rule;
}

void ScriptedServer::clearRules()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

// The dropped state lasts until a logon succeeds. The notification lets held statements and
// fetches wake up and report the lost connection instead of waiting for a break.
void ScriptedServer::dropConnections()
{
    std::lock_guard lock(m_mutex);
    m_dropped = true;
    m_breakSignal.notify_all();
}

// Takes no lock itself: the caller must hold m_mutex.
void ScriptedServer::record(Call call)
{
    m_calls.append(std::move(call));
}

QList<Call> ScriptedServer::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<Call> ScriptedServer::executed() const
{
    std::lock_guard lock(m_mutex);
    QList<Call> list;
    for (const Call& call : m_calls)
        if (call.kind == Call::Kind::Execute)
            list.append(call);
    return list;
}

QStringList ScriptedServer::statements() const
{
    QStringList list;
    // executed() takes m_mutex and returns a copy, so this method must not lock it as well.
    for (const Call& call : executed())
        list.append(call.sql);
    return list;
}

// Counts client commit calls and COMMIT statements alike, including those that were refused.
int ScriptedServer::commits() const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_calls.cbegin(), m_calls.cend(), [](const Call& c) { return c.kind == Call::Kind::Commit; }));
}

int ScriptedServer::rollbacks() const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_calls.cbegin(), m_calls.cend(), [](const Call& c) { return c.kind == Call::Kind::Rollback; }));
}

int ScriptedServer::breaks() const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_calls.cbegin(), m_calls.cend(), [](const Call& c) { return c.kind == Call::Kind::Break; }));
}

// The use counts of the rules stay, so a spent once() rule remains spent and unusedRules() gives
// the same answer as before.
void ScriptedServer::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_unmatched.clear();
}

QStringList ScriptedServer::unmatched() const
{
    std::lock_guard lock(m_mutex);
    return m_unmatched;
}

QStringList ScriptedServer::unusedRules() const
{
    std::lock_guard lock(m_mutex);
    QStringList list;
    // New rules are at the front, so walking backwards lists them in the order they were defined.
    for (auto it = m_rules.crbegin(); it != m_rules.crend(); ++it)
        if (it->m_uses == 0)
            list.append(it->description());
    return list;
}

bool ScriptedServer::inTransaction(int connection) const
{
    std::lock_guard lock(m_mutex);
    // Connection 0 stands for any connection: the answer is then true if at least one has a
    // transaction open.
    if (connection != 0)
        return m_connections.value(connection).inTransaction;
    for (const Connection& c : m_connections)
        if (c.inTransaction)
            return true;
    return false;
}

void ScriptedServer::setUnmatchedHandler(UnmatchedHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_unmatchedHandler = std::move(handler);
}

void ScriptedServer::setDefaultUnmatchedHandler(UnmatchedHandler handler)
{
    std::lock_guard lock(defaultHandlerGuard);
    defaultHandler = std::move(handler);
}

std::shared_ptr<Driver> ScriptedServer::driver()
{
    return makeScriptedDriver(shared_from_this());
}

// The caller must hold m_mutex. A dropped server is reported before an unknown connection, so
// after dropConnections() the error is the lost channel.
void ScriptedServer::checkAlive(int connection) const
{
    if (m_dropped)
        throw OracleError::server(OracleError::EndOfFileOnChannel, QStringLiteral("end-of-file on communication channel"));
    if (!m_connections.contains(connection))
        throw OracleError::server(OracleError::NotConnected, QStringLiteral("not connected to ORACLE"));
}

int ScriptedServer::logOn(const LogonParams& params)
{
    const std::shared_ptr<LogonBreak> logonBreak = params.breakSignal;
    if (logonBreak) {
        // Registered before m_mutex is locked, because the callback locks it. Notifying under the
        // mutex keeps the signal from falling between a waiter's test and its sleep, where it
        // would be lost. The weak pointer keeps the break signal from prolonging the server's
        // life.
        logonBreak->onPress([weak = weak_from_this()] {
            if (const std::shared_ptr<ScriptedServer> server = weak.lock()) {
                std::lock_guard lock(server->m_mutex);
                server->m_breakSignal.notify_all();
            }
        });
    }
    std::unique_lock lock(m_mutex);
    Call call;
    call.kind = Call::Kind::LogOn;
    call.binds.insert(QStringLiteral("USER"), params.user);
    call.binds.insert(QStringLiteral("DATABASE"), params.database);
    call.binds.insert(QStringLiteral("SYSDBA"), params.sysdba);
    // The number is taken and the call recorded before the outcome is known, so a refused logon
    // shows up in calls() too and uses up a number.
    const int id = m_nextConnection++;
    call.connection = id;
    record(call);
    const auto broken = [&] { return logonBreak && logonBreak->pressed(); };
    if (m_holdLogons) {
        ++m_heldLogons;
        m_blockedSignal.notify_all();
        // Ends when holdLogonsUntilBreak(false) is called or this logon's own break is pressed; a
        // wake-up meant for another call finds neither true and goes back to waiting.
        m_breakSignal.wait(lock, [&] { return !m_holdLogons || broken(); });
        --m_heldLogons;
    }
    // The delay set by holdEveryStatement() applies to logons as well, and a break cuts it short.
    if (m_hold.count() > 0 && !broken())
        m_breakSignal.wait_for(lock, m_hold, broken);
    // A break outranks the scripted logon errors, and the general error outranks the one for a
    // single database.
    if (broken())
        throw OracleError::server(OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
    if (m_logonError)
        throw *m_logonError;
    if (const auto error = m_logonErrors.constFind(params.database.toUpper()); error != m_logonErrors.constEnd())
        throw error.value();
    // A successful logon brings a dropped server back.
    m_dropped = false;
    m_connections.insert(id, Connection{});
    return id;
}

void ScriptedServer::holdLogonsUntilBreak(bool on)
{
    std::lock_guard lock(m_mutex);
    m_holdLogons = on;
    m_breakSignal.notify_all();
}

bool ScriptedServer::waitForHeldLogon(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_blockedSignal.wait_for(lock, limit, [&] { return m_heldLogons > 0; });
}

void ScriptedServer::setLogonErrorFor(const QString& database, const OracleError& error)
{
    std::lock_guard lock(m_mutex);
    m_logonErrors.insert(database.toUpper(), error);
}

void ScriptedServer::logOff(int connection)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the check, so an attempt on a lost or unknown connection still appears in
    // calls().
    record(Call{Call::Kind::LogOff, connection, {}, {}});
    checkAlive(connection);
    m_connections.remove(connection);
}

void ScriptedServer::refuseNextCommit(const OracleError& error)
{
    std::lock_guard lock(m_mutex);
    m_commitError = error;
}

void ScriptedServer::commit(int connection)
{
    std::lock_guard lock(m_mutex);
    record(Call{Call::Kind::Commit, connection, {}, {}});
    checkAlive(connection);
    // The transaction ends before a refusal is thrown, so inTransaction() is false after a refused
    // commit too. The exchange clears the stored error, which limits the refusal to one commit.
    m_connections[connection].inTransaction = false;
    m_connections[connection].savepoints.clear();
    if (m_commitError)
        throw *std::exchange(m_commitError, std::nullopt);
}

void ScriptedServer::rollback(int connection)
{
    std::lock_guard lock(m_mutex);
    record(Call{Call::Kind::Rollback, connection, {}, {}});
    checkAlive(connection);
    m_connections[connection].inTransaction = false;
    m_connections[connection].savepoints.clear();
}

void ScriptedServer::holdEveryStatement(std::chrono::milliseconds hold)
{
    std::lock_guard lock(m_mutex);
    m_hold = hold;
}

// A break that finds a held call wakes it. One that finds none is kept, and the next execute() or
// held fetch on this connection consumes it, unless clearBreak() comes first.
void ScriptedServer::breakExecution(int connection)
{
    std::lock_guard lock(m_mutex);
    record(Call{Call::Kind::Break, connection, {}, {}});
    const auto it = m_connections.find(connection);
    if (it == m_connections.end())
        return;
    if (it->running) {
        it->breakRequested = true;
        m_breakSignal.notify_all();
    } else {
        it->breakKept = true;
    }
}

// Leaves by throwing in each case: the cancel error after a break, or the connection error when
// the server was dropped or the connection logged off. A kept break cancels at once without
// waiting.
void ScriptedServer::holdFetchUntilBreak(int connection)
{
    std::unique_lock lock(m_mutex);
    checkAlive(connection);
    if (!m_connections.contains(connection))
        return;
    if (!std::exchange(m_connections[connection].breakKept, false)) {
        m_connections[connection].running = true;
        m_connections[connection].breakRequested = false;
        m_blockedSignal.notify_all();
        m_breakSignal.wait(lock, [&] {
            // The connection is looked up afresh at each wake-up, since the mutex is free during
            // the wait and a logoff may have removed the entry. The notification reaches all
            // waiters, so each has to test its own flag.
            return m_dropped || !m_connections.contains(connection) || m_connections[connection].breakRequested;
        });
        if (m_connections.contains(connection)) {
            m_connections[connection].running = false;
            m_connections[connection].breakRequested = false;
        }
        // Comes before the cancel error so that a lost connection is not reported as a user's
        // break.
        checkAlive(connection);
    }
    throw cancelled();
}

void ScriptedServer::clearBreak(int connection)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(connection);
    if (it != m_connections.end())
        it->breakKept = false;
}

bool ScriptedServer::waitForBlockedCall(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // Returns at once if a call is already held, and false if none is within the limit. It sees
    // statements and fetches; a held logon has no connection entry yet and needs
    // waitForHeldLogon().
    return m_blockedSignal.wait_for(lock, limit, [&] {
        return std::any_of(m_connections.cbegin(), m_connections.cend(),
                           [](const Connection& connection) { return connection.running; });
    });
}

bool ScriptedServer::connectionInTransaction(int connection) const
{
    std::lock_guard lock(m_mutex);
    return m_connections.value(connection).inTransaction;
}

bool ScriptedServer::ping(int connection) const
{
    std::lock_guard lock(m_mutex);
    return !m_dropped && m_connections.contains(connection);
}

// Answers the DBMS_OUTPUT calls when no rule does. The patterns are in upper case because the text
// arrives normalised.
std::optional<Response> ScriptedServer::builtIn(Connection& connection, const QString& sql,
                                                const QMap<QString, QVariant>&)
{
    static const QRegularExpression enable(QStringLiteral("^BEGIN DBMS_OUTPUT\\.ENABLE\\b"));
    static const QRegularExpression disable(QStringLiteral("^BEGIN DBMS_OUTPUT\\.DISABLE\\b"));
    static const QRegularExpression getLine(QStringLiteral("^BEGIN DBMS_OUTPUT\\.GET_LINE\\s*\\(\\s*:(\\w+)\\s*,\\s*:(\\w+)\\s*\\)"));
    if (enable.match(sql).hasMatch()) {
        connection.outputEnabled = true;
        return Response{};
    }
    if (disable.match(sql).hasMatch()) {
        connection.outputEnabled = false;
        connection.output.clear();
        return Response{};
    }
    // The two captured names are the binds for the line and the status. For GET_LINE(:LINE,
    // :STATUS) with one line "a" buffered, the first call gives LINE = "a" and STATUS = 0, the
    // second a null LINE and STATUS = 1, which ends a reading loop.
    if (const QRegularExpressionMatch m = getLine.match(sql); m.hasMatch()) {
        Response response;
        if (connection.output.isEmpty()) {
            response.outValues.insert(m.captured(1), QVariant());
            response.outValues.insert(m.captured(2), 1);
        } else {
            response.outValues.insert(m.captured(1), connection.output.takeFirst());
            response.outValues.insert(m.captured(2), 0);
        }
        return response;
    }
    return std::nullopt;
}

// Handles one statement in a fixed order: overlapping call, kept break, general delay, COMMIT and
// ROLLBACK, savepoints, rules, built-in answers, unmatched. The earlier steps return or throw, so
// a rule for the exact text COMMIT is not consulted. The mutex is released during waits and
// callbacks, and the connection must be checked again after each of them.
Response ScriptedServer::execute(int connection, const QString& sql, StatementKind kind, const QMap<QString, QVariant>& binds)
{
    // Marks the connection busy for the whole call; declared before the lock so that it clears the
    // mark after the lock is given back.
    struct BusyMark {
        ScriptedServer* server = nullptr;
        int connection = 0;
        ~BusyMark()
        {
            // The server pointer is set once this call has made the mark, so a call refused for
            // overlapping does not clear the mark of the call still running.
            if (!server)
                return;
            std::lock_guard guard(server->m_mutex);
            if (server->m_connections.contains(connection))
                server->m_connections[connection].busy = false;
        }
    } busy;
    std::unique_lock lock(m_mutex);
    const QString text = normalised(sql);
    if (m_connections.contains(connection) && m_connections[connection].busy) {
        record(Call{Call::Kind::Execute, connection, sql, binds});
        const QString problem = QStringLiteral("two calls at once on one connection: ") + sql;
        m_unmatched.append(problem);
        const UnmatchedHandler handler = m_unmatchedHandler;
        // Handlers run without the mutex so that they can call the server's own methods without
        // deadlocking.
        lock.unlock();
        if (handler)
            handler(problem);
        else
            qCritical().noquote() << "Scripted server:" << problem;
        throw OracleError::server(20998, problem);
    }
    // The exchange consumes the break: this statement is cancelled and left out of calls(), and
    // the next one runs.
    if (m_connections.contains(connection) && std::exchange(m_connections[connection].breakKept, false))
        throw cancelled(); // stopped as it starts: the statement never reaches the server
    if (m_connections.contains(connection)) {
        m_connections[connection].busy = true;
        busy.server = this;
        busy.connection = connection;
    }
    Call call{Call::Kind::Execute, connection, sql, binds};
    if (m_hold.count() > 0 && m_connections.contains(connection)) {
        m_connections[connection].running = true;
        m_connections[connection].breakRequested = false;
        m_blockedSignal.notify_all();
        // False means the time ran out, and the statement carries on normally. True means a break,
        // a drop or a logoff ended the wait early.
        const bool stopped = m_breakSignal.wait_for(lock, m_hold, [&] {
            return m_dropped || !m_connections.contains(connection) || m_connections[connection].breakRequested;
        });
        if (m_connections.contains(connection)) {
            m_connections[connection].running = false;
            m_connections[connection].breakRequested = false;
        }
        if (stopped) {
            record(call);
            checkAlive(connection);
            throw cancelled();
        }
    }
    // The comparison is for the whole text, so COMMIT WORK goes on to the rules. Recording the
    // statement under the kind of the client call makes commits() and rollbacks() count both ways.
    if (text == QLatin1String("COMMIT") || text == QLatin1String("ROLLBACK")) {
        call.kind = text == QLatin1String("COMMIT") ? Call::Kind::Commit : Call::Kind::Rollback;
        record(call);
        checkAlive(connection);
        m_connections[connection].inTransaction = false;
        m_connections[connection].savepoints.clear();
        // A COMMIT statement is refused like the client's commit call.
        if (call.kind == Call::Kind::Commit && m_commitError)
            throw *std::exchange(m_commitError, std::nullopt);
        return Response{};
    }
    static const QRegularExpression savepoint(QStringLiteral("^(ROLLBACK TO )?SAVEPOINT (\\w+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = savepoint.match(text); match.hasMatch()) {
        record(call);
        checkAlive(connection);
        Connection& state = m_connections[connection];
        const QString name = match.captured(2).toUpper();
        // The first group is empty for "SAVEPOINT A" and set for "ROLLBACK TO SAVEPOINT A". A
        // rollback written without the word SAVEPOINT does not match and goes to the rules.
        if (match.capturedLength(1) == 0) {
            // A savepoint remembers whether a transaction was open. Set before the first DML it
            // stores false; the DML turns the flag to true, and rolling back to the savepoint
            // makes it false again.
            state.savepoints.insert(name, state.inTransaction);
            return Response{};
        }
        if (!state.savepoints.contains(name))
            throw OracleError::server(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(name));
        state.inTransaction = state.savepoints.value(name);
        return Response{};
    }
    record(call);
    checkAlive(connection);

    Rule* rule = nullptr;
    for (Rule& r : m_rules) {
        if (r.matches(text)) {
            rule = &r;
            break;
        }
    }
    Response response;
    if (rule) {
        // Counted before the answer is worked out, so a once() rule is spent even when it fails or
        // blocks.
        ++rule->m_uses;
        if (rule->m_callback) {
            // Copied because clearRules() may destroy the rule while the mutex is free; for the
            // same reason the rule is not touched after the callback returns.
            const auto callback = rule->m_callback;
            lock.unlock(); // the callback may look at the server
            response = callback(call);
            lock.lock();
            checkAlive(connection);
        } else {
            response = rule->m_response;
        }
    } else if (auto answer = builtIn(m_connections[connection], text, binds)) {
        // Returns directly, so built-in answers leave the transaction flag as it was.
        return *answer;
    } else {
        m_unmatched.append(sql);
        const UnmatchedHandler handler = m_unmatchedHandler;
        lock.unlock();
        if (handler)
            handler(sql);
        else
            qCritical().noquote() << "Scripted server: no rule answers" << sql;
        throw OracleError::server(20999, QStringLiteral("no scripted answer for: ") + sql);
    }

    // Blocking comes before the scripted error, so a rule with both ends in a cancel or a lost
    // connection.
    if (response.blockUntilBreak) {
        m_connections[connection].running = true;
        m_connections[connection].breakRequested = false;
        m_blockedSignal.notify_all();
        m_breakSignal.wait(lock, [&] { return m_dropped || !m_connections.contains(connection) || m_connections[connection].breakRequested; });
        if (m_connections.contains(connection)) {
            m_connections[connection].running = false;
            m_connections[connection].breakRequested = false;
        }
        checkAlive(connection);
        throw cancelled();
    }
    // Thrown before the transaction flag is touched: a failing DML opens no transaction and a
    // failing DDL ends none.
    if (response.error)
        throw *response.error;

    Connection& state = m_connections[connection];
    static const QRegularExpression forUpdate(QStringLiteral("\\bFOR UPDATE\\b"));
    // A query FOR UPDATE locks rows and so opens a transaction like DML. Kinds not named here
    // leave the flag alone.
    if (kind == StatementKind::Dml || (kind == StatementKind::Select && forUpdate.match(text).hasMatch()))
        state.inTransaction = true;
    else if (kind == StatementKind::Ddl && !text.startsWith(QLatin1String("ALTER SESSION"))
             && !text.startsWith(QLatin1String("ALTER SYSTEM")))
        state.inTransaction = false; // DDL commits
    // Applied last so that the rule's explicit setting wins over the one derived from the kind.
    if (response.transaction)
        state.inTransaction = *response.transaction;
    // Lines are buffered for GET_LINE while output is enabled; otherwise they are lost, as with
    // the real package.
    if (state.outputEnabled)
        state.output.append(response.serverOutput);
    return response;
}

ScriptedLogon logOnScripted(const QString& user)
{
    ScriptedLogon logon;
    logon.server = ScriptedServer::create();
    logon.session = std::make_unique<Session>();
    logon.session->setDriver(logon.server->driver());
    // No rule exists yet at this point, so a statement sent during the logon can be answered by
    // the built-ins alone; callers add their rules to the returned server afterwards.
    logon.session->logOn(user, QStringLiteral("TIGER"), QStringLiteral("TEST"));
    return logon;
}

} // namespace oracle::scripted
