/*
 * Shares one logon to an Oracle database among threads: it opens, replaces and closes the driver
 * connection and keeps calls on it from overlapping. In thread-safe mode a method takes a CallLock
 * through acquire(), works on connection() and hands a failure to raise(), which drops a lost
 * connection; unlockCalls() then frees results left for it and wakes the queue. m_gate protects
 * the lock's owner, depth and caller, m_connectionGuard the connection pointer, and m_gate is
 * taken first where both are needed. Thread-local values set by scope objects decide how a thread
 * waits, what its calls are named and which time limit applies.
 */
#include "platform/oracle/session.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/tnsnames.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace oracle {

namespace {

thread_local QString runningInName;
thread_local bool failWhenBusy = false;
thread_local const Session* limitedSession = nullptr;
thread_local int limitedMilliseconds = 0;

// Without an application object this is false on every thread, so all of them queue in acquire()
// as workers do.
bool onUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

CallLock& CallLock::operator=(CallLock&& other) noexcept
{
    // Assigning a lock to itself must not reach release(), which would give up the lock it is
    // meant to keep.
    if (this != &other) {
        release();
        m_session = std::exchange(other.m_session, nullptr);
    }
    return *this;
}

void CallLock::release()
{
    if (m_session)
        std::exchange(m_session, nullptr)->unlockCalls();
}

RunningIn::RunningIn(const QString& name) : m_previous(std::exchange(runningInName, name)) {}

RunningIn::~RunningIn()
{
    runningInName = m_previous;
}

QString RunningIn::current()
{
    return runningInName;
}

// Session and limit are swapped as a pair. With a session limit of 0 and 5000 set here,
// callTimeLimit() gives 5000 on this thread and 0 on others. A nested object for a second session
// hides this pair until it ends.
ThreadCallTimeLimit::ThreadCallTimeLimit(const Session& session, int milliseconds)
    : m_previousSession(std::exchange(limitedSession, &session)),
      m_previousLimit(std::exchange(limitedMilliseconds, milliseconds))
{
}

// Puts back what the constructor found, so these objects must end on the thread that made them and
// in reverse order of creation.
ThreadCallTimeLimit::~ThreadCallTimeLimit()
{
    limitedSession = m_previousSession;
    limitedMilliseconds = m_previousLimit;
}

int Session::callTimeLimit() const
{
    return limitedSession == this ? limitedMilliseconds : m_callTimeLimit;
}

FailWhenBusy::FailWhenBusy() : m_previous(std::exchange(failWhenBusy, true)) {}

FailWhenBusy::~FailWhenBusy()
{
    failWhenBusy = m_previous;
}

Session::Session(QObject* parent) : QObject(parent) {}

Session::~Session()
{
    BackgroundRun::settle(this);
    try {
        logOff();
    } catch (const OracleError&) {
        // a connection that cannot be closed cleanly is dropped anyway
    }
}

std::shared_ptr<Driver> Session::driver() const
{
    return m_driver ? m_driver : defaultDriver();
}

void Session::logOn(const QString& user, const QString& password, const QString& database)
{
    // The logon data is stored before the attempt, so it stays in place when the logon fails and a
    // later logOn() or clone() uses it.
    m_logon.user = user;
    m_logon.password = password;
    m_logon.database = database;
    logOn();
}

void Session::logOn()
{
    // Held across logoff and logon, so in thread-safe mode no other thread's call gets in between;
    // the locks taken inside logOff() and adoptConnection() only raise the depth.
    auto lock = lockCalls();
    logOff();
    const std::shared_ptr<Driver> d = driver();
    if (!d)
        throw OracleError::client(QStringLiteral("No Oracle driver is available to log on to %1").arg(m_logon.database));
    adoptConnection(d->logOn(m_logon));
}

std::shared_ptr<DriverConnection> Session::detachConnection()
{
    auto lock = lockCalls();
    std::shared_ptr<DriverConnection> connection;
    {
        std::lock_guard guard(m_connectionGuard);
        connection = std::move(m_connection);
        m_connection.reset();
    }
    m_serverOutput = false;
    m_serverVersion.clear();
    if (connection)
        emit connectedChanged(false);
    return connection;
}

void Session::adoptConnection(std::shared_ptr<DriverConnection> connection)
{
    auto lock = lockCalls();
    std::shared_ptr<DriverConnection> previous;
    // Read before the pointer is moved into m_connection below, after which `connection` is null.
    m_logonWarning = connection->logonWarning();
    {
        std::lock_guard guard(m_connectionGuard);
        previous = std::exchange(m_connection, std::move(connection));
    }
    m_serverOutput = false;
    m_serverVersion.clear();
    if (previous) {
        try {
            previous->logOff();
        } catch (const OracleError&) {
            // the connection replaced is dropped either way
        }
    }
    emit connectedChanged(true);
}

void Session::logOff()
{
    auto lock = lockCalls();
    std::shared_ptr<DriverConnection> connection;
    {
        std::lock_guard guard(m_connectionGuard);
        connection = std::move(m_connection);
        m_connection.reset();
    }
    // The session already counts as disconnected and listeners are told before the driver logs
    // off, so a logoff that raises still leaves it disconnected.
    if (!connection)
        return;
    m_serverOutput = false;
    m_serverVersion.clear();
    emit connectedChanged(false);
    try {
        connection->logOff();
    } catch (const OracleError& error) {
        if (!error.isConnectionLost())
            throw;
    }
}

bool Session::connected() const
{
    std::lock_guard guard(m_connectionGuard);
    return m_connection != nullptr;
}

// Leaves the cached version banner alone: serverVersion() answers empty while disconnected, and
// adoptConnection() clears the cache for the next connection.
void Session::dropConnection()
{
    bool was = false;
    {
        std::lock_guard guard(m_connectionGuard);
        was = m_connection != nullptr;
        m_connection.reset();
    }
    m_serverOutput = false;
    if (was)
        emit connectedChanged(false);
}

void Session::raise(const OracleError& error)
{
    if (error.isConnectionLost())
        dropConnection();
    throw error;
}

// The reference outlives the guard, so callers hold the call lock while using it; in thread-safe
// mode that keeps another thread's logOff() or adoptConnection() from taking the connection away.
DriverConnection& Session::connection()
{
    std::lock_guard guard(m_connectionGuard);
    if (!m_connection)
        throw OracleError::server(OracleError::NotLoggedOn, QStringLiteral("not logged on"));
    return *m_connection;
}

CallLock Session::lockCalls(const Query* caller) const
{
    return acquire(caller, true);
}

// An empty lock has two causes: the session is not thread-safe, or the user-interface thread found
// it busy. Other threads still wait here, even under FailWhenBusy, because that is heeded only
// when raising is allowed.
CallLock Session::tryLockCalls() const
{
    return acquire(nullptr, false);
}

CallLock Session::acquire(const Query* caller, bool raiseWhenBusy) const
{
    if (!m_threadSafe)
        return {};
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock guard(m_gate);
    // A nested call only deepens the lock. m_caller and m_runningIn stay those of the outermost
    // call, which is the one breakCall() compares with.
    if (m_depth > 0 && m_owner == self) {
        ++m_depth;
        return CallLock(this);
    }
    const bool userInterface = onUserInterfaceThread();
    // The user-interface thread never waits for another thread's call, nor does a background run of a
    // window wait for another window's background run (the user-interface thread's own calls are short).
    if (m_depth > 0 && (userInterface || (raiseWhenBusy && failWhenBusy && !m_ownerIsUserInterface))) {
        if (!raiseWhenBusy)
            return {};
        const QString runningIn = m_runningIn.isEmpty() ? QStringLiteral("another window") : m_runningIn;
        throw OracleError::sessionBusy(runningIn);
    }
    // Without a caller only a free lock ends the wait; with one, its own break does too.
    m_gateFree.wait(guard, [&] { return m_depth == 0 || (caller && caller->breakRequested()); });
    // A depth above 0 here means the break ended the wait. If the lock came free as well, it is
    // taken normally.
    if (m_depth > 0)
        throw OracleError::server(OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
    m_owner = self;
    m_ownerIsUserInterface = userInterface;
    m_depth = 1;
    m_caller = caller;
    // Copied because the name is thread-local: the thread that gets the busy error could not read
    // it from the owner's thread.
    m_runningIn = runningInName;
    return CallLock(this);
}

void Session::unlockCalls() const
{
    std::vector<std::unique_ptr<DriverStatement>> released;
    {
        std::lock_guard guard(m_gate);
        // Only the outermost release goes on. In applyUpdates() the depth is 1, commit() makes it
        // 2 and returns it to 1, and the end of applyUpdates() brings it to 0.
        if (m_depth > 1) {
            --m_depth;
            return;
        }
        // Swapped out so the results are freed without m_gate; meanwhile the user-interface thread
        // can still test the lock or hand over another result.
        released.swap(m_toRelease);
    }
    // Still the owner: results freed while the lock was taken are released by this call, not beside it.
    released.clear();
    // From here the gate stays held until the depth is 0, so no result can be added after the last
    // look at the list and be left behind.
    std::lock_guard guard(m_gate);
    if (!m_toRelease.empty()) { // freed meanwhile by the user-interface thread
        released.swap(m_toRelease);
        released.clear();
    }
    if (std::shared_ptr<DriverConnection> connection = currentConnection())
        connection->clearBreak(); // a break kept for this call ends with it
    m_owner = {};
    m_caller = nullptr;
    m_runningIn.clear();
    m_depth = 0;
    m_gateFree.notify_all();
}

std::shared_ptr<DriverConnection> Session::currentConnection() const
{
    // Returns a shared pointer, so the connection survives for the caller even if the session
    // drops it. As this is called with m_gate held, never take m_gate while holding
    // m_connectionGuard.
    std::lock_guard guard(m_connectionGuard);
    return m_connection;
}

void Session::release(std::unique_ptr<DriverStatement> statement) const
{
    if (!statement)
        return;
    if (!m_threadSafe) {
        statement.reset();
        return;
    }
    {
        std::lock_guard guard(m_gate);
        if (m_depth > 0 && m_owner != std::this_thread::get_id() && onUserInterfaceThread()) {
            m_toRelease.push_back(std::move(statement)); // released by the call that holds the lock
            return;
        }
    }
    // A worker waits its turn here, while a thread that already owns the lock only deepens it.
    CallLock lock = acquire(nullptr, false);
    statement.reset();
}

bool Session::busyElsewhere() const
{
    std::lock_guard guard(m_gate);
    return m_depth > 0 && m_owner != std::this_thread::get_id();
}

void Session::breakCall(const Query* caller)
{
    {
        // Under the gate: the call cannot end between the test and the break, so a break kept by the
        // driver (the call was still being handed over) is cleared by the end of this very call.
        std::lock_guard guard(m_gate);
        if (m_depth > 0 && m_caller == caller) {
            if (std::shared_ptr<DriverConnection> connection = currentConnection())
                connection->breakExecution();
        }
    }
    // Wakes the caller when it is still queued in acquire(). Its breakRequested() must already be
    // true, or it goes back to waiting.
    m_gateFree.notify_all();
}

void Session::commit()
{
    auto lock = lockCalls();
    try {
        connection().commit();
    } catch (const OracleError& error) {
        raise(error);
    }
}

void Session::rollback()
{
    auto lock = lockCalls();
    try {
        connection().rollback();
    } catch (const OracleError& error) {
        raise(error);
    }
}

bool Session::inTransaction() const
{
    // Under the call lock: the driver reads the state with the error handle of the session's calls.
    auto lock = lockCalls();
    std::shared_ptr<DriverConnection> connection;
    {
        std::lock_guard guard(m_connectionGuard);
        connection = m_connection;
    }
    return connection && connection->inTransaction();
}

void Session::breakExecution()
{
    // Keeps the depth from changing between the break and the test for a running call.
    std::lock_guard guard(m_gate);
    std::shared_ptr<DriverConnection> connection = currentConnection();
    if (!connection)
        return;
    connection->breakExecution();
    if (m_depth == 0) // nothing runs: nothing to keep the break for
        connection->clearBreak();
}

void Session::enableServerOutput(int bufferSize)
{
    Query query(this);
    query.setSQL(QStringLiteral("begin dbms_output.enable(:buffer_size); end;"));
    query.declareVariable(QStringLiteral("buffer_size"), VariableType::Integer);
    query.setVariable(QStringLiteral("buffer_size"), bufferSize);
    query.execute();
    // Reached only when the block succeeded; a failed execute() raises and leaves the flag as it
    // was.
    m_serverOutput = true;
}

void Session::disableServerOutput()
{
    Query query(this);
    query.setSQL(QStringLiteral("begin dbms_output.disable; end;"));
    query.execute();
    m_serverOutput = false;
}

QStringList Session::serverOutputLines()
{
    QStringList lines;
    Query query(this);
    query.setSQL(QStringLiteral("begin dbms_output.get_line(:line, :status); end;"));
    query.declareVariable(QStringLiteral("line"), VariableType::String);
    query.declareVariable(QStringLiteral("status"), VariableType::Integer);
    for (;;) {
        query.execute();
        // GET_LINE sets status 0 when it returned a line and 1 when none is left, so two waiting
        // lines take three executions.
        if (query.getVariable(QStringLiteral("status")).toLongLong() != 0)
            break;
        lines.append(query.getVariable(QStringLiteral("line")).toString());
    }
    return lines;
}

QString Session::serverVersion()
{
    if (!connected())
        return {};
    if (m_serverVersion.isEmpty()) {
        auto lock = lockCalls();
        try {
            m_serverVersion = connection().serverVersion();
        } catch (const OracleError& error) {
            raise(error);
        }
    }
    return m_serverVersion;
}

int Session::serverMajorVersion()
{
    const QString banner = serverVersion();
    // "Release 19.0.0.0.0" gives 19. A banner without that word falls back to the first number
    // followed by a dot and a digit, so "19c" is passed over and "11.2" gives 11.
    static const QRegularExpression release(QStringLiteral("release\\s+(\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.\\d"));
    QRegularExpressionMatch match = release.match(banner);
    if (!match.hasMatch())
        match = number.match(banner);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool Session::checkConnection()
{
    if (!connected())
        return false;
    // Outside the try block, so a busy error reaches the caller instead of being taken for a dead
    // connection.
    auto lock = lockCalls();
    bool alive = false;
    try {
        alive = connection().ping();
    } catch (const OracleError&) {
        alive = false;
    }
    if (!alive)
        dropConnection();
    return alive;
}

QStringList Session::databaseAliases()
{
    const QString path = tnsNamesPath();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList aliases = parseTnsAliases(QString::fromUtf8(file.readAll()));
    aliases.sort();
    return aliases;
}

// The copy logs on separately and so has its own transaction. Call time limit and server output
// setting are not carried over; a failed logon raises and destroys the copy.
std::unique_ptr<Session> Session::clone(QObject* parent) const
{
    auto copy = std::make_unique<Session>(parent);
    copy->m_driver = m_driver;
    copy->m_logon = m_logon;
    copy->m_threadSafe = m_threadSafe;
    if (connected())
        copy->logOn();
    return copy;
}

void Session::applyUpdates(const QList<DataSet*>& dataSets, bool commit)
{
    // Held to the end, so that in thread-safe mode no other thread's work lands between the
    // savepoint and a rollback to it.
    auto lock = lockCalls();
    // The rows go in on a savepoint of their own: a failure takes back only them, never the other work
    // open on the session.
    Query savepoint(this);
    // Setting a savepoint under a name already in use moves it, so a repeated call goes back only
    // to its own start.
    savepoint.setSQL(QStringLiteral("savepoint mivo_apply_updates"));
    savepoint.execute();
    try {
        for (DataSet* dataSet : dataSets)
            dataSet->applyUpdates();
    } catch (const OracleError&) {
        // After a lost connection there is no savepoint to return to.
        if (connected()) {
            try {
                savepoint.setSQL(QStringLiteral("rollback to savepoint mivo_apply_updates"));
                savepoint.execute();
            } catch (const OracleError&) {
                // the first error is the one to report
            }
        }
        throw;
    }
    if (!commit)
        return;
    // Raises when refused, before any data set has cleared its pending updates.
    this->commit();
    for (DataSet* dataSet : dataSets)
        dataSet->commitUpdates();
}

} // namespace oracle
