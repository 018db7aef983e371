#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/oracleerror.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace oracle {

class DataSet;
class Query;
class Session;

// Holds the call lock of a thread-safe session while it lives (nothing for a session that is not
// thread-safe); the lock is recursive within one thread.
class CallLock {
public:
    CallLock() = default;
    explicit CallLock(const Session* session) : m_session(session) {}
    CallLock(CallLock&& other) noexcept : m_session(std::exchange(other.m_session, nullptr)) {}
    CallLock& operator=(CallLock&& other) noexcept;
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;
    ~CallLock() { release(); }

    bool ownsLock() const { return m_session != nullptr; }

private:
    void release();

    const Session* m_session = nullptr;
};

// Names what the calls of the current thread run for while it lives ("WorkSheet (SCOTT@PROD)"): the
// user-interface thread's busy error shows it.
class RunningIn {
public:
    explicit RunningIn(const QString& name);
    ~RunningIn();
    RunningIn(const RunningIn&) = delete;
    RunningIn& operator=(const RunningIn&) = delete;

    static QString current();

private:
    QString m_previous;
};

// While it lives, the calls of the current thread (a background run of a window) do not queue behind
// another background run of the session: they raise OracleError::sessionBusy at once, naming what runs.
class FailWhenBusy {
public:
    FailWhenBusy();
    ~FailWhenBusy();
    FailWhenBusy(const FailWhenBusy&) = delete;
    FailWhenBusy& operator=(const FailWhenBusy&) = delete;

private:
    bool m_previous;
};

// A logon to one database. Queries and data sets run on a session; every failure raises OracleError. A
// call whose error says the session is gone (OracleError::isConnectionLost: killed, not logged on, end of
// file on the channel, ...) leaves the session disconnected.
//
// Thread-safe mode serialises every server call of the session and of its queries with one call lock,
// recursive within a thread, so worker threads and the user-interface thread may share it. Worker threads
// queue behind each other. The user-interface thread never waits for another thread's call: its call
// raises OracleError::sessionBusy at once, naming what runs (RunningIn); windows show that error, automatic
// work skips quietly and tries again next time.
//
// Breaks belong to a query (Query::breakExecution): only that query's calls stop. A session-wide
// breakExecution() makes whatever call runs fail with ORA-01013, leaving the session usable; a break when
// nothing runs does nothing.
class Session : public QObject {
    Q_OBJECT
public:
    enum class ConnectAs { Normal, SysDba };

    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    // The driver of this session; when none is set, the process-wide default driver.
    void setDriver(std::shared_ptr<Driver> driver) { m_driver = std::move(driver); }
    std::shared_ptr<Driver> driver() const;

    void setLogonUsername(const QString& user) { m_logon.user = user; }
    void setLogonPassword(const QString& password) { m_logon.password = password; }
    void setLogonDatabase(const QString& database) { m_logon.database = database; }
    void setConnectAs(ConnectAs mode) { m_logon.sysdba = mode == ConnectAs::SysDba; }
    QString logonUsername() const { return m_logon.user; }
    QString logonPassword() const { return m_logon.password; }
    QString logonDatabase() const { return m_logon.database; }
    ConnectAs connectAs() const { return m_logon.sysdba ? ConnectAs::SysDba : ConnectAs::Normal; }

    // Logs on with the logon data (logging off first when connected). Raises OracleError when no driver
    // is available or the server refuses.
    void logOn();
    void logOn(const QString& user, const QString& password, const QString& database);
    void logOff(); // does nothing when not connected
    // For a logon in the background (BackgroundRun::logOn): the logon data, the connection taken away to be
    // logged off on the worker (the session is disconnected at once; raises the busy error when another
    // thread's call runs), and the new connection the worker made, installed on the session's thread.
    LogonParams logonParams() const { return m_logon; }
    std::shared_ptr<DriverConnection> detachConnection();
    void adoptConnection(std::shared_ptr<DriverConnection> connection);
    bool connected() const;
    // The information the server gave with the last logon (ORA-28002: the password will expire soon);
    // none after a plain logon. The logon succeeded either way.
    std::optional<OracleError> logonWarning() const { return m_logonWarning; }

    void commit();
    void rollback();
    bool inTransaction() const;

    void breakExecution();

    // A limit on the time of each server call in milliseconds (0, the default: none). A call still running
    // at its deadline is broken and fails with ORA-01013 naming the limit. CallTimeLimit sets one for a scope.
    void setCallTimeLimit(int milliseconds) { m_callTimeLimit = milliseconds; }
    int callTimeLimit() const; // the current thread's ThreadCallTimeLimit for this session, else the session's

