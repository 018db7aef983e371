#include "platform/oracle/oci/clientlibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace oracle::oci {

namespace {

const QString baseName = QStringLiteral("libclntsh.so");

// Releases newest first; the unversioned name is tried before all of them.
const QStringList versionedNames = {
    QStringLiteral("libclntsh.so.23.1"), QStringLiteral("libclntsh.so.21.1"), QStringLiteral("libclntsh.so.20.1"),
    QStringLiteral("libclntsh.so.19.1"), QStringLiteral("libclntsh.so.18.1"), QStringLiteral("libclntsh.so.12.1"),
};

void addPlace(ClientSearch& search, const QString& directory)
{
    search.candidates << QDir(directory).filePath(baseName);
    for (const QString& name : versionedNames)
        search.candidates << QDir(directory).filePath(name);
    search.places << QDir::toNativeSeparators(directory);
}

template <typename Fn>
void resolve(void* handle, const char* name, Fn& target, QStringList& missing)
{
    void* symbol = dlsym(handle, name);
    if (!symbol)
        missing << QString::fromLatin1(name);
    target = reinterpret_cast<Fn>(symbol);
}

std::mutex loadMutex;
std::shared_ptr<const ClientLibrary> loaded;

}  // namespace

ClientSearch ClientSearch::fromEnvironment()
{
    return fromValues(qEnvironmentVariable("ORACLE_HOME"));
}

ClientSearch ClientSearch::fromValues(const QString& oracleHome)
{
    ClientSearch search;
    if (!oracleHome.trimmed().isEmpty())
        addPlace(search, QDir(oracleHome.trimmed()).filePath(QStringLiteral("lib")));
    search.candidates << baseName << versionedNames;
    search.places << QStringLiteral("the loader path");
    return search;
}

QString ClientSearch::notFoundMessage() const
{
    return QStringLiteral("Oracle client library not found (looked for %1 in %2): install Oracle Instant Client "
                          "and set ORACLE_HOME or the loader path")
        .arg(baseName, places.join(QStringLiteral(" and ")));
}

QString ClientVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4.%5").arg(major).arg(minor).arg(update).arg(patch).arg(portUpdate);
}

std::shared_ptr<const ClientLibrary> ClientLibrary::load(const ClientSearch& search, QString& error)
{
    std::lock_guard lock(loadMutex);
    if (loaded)
        return loaded;
    QStringList loadFailures;
    for (const QString& candidate : search.candidates) {
        const bool isPath = candidate.contains(QLatin1Char('/'));
        if (isPath && !QFileInfo::exists(candidate))
            continue;
        dlerror();
        void* handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_LAZY | RTLD_GLOBAL);
        if (!handle) {
            const QString why = QString::fromLocal8Bit(dlerror());
            // A bare name the loader does not know is simply absent; anything else is a library that was found
            // but could not be loaded (a missing dependency such as libaio, a wrong architecture).
            if (isPath || !why.startsWith(candidate + QLatin1Char(':')))
                loadFailures << QStringLiteral("The Oracle client library could not be loaded: ") + why;
            continue;
        }
        // The first library that loads is the client; one that is too old is reported, not passed over.
        loaded = open(candidate, handle, error);
        if (!loaded)
            dlclose(handle);
        return loaded;
    }
    error = loadFailures.isEmpty() ? search.notFoundMessage() : loadFailures.join(QStringLiteral("; "));
    return nullptr;
}

