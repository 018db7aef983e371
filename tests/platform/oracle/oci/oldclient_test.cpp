#include "standin_fixture.h"

using namespace ocitest;

// This program loads a stand-in client built without OCIServerVersion, as some clients ship.

TEST_F(StandInTest, ClientWithoutServerVersionLoadsAndReadsTheBannerWithAQuery)
{
    standin::Result version;
    version.columns = {{"BANNER", oracle::oci::SQLT_CHR, 80, 80}};
    version.rows = {{"Oracle Database 11g Enterprise Edition Release 11.2.0.4.0 - 64bit Production"}};
    standin::onStatement("from v$version", version);
    logOn();
    EXPECT_EQ(connection->serverVersion(),
              QStringLiteral("Oracle Database 11g Enterprise Edition Release 11.2.0.4.0 - 64bit Production"));
    connection->logOff();
}
