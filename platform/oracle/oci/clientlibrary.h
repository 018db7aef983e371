#pragma once

#include "platform/oracle/oci/ocidefs.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace oracle::oci {

// Where the Oracle client library is looked for: the candidates handed to the dynamic loader in order, and a
// description of the places for the message shown when none of them loads.
struct ClientSearch {
    QStringList candidates;
    QStringList places;

    // ORACLE_HOME/lib first (when ORACLE_HOME is set), then the loader path (LD_LIBRARY_PATH, the ldconfig cache);
    // in each place libclntsh.so first, then the versioned names of the releases that ship without it.
    static ClientSearch fromEnvironment();
    static ClientSearch fromValues(const QString& oracleHome);

    QString notFoundMessage() const;
};

// The client release as OCIClientVersion reports it.
struct ClientVersion {
    int major = 0;
    int minor = 0;
    int update = 0;
    int patch = 0;
    int portUpdate = 0;
    QString toString() const;
};

// Every function the driver calls, resolved once when the library is loaded. The optional ones are null when
// the client lacks them.
struct Functions {
    ClientVersionFn clientVersion = nullptr;
    EnvNlsCreateFn envNlsCreate = nullptr;
    HandleAllocFn handleAlloc = nullptr;
    HandleFreeFn handleFree = nullptr;
    DescriptorAllocFn descriptorAlloc = nullptr;
    DescriptorFreeFn descriptorFree = nullptr;
    AttrGetFn attrGet = nullptr;
    AttrSetFn attrSet = nullptr;
    ErrorGetFn errorGet = nullptr;
    ServerAttachFn serverAttach = nullptr;
    ServerDetachFn serverDetach = nullptr;
    SessionBeginFn sessionBegin = nullptr;
    SessionEndFn sessionEnd = nullptr;
    ServerVersionFn serverVersion = nullptr;  // optional
    StmtPrepare2Fn stmtPrepare2 = nullptr;
    StmtReleaseFn stmtRelease = nullptr;
    StmtExecuteFn stmtExecute = nullptr;
    StmtFetch2Fn stmtFetch2 = nullptr;
    ParamGetFn paramGet = nullptr;
    BindByName2Fn bindByName2 = nullptr;
    BindDynamicFn bindDynamic = nullptr;
    DefineByPos2Fn defineByPos2 = nullptr;
    TransCommitFn transCommit = nullptr;
    TransRollbackFn transRollback = nullptr;
    PingFn ping = nullptr;
    BreakFn breakCall = nullptr;
    LobGetLength2Fn lobGetLength2 = nullptr;
    LobRead2Fn lobRead2 = nullptr;
    LobIsTemporaryFn lobIsTemporary = nullptr;
    LobFreeTemporaryFn lobFreeTemporary = nullptr;
    DateTimeGetDateFn dateTimeGetDate = nullptr;
    DateTimeGetTimeFn dateTimeGetTime = nullptr;
    DefineObjectFn defineObject = nullptr;
    TypeByNameFn typeByName = nullptr;
    ObjectFreeFn objectFree = nullptr;
    ObjectUnpinFn objectUnpin = nullptr;
};

// The loaded client library. It is loaded once per process and never unloaded: the client keeps threads and
// exit handlers of its own that must outlive every session.
class ClientLibrary {
public:
    // The oldest client release whose functions the driver uses (the 64-bit bind and define calls).
    static constexpr int minimumMajor = 12;

    // Returns the process's client library, loading it from the first candidate of the search on first use.
    // On failure returns null and sets the message to show (what was looked for and where, or why the library
    // found could not be used). A failed search is repeated on the next call.
    static std::shared_ptr<const ClientLibrary> load(const ClientSearch& search, QString& error);

    const Functions& fn() const { return m_fn; }
    const ClientVersion& version() const { return m_version; }
    const QString& path() const { return m_path; }

private:
    ClientLibrary() = default;
    static std::shared_ptr<const ClientLibrary> open(const QString& candidate, void* handle, QString& error);

    Functions m_fn;
    ClientVersion m_version;
    QString m_path;
};

}  // namespace oracle::oci