std::shared_ptr<const ClientLibrary> ClientLibrary::open(const QString& candidate, void* handle, QString& error)
{
    std::shared_ptr<ClientLibrary> library(new ClientLibrary);
    library->m_path = candidate;
    Dl_info info{};
    if (void* anchor = dlsym(handle, "OCIEnvNlsCreate"); anchor && dladdr(anchor, &info) && info.dli_fname)
        library->m_path = QFile::decodeName(info.dli_fname);

    Functions& f = library->m_fn;
    QStringList missing;
    resolve(handle, "OCIClientVersion", f.clientVersion, missing);
    if (!f.clientVersion) {
        error = QStringLiteral("The Oracle client library %1 is too old (it has no OCIClientVersion): version %2 "
                               "or later is needed")
                    .arg(library->m_path)
                    .arg(minimumMajor);
        return nullptr;
    }
    ClientVersion& v = library->m_version;
    f.clientVersion(&v.major, &v.minor, &v.update, &v.patch, &v.portUpdate);
    if (v.major < minimumMajor) {
        error = QStringLiteral("The Oracle client library %1 is release %2: release %3 or later is needed")
                    .arg(library->m_path, v.toString())
                    .arg(minimumMajor);
        return nullptr;
    }
    resolve(handle, "OCIEnvNlsCreate", f.envNlsCreate, missing);
    resolve(handle, "OCIHandleAlloc", f.handleAlloc, missing);
    resolve(handle, "OCIHandleFree", f.handleFree, missing);
    resolve(handle, "OCIDescriptorAlloc", f.descriptorAlloc, missing);
    resolve(handle, "OCIDescriptorFree", f.descriptorFree, missing);
    resolve(handle, "OCIAttrGet", f.attrGet, missing);
    resolve(handle, "OCIAttrSet", f.attrSet, missing);
    resolve(handle, "OCIErrorGet", f.errorGet, missing);
    resolve(handle, "OCIServerAttach", f.serverAttach, missing);
    resolve(handle, "OCIServerDetach", f.serverDetach, missing);
    resolve(handle, "OCISessionBegin", f.sessionBegin, missing);
    resolve(handle, "OCISessionEnd", f.sessionEnd, missing);
    resolve(handle, "OCIStmtPrepare2", f.stmtPrepare2, missing);
    resolve(handle, "OCIStmtRelease", f.stmtRelease, missing);
    resolve(handle, "OCIStmtExecute", f.stmtExecute, missing);
    resolve(handle, "OCIStmtFetch2", f.stmtFetch2, missing);
    resolve(handle, "OCIParamGet", f.paramGet, missing);
    resolve(handle, "OCIBindByName2", f.bindByName2, missing);
    resolve(handle, "OCIBindDynamic", f.bindDynamic, missing);
    resolve(handle, "OCIDefineByPos2", f.defineByPos2, missing);
    resolve(handle, "OCITransCommit", f.transCommit, missing);
    resolve(handle, "OCITransRollback", f.transRollback, missing);
    resolve(handle, "OCIPing", f.ping, missing);
    resolve(handle, "OCIBreak", f.breakCall, missing);
    resolve(handle, "OCILobGetLength2", f.lobGetLength2, missing);
    resolve(handle, "OCILobRead2", f.lobRead2, missing);
    resolve(handle, "OCILobIsTemporary", f.lobIsTemporary, missing);
    resolve(handle, "OCILobFreeTemporary", f.lobFreeTemporary, missing);
    resolve(handle, "OCIDateTimeGetDate", f.dateTimeGetDate, missing);
    resolve(handle, "OCIDateTimeGetTime", f.dateTimeGetTime, missing);
    resolve(handle, "OCIDefineObject", f.defineObject, missing);
    resolve(handle, "OCITypeByName", f.typeByName, missing);
    resolve(handle, "OCIObjectFree", f.objectFree, missing);
    resolve(handle, "OCIObjectUnpin", f.objectUnpin, missing);
    // Optional: without it the banner is read with a query.
    f.serverVersion = reinterpret_cast<ServerVersionFn>(dlsym(handle, "OCIServerVersion"));
    if (!missing.isEmpty()) {
        error = QStringLiteral("The Oracle client library %1 (release %2) lacks the functions %3")
                    .arg(library->m_path, v.toString(), missing.join(QStringLiteral(", ")));
        return nullptr;
    }
    return library;
}

}  // namespace oracle::oci
