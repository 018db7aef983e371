#include "platform/ini/settingsfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(SettingsFile, LivesBesideTheExecutableUnlessRedirected)
{
    const QString besideExecutable = QDir(QCoreApplication::applicationDirPath()).filePath("MONITOR.INI");
    EXPECT_EQ(SettingsFile::path(), besideExecutable);

    QTemporaryDir dir;
    SettingsFile::setFolder(dir.path());
    EXPECT_EQ(SettingsFile::path(), dir.filePath("MONITOR.INI"));
    SettingsFile::open().writeString("MONITOR", "CURR_SHRANI", "ECM1");
    EXPECT_EQ(IniFile(dir.filePath("MONITOR.INI")).readString("monitor", "curr_shrani"), "ECM1");

    SettingsFile::setFolder(QString());
    EXPECT_EQ(SettingsFile::path(), besideExecutable);
}

} // namespace
