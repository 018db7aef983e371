#include "platform/text/legacyfolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(LegacyFolders, EachDefaultFolderLandsUnderItsOwnFolderAndTheLongestOneDecides)
{
    qputenv("MIVO_IMPORTLOG_DIR", "/srv/importlog");
    qunsetenv("MIVO_C_DIR");
    qunsetenv("MIVO_D_DIR");
    qunsetenv("MIVO_PRENOS_DIR");
    const QString home = QDir::homePath() + "/mivo/";
    const struct {
        const char* path;
        QString expected;
    } cases[] = {
        {"c:\\importlog\\imp.log", "/srv/importlog/imp.log"},
        {"C:/ImportLog/Imp.LOG", "/srv/importlog/Imp.LOG"},
        {"c:\\prenos\\x.err", home + "prenos/x.err"},
        {"c:\\saveOra", home + "c/saveOra"},
        {"C:\\Q\\dan.sql", home + "c/Q/dan.sql"},
        {"d:\\", home + "d/"},
        {"D:\\rep\\x.txt", home + "d/rep/x.txt"},
        {"e:\\x.txt", "e:\\x.txt"},
        {"/home/x/c:\\y", "/home/x/c:\\y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LegacyFolders::map(c.path), c.expected) << c.path;
    qunsetenv("MIVO_IMPORTLOG_DIR");
}

} // namespace
