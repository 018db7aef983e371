/*
 * Checks the trace helpers step by step: choosing the trace folder, matching a process id in a
 * file's head, searching a folder, emptying a trace, building the formatter's arguments, finding
 * its program and editing its sort list. Most tests run a table of inputs and expected results
 * through one function and print the failing input. Tests that need real files write them with
 * writeFile into a QTemporaryDir, which removes its folder when it goes out of scope, so no test
 * leaves files for another.
 */
#include "monitor/trace/tracelogic.h"
#include "tests/monitor/trace/tracefiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tracelogic;

TEST(TraceFolder, SettingsOrServer)
{
    struct Case {
        const char* disk;
        const char* dir;
        const char* dest;
        const char* folder;
    } cases[] = {
        {"", "/u01/trace", "/ignored", "/u01/trace"},
        {"d", "oracle\\trace", "", "d:oracle\\trace"},
        {"", "", "/u01/app/oracle/diag/trace", "/u01/app/oracle/diag/trace"},
        {"e", "", "c:\\oracle\\udump", "e:\\oracle\\udump"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(traceFolder(c.disk, c.dir, c.dest), QString::fromLatin1(c.folder)) << c.dir << c.dest;
}

TEST(PidMatch, WholeNumbersOnly)
{
    // The first line also holds a number, 18, but no "id:". Parts of 34567 taken from its start or
    // middle must not match, while blanks around the wanted id are ignored.
    const QByteArray head = "Oracle process number: 18\nUnix process pid: 34567, image: oracle@db1\n";
    struct Case {
        const char* pid;
        bool matches;
    } cases[] = {{"34567", true}, {"3456", false}, {"4567", false}, {"34", false}, {"", false}, {" 34567 ", true}};
    for (const Case& c : cases)
        EXPECT_EQ(pidMatches(head, c.pid), c.matches) << c.pid;
    // Only the 20 characters after the first "id:" count; the number there may end the window.
    EXPECT_FALSE(pidMatches("pid: 1\n" + QByteArray(30, 'x') + "pid: 99", "99"));
    // The blanks push the number to the end of the window. In the next case the last digit, 6,
    // falls just outside it, and the number must still not pass for 345.
    EXPECT_TRUE(pidMatches("pid:                 345\n", "345"));
    EXPECT_FALSE(pidMatches("pid:                 3456", "345"));
    EXPECT_FALSE(pidMatches("no marker 345", "345"));
    // Any "id:" serves as the marker, not just "pid:", and letters compare without regard to case.
    EXPECT_TRUE(pidMatches("thread id: abc12", "ABC12"));
}

TEST(PidMatch, ReadsOnlyUpToTheMarker)
{
    QByteArray content = "head\nUnix process pid: 345, image\n";
    content += QByteArray(100000, 'x');
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    // The marker stands in the second line, so the position after the read shows how much was
    // taken: less than 10000 of over 100000 bytes.
    const QByteArray head = readHead(buffer);
    EXPECT_TRUE(pidMatches(head, "345"));
    EXPECT_LT(buffer.pos(), 10000);
}

TEST(FindTraceFiles, MatchesProblemsAndCase)
{
    // Both the content and the file name decide. The .log file holds the right id but is left out
    // for its extension, while the upper-case .TRC is accepted. The name's own number plays no
    // part: other_345.trc matches through its "pid:" line.
    QTemporaryDir dir;
    writeFile(dir.filePath("ora_345.trc"), "Unix process pid: 345, image\n");
    writeFile(dir.filePath("ORA_3456.TRC"), "Unix process pid: 3456, image\n");
    writeFile(dir.filePath("other_345.trc"), "Unix process pid: 345, image\n");
    writeFile(dir.filePath("ora_345.log"), "Unix process pid: 345, image\n");
    TraceSearch search = findTraceFiles(dir.path(), "345");
    EXPECT_EQ(search.matches, (QStringList{"ora_345.trc", "other_345.trc"}));
    EXPECT_TRUE(search.problem.isEmpty());
    EXPECT_EQ(findTraceFiles(dir.path(), "3456").matches, QStringList{"ORA_3456.TRC"});
    EXPECT_TRUE(findTraceFiles(dir.path(), "").matches.isEmpty());

    // A folder that cannot be searched is reported as a problem, with its path when there is one.
    // An existing folder without traces is a normal empty result and must not raise a problem.
    search = findTraceFiles(dir.filePath("missing"), "345");
    EXPECT_TRUE(search.problem.contains(dir.filePath("missing")));
    EXPECT_TRUE(findTraceFiles(QString(), "345").problem.contains("No trace folder"));

    QTemporaryDir empty;
    search = findTraceFiles(empty.path(), "345");
    EXPECT_TRUE(search.matches.isEmpty());
    EXPECT_TRUE(search.problem.isEmpty());
}

TEST(EmptyTrace, KeepsTheHeadWithItsLineEnds)
{
    // The head runs through the line with the process id, followed by one empty line in the file's
    // own line end: \n, \r\n or \r. A last line without an end, as in "pid: 7", gets \n for both.
    // Without such a line there is no head at all, which differs from an empty one.
    struct Case {
        QByteArray content;
        std::optional<QByteArray> head;
    } cases[] = {
        {"line1\nUnix process pid: 345, image\n*** body\nmore\n", QByteArray("line1\nUnix process pid: 345, image\n\n")},
        {"a\r\npid: 1\r\nbody\r\n", QByteArray("a\r\npid: 1\r\n\r\n")},
        {"a\rpid: 1\rbody\r", QByteArray("a\rpid: 1\r\r")},
        {"pid: 7", QByteArray("pid: 7\n\n")},
        {"no process line\nbody\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emptiedHead(c.content), c.head) << c.content.constData();
}

TEST(EmptyTrace, RewritesTheSameFileInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ora_1.trc");
    writeFile(path, "Dump file\nUnix process pid: 1, image\n" + QByteArray(50000, 'b'));
    // The server keeps the file open: the file it writes to must be the one emptied.
    QFile serverSide(path);
    // Opened before the emptying, so that it stays bound to the original file. Had the trace been
    // replaced by a new file of the same name, this handle would still read the old content.
    ASSERT_TRUE(serverSide.open(QIODevice::ReadOnly));
    const auto head = emptyTraceFile(path);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(readFile(path), QByteArray("Dump file\nUnix process pid: 1, image\n\n"));
    serverSide.seek(0);
    EXPECT_EQ(serverSide.readAll(), *head);

    // A file without a process line gives no head and keeps its content, so a wrongly chosen file
    // is not wiped. A file that is missing throws instead.
    const QString noPid = dir.filePath("ora_2.trc");
    writeFile(noPid, "nothing here\n");
    EXPECT_FALSE(emptyTraceFile(noPid).has_value());
    EXPECT_EQ(readFile(noPid), QByteArray("nothing here\n"));
    EXPECT_THROW(emptyTraceFile(dir.filePath("missing.trc")), std::runtime_error);
}

TEST(FormatterArguments, InTheOrderOfTheOptions)
{
    // The blank in the trace path shows that each argument is passed as one list item, without
    // quotes.
    FormatterOptions base;
    base.traceFile = "/trace/ora 1.trc";
    base.outputFile = "/tmp/out.prf";
    base.recordFile = "/tmp/rec.prf";
    base.server = "PROD";

    struct Case {
        const char* name;
        std::function<void(FormatterOptions&)> change;
        QStringList expected;
    } cases[] = {
        {"defaults", [](FormatterOptions&) {}, {"/trace/ora 1.trc", "/tmp/out.prf", "sys=no"}},
        {"explain and sort",
         [](FormatterOptions& o) {
             o.explain = true;
             o.sort = "EXECPU,FCHCPU";
         },
         {"/trace/ora 1.trc", "/tmp/out.prf", "explain=/@PROD", "sort=(EXECPU,FCHCPU)", "sys=no"}},
        {"record leaves explain and sort out",
         [](FormatterOptions& o) {
             o.record = true;
             o.explain = true;
             o.sort = "EXECPU";
         },
         {"/trace/ora 1.trc", "/tmp/out.prf", "record=/tmp/rec.prf", "sys=no"}},
        {"print, sys, no aggregate",
         [](FormatterOptions& o) {
             o.print = "25";
             o.sys = true;
             o.aggregate = false;
         },
         {"/trace/ora 1.trc", "/tmp/out.prf", "print=25", "aggregate=no"}},
    };
    // Each case starts from a fresh copy of the base, so the changes of one case do not reach the
    // next.
    for (const Case& c : cases) {
        FormatterOptions options = base;
        c.change(options);
        const auto arguments = formatterArguments(options);
        ASSERT_TRUE(arguments.has_value()) << c.name;
        EXPECT_EQ(*arguments, c.expected) << c.name;
        for (const QString& argument : *arguments)
            EXPECT_FALSE(argument.contains("TIGER")) << c.name;
    }
    // A print value must be a number once it is set, and the empty text counts as invalid too. The
    // defaults above pass without any print argument, so the unset value is something other than
    // empty.
    FormatterOptions bad = base;
    bad.print = "abc";
    EXPECT_FALSE(formatterArguments(bad).has_value());
    bad.print = "";
    EXPECT_FALSE(formatterArguments(bad).has_value());
}

TEST(FindFormatter, GivenPathOracleHomeThenPath)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("home/bin");
    QDir(dir.path()).mkpath("path1");
    QDir(dir.path()).mkpath("path2");
    // Writes a small script and gives the owner the right to run it, so that it counts as a
    // program and not just as a file of that name.
    const auto executable = [&](const QString& relative) {
        const QString path = dir.filePath(relative);
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString inHome = executable("home/bin/tkprof");
    const QString onPath = executable("path2/tkprof");
    // The first folder holds no tkprof, so finding the one in path2 proves that the search goes on
    // past a folder without a hit.
    const QString searchPath = dir.filePath("path1") + ":" + dir.filePath("path2");

    EXPECT_EQ(findFormatter("tkprof", dir.filePath("home"), searchPath).path, inHome);
    EXPECT_EQ(findFormatter("tkprof", QString(), searchPath).path, onPath);
    EXPECT_EQ(findFormatter(onPath, dir.filePath("home"), QString()).path, onPath);

    // The problem text names the program and the folders tried, so the user can see where it was
    // looked for.
    const FormatterProgram missing = findFormatter("tkprof80", dir.filePath("home"), searchPath);
    EXPECT_TRUE(missing.path.isEmpty());
    EXPECT_TRUE(missing.problem.contains("tkprof80"));
    EXPECT_TRUE(missing.problem.contains(dir.filePath("home/bin")));
    EXPECT_TRUE(missing.problem.contains(dir.filePath("path1")));
    EXPECT_TRUE(findFormatter(dir.filePath("nowhere/tkprof"), QString(), searchPath).path.isEmpty());
}

TEST(SortList, ToggleAndItems)
{
    // Toggling adds a missing key at the end and removes a present one without leaving a stray
    // comma. Keys compare as a whole: removing EXECU from "EXECU,EXECPU" must leave EXECPU alone.
    struct Case {
        const char* list;
        const char* key;
        const char* result;
    } cases[] = {
        {"", "EXECPU", "EXECPU"},
        {"EXECPU", "FCHCPU", "EXECPU,FCHCPU"},
        {"EXECPU,FCHCPU", "EXECPU", "FCHCPU"},
        {"EXECPU,FCHCPU", "FCHCPU", "EXECPU"},
        {"A,EXECPU,B", "EXECPU", "A,B"},
        {"EXECPU", "EXECPU", ""},
        {"EXECPU,", "EXECPU", ""},
        {"EXECU,EXECPU", "EXECU", "EXECPU"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggleSortKey(c.list, c.key), QString::fromLatin1(c.result)) << c.list << " " << c.key;

    // No key is lost however long the list.
    QStringList all;
    // Joining the keys and splitting them again must give the same list, in the same order.
    for (const SortKey& key : sortKeys())
        all.append(key.key);
    EXPECT_EQ(sortItems(all.join(",")), all);
    EXPECT_EQ(sortItems(" EXECPU, ,FCHCPU,"), (QStringList{"EXECPU", "FCHCPU"}));
    EXPECT_EQ(sortKeys().size(), 22);
    for (const SortKey& key : sortKeys())
        EXPECT_TRUE(key.caption.startsWith(key.key));
}

} // namespace
