/*
 * Each logon first asks for the client library, turns a failed load into an OracleError that
 * carries the loader's text, and otherwise opens a connection on the environment that belongs to
 * the loaded library.
 */
#include "platform/oracle/oci/ocidriver.h"

#include "platform/oracle/oci/ociconnection.h"

namespace oracle::oci {

OciDriver::OciDriver(ClientSearch search)
    : m_search(std::move(search))
{
}

QString OciDriver::name() const
{
    return QStringLiteral("OCI");
}

std::unique_ptr<DriverConnection> OciDriver::logOn(const LogonParams& params)
{
    QString error;
    std::shared_ptr<const ClientLibrary> library = ClientLibrary::load(m_search ? *m_search : ClientSearch::fromEnvironment(), error);
    if (!library)
        throw OracleError::client(error);
    return std::make_unique<OciConnection>(Environment::instance(std::move(library)), params);
}

}  // namespace oracle::oci
