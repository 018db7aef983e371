#include "sqleditor/core/batch/batchfiles.h"
#include "sqleditor/core/batch/batchreport.h"

#include "platform/text/legacyfolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The report folders of the defaults, mapped to folders of the test.
class BatchFiles : public ::testing::Test {
protected:
    BatchFiles()
    {
        qputenv("MIVO_A_DIR", "/srv/mivo/a");
        qputenv("MIVO_PRENOS_DIR", "/srv/mivo/prenos/");
        qputenv("MIVO_C_DIR", "/srv/mivo/c");
        qputenv("MIVO_D_DIR", "/srv/mivo/d");
    }
    ~BatchFiles() override
    {
        qunsetenv("MIVO_A_DIR");
        qunsetenv("MIVO_PRENOS_DIR");
        qunsetenv("MIVO_C_DIR");
        qunsetenv("MIVO_D_DIR");
    }
};

TEST_F(BatchFiles, ReportNamesFollowTheFolderOfTheGivenName)
{
    struct Case {
        const char* name;
        const char* prefix;
        const char* registration;
        const char* expected;
    };
    const Case cases[] = {
        {"D:\\REP\\X.TXT", "DF", "12345", "/srv/mivo/d/REP/DF12345!.txt"},
        {"a:\\razlike.txt", "DF", "12345", "/srv/mivo/a/DF12345!.txt"},
        {"A:\\sistem.txt", "SI", "", "/srv/mivo/a/SI"},
        {"a:\\sistem.txt", "SH", "", "/srv/mivo/a/SH"},
        {"C:\\Q\\DAN.SQL", "QU", "7", "/srv/mivo/c/Q/QU7"},
        {"/srv/Reports/Dan.sql", "QU", "7", "/srv/Reports/QU7"},
        {"c:\\prenos\\Dan.sql", "QU", "7", "/srv/mivo/prenos/QU7"},
        {"sistem.txt", "SI", "9", "/srv/mivo/a/SI9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportFileName(c.name, c.prefix, c.registration), c.expected) << c.name;
    EXPECT_EQ(lastVersionErrorFile(), "/srv/mivo/prenos/mivo_sql.err");
    EXPECT_EQ(LegacyFolders::map("/home/x/a:\\y"), "/home/x/a:\\y");
}

TEST_F(BatchFiles, BlankLinesOfTheDatabaseListNameNoDatabase)
{
    EXPECT_EQ(databaseList({"PROD", "", "   ", " TEST \r", "\tDEV"}), (QStringList{"PROD", "TEST", "DEV"}));
    EXPECT_TRUE(databaseList({}).isEmpty());
}

TEST_F(BatchFiles, AFileThatCannotBeWrittenSaysWhy)
{
    try {
        writeBatchFile("/proc/mivo-none/x.err", {"V700"});
        FAIL() << "written";
    } catch (const std::exception& error) {
        EXPECT_NE(QString::fromLocal8Bit(error.what()).indexOf("/proc/mivo-none/x.err"), -1) << error.what();
    }
}

TEST(BatchReportMasks, PasswordsNeverReachTheReport)
{
    struct Case {
        const char* line;
        bool logonForm;
        const char* expected;
    };
    const Case cases[] = {
        {"CONNECT SCOTT tiger PROD", false, "CONNECT SCOTT **** PROD"},
        {"connect scott Tiger", false, "connect scott ****"},
        {"CONNECT SCOTT 1 PROD", false, "CONNECT SCOTT 1 PROD"},
        {"CONNECT SCOTT A2 PROD", false, "CONNECT SCOTT A2 PROD"},
        {"CONNECT SCOTT", false, "CONNECT SCOTT"},
        {"SCOTT tiger PROD", true, "SCOTT **** PROD"},
        {"SCRIPT V701 /srv/skripte", false, "SCRIPT V701 /srv/skripte"},
        {"IMPORT userid=scott/tiger@prod file=/dumps/x.dmp", false, "IMPORT userid=scott/****@prod file=/dumps/x.dmp"},
        {"IMPORT \"scott/tiger file=x.dmp\"", false, "IMPORT \"scott/**** file=x.dmp\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskCommandLine(c.line, c.logonForm), c.expected) << c.line;
    EXPECT_EQ(maskSecrets("logon as scott/PELIK71 failed; pw pelik71", {"PELIK71", "1", ""}),
              "logon as scott/**** failed; pw ****");
}

TEST(BatchReportLines, AControlCharacterIsShownAsItsCodeAndCutsNothing)
{
    BatchReport report;
    report.beginPass({});
    report.passLoggedOn();
    report.add(2, "OWNER X\rY\x1b[2J", BatchOutcome::failed("bad\ntext"));
    const QStringList lines = report.lines();
    const QString line = lines.join(u'|');
    EXPECT_NE(line.indexOf("OWNER X\\x0dY\\x1b[2J"), -1) << line.toStdString();
    EXPECT_NE(line.indexOf("bad\\x0atext"), -1) << line.toStdString();
    for (const QString& each : lines)
        for (const QChar c : each)
            EXPECT_GE(c.unicode(), 0x20) << each.toStdString();
}

TEST(BatchReportCodes, ExitCodeFollowsTheWorstOutcome)
{
    struct Case {
        const char* name;
        std::function<void(BatchReport&)> fill;
        int expected;
    };
    const Case cases[] = {
        {"nothing logged on", [](BatchReport& r) { r.beginPass({}); }, 2},
        {"all ok", [](BatchReport& r) { r.passLoggedOn(); r.add(1, "OWNER X", BatchOutcome::ok()); }, 0},
        {"ignored lines", [](BatchReport& r) { r.passLoggedOn(); r.add(1, "SCOTT 1 X", BatchOutcome::ignored("x")); }, 0},
        {"failed", [](BatchReport& r) { r.passLoggedOn(); r.add(2, "SCRIPT", BatchOutcome::failed("x")); }, 1},
        {"skipped", [](BatchReport& r) { r.passLoggedOn(); r.add(2, "SCRIPT", BatchOutcome::skipped("x")); }, 1},
        {"unknown", [](BatchReport& r) { r.passLoggedOn(); r.add(2, "XYZ", BatchOutcome::unknown()); }, 1},
        {"one pass of two failed its logon", [](BatchReport& r) { r.passFailed("x"); r.passLoggedOn(); }, 1},
        {"ended", [](BatchReport& r) { r.passLoggedOn(); r.runEnded("audit link"); }, 2},
    };
    for (const Case& c : cases) {
        BatchReport report;
        c.fill(report);
        EXPECT_EQ(report.exitCode(), c.expected) << c.name;
        EXPECT_EQ(report.lines().last(), QStringLiteral("exit code %1").arg(c.expected)) << c.name;
    }
}

} // namespace
