/*
 * Checks the calculations behind the performance window without opening it: statistic selection
 * files, typed numbers, filter and session binds, and the binds, report and full text of the SQL
 * area. The statfile tests that read files use a temporary folder, while the perflogic tests are
 * plain calls. Both halves use lists framed in commas, such as ",9,12,", so that a search for
 * ",9," finds whole numbers only. The one piece of global state touched is the default locale,
 * which the number test puts back.
 */
#include "monitor/perf/perflogic.h"
#include "monitor/perf/statfile.h"
#include "platform/text/textfile.h"
#include "platform/text/windows1250.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// -1 marks an entry without a usable number. The digits are read up to the first blank, however
// many there are, and a number that runs into a letter, as in "12a", is refused rather than cut to
// 12.
TEST(StatFile, EntriesReadTheWholeNumber)
{
    struct Case {
        const char* entry;
        qint64 number;
    } cases[] = {{"  5  user commits", 5},   {" 42  logons current", 42}, {"123  x", 123},
                 {"1234  four digits", 1234}, {"12345", 12345},          {"abc", -1},
                 {"", -1},                   {"  ", -1},                 {"12a  name", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(statfile::entryNumber(c.entry), c.number) << c.entry;
    // The number is right-aligned to three characters and followed by two blanks; a longer one
    // widens the entry instead of being cut.
    EXPECT_EQ(statfile::entryText(5, "user commits"), "  5  user commits");
    EXPECT_EQ(statfile::entryText(1234, "x"), "1234  x");
}

// The commas at both ends let 12 be looked up as ",12,", which ",9,112," does not contain. An
// empty list is a single comma, not an empty string.
TEST(StatFile, ListsHoldWholeItems)
{
    EXPECT_EQ(statfile::numberList({9, 12}), ",9,12,");
    EXPECT_EQ(statfile::numberList({}), ",");
    EXPECT_TRUE(statfile::listHolds(",9,12,", 12));
    EXPECT_FALSE(statfile::listHolds(",9,12,", 2));
    EXPECT_FALSE(statfile::listHolds(",9,112,", 12));
}

TEST(StatFile, RoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const QStringList entries{statfile::entryText(9, "session logical reads"), statfile::entryText(12, "CPU used"),
                              statfile::entryText(1234, "gc blocks lost")};
    // The comment has the first line of the file to itself, so a line break inside it has to
    // become a blank; otherwise its second half would be read as an entry.
    const QString comment = QString::fromUtf8("Čakanja in\nbranja");
    TextFile::save(dir.filePath("a.sta"), statfile::write(comment, entries));
    const statfile::ReadResult read = statfile::readStatistics(dir.path(), "a.sta");
    EXPECT_EQ(read.list, ",9,12,1234,");
    EXPECT_EQ(read.comment, QString::fromUtf8("Čakanja in branja"));
    EXPECT_TRUE(read.problem.isEmpty());
    // Written in Windows-1250 when the text allows it.
    QFile file(dir.filePath("a.sta"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading the text back would not show which encoding was used, so the raw bytes are compared.
    EXPECT_TRUE(file.readAll().startsWith(Windows1250::encode(QString::fromUtf8("Čakanja"))));
}

TEST(StatFile, BadFilesAreNamedAndGiveWhatTheyHold)
{
    QTemporaryDir dir;
    // Writes the bytes as given, without TextFile, so that each case controls its own encoding and
    // line ends. The file is closed when the lambda returns, before anything reads it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    write("empty.sta", "");
    write("garbage.sta", "comment\n  9  reads\nnot a statistic\n\n 12  cpu\n");
    // The length must be given: the data starts with a zero byte, where a plain literal would end.
    write("binary.sta", QByteArray("\x00\x01\xFF\xFE\x89PNG", 8));
    write("ansi.sta", "Komentar \xE8\r\n  9  reads\r\n");

    statfile::ReadResult read = statfile::readStatistics(dir.path(), "empty.sta");
    EXPECT_EQ(read.list, ",");
    EXPECT_TRUE(read.problem.isEmpty());

    read = statfile::readStatistics(dir.path(), "garbage.sta");
    EXPECT_EQ(read.list, ",9,12,");
    EXPECT_TRUE(read.problem.contains(dir.filePath("garbage.sta")));
    EXPECT_TRUE(read.problem.contains("line 3: not a statistic"));

    read = statfile::readStatistics(dir.path(), "binary.sta");
    EXPECT_EQ(read.list, ",");

    read = statfile::readStatistics(dir.path(), "ansi.sta");
    EXPECT_EQ(read.comment, QString::fromUtf8("Komentar č"));
    EXPECT_EQ(read.list, ",9,");

    read = statfile::readStatistics(dir.path(), "missing.sta");
    EXPECT_EQ(read.list, ",");
    EXPECT_TRUE(read.problem.contains("missing.sta"));
    EXPECT_TRUE(statfile::readStatistics(dir.path(), "").problem.isEmpty());
}

TEST(PerfNumbers, FieldsAndFactor)
{
    EXPECT_EQ(perflogic::wholeNumber(" 25 "), 25);
    EXPECT_EQ(perflogic::wholeNumber("abc"), std::nullopt);
    EXPECT_EQ(perflogic::wholeNumber(""), std::nullopt);
    // The second argument is the result for a text that gives no number; without it the caller
    // gets nullopt.
    EXPECT_EQ(perflogic::wholeNumber("", 0), 0);
    // A default-constructed QLocale copies the current default, which is kept here to be restored
    // after the loop.
    const QLocale before;
    for (const char* locale : {"sl_SI", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_DOUBLE_EQ(perflogic::decimalNumber("0,05").value_or(-1), 0.05) << locale;
        EXPECT_DOUBLE_EQ(perflogic::decimalNumber("0.05").value_or(-1), 0.05) << locale;
        EXPECT_DOUBLE_EQ(perflogic::decimalNumber("2").value_or(-1), 2.0) << locale;
        // A text with both a comma and a point is refused under either locale, so a thousands
        // separator cannot pass for a decimal one.
        EXPECT_FALSE(perflogic::decimalNumber("1,000.5").has_value()) << locale;
        EXPECT_FALSE(perflogic::decimalNumber("x").has_value()) << locale;
        EXPECT_FALSE(perflogic::decimalNumber("").has_value()) << locale;
    }
    // The EXPECT macros go on after a failure, so this line is reached. An ASSERT in the loop
    // would return early and leave the changed locale to later tests.
    QLocale::setDefault(before);
    EXPECT_EQ(perflogic::notANumber("Faktor:", "x"), "\"Faktor:\" must be a number; \"x\" is not one.");
}

TEST(PerfFilters, BindsAndSids)
{
    EXPECT_EQ(perflogic::filterBind(""), "ALL");
    EXPECT_EQ(perflogic::filterBind("SC"), "SC%");
    EXPECT_EQ(perflogic::filterBind("EXCEL", true), "%EXCEL%");
    // Blanks around an id are dropped; one left inside the list would keep ",7," from being found.
    EXPECT_EQ(perflogic::sidLists({"5", "15", " 7"}), QStringList{",5,15,7,"});
    EXPECT_EQ(perflogic::sidLists({}), QStringList{","});
}

// The limit is inclusive and counts the framing commas: ",5,15,7," is exactly 8 bytes and stays
// one list, while adding 12345 would make it 14, so that id starts the next list.
TEST(PerfLogic, AnyNumberOfSessionsGoesInSidListsThatFitAStringBind)
{
    // Lists of at most 8 bytes: ",5,15," fits, ",5,15,7," does not.
    EXPECT_EQ(perflogic::sidLists({"5", "15", "7", "12345"}, 8), QStringList({",5,15,7,", ",12345,"}));
    QStringList sids;
    for (int sid = 1; sid <= 10000; ++sid)
        sids.append(QString::number(sid));
    const QStringList lists = perflogic::sidLists(sids);
    QStringList again;
    for (const QString& list : lists) {
        EXPECT_LE(list.toUtf8().size(), perflogic::kSidListBytes);
        EXPECT_TRUE(list.startsWith(',') && list.endsWith(','));
        // The outer commas are cut off first, since split would turn them into empty strings.
        // Joined again, the lists must give every id once and in the original order.
        again += list.mid(1, list.size() - 2).split(',');
    }
    EXPECT_EQ(again, sids);
    // The first bind has no number and the second is cSidi2. The conditions are joined with "or"
    // because a session stands in only one of the lists.
    EXPECT_EQ(perflogic::sidCondition(2), "(instr(:cSidi,','||to_char(sess.sid)||',')>0 or "
                                          "instr(:cSidi2,','||to_char(sess.sid)||',')>0)");
}

// Bad input is replaced without a message. An upper bound below the lower one is raised to it, so
// 500 to 100 becomes 500 to 500. An upper bound of 0 or "abc" gives 99999999, and loads of "-1" or
// "z" give 10, but a negative perExec such as -3 passes unchanged.
TEST(SqlArea, BindsAreCorrected)
{
    struct Case {
        const char *exec, *execDo, *loads, *perExec, *search;
        qint64 e, d, p, r;
        const char* text;
    } cases[] = {
        {"1", "99999999", "0", "100", "", 1, 99999999, 0, 100, "CEL_TEXT"},
        {"500", "100", "5", "0", "SELECT", 500, 500, 5, 0, "SELECT%"},
        {"x", "0", "-1", "y", "", 1, 99999999, 10, 0, "CEL_TEXT"},
        {"-4", "abc", "z", "-3", "", 1, 99999999, 10, -3, "CEL_TEXT"},
    };
    for (const Case& c : cases) {
        const perflogic::SqlAreaBinds b = perflogic::sqlAreaBinds(c.exec, c.execDo, c.loads, c.perExec, c.search);
        EXPECT_EQ(b.exec, c.e) << c.exec;
        EXPECT_EQ(b.execDo, c.d) << c.execDo;
        EXPECT_EQ(b.proc, c.p) << c.loads;
        EXPECT_EQ(b.rPerExec, c.r) << c.perExec;
        EXPECT_EQ(b.text, c.text);
    }
}

// The column name becomes part of the SQL text, where a bind cannot stand, so a name that is not
// offered is replaced by R_PER_EXEC.
TEST(SqlArea, LastLineSortsOnlyByTheOfferedColumns)
{
    EXPECT_EQ(perflogic::sqlAreaLastLine(true, "EXEC"), "order by EXEC desc");
    EXPECT_EQ(perflogic::sqlAreaLastLine(false, "LOADS"),
              " and instr(sql_text,'NESTED_TABLE_GET_REFS')=0   order by LOADS desc");
    EXPECT_EQ(perflogic::sqlAreaLastLine(true, "1; drop table x"), "order by R_PER_EXEC desc");
    EXPECT_EQ(perflogic::sqlAreaSortColumns().size(), 7);
}

TEST(SqlArea, Report)
{
    const QStringList lines = perflogic::sqlAreaReport(
        {"SEL", "1", "500", "0", "EXEC"},
        {{{"10", "5", "50", "3", "70", "2", "1"}, "select *\nfrom dual"}, {{"1", "1", "1", "1", "1", "1", "1"}, "x"}});
    // Eight lines of heading, then three for each row (values, text, dashes): 8 + 2 * 3 = 14. The
    // line break in the SQL text becomes a blank, or this count would not hold.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], "Search in text    : SEL");
    EXPECT_EQ(lines[1], "Executions between: 1 - 500");
    EXPECT_EQ(lines[2], "Loads >           : 0");
    EXPECT_EQ(lines[3], "Sort on           : EXEC");
    EXPECT_EQ(lines[4], QString(97, '#'));
    EXPECT_TRUE(lines[5].startsWith("       EXEC R_PER_EXEC  DISK_READS"));
    EXPECT_EQ(lines[6], QString(97, '#'));
    EXPECT_TRUE(lines[7].isEmpty());
    EXPECT_EQ(lines[8], "10 , 5 , 50 , 3 , 70 , 2 , 1");
    EXPECT_EQ(lines[9], "select * from dual");
    EXPECT_EQ(lines[10], QString(84, '-'));
}

// In the second row the tail "from b" is found in the plain piece, and the "cd" that follows it
// there is appended. In the third nothing follows it, so the result ends in one added blank, which
// a comparison with rebuilt text must allow for.
TEST(SqlArea, TextRebuiltFromItsPieces)
{
    struct Case {
        QStringList plain;
        QStringList withNewlines;
        QString text;
    } cases[] = {
        // Line feeds only: the pieces joined as they are.
        {{"select a ", "from b"}, {"select a\n", "from b"}, "select a\nfrom b"},
        // A piece whose line break cost characters gets them back from the plain piece, padded.
        {{"select a  from bcd"}, {"select a\r\nfrom b"}, "select a\r\nfrom bcd"},
        {{"select a  from b"}, {"select a\r\nfrom b"}, "select a\r\nfrom b "},
        // The tail not found in the plain piece: nothing is added.
        {{"other"}, {"x\r\nfrom b"}, "x\r\nfrom b"},
        {{}, {"only\r\n"}, "only\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(perflogic::rebuildSqlText(c.plain, c.withNewlines), c.text) << c.text.toStdString();
}

} // namespace