    void setThreadSafe(bool on) { m_threadSafe = on; }
    bool threadSafe() const { return m_threadSafe; }

    // DBMS_OUTPUT: enable with a buffer size in bytes, disable, and read every waiting line.
    void enableServerOutput(int bufferSize = 20000);
    void disableServerOutput();
    bool serverOutputEnabled() const { return m_serverOutput; }
    QStringList serverOutputLines();

    // The server's version banner (empty when not connected), and its major version number (0 when unknown).
    QString serverVersion();
    int serverMajorVersion();

    // Checks the connection; when it is lost the session becomes disconnected and false is returned.
    bool checkConnection();

    // Aliases of tnsnames.ora found through TNS_ADMIN, else ORACLE_HOME/network/admin; sorted, unique.
    static QStringList databaseAliases();

    // A new session with the same driver and logon data, logged on when this one is connected.
    std::unique_ptr<Session> clone(QObject* parent = nullptr) const;

    // Applies the cached updates of each data set on a savepoint, then commits and clears them. When
    // applying fails, only these updates are rolled back (to the savepoint): other work open on the session
    // stays. Every data set keeps its pending updates and the error is raised; a refused commit raises too
    // and keeps them. With commit false the updates are applied but neither committed nor cleared.
    void applyUpdates(const QList<DataSet*>& dataSets, bool commit = true);

    // True while another thread holds the call lock: a call of this thread from the user interface would
    // raise OracleError::sessionBusy.
    bool busyElsewhere() const;

    // For queries of this session: the connection (raises ORA-01012 when not logged on), the lock that
    // serialises calls in thread-safe mode, and the error filter that marks a lost connection. lockCalls
    // for `caller` stops waiting with ORA-01013 when the caller is broken; tryLockCalls gives an empty
    // lock instead of raising when the user-interface thread finds the session busy.
    DriverConnection& connection();
    CallLock lockCalls(const Query* caller = nullptr) const;
    CallLock tryLockCalls() const;
    [[noreturn]] void raise(const OracleError& error);
    // Breaks the running call when it is `caller`'s (a call still being handed to the server is stopped as
    // it starts), and wakes `caller` when it waits for the call lock.
    void breakCall(const Query* caller);
    // Frees a result under the call lock. From the user-interface thread while another thread's call runs,
    // it is handed to that call, which frees it as it ends: the user interface never waits.
    void release(std::unique_ptr<DriverStatement> statement) const;

signals:
    void connectedChanged(bool connected);

private:
    friend class CallLock;
    void dropConnection();
    void unlockCalls() const;
    std::shared_ptr<DriverConnection> currentConnection() const;
    CallLock acquire(const Query* caller, bool raiseWhenBusy) const;

    std::shared_ptr<Driver> m_driver;
    LogonParams m_logon;
    std::shared_ptr<DriverConnection> m_connection;
    mutable std::mutex m_connectionGuard; // guards m_connection for breakExecution()
    // The call lock: its owner thread, depth, the query it runs for and what that runs in.
    mutable std::mutex m_gate;
    mutable std::condition_variable m_gateFree;
    mutable std::thread::id m_owner;
    mutable int m_depth = 0;
    mutable const Query* m_caller = nullptr;
    mutable QString m_runningIn;
    mutable bool m_ownerIsUserInterface = false;
    mutable std::vector<std::unique_ptr<DriverStatement>> m_toRelease; // freed while another thread called
    bool m_threadSafe = false;
    int m_callTimeLimit = 0;
    bool m_serverOutput = false;
    QString m_serverVersion;
    std::optional<OracleError> m_logonWarning;
};

// Sets a session's call time limit for the lifetime of the object, then restores the previous one.
class CallTimeLimit {
public:
    CallTimeLimit(Session& session, int milliseconds) : m_session(session), m_previous(session.callTimeLimit())
    {
        session.setCallTimeLimit(milliseconds);
    }
    ~CallTimeLimit() { m_session.setCallTimeLimit(m_previous); }
    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

private:
    Session& m_session;
    int m_previous;
};

// Sets a limit on the calls that the current thread makes on a session while it lives (a background run's
// limit), leaving the session's own limit, which other threads see, as it is.
class ThreadCallTimeLimit {
public:
    ThreadCallTimeLimit(const Session& session, int milliseconds);
    ~ThreadCallTimeLimit();
    ThreadCallTimeLimit(const ThreadCallTimeLimit&) = delete;
    ThreadCallTimeLimit& operator=(const ThreadCallTimeLimit&) = delete;

private:
    const Session* m_previousSession;
    int m_previousLimit;
};

} // namespace oracle
