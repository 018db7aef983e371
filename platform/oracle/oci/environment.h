#pragma once

#include "platform/oracle/oci/clientlibrary.h"
#include "platform/oracle/oracleerror.h"

#include <memory>

namespace oracle::oci {

// The process's OCI environment: threaded, with AL32UTF8 as the client and national character set, so every
// text crossing the interface is UTF-8. Created once per process over the loaded client library and kept for
// its lifetime; every connection and statement allocates its handles from it.
class Environment {
public:
    // Raises OracleError when the environment cannot be created.
    static std::shared_ptr<const Environment> instance(std::shared_ptr<const ClientLibrary> library);

    const Functions& fn() const { return m_library->fn(); }
    Env* env() const { return m_env; }

    // Allocates a handle or descriptor of the given type; raises OracleError when the client refuses.
    void* allocHandle(ub4 type) const;
    void* allocDescriptor(ub4 type) const;

    // The error an unsuccessful call left in its error handle ("ORA-00942: table or view does not exist").
    OracleError errorOf(sword status, Error* err) const;

private:
    Environment(std::shared_ptr<const ClientLibrary> library, Env* env);

    std::shared_ptr<const ClientLibrary> m_library;
    Env* m_env;
};

}  // namespace oracle::oci
