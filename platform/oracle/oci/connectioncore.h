#pragma once

#include "platform/oracle/oci/environment.h"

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
    // Interrupts the call in flight, if any; the interrupted call fails with ORA-01013.
    void breakRunningCall();

    // Raises OracleError for an unsuccessful status, and "not logged on" once the connection is closed.
    void check(sword status) const { m_environment->check(status, err); }
    void ensureOpen() const;
    bool isOpen() const { return sessionBegun; }

    // Statements register so that log-off can release the ones still alive.
    void addStatement(OwnedStatement* statement);
    void removeStatement(OwnedStatement* statement);

    // Ends the session, detaches from the server and frees every handle; safe to call more than once and on a
    // half-built logon. Raises the first failure after everything is freed, unless the connection was lost.
    void close();

private:
    std::shared_ptr<const Environment> m_environment;
    std::mutex m_callMutex;
    bool m_inCall = false;
    std::mutex m_statementsMutex;
    std::set<OwnedStatement*> m_statements;
};

}  // namespace oracle::oci
