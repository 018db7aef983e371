#include "platform/oracle/oci/ocidriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using oracle::OracleError;
using oracle::oci::ClientSearch;
using oracle::oci::OciDriver;

// This program never links the stand-in client, so the only client it can find is one it is pointed at,
// unless a real one is installed on the loader path.

namespace {

bool clientOnLoaderPath()
{
    void* installed = dlopen("libclntsh.so", RTLD_LAZY);
    if (installed)
        dlclose(installed);
    return installed != nullptr;
}

}  // namespace

TEST(NoClient, LogonSaysWhatWasLookedForAndWhere)
{
    if (clientOnLoaderPath())
        GTEST_SKIP() << "an Oracle client is installed on the loader path of this machine";
    QTemporaryDir home;
    OciDriver driver(ClientSearch::fromValues(home.path()));
    try {
        driver.logOn({QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("ORCL"), false});
        ADD_FAILURE() << "logon succeeded without a client library";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 0);
        EXPECT_EQ(error.text(), QStringLiteral("Oracle client library not found (looked for libclntsh.so in %1/lib "
                                               "and the loader path): install Oracle Instant Client and set "
                                               "ORACLE_HOME or the loader path")
                                    .arg(home.path()));
    }
}

TEST(NoClient, LibraryFoundButNotLoadableSaysWhy)
{
    if (clientOnLoaderPath())
        GTEST_SKIP() << "an Oracle client is installed on the loader path of this machine";
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("lib"));
    QFile broken(home.filePath(QStringLiteral("lib/libclntsh.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared object");
    broken.close();
    OciDriver driver(ClientSearch::fromValues(home.path()));
    try {
        driver.logOn({QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("ORCL"), false});
        ADD_FAILURE() << "logon succeeded with a broken client library";
    } catch (const OracleError& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("The Oracle client library could not be loaded: ")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(broken.fileName())) << error.text().toStdString();
    }
}

TEST(NoClient, ClientOlderThanTheDriverNeedsIsRefusedByName)
{
    qputenv("STANDIN_CLIENT_VERSION", "11.2");
    OciDriver driver(ClientSearch::fromValues(QStringLiteral(MIVO_STANDIN_HOME)));
    try {
        driver.logOn({QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("ORCL"), false});
        ADD_FAILURE() << "logon succeeded on a client that is too old";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.text().toStdString(), QStringLiteral("The Oracle client library %1/lib/libclntsh.so is release "
                                               "11.2.0.0.0: release 12 or later is needed")
                                    .arg(QStringLiteral(MIVO_STANDIN_HOME)).toStdString());
    }
    qunsetenv("STANDIN_CLIENT_VERSION");
}
