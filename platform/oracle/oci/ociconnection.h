#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/oci/connectioncore.h"

namespace oracle::oci {

// A connection over the client library: server attach and session begin at logon, one error handle for the
// calls and a second one for breaks from other threads.
class OciConnection : public DriverConnection {
public:
    // Logs on; raises OracleError (and leaves nothing allocated) when the logon fails.
    OciConnection(std::shared_ptr<const Environment> environment, const LogonParams& params);
    ~OciConnection() override;

    // Rolls back an open transaction, releases the statements still alive, ends the session and detaches.
    void logOff() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QString serverVersion() override;
    void breakExecution() override;
    void clearBreak() override;
    bool ping() override;
    std::optional<OracleError> logonWarning() const override { return m_logonWarning; }

    std::unique_ptr<DriverStatement> prepare(const QString& sql, StatementKind kind) override;

private:
    void logOn(const LogonParams& params);
    void setText(void* handle, ub4 handleType, ub4 attribute, const QString& value);
    // The banner as the server's version view gives it, for clients without OCIServerVersion.
    QString bannerFromQuery();

    std::shared_ptr<ConnectionCore> m_core;
    std::optional<OracleError> m_logonWarning;
};

}  // namespace oracle::oci
