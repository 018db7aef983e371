/*
 * Checks the functions that turn a list of database files into shell scripts, without a window or
 * a server. Everything rests on copyName, which makes a backup's name from the full path of the
 * live file: the save script, the restore script and the verify logs each work it out for
 * themselves and have to agree. The tests go from that name to single lines, whole scripts and
 * pairs of scripts made from different lists, and end with the paths accepted as a destination.
 */
#include "monitor/dbfiles/filescripts.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace filescripts;

const DatabaseFile kSystem{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"};
const DatabaseFile kRedo{"LogFile", "/u01/oradata/DB1/REDO01.LOG"};
// The last part of the path, a dot and 16 hex digits that depend on the whole path. The digits are
// fixed here because backups already made are found again by these names.
const QString kSystemCopy = "SYSTEM01.DBF.0048cfc5253f4e69";
const QString kRedoCopy = "REDO01.LOG.f621c9e4d0781a39";

// The copy each live file is saved to or restored from, read back from the "cp" lines of a script.
QMap<QString, QString> copiesByFile(const QStringList& script, bool save)
{
    // Matches "cp" lines with two plainly quoted paths. A path with a quote in it is written with
    // an escape, does not match and would be missing from the result.
    static const QRegularExpression copy("^cp -- '([^']*)' '([^']*)'$");
    QMap<QString, QString> copies;
    for (const QString& line : script) {
        const QRegularExpressionMatch match = copy.match(line);
        // The live file is the source when saving and the target when restoring. Taking the
        // captures the other way round for a restore gives both maps the live file as key, so they
        // can be compared directly.
        if (match.hasMatch())
            copies.insert(match.captured(save ? 1 : 2), match.captured(save ? 2 : 1));
    }
    return copies;
}

TEST(FileScripts, CopyNamesAreReadableAndDependOnTheFullNameAlone)
{
    EXPECT_EQ(copyName(kSystem.name), kSystemCopy);
    // A backslash ends a folder just as a slash does. The 13 characters are "SYSTEM01.DBF" and the
    // dot after it.
    EXPECT_EQ(copyName("D:\\ORADATA\\DB1\\SYSTEM01.DBF").left(13), "SYSTEM01.DBF.");
    // Blanks, quotes and other characters a shell or another system reads differently become "_"; the
    // readable part keeps at most 40 characters.
    const struct {
        const char* name;
        const char* readable;
    } cases[] = {
        {"/u01/oradata/my file's.dbf", "my_file_s.dbf."},
        {"/u01/oradata/-users01.dbf", "-users01.dbf."},
        {"/u01/oradata/čas01.dbf", "_as01.dbf."},
        {"/u01/oradata/A_VERY_LONG_TABLESPACE_NAME_THAT_GOES_ON_01.DBF", "A_VERY_LONG_TABLESPACE_NAME_THAT_GOES_ON."},
        {"/u01/oradata/", "."},
    };
    for (const auto& c : cases) {
        const QString name = copyName(c.name);
        EXPECT_TRUE(name.startsWith(c.readable)) << name.toStdString();
        // The readable part already includes its dot, so 16 digits remain: "my_file_s.dbf." has 14
        // characters and the whole name 30. A path that ends in a slash has no last part and gives
        // the dot and the digits alone.
        EXPECT_EQ(name.size(), QString(c.readable).size() + 16) << name.toStdString();
    }
    // Names that meet in their first 40 characters, in the characters made "_", or in their last part get
    // copies of their own.
    const QStringList meeting{"/u01/oradata/A_VERY_LONG_TABLESPACE_NAME_THAT_GOES_ON_01.DBF",
                              "/u01/oradata/A_VERY_LONG_TABLESPACE_NAME_THAT_GOES_ON_02.DBF",
                              "/u01/oradata/my file.dbf", "/u01/oradata/my'file.dbf", "/u01/oradata/my_file.dbf",
                              "/u01/oradata/DB1/control01.ctl", "/u02/oradata/DB1/control01.ctl",
                              "D:\\oradata\\control01.ctl"};
    QStringList copies;
    for (const QString& name : meeting)
        copies.append(copyName(name));
    copies.removeDuplicates();
    EXPECT_EQ(copies.size(), meeting.size());
}

TEST(FileScripts, VerifyLinesQuoteThePathsAndGiveRedoLogsTheirBlockSize)
{
    // The type "LogFile" decides on BLOCKSIZE=512; other lines end in a blank. A quote inside a
    // path closes the quoted text, adds an escaped quote and opens it again, so it's becomes
    // it'\''s.
    const struct {
        QString program;
        DatabaseFile file;
        QString line;
    } cases[] = {
        {kVerifyProgram, kSystem,
         "DBVERF80 FILE='/u01/oradata/DB1/SYSTEM01.DBF' LOGFILE='" + kSystemCopy + ".err' "},
        {kVerifyProgram, kRedo,
         "DBVERF80 FILE='/u01/oradata/DB1/REDO01.LOG' LOGFILE='" + kRedoCopy + ".err' BLOCKSIZE=512"},
        {"dbv", {"ControlFile", "/u01/ora.data/it's/control01.ctl"},
         "dbv FILE='/u01/ora.data/it'\\''s/control01.ctl' LOGFILE='control01.ctl.a8687cde108c9eb0.err' "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyLine(c.program, c.file), c.line) << c.line.toStdString();
    EXPECT_EQ(verifyScript(kVerifyProgram, {kSystem, kRedo}),
              QStringList({"#!/bin/sh", verifyLine(kVerifyProgram, kSystem), verifyLine(kVerifyProgram, kRedo)}));
}

TEST(FileScripts, CopyScriptsSaveAndRestoreThroughOneFolder)
{
    const QList<DatabaseFile> files{kSystem, kRedo};
    // Slashes at the end of the destination are dropped, yet "/" stays the root: its copies go to
    // "/SYSTEM01.DBF..." with one slash. When restoring, "mkdir" names the folder of the live
    // files, once for the two files that share it.
    const struct {
        QString destination;
        bool save;
        QStringList lines;
    } cases[] = {
        {"/backup/saveOra", true,
         {"#!/bin/sh", "set -e", "mkdir -p -- '/backup/saveOra'",
          "cp -- '/u01/oradata/DB1/SYSTEM01.DBF' '/backup/saveOra/" + kSystemCopy + "'",
          "cp -- '/u01/oradata/DB1/REDO01.LOG' '/backup/saveOra/" + kRedoCopy + "'"}},
        {"/backup/saveOra//", false,
         {"#!/bin/sh", "set -e", "mkdir -p -- '/u01/oradata/DB1'",
          "cp -- '/backup/saveOra/" + kSystemCopy + "' '/u01/oradata/DB1/SYSTEM01.DBF'",
          "cp -- '/backup/saveOra/" + kRedoCopy + "' '/u01/oradata/DB1/REDO01.LOG'"}},
        {"/", true,
         {"#!/bin/sh", "set -e", "mkdir -p -- '/'", "cp -- '/u01/oradata/DB1/SYSTEM01.DBF' '/" + kSystemCopy + "'",
          "cp -- '/u01/oradata/DB1/REDO01.LOG' '/" + kRedoCopy + "'"}},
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

// Save and restore scripts are made apart, often days apart: a file added, or the list in another order,
// must not send one file's backup onto another.
TEST(FileScripts, ARestoreMadeFromAnotherListPutsEveryBackupBackOnItsOwnFile)
{
    const QList<DatabaseFile> saved{{"DataFile", "/u01/oradata/DB1/users_tablespace_01.dbf"},
                                    {"DataFile", "/u01/oradata/DB1/users_tablespace_02.dbf"},
                                    {"ControlFile", "/u01/oradata/DB1/control01.ctl"},
                                    {"ControlFile", "/u02/oradata/DB1/control01.ctl"}};
    // The new file comes first and the old ones follow in reverse, so users_tablespace_01.dbf
    // moves from index 0 to index 4. A copy name that depended on the position would change with
    // it.
    QList<DatabaseFile> later{{"DataFile", "/u01/oradata/DB1/users_tablespace_00.dbf"}};
    for (qsizetype i = saved.size() - 1; i >= 0; --i)
        later.append(saved[i]);

    // "/backup/" has eight characters; the mid(8) below cuts them off to leave the bare copy name.
    const QMap<QString, QString> save = copiesByFile(copyScript("/backup", true, saved), true);
    const QMap<QString, QString> restore = copiesByFile(copyScript("/backup", false, later), false);
    // Checked first because value() returns an empty string for a missing key, and two empty maps
    // would agree on everything.
    ASSERT_EQ(save.size(), saved.size());
    for (const DatabaseFile& file : saved)
        EXPECT_EQ(restore.value(file.name), save.value(file.name)) << file.name.toStdString();
    // The added file was not in the saved list, so its restore line must name a copy of its own
    // and not one that belongs to another file.
    EXPECT_FALSE(save.values().contains(restore.value(later[0].name)));
    QStringList copies = restore.values();
    copies.removeDuplicates();
    EXPECT_EQ(copies.size(), later.size());
    // The verify logs follow the same names.
    for (const DatabaseFile& file : saved)
        EXPECT_TRUE(verifyLine("dbv", file).contains("LOGFILE='" + save.value(file.name).mid(8) + ".err'"));
}

TEST(FileScripts, OnlyAnAbsolutePathOfThisSystemTakesTheCopies)
{
    // The scripts put the destination in single quotes, where a shell does not expand "~", so that
    // form is refused as well. The blank before " /saveOra" is not trimmed away.
    for (const char* refused : {"c:\\saveOra", "saveOra", "./saveOra", "~/saveOra", " /saveOra"}) {
        const std::optional<QString> problem = destinationProblem(refused);
        // Has to stop the test, since the next line reads the text inside the optional.
        ASSERT_TRUE(problem) << refused;
        EXPECT_TRUE(problem->contains(QString("\"%1\"").arg(refused))) << problem->toStdString();
    }
    // No value means the destination is accepted. The empty one is among them, as it asks for the
    // plain list of files.
    for (const char* taken : {"", "/", "/backup/saveOra", "/backup/my copies/"})
        EXPECT_FALSE(destinationProblem(taken)) << taken;
}

} // namespace
