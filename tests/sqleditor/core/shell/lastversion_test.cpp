#include "sqleditor/core/shell/lastversion.h"

#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct ReadCase {
    const char* name;
    QString list, server, user, expected;
};

class LastVersionRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LastVersionRead, FindsTheEntryOfTheConnection)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(lastversion::versionOf(c.list, c.server, c.user), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LastVersionRead,
    ::testing::Values(
        ReadCase{"NoEntry", "#PROD/SCOTT/V7#", "TEST", "SCOTT", ""},
        ReadCase{"EmptyList", "", "PROD", "SCOTT", ""},
        ReadCase{"UpperCasedWhatever Case It Was Stored In", "#prod/scott/v7a#", "Prod", "Scott", "V7A"},
        ReadCase{"AmongOthers", "#A/U/1##PROD/SCOTT/V8##B/U/2#", "PROD", "SCOTT", "V8"},
        ReadCase{"UserIsNotAPrefixMatch", "#PROD/SCOTTY/V9##PROD/SCOTT/V8#", "PROD", "SCOTT", "V8"},
        ReadCase{"UnclosedEntryReadsToTheEnd", "#PROD/SCOTT/V8", "PROD", "SCOTT", "V8"},
        ReadCase{"EmptyServer", "#/SCOTT/V1#", "", "scott", "V1"}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

struct StoreCase {
    const char* name;
    QString list, server, user, ver;
    std::optional<QString> expected;
};

class LastVersionStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P(LastVersionStore, GivesTheNewList)
{
    const StoreCase& c = GetParam();
    EXPECT_EQ(lastversion::withVersion(c.list, c.server, c.user, c.ver), c.expected);
}

const QString longTail = [] {
    QString tail;
    for (int i = 0; i < 20; ++i)
        tail += QString("#SRV%1/USER/VERSION#").arg(i, 2, 10, QChar(u'0')); // 20 characters each
    return tail;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, LastVersionStore,
    ::testing::Values(
        StoreCase{"SameVersionChangesNothing", "#a/u/1##PROD/SCOTT/V7#", "prod", "scott", "V7", std::nullopt},
        StoreCase{"NewConnectionAppendsInItsOwnCase", "#a/u/x#", "prod", "scott", "v7",
                  QString("#a/u/x##PROD/SCOTT/v7#")},
        StoreCase{"FirstEntry", "", "PROD", "SCOTT", "V1", QString("#PROD/SCOTT/V1#")},
        StoreCase{"ReplacedEntryMovesToTheEndRestUpperCased", "#a/u/x##PROD/SCOTT/V7##b/u/y#", "PROD",
                  "SCOTT", "v8", QString("#A/U/X##B/U/Y##PROD/SCOTT/v8#")},
        StoreCase{"HashInTheVersionDropped", "", "PROD", "SCOTT", "V#1", QString("#PROD/SCOTT/V1#")},
        StoreCase{"EveryOtherConnectionsEntryFollowsHoweverLongTheList", "#PROD/SCOTT/V7#" + longTail, "PROD",
                  "SCOTT", "V8", longTail + "#PROD/SCOTT/V8#"},
        StoreCase{"EntriesBeforeAndAfterAreKept", "#X/Y/Z##PROD/SCOTT/V7#" + longTail + "#Q/R/S#", "PROD", "SCOTT",
                  "V8", "#X/Y/Z#" + longTail + "#Q/R/S##PROD/SCOTT/V8#"}),
    [](const auto& info) { return std::string(info.param.name); });

class LastVersionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SettingsFile::setFolder(dir.path());
    }
    QString storedList() { return SettingsFile::open().readString("PL/SQL", "VER_LAST", "<none>"); }

    QTemporaryDir dir;
    QString server = "prod";
    QString user = "scott";
    QString list;
    LastVersionFields fields{server, user, list};
};

TEST_F(LastVersionFile, StoringWritesTheListAndReadingFindsIt)
{
    ShraniLastVer(fields, "v7");
    EXPECT_EQ(list, "#PROD/SCOTT/v7#");
    EXPECT_EQ(storedList(), list);
    EXPECT_EQ(GetLastVer(fields), "V7");

    user = "hr";
    EXPECT_EQ(GetLastVer(fields), "");
    ShraniLastVer(fields, "V2");
    EXPECT_EQ(storedList(), "#PROD/SCOTT/v7##PROD/HR/V2#");
}

TEST_F(LastVersionFile, StoringTheSameVersionWritesNothing)
{
    list = "#PROD/SCOTT/V7#";
    ShraniLastVer(fields, "V7");
    EXPECT_EQ(storedList(), "<none>");
    EXPECT_EQ(list, "#PROD/SCOTT/V7#");
}

} // namespace
