#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/oci/clientlibrary.h"

#include <optional>

namespace oracle::oci {

// The driver over the Oracle client library, which it loads at the first logon. When no client library can
// be loaded, every logon fails with an OracleError that says what was looked for and where; the program
// itself runs on.
class OciDriver : public Driver {
public:
    // Looks where ORACLE_HOME points at the time of each logon, until a library has loaded.
    OciDriver() = default;
    // Looks only where the search says.
    explicit OciDriver(ClientSearch search);

    QString name() const override;
    std::unique_ptr<DriverConnection> logOn(const LogonParams& params) override;

private:
    std::optional<ClientSearch> m_search;
};

}  // namespace oracle::oci
