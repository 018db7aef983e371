#include "common/kript.h"
#include "monitor/shell/monitorcontext.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

TEST(MonitorContext, TakesTheMajorVersionBeforeTheFirstFullStop)
{
    const struct {
        const char* compatible;
        const char* major;
        const char* dod;
    } cases[] = {{"19.0.0", "19", "0"}, {"9.2.0", "9", "2"}, {"12.1.0.2.0", "12", "1"}, {"11.2.0.4.0", "11", "2"},
                 {"8", "8", ""},        {"10.g", "10", "G"}};
    for (const auto& c : cases) {
        MonitorContext context;
        context.setOracleVersion(c.compatible);
        EXPECT_EQ(context.OracleVersionAll, c.compatible);
        EXPECT_EQ(context.OracleVersion, c.major) << c.compatible;
        EXPECT_EQ(context.oracleVersionDod, c.dod) << c.compatible;
    }
    MonitorContext unknown;
    unknown.setUnknownOracleVersion();
    EXPECT_EQ(unknown.OracleVersionAll, "8.xxx");
    EXPECT_EQ(unknown.OracleVersion, "8");
    EXPECT_EQ(unknown.oracleVersionDod, "0");
}

TEST(MonitorContext, SplitsFileNamesAtEitherSeparatorWithoutCutting)
{
    const QString longName = QString(120, 'n') + ".sta";
    const struct {
        QString full;
        QString name;
        QString folder;
    } cases[] = {{"c:\\dir\\file.txt", "file.txt", "c:\\dir\\"},
                 {"/home/dba/mon/a.mon", "a.mon", "/home/dba/mon/"},
                 {"file.txt", "file.txt", ""},
                 {"/srv/x\\y/z.sta", "z.sta", "/srv/x\\y/"},
                 {"/tmp/", "", "/tmp/"},
                 {"/stats/" + longName, longName, "/stats/"}};
    for (const auto& c : cases) {
        QString name;
        QString folder;
        splitFileName(c.full, name, folder);
        EXPECT_EQ(name, c.name) << c.full.toStdString();
        EXPECT_EQ(folder, c.folder) << c.full.toStdString();
    }
}

TEST(MonitorContext, OnlyTheToolOwnersSeeTheStoredPasswords)
{
    const struct {
        const char* user;
        bool sees;
    } cases[] = {{"VESK", true}, {"mivo_util", true}, {"Vesk", true}, {"UTIL", false},      {"MIVO", false},
                 {"K", false},   {"", false},         {"SCOTT", false}, {"VESK,MIVO_UTIL", false}};
    for (const auto& c : cases)
        EXPECT_EQ(seesStoredPasswords(c.user), c.sees) << c.user;
}

class MonitorSettingsFile : public ::testing::Test {
protected:
    MonitorSettingsFile() { SettingsFile::setFolder(folder.path()); }
    ~MonitorSettingsFile() override { SettingsFile::setFolder(QString()); }

    QStringList lines() const
    {
        QFile file(SettingsFile::path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
};

TEST_F(MonitorSettingsFile, WithoutTheSectionEveryFieldHasItsDefault)
{
    MonitorContext context;
    monitorsettings::read(SettingsFile::open(), context);
    EXPECT_EQ(context.currShrani, "N");
    EXPECT_EQ(context.currSessionOrder, "SID");
    EXPECT_EQ(context.currTkprofEXE, "tkprof");
    EXPECT_EQ(context.currTkprofDir, "/tmp/tkprof.prf");
    EXPECT_EQ(context.currTkprofRecord, "/tmp/tk_rec.prf");
    EXPECT_TRUE(context.currUser.isEmpty());
    EXPECT_TRUE(context.currPassword.isEmpty());
    EXPECT_TRUE(context.currDir.isEmpty());
}

TEST_F(MonitorSettingsFile, TakesTheSavedPasswordOnlyWhenTheFlagIsExactlyEcm1)
{
    TKript::shraniGeslo("PROD", "SCOTT", "SCOTT", "tiger");
    for (const auto& [flag, expected] : {std::pair{"ECM1", "TIGER"}, std::pair{"ecm1", ""}, std::pair{"N", ""}}) {
        IniFile file = SettingsFile::open();
        file.writeString("MONITOR", "CURR_SERVER", "PROD");
        file.writeString("MONITOR", "CURR_USER", "SCOTT");
        file.writeString("MONITOR", "CURR_SHRANI", flag);
        MonitorContext context;
        monitorsettings::read(file, context);
        EXPECT_EQ(context.currPassword.toUpper(), expected) << flag;
    }
}

TEST_F(MonitorSettingsFile, WritesEveryKeyInOrderWithThePasswordMaskedAndTheSelectionFolder)
{
    MonitorContext context;
    context.currUser = "SCOTT";
    context.currPassword = "tiger";
    context.currShrani = "ECM1";
    context.currServer = "PROD";
    context.currDir = "/home/dba/stat/";
    context.currStat = "cpu.sta";
    context.currSessionOrder = "USERNAME DESC";
    IniFile file = SettingsFile::open();
    monitorsettings::write(file, context);

    QStringList keys;
    for (const QString& line : lines())
        if (line.contains('='))
            keys.append(line.section('=', 0, 0));
    EXPECT_EQ(keys, QStringList({"CURR_USER", "CURR_SHRANI", "CURR_PASSWORD", "CURR_BASE_USER", "CURR_ROLE",
                                 "CURR_SERVER", "CURR_MON_DIR", "CURR_MON_FILE", "CURR_MON_PIX", "CURR_TRACE_DISK",
                                 "CURR_TRACE_DIR", "CURR_TKPROF_TMP", "CURR_TKPROF_RECORD", "CURR_TKPROF_SORT",
                                 "CURR_TKPROF_EXE", "CURR_SESSION_ORDER", "CURR_STAT", "CURR_DIR"}));
    EXPECT_EQ(file.readString("MONITOR", "CURR_PASSWORD"), "xxxxx");
    MonitorContext back;
    monitorsettings::read(file, back);
    EXPECT_EQ(back.currDir, "/home/dba/stat/");
    EXPECT_EQ(back.currStat, "cpu.sta");
    EXPECT_EQ(back.currSessionOrder, "USERNAME DESC");
    EXPECT_FALSE(lines().join('\n').contains("tiger", Qt::CaseInsensitive));
}

} // namespace
