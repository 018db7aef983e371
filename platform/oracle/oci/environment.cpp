#include "platform/oracle/oci/environment.h"

#include <mutex>

namespace oracle::oci {

namespace {

std::mutex instanceMutex;
std::shared_ptr<const Environment> current;

OracleError readError(const Functions& fn, void* handle, ub4 handleType, sword status)
{
    if (status == OCI_INVALID_HANDLE)
        return OracleError::client(QStringLiteral("The Oracle client rejected a handle as invalid"));
    sb4 code = 0;
    text buffer[OCI_ERROR_MAXMSG_SIZE] = {};
    if (fn.errorGet(handle, 1, nullptr, &code, buffer, sizeof buffer, handleType) != OCI_SUCCESS)
        return OracleError::client(QStringLiteral("An Oracle client call failed with status %1").arg(status));
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(buffer)).trimmed();
    return OracleError(int(code), message);
}

}  // namespace

Environment::Environment(std::shared_ptr<const ClientLibrary> library, Env* env)
    : m_library(std::move(library)), m_env(env)
{
}

std::shared_ptr<const Environment> Environment::instance(std::shared_ptr<const ClientLibrary> library)
{
    std::lock_guard lock(instanceMutex);
    if (current)
        return current;
    const Functions& fn = library->fn();
    Env* env = nullptr;
    const sword status = fn.envNlsCreate(&env, OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr, 0,
                                         nullptr, CHARSET_AL32UTF8, CHARSET_AL32UTF8);
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) {
        if (!env)
            throw OracleError::client(QStringLiteral("The Oracle client environment could not be created"));
        const OracleError error = readError(fn, env, OCI_HTYPE_ENV, status);
        fn.handleFree(env, OCI_HTYPE_ENV);
        throw error;
    }
    current.reset(new Environment(std::move(library), env));
    return current;
}

void* Environment::allocHandle(ub4 type) const
{
    void* handle = nullptr;
    const sword status = fn().handleAlloc(m_env, &handle, type, 0, nullptr);
    if (status != OCI_SUCCESS)
        throw readError(fn(), m_env, OCI_HTYPE_ENV, status);
    return handle;
}

void* Environment::allocDescriptor(ub4 type) const
{
    void* descriptor = nullptr;
    const sword status = fn().descriptorAlloc(m_env, &descriptor, type, 0, nullptr);
    if (status != OCI_SUCCESS)
        throw readError(fn(), m_env, OCI_HTYPE_ENV, status);
    return descriptor;
}

OracleError Environment::errorOf(sword status, Error* err) const
{
    return readError(fn(), err, OCI_HTYPE_ERROR, status);
}

}  // namespace oracle::oci
