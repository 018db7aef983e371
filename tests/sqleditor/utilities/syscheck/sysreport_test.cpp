/*
 * Pins down the wording and decisions of a database system report: archiving state, archive path,
 * file systems and their free space, table counts, file names and the history file step. Most
 * tests feed literal tables to functions that return plain values. Disk lookups are passed in as
 * lambdas, so no real mount or free space is consulted. Only the history file test works on disk,
 * in a temporary folder with fixed time stamps.
 */
#include "sqleditor/utilities/syscheck/sysreport.h"

#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace sysreport;

TEST(SysReport, ArchivingIsReadFromTheParameterOrElseFromTheLogMode)
{
    // A start parameter that is not empty decides alone: FALSE stays off although the mode says
    // ARCHIVELOG. The mode counts only when the parameter is empty, and NOARCHIVELOG must be off
    // although it contains the word ARCHIVELOG. The text shown keeps the spelling that was read.
    const struct {
        const char* start;
        const char* mode;
        const char* shown;
        bool on;
    } cases[] = {{"TRUE", "", "TRUE", true},          {"FALSE", "ARCHIVELOG", "FALSE", false},
                 {"false", "", "false", false},       {"", "ARCHIVELOG", "ARCHIVELOG", true},
                 {"", "NOARCHIVELOG", "NOARCHIVELOG", false}, {"", "", "", false}};
    for (const auto& c : cases) {
        const Archiving state = archiving(c.start, c.mode);
        EXPECT_EQ(state.shown, QString(c.shown)) << c.start << "/" << c.mode;
        EXPECT_EQ(state.on, c.on) << c.start << "/" << c.mode;
    }
}

