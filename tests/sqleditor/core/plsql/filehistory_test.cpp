#include "sqleditor/core/plsql/filehistory.h"

#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(HistoryValue, NameBeforeTheFirstSlashStampAfterTheLast)
{
    const struct {
        const char* value;
        bool valid;
        Tdatoteke entry;
    } cases[] = {
        {"a.sql//home/dba/sql//2026.12.12 10:01:02", true, {"a.sql", "/home/dba/sql/", "2026.12.12 10:01:02"}},
        {"b.sql/C:\\work\\/2026.01.02 03:04:05", true, {"b.sql", "C:\\work\\", "2026.01.02 03:04:05"}},
        {"c.sql//", true, {"c.sql", "", ""}},
        {"garbage", false, {}},
        {"/dir/stamp", false, {}},
        {"x/only", false, {}},
    };
    for (const auto& c : cases) {
        const std::optional<Tdatoteke> entry = parseHistoryValue(QString::fromUtf8(c.value));
        ASSERT_EQ(entry.has_value(), c.valid) << c.value;
        if (c.valid) {
            EXPECT_EQ(*entry, c.entry) << c.value;
            EXPECT_EQ(historyValue(*entry), QString::fromUtf8(c.value));
        }
    }
    // A long folder keeps its stamp whole.
    const Tdatoteke longFolder{"x.sql", "/" + QString(300, 'd') + "/", "2026.12.12 10:01:02"};
    EXPECT_EQ(parseHistoryValue(historyValue(longFolder)), longFolder);
    EXPECT_EQ(historyStamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), "2026.03.04 05:06:07");
}

QString stamp(int n)
{
    return historyStamp(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(n));
}

TEST(FileHistory, AddingKeepsTwentyFiveAndReplacesTheOldest)
{
    FileHistory history;
    for (int i = 0; i < 25; ++i)
        history.add(QString("f%1.sql").arg(i), "/d/", stamp(100 + i));
    history.add("f0.sql", "/other/", stamp(200));   // another folder: a new file, replaces the oldest (f0 in /d/)
    EXPECT_EQ(history.count(), 25);
    history.sort();
    EXPECT_EQ(history.entries().first(), (Tdatoteke{"f0.sql", "/other/", stamp(200)}));
    EXPECT_EQ(history.entries().last().ime, "f1.sql");
    history.add("f1.sql", "/d/", stamp(300));       // reopened: only the stamp changes
    history.sort();
    EXPECT_EQ(history.count(), 25);
    EXPECT_EQ(history.entries().first().ime, "f1.sql");
    EXPECT_EQ(history.listLines().first(), "F1         /d/");
    EXPECT_EQ(history.filePath(0), "/d/f1.sql");
}

TEST(FileHistory, EqualStampsKeepTheirOrder)
{
    FileHistory history;
    history.add("a.sql", "/d/", stamp(1));
    history.add("b.sql", "/d/", stamp(1));
    history.add("c.sql", "/d/", stamp(2));
    history.sort();
    EXPECT_EQ(history.listLines(), (QStringList{"C         /d/", "A         /d/", "B         /d/"}));
}

TEST(FileHistory, ReadsUpToTheFirstGapAndSkipsGarbage)
{
    QTemporaryDir folder;
    IniFile file(folder.filePath("PL_SQL.INI"));
    file.writeString("EDITPL", "HFILE1", "a.sql//d//" + stamp(1));
    file.writeString("EDITPL", "HFILE2", "garbage");
    file.writeString("EDITPL", "HFILE3", "c.sql//d//" + stamp(3));
    file.writeString("EDITPL", "HFILE5", "e.sql//d//" + stamp(5));
    FileHistory history;
    history.load(file);
    ASSERT_EQ(history.count(), 2);
    EXPECT_EQ(history.entries()[0].ime, "c.sql");

    for (int i = 1; i <= 30; ++i)
        file.writeString("EDITPL", QString("HFILE%1").arg(i), QString("f%1.sql//d//").arg(i) + stamp(i));
    history.load(file);
    EXPECT_EQ(history.count(), 25);
    history.remove(0);
    history.save(file);
    EXPECT_EQ(file.readSection("EDITPL").size(), 24);
    EXPECT_EQ(file.readString("EDITPL", "HFILE1"), "f24.sql//d//" + stamp(24));
}

TEST(FileHistory, AFileThatCannotBeWrittenRaises)
{
    QTemporaryDir folder;
    IniFile file(folder.filePath("missing/folder/PL_SQL.INI"));
    FileHistory history;
    history.add("a.sql", "/d/", stamp(1));
    EXPECT_THROW(history.save(file), IniWriteError);
}

} // namespace
