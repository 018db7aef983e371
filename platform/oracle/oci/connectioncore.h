#pragma once

#include "platform/oracle/oci/environment.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

namespace oracle::oci {

// A statement whose handles log-off must release while the session still exists.
class OwnedStatement {
public:
    virtual void releaseHandles() noexcept = 0;

protected:
    ~OwnedStatement() = default;
};

// The handles of one logged-on connection, shared by the connection and its statements so that a statement
// left alive after log-off neither calls into a freed session nor leaks its handle.
class ConnectionCore {
public:
    explicit ConnectionCore(std::shared_ptr<const Environment> environment);
    ~ConnectionCore();

    ConnectionCore(const ConnectionCore&) = delete;
    ConnectionCore& operator=(const ConnectionCore&) = delete;

    const Environment& environment() const { return *m_environment; }
    const Functions& fn() const { return m_environment->fn(); }

    Error* err = nullptr;       // used by the thread that runs the connection's calls
    Error* breakErr = nullptr;  // used only by breakExecution(), from any thread
    Server* server = nullptr;
    SvcCtx* svc = nullptr;
    Session* session = nullptr;
    bool attached = false;
    bool sessionBegun = false;

    // Runs one call that may reach the server; while it runs, breakRunningCall() interrupts it.
    sword call(const std::function<sword()>& body);
    // Interrupts the call in flight; the interrupted call fails with ORA-01013. With no call in flight the
    // break is kept: the next call fails with ORA-01013 as it starts, until clearKeptBreak().
    void breakRunningCall();
    void clearKeptBreak();

    // The error an unsuccessful call left in the error handle. It counts as the end of the session when its
    // code says so or when the server handle no longer reports a normal connection; from then on the
    // connection is lost.
    OracleError errorOf(sword status);
    // Raises errorOf() for an unsuccessful status.
    void check(sword status)
    {
        if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO)
            throw errorOf(status);
    }
    // Raises "not logged on" once the connection is closed.
    void ensureOpen() const;
    bool isOpen() const { return sessionBegun; }
    bool isLost() const { return m_lost; }

    // Statements register so that log-off can release the ones still alive.
    void addStatement(OwnedStatement* statement);
    void removeStatement(OwnedStatement* statement);

    // Ends the session, detaches from the server and frees every handle; safe to call more than once and on a
    // half-built logon. Raises the first failure after everything is freed, unless the connection was lost
    // (a lost session is not ended: the server has ended it).
    void close();

private:
    std::shared_ptr<const Environment> m_environment;
    std::mutex m_callMutex;
    bool m_inCall = false;
    bool m_breakKept = false;
    std::atomic<bool> m_lost = false;
    std::mutex m_statementsMutex;
    std::set<OwnedStatement*> m_statements;
};

}  // namespace oracle::oci