TEST(SysReport, TheArchivePathOpensWithTheHomeOnlyWhereTheDestinationNamesIt)
{
    // The home replaces %ORACLE_HOME% in any case, $ORACLE_HOME and a leading question mark. What
    // follows is taken over as it stands, backslashes included, and a plain path or an empty
    // destination gets no home in front.
    const struct {
        const char* dest;
        const char* path;
    } cases[] = {{"%ORACLE_HOME%/rdbms", "/u01/app/oracle/rdbms"},
                 {"%oracle_home%\\RDBMS", "/u01/app/oracle\\RDBMS"},
                 {"$ORACLE_HOME/dbs/arch", "/u01/app/oracle/dbs/arch"},
                 {"?/dbs/arch", "/u01/app/oracle/dbs/arch"},
                 {"/arch/standby", "/arch/standby"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(archivePath("/u01/app/oracle", c.dest), QString(c.path)) << c.dest;
}

TEST(SysReport, FileSystemsOfDataFilesThenTheHomeAndTheFullOnes)
{
    // Takes the first folder as the mount, so /u01/a.dbf gives /u01. An empty path would give "/",
    // which is why the empty result for an empty home below shows that the home is left out before
    // it is looked up.
    const auto mount = [](const QString& path) { return "/" + path.section('/', 1, 1); };
    // Each system is listed once, in the order first met, with the home's system last unless a
    // data file already brought it in.
    EXPECT_EQ(fileSystems({"/u01/a.dbf", "/u01/b.dbf", "/u02/c.dbf", "/u01/d.dbf"}, "/opt/oracle", mount),
              QStringList({"/u01", "/u02", "/opt"}));
    EXPECT_EQ(fileSystems({"/u01/a.dbf"}, "/u01/home", mount), QStringList({"/u01"}));
    EXPECT_EQ(fileSystems({}, "", mount), QStringList());

    const qint64 mb = 1048576;
    const auto space = [mb](const QString& system) -> DiskSpace {
        if (system == "/u01")
            return {1000 * mb, 40 * mb};
        // Exactly 50 MB free is the boundary: /u02 is not full, while /u01 with 40 MB is.
        if (system == "/u02")
            return {1000 * mb, 50 * mb};
        return {};
    };
    // A data-file system under 50 MB free is full; one that does not exist is skipped.
    EXPECT_EQ(fullDisks({"/u01", "/u02", "/gone"}, space), QStringList({"/u01"}));
    EXPECT_EQ(diskLine("/u01", {1234567 * mb, 40 * mb}), "DISK /u01 :    VELIKOST: 1,234,567 Mb    PROSTO: 40 Mb");
    // One byte short of 1000 MB still reads 999, because megabytes are cut off and not rounded.
    // The next case starts the thousands separator.
    EXPECT_EQ(megabytes(999 * mb + mb - 1), "999");
    EXPECT_EQ(megabytes(1000 * mb), "1,000");
    EXPECT_EQ(megabytes(0), "0");
}

TEST(SysReport, CountsAreWrittenLargestFirstKeepingTheOrderReadAmongEqualOnes)
{
    // Two pairs share a count. VESK.B must stay before RUZIVI.C and VESK.A before VESK.E, so the
    // sort has to be stable; a table with no rows is kept at the end.
    const QList<TTableInfo> sorted =
        largestFirst({{"VESK.A", 10}, {"VESK.B", 500}, {"RUZIVI.C", 500}, {"VESK.D", 0}, {"VESK.E", 10}});
    QStringList names;
    for (const TTableInfo& table : sorted)
        names << table.Name;
    EXPECT_EQ(names, QStringList({"VESK.B", "RUZIVI.C", "VESK.A", "VESK.E", "VESK.D"}));
    EXPECT_EQ(countLine({"VESK.B", 500}), "VESK.B     \t\t\t500");
    // The underline is 74 characters wide even below a title of one letter.
    EXPECT_EQ(sectionHead("X"), QStringList({"X", QString(74, '_')}));
}

TEST(SysReport, FileNamesAreMarkedWhenTheirContentsShowAFailure)
{
    // The failure mark goes between the name and the extension.
    EXPECT_EQ(markedName("/rep/SI4711", false), "/rep/SI4711.txt");
    EXPECT_EQ(markedName("/rep/SI4711", true), "/rep/SI4711!.txt");
    // Only the last part of the path turns to capitals; the folders keep their case, which matters
    // on case-sensitive file systems. A backslash separates folders as well.
    EXPECT_EQ(copyName("/home/ana/rep/sh4711"), "/home/ana/rep/SH4711");
    EXPECT_EQ(copyName("a:\\sh"), "a:\\SH");
}

TEST(SysReport, TheNewestHistoryFileIsFoundInAnyCaseAndItsFailuresMarkTheCopy)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("b/old");
    QDir(folder.path()).mkpath("c");
    // The time is set after saving, since writing would stamp the file with the current time, and
    // through an open file, as QFile::setFileTime requires.
    const auto write = [&](const QString& name, const QStringList& lines, const QDateTime& stamp) {
        const QString path = folder.filePath(name);
        TextFile::save(path, lines);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
        return path;
    };
    const QDateTime day(QDate(2026, 12, 1), QTime(10, 0));
    write("b/old/SHRANI.HST", {"old"}, day.addDays(-5));
    const QString first = write("b/shrani.hst", {"newest, found first"}, day);
    // This copy has the same stamp as the one in b, so it checks that a tie goes to the file found
    // first.
    write("c/Shrani.Hst", {"as new, found later"}, day);
    // The backup is a day newer than the rest and would win if names were matched by their
    // beginning only.
    write("c/SHRANI.HST.bak", {"not it"}, day.addDays(1));

    const QList<HistoryFile> found = findHistoryFiles(folder.path());
    // The nested old file counts too. The size is asserted because the next line dereferences the
    // optional that newest returns.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(newest(found)->path, first);
    EXPECT_FALSE(newest({}).has_value());
    EXPECT_TRUE(findHistoryFiles(folder.filePath("missing")).isEmpty());

    const QStringList head{"***", "ORG"};
    // The head opens the copy in each case. A failure recorded in the lines, a file not found and
    // a file that cannot be read all set the failed flag, but each has its own result text, and
    // the last two put an explanation where the lines would be.
    const struct {
        bool found;
        QStringList lines;
        const char* problem;
        QStringList copy;
        const char* result;
        bool failed;
    } cases[] = {
        {true, {"1.12. OK"}, "", {"***", "ORG", "1.12. OK"}, "/x/SHRANI.HST", false},
        {true, {"1.12. NEUSPEŠNO"}, "", {"***", "ORG", "1.12. NEUSPEŠNO"}, "/x/SHRANI.HST  NAPAKE pri shranjevanjih !", true},
        {false, {}, "", {"***", "ORG", "SHRANI.HST datoteke ni na C in D disku!"}, "NI NASEL", true},
        {true, {}, "cannot read /x/SHRANI.HST", {"***", "ORG", "SHRANI.HST ni mogoče prebrati: cannot read /x/SHRANI.HST"},
         "/x/SHRANI.HST  NI BERLJIVA !", true},
    };
    for (const auto& c : cases) {
        const std::optional<HistoryFile> file = c.found ? std::optional<HistoryFile>(HistoryFile{"/x/SHRANI.HST", day})
                                                        : std::nullopt;
        const HistoryStep step = historyStep(head, file, c.lines, QString::fromUtf8(c.problem));
        EXPECT_EQ(step.copy, c.copy) << c.result;
        EXPECT_EQ(step.result, QString::fromUtf8(c.result));
        EXPECT_EQ(step.failed, c.failed) << c.result;
    }
}

} // namespace
