#include "platform/text/pathname.h"

#include <gtest/gtest.h>

namespace {

struct PartsCase {
    QString path;
    QString folder;
    QString fileName;
    QString extension;
    QString baseName;
};

class PathParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(PathParts, SplitAtEitherSeparator)
{
    const PartsCase& c = GetParam();
    EXPECT_EQ(PathName::folder(c.path), c.folder);
    EXPECT_EQ(PathName::fileName(c.path), c.fileName);
    EXPECT_EQ(PathName::extension(c.path), c.extension);
    EXPECT_EQ(PathName::baseName(c.path), c.baseName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathParts,
    ::testing::Values(PartsCase{"c:\\prenos\\a.sql", "c:\\prenos\\", "a.sql", ".sql", "a"},
                      PartsCase{"/tmp/x/b.tar.gz", "/tmp/x/", "b.tar.gz", ".gz", "b.tar"},
                      PartsCase{"mixed/dir\\f", "mixed/dir\\", "f", "", "f"},
                      PartsCase{"c:a.txt", "c:", "a.txt", ".txt", "a"},
                      PartsCase{"dir.v2/file", "dir.v2/", "file", "", "file"},
                      PartsCase{"/tmp/a:b.sql", "/tmp/", "a:b.sql", ".sql", "a:b"},
                      PartsCase{"name.", "", "name.", ".", "name"},
                      PartsCase{"folder/", "folder/", "", "", ""},
                      PartsCase{"", "", "", "", ""}));

struct ChangeCase {
    QString path;
    QString ext;
    QString expected;
};

class PathChangeExtension : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PathChangeExtension, ReplacesOnlyTheFileNamesExtension)
{
    EXPECT_EQ(PathName::changeExtension(GetParam().path, GetParam().ext), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathChangeExtension,
                         ::testing::Values(ChangeCase{"c:\\x\\a.sql", ".log", "c:\\x\\a.log"},
                                           ChangeCase{"dir.v2/file", ".txt", "dir.v2/file.txt"},
                                           ChangeCase{"/a/b.tar.gz", "", "/a/b.tar"}));

struct JoinCase {
    QString folder;
    QString name;
    QString expected;
};

class PathJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoin, PutsExactlyOneSeparatorBetween)
{
    EXPECT_EQ(PathName::join(GetParam().folder, GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathJoin,
                         ::testing::Values(JoinCase{"/tmp", "a.sql", "/tmp/a.sql"},
                                           JoinCase{"/tmp/", "a.sql", "/tmp/a.sql"},
                                           JoinCase{"c:\\prenos\\", "a.sql", "c:\\prenos\\a.sql"},
                                           JoinCase{"c:", "a.sql", "c:a.sql"},
                                           JoinCase{"", "a.sql", "a.sql"}));

} // namespace
