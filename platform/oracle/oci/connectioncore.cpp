#include "platform/oracle/oci/connectioncore.h"

#include <optional>
#include <utility>

namespace oracle::oci {

ConnectionCore::ConnectionCore(std::shared_ptr<const Environment> environment)
    : m_environment(std::move(environment))
{
}

ConnectionCore::~ConnectionCore()
{
    try {
        close();
    } catch (const OracleError&) {
        // A destructor has nobody to tell; close() has freed every handle before raising.
    }
}

sword ConnectionCore::call(const std::function<sword()>& body)
{
    {
        std::lock_guard lock(m_callMutex);
        if (std::exchange(m_breakKept, false))
            throw OracleError::server(OracleError::UserCancelled,
                                      QStringLiteral("user requested cancel of current operation"));
        m_inCall = true;
    }
    sword status = OCI_ERROR;
    try {
        status = body();
    } catch (...) {
        std::lock_guard lock(m_callMutex);
        m_inCall = false;
        throw;
    }
    std::lock_guard lock(m_callMutex);
    m_inCall = false;
    return status;
}

void ConnectionCore::breakRunningCall()
{
    std::lock_guard lock(m_callMutex);
    if (m_inCall && svc)
        fn().breakCall(svc, breakErr);
    else
        m_breakKept = true;
}

void ConnectionCore::clearKeptBreak()
{
    std::lock_guard lock(m_callMutex);
    m_breakKept = false;
}

OracleError ConnectionCore::errorOf(sword status)
{
    OracleError error = m_environment->errorOf(status, err);
    if (!error.isConnectionLost() && attached) {
        ub4 serverStatus = OCI_SERVER_NORMAL;
        if (fn().attrGet(server, OCI_HTYPE_SERVER, &serverStatus, nullptr, OCI_ATTR_SERVER_STATUS, err) ==
                OCI_SUCCESS &&
            serverStatus != OCI_SERVER_NORMAL)
            error = error.withConnectionLost();
    }
    if (error.isConnectionLost())
        m_lost = true;
    return error;
}

void ConnectionCore::ensureOpen() const
{
    if (!sessionBegun)
        throw OracleError::server(OracleError::NotLoggedOn, QStringLiteral("not logged on"));
}

void ConnectionCore::addStatement(OwnedStatement* statement)
{
    std::lock_guard lock(m_statementsMutex);
    m_statements.insert(statement);
}

void ConnectionCore::removeStatement(OwnedStatement* statement)
{
    std::lock_guard lock(m_statementsMutex);
    m_statements.erase(statement);
}

void ConnectionCore::close()
{
    std::set<OwnedStatement*> statements;
    {
        std::lock_guard lock(m_statementsMutex);
        statements.swap(m_statements);
    }
    for (OwnedStatement* statement : statements)
        statement->releaseHandles();

    const Functions& f = fn();
    std::optional<OracleError> failure;
    auto note = [&](sword status) {
        if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO && !failure)
            failure = errorOf(status);
    };
    if (sessionBegun) {
        sessionBegun = false;
        if (!m_lost)
            note(f.sessionEnd(svc, err, session, OCI_DEFAULT));
    }
    if (attached) {
        attached = false;
        note(f.serverDetach(server, err, OCI_DEFAULT));
    }
    if (session)
        f.handleFree(session, OCI_HTYPE_SESSION);
    if (svc)
        f.handleFree(svc, OCI_HTYPE_SVCCTX);
    if (server)
        f.handleFree(server, OCI_HTYPE_SERVER);
    if (breakErr)
        f.handleFree(breakErr, OCI_HTYPE_ERROR);
    if (err)
        f.handleFree(err, OCI_HTYPE_ERROR);
    session = nullptr;
    svc = nullptr;
    server = nullptr;
    breakErr = nullptr;
    err = nullptr;
    if (failure && !m_lost)
        throw *failure;
}

}  // namespace oracle::oci
