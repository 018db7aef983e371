#include "platform/oracle/oci/clientlibrary.h"

#include <gtest/gtest.h>

using oracle::oci::ClientSearch;

TEST(ClientSearch, OracleHomeLibFirstThenTheLoaderPathUnversionedNameFirst)
{
    const ClientSearch search = ClientSearch::fromValues(QStringLiteral("/opt/oracle/product/19c"));
    ASSERT_GE(search.candidates.size(), 4);
    EXPECT_EQ(search.candidates.first(), QStringLiteral("/opt/oracle/product/19c/lib/libclntsh.so"));
    const qsizetype bare = search.candidates.indexOf(QStringLiteral("libclntsh.so"));
    ASSERT_GT(bare, 0);
    for (qsizetype i = 1; i < bare; ++i)
        EXPECT_TRUE(search.candidates[i].startsWith(QStringLiteral("/opt/oracle/product/19c/lib/libclntsh.so.")))
            << search.candidates[i].toStdString();
    EXPECT_TRUE(search.candidates.contains(QStringLiteral("libclntsh.so.19.1")));
    EXPECT_GT(search.candidates.indexOf(QStringLiteral("libclntsh.so.19.1")), bare);
}

TEST(ClientSearch, WithoutOracleHomeOnlyTheLoaderPath)
{
    const ClientSearch search = ClientSearch::fromValues(QStringLiteral("  "));
    EXPECT_EQ(search.candidates.first(), QStringLiteral("libclntsh.so"));
    EXPECT_FALSE(search.candidates.join(QString()).contains(QLatin1Char('/')));
    EXPECT_EQ(search.notFoundMessage(),
              QStringLiteral("Oracle client library not found (looked for libclntsh.so in the loader path): install "
                             "Oracle Instant Client and set ORACLE_HOME or the loader path"));
}

TEST(ClientSearch, MessageNamesEveryPlaceLookedIn)
{
    EXPECT_EQ(ClientSearch::fromValues(QStringLiteral("/u01/app/oracle")).notFoundMessage(),
              QStringLiteral("Oracle client library not found (looked for libclntsh.so in /u01/app/oracle/lib and "
                             "the loader path): install Oracle Instant Client and set ORACLE_HOME or the loader path"));
}
