#include "common/serverversion.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerVersion, ReadsTwoDigitMajorVersions)
{
    const struct {
        const char* text;
        const char* major;
        const char* minor;
    } cases[] = {{"19.0.0.0.0", "19", "0"}, {"9.2.0.1.0", "9", "2"}, {"12.1.0.2", "12", "1"},
                 {"23.4.0", "23", "4"},     {"8", "8", ""}};
    for (const auto& c : cases) {
        const ServerVersion v = parseVersionText(QString::fromUtf8(c.text));
        EXPECT_EQ(v.all, QString::fromUtf8(c.text));
        EXPECT_EQ(v.major, QString::fromUtf8(c.major)) << c.text;
        EXPECT_EQ(v.minor, QString::fromUtf8(c.minor)) << c.text;
    }
}

TEST(ServerVersion, TakesTheReleaseOfTheBanner)
{
    EXPECT_EQ(versionFromBanner("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"),
              QString("19.0.0.0.0"));
    EXPECT_EQ(versionFromBanner("Oracle9i Enterprise Edition Release 9.2.0.1.0 - Production"),
              QString("9.2.0.1.0"));
    EXPECT_EQ(versionFromBanner("Oracle Database 23ai Free Release   23.0.0.0.0 - Develop"), QString("23.0.0.0.0"));
    EXPECT_EQ(versionFromBanner("Oracle Database 23ai Free"), std::nullopt);
}

} // namespace
