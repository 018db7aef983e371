#include "monitor/dbfiles/filescripts.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace filescripts;

const DatabaseFile kSystem{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"};
const DatabaseFile kRedo{"LogFile", "/u01/oradata/DB1/REDO01.LOG"};

TEST(FileScripts, ShortNamesSplitAtEitherSeparatorAndKeepTwentyCharacters)
{
    const struct {
        const char* name;
        const char* shortName;
    } cases[] = {
        {"/u01/oradata/DB1/SYSTEM01.DBF", "SYSTEM01.DBF"},
        {"D:\\ORADATA\\DB1\\SYSTEM01.DBF", "SYSTEM01.DBF"},
        {"/u01/a\\b/users01.dbf", "users01.dbf"},
        {"control01.ctl", "control01.ctl"},
        {"/u01/oradata/DB1/A_VERY_LONG_TABLESPACE_NAME01.DBF", "A_VERY_LONG_TABLESPA"},
        {"/u01/oradata/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortName(c.name), c.shortName) << c.name;
}

TEST(FileScripts, VerifyLinesQuoteThePathsAndGiveRedoLogsTheirBlockSize)
{
    const struct {
        QString program;
        DatabaseFile file;
        const char* line;
    } cases[] = {
        {kVerifyProgram, kSystem, "DBVERF80 FILE='/u01/oradata/DB1/SYSTEM01.DBF' LOGFILE='SYSTEM01.err' "},
        {kVerifyProgram, kRedo, "DBVERF80 FILE='/u01/oradata/DB1/REDO01.LOG' LOGFILE='REDO01.err' BLOCKSIZE=512"},
        {"dbv", {"ControlFile", "/u01/ora.data/it's/control01.ctl"},
         "dbv FILE='/u01/ora.data/it'\\''s/control01.ctl' LOGFILE='control01.err' "},
        {"dbv", {"DataFile", "/u01/oradata/A_VERY_LONG_TABLESPACE_NAME01.DBF"},
         "dbv FILE='/u01/oradata/A_VERY_LONG_TABLESPACE_NAME01.DBF' LOGFILE='A_VERY_LONG_TABLESPA.err' "},
        {"dbv", {"DataFile", "/u01/oradata/noextension"}, "dbv FILE='/u01/oradata/noextension' LOGFILE='noextension.err' "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyLine(c.program, c.file), c.line) << c.line;
    EXPECT_EQ(verifyScript(kVerifyProgram, {kSystem, kRedo}),
              QStringList({"#!/bin/sh", verifyLine(kVerifyProgram, kSystem), verifyLine(kVerifyProgram, kRedo)}));
}

TEST(FileScripts, CopyScriptsSaveAndRestoreThroughOneFolder)
{
    const QList<DatabaseFile> files{kSystem, kRedo};
    const struct {
        QString destination;
        bool save;
        QStringList lines;
    } cases[] = {
        {"/backup/saveOra", true,
         {"#!/bin/sh", "cp '/u01/oradata/DB1/SYSTEM01.DBF' '/backup/saveOra/SYSTEM01.DBF'",
          "cp '/u01/oradata/DB1/REDO01.LOG' '/backup/saveOra/REDO01.LOG'"}},
        {"/backup/saveOra/", false,
         {"#!/bin/sh", "cp '/backup/saveOra/SYSTEM01.DBF' '/u01/oradata/DB1/SYSTEM01.DBF'",
          "cp '/backup/saveOra/REDO01.LOG' '/u01/oradata/DB1/REDO01.LOG'"}},
        {"/backup/my copies", true,
         {"#!/bin/sh", "cp '/u01/oradata/DB1/SYSTEM01.DBF' '/backup/my copies/SYSTEM01.DBF'",
          "cp '/u01/oradata/DB1/REDO01.LOG' '/backup/my copies/REDO01.LOG'"}},
        // Without a destination the text is the list of the files.
        {"", true, {"/u01/oradata/DB1/SYSTEM01.DBF", "/u01/oradata/DB1/REDO01.LOG"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copyScript(c.destination, c.save, files), c.lines) << c.destination.toStdString();
    EXPECT_EQ(copyScriptFileName("/backup", true), "SaveFils.sh");
    EXPECT_EQ(copyScriptFileName("/backup", false), "RestFils.sh");
    EXPECT_EQ(copyScriptFileName("", true), "");
    EXPECT_EQ(defaultDestination(), QDir::homePath() + "/mivo/c/saveOra");
}

TEST(FileScripts, FilesOfOneNameGetCopiesOfTheirOwn)
{
    const QList<DatabaseFile> files{{"ControlFile", "/u01/oradata/DB1/control01.ctl"},
                                    {"ControlFile", "/u02/oradata/DB1/control01.ctl"},
                                    {"LogFile", "/u01/oradata/DB1/redo_a/redo01.log"},
                                    {"LogFile", "/u01/oradata/DB1/redo_b/redo01.log"},
                                    {"LogFile", "/u01/oradata/DB1/redo_c/redo01.log"},
                                    {"DataFile", "/u01/oradata/DB1/A_VERY_LONG_TABLESPACE_NAME01.DBF"},
                                    {"DataFile", "/u01/oradata/DB1/A_VERY_LONG_TABLESPACE_NAME02.DBF"},
                                    {"DataFile", "/u01/x/control01_2.ctl"}};
    EXPECT_EQ(destinationNames(files),
              QStringList({"control01.ctl", "control01_2.ctl", "redo01.log", "redo01_2.log", "redo01_3.log",
                           "A_VERY_LONG_TABLESPA", "A_VERY_LONG_TABLESPA_2", "control01_2_2.ctl"}));
    const QStringList restore = copyScript("/b", false, files);
    EXPECT_EQ(restore[2], "cp '/b/control01_2.ctl' '/u02/oradata/DB1/control01.ctl'");
}

} // namespace
