/*
 * Checks that a Windows-style relative script name resolves to the spelling on disk, whatever its
 * case, and that a full path ignores the base folder.
 */
#include "platform/text/scriptfilepath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ScriptFilePath, FilesAreFoundIgnoringCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Proc")));
    QFile file(dir.filePath(QStringLiteral("Proc/p1.SQL")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(scriptFilePath(dir.path(), QStringLiteral("PROC\\P1.sql")), file.fileName());
    EXPECT_EQ(scriptFilePath(QStringLiteral("/elsewhere"), file.fileName()), file.fileName());
    // A missing file keeps its typed name, yet its folder takes the real case.
    EXPECT_EQ(scriptFilePath(dir.path(), QStringLiteral("proc/none.sql")), dir.filePath(QStringLiteral("Proc/none.sql")));
}

} // namespace
