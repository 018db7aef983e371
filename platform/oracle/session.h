#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/oracleerror.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace oracle {

class DataSet;

// A logon to one database. Queries and data sets run on a session; every failure raises OracleError. A
// call whose error says the session is gone (OracleError::isConnectionLost: killed, not logged on, end of
// file on the channel, ...) leaves the session disconnected.
//
// Thread-safe mode serialises every server call of the session and of its queries with one recursive
// mutex, so a worker thread and the user-interface thread may share it; breakExecution() bypasses the
// mutex and makes the running call fail with ORA-01013, leaving the session usable. A break when nothing
// runs does nothing.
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
    bool connected() const;

    void commit();
    void rollback();
    bool inTransaction() const;

    void breakExecution();
    // Counts the breaks asked for so far: a loop of several calls (fetching every row) compares it with
    // the count it started with, so that a break arriving between two calls still stops it.
    quint64 breakCount() const { return m_breaks.load(); }

    // A limit on the time of each server call in milliseconds (0, the default: none). A call still running
    // at its deadline is broken and fails with ORA-01013 naming the limit. CallTimeLimit sets one for a scope.
    void setCallTimeLimit(int milliseconds) { m_callTimeLimit = milliseconds; }
    int callTimeLimit() const { return m_callTimeLimit; }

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

    // Applies the cached updates of each data set, then commits and clears them. On an error the
    // transaction is rolled back, every data set keeps its pending updates, and the error is raised.
    // With commit false the updates are applied but neither committed nor cleared.
    void applyUpdates(const QList<DataSet*>& dataSets, bool commit = true);

    // For queries of this session: the connection (raises ORA-01012 when not logged on), the lock that
    // serialises calls in thread-safe mode, and the error filter that marks a lost connection.
    DriverConnection& connection();
    std::unique_lock<QRecursiveMutex> lockCalls() const;
    [[noreturn]] void raise(const OracleError& error);

signals:
    void connectedChanged(bool connected);

private:
    void dropConnection();

    std::shared_ptr<Driver> m_driver;
    LogonParams m_logon;
    std::shared_ptr<DriverConnection> m_connection;
    mutable std::mutex m_connectionGuard; // guards m_connection for breakExecution()
    std::atomic<quint64> m_breaks{0};
    mutable QRecursiveMutex m_callMutex;
    bool m_threadSafe = false;
    int m_callTimeLimit = 0;
    bool m_serverOutput = false;
    QString m_serverVersion;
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

} // namespace oracle
