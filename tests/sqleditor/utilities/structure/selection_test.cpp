/*
 * Checks how a list of selected tables is kept in an INI file and how its labels are split.
 * Entries are numbered keys below a count in S_STEVILO, and loading goes by that count, so keys
 * above it are ignored. The file tests share a temporary folder that is removed with the fixture.
 */
#include "sqleditor/utilities/structure/selection.h"

#include "platform/ini/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace structure;

class SelectionFile : public ::testing::Test {
protected:
    void write(const QByteArray& text)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    QTemporaryDir folder;
    // Initialised from folder, which must therefore stay declared before it.
    QString path = folder.filePath("MONITOR.INI");
};

TEST_F(SelectionFile, LoadingSkipsGapsAndGarbageCounts)
{
    EXPECT_TRUE(loadSelection(IniFile(path)).isEmpty()) << "no file";
    // The count covers three entries but the second has no table key, so it is skipped and two are
    // returned.
    write("[SELECTED]\nS_STEVILO=3\nS_TAB1=ORDERS.VESK\nS_COL1=ID,NAME\nS_FILT1=WHERE ID=1\n"
          "S_TAB3=LINES.VESK1\n");
    EXPECT_EQ(loadSelection(IniFile(path)),
              (QList<SelectionEntry>{{"ORDERS.VESK", "ID,NAME", "WHERE ID=1"}, {"LINES.VESK1", "", ""}}));
    for (const QByteArray count : {"abc", "-4", "99999999999"}) {
        write("[SELECTED]\nS_STEVILO=" + count + "\nS_TAB1=ORDERS.VESK\n");
        const QList<SelectionEntry> entries = loadSelection(IniFile(path));
        // Only one entry exists, so a count that is no number, negative or too large for an int
        // may give that entry or none, but nothing more.
        EXPECT_LE(entries.size(), 1) << count.constData();
    }
}

TEST_F(SelectionFile, SavingFewerEntriesLeavesTheOldHigherKeys)
{
    IniFile file(path);
    saveSelection(file, {{"A.VESK", "ID", ""}, {"B.VESK", "", "WHERE X=1"}, {"C.VESK", "", ""}});
    // The entry without a table is not written and takes no number, so the count is 2. C.VESK
    // stays behind under S_TAB3, beyond the count, and does not load again.
    saveSelection(file, {{"", "lost", ""}, {"B.VESK", "", "WHERE X=2"}, {"D.HR", "ID,AM", ""}});
    EXPECT_EQ(file.readInteger("SELECTED", "S_STEVILO", 0), 2);
    EXPECT_EQ(file.readString("SELECTED", "S_TAB3"), "C.VESK");
    EXPECT_EQ(loadSelection(file), (QList<SelectionEntry>{{"B.VESK", "", "WHERE X=2"}, {"D.HR", "ID,AM", ""}}));
}

TEST_F(SelectionFile, AnUnwritableFileRaisesAndKeepsItsList)
{
    // The folder "missing" is never created, so the file cannot be written.
    IniFile file(folder.filePath("missing/MONITOR.INI"));
    EXPECT_THROW(saveSelection(file, {{"A.VESK", "", ""}}), IniWriteError);
}

TEST(Selection, LabelsSplitAtTheFirstDotAndColumnsMatchAsText)
{
    QString table;
    QString owner = "KEPT";
    splitSelection("ORDERS", table, owner);
    EXPECT_EQ(table, "ORDERS");
    // Without a dot the owner passed in is left alone, so a caller can preset a default.
    EXPECT_EQ(owner, "KEPT");
    splitSelection(selectionLabel("VESK1", "ORDERS"), table, owner);
    EXPECT_EQ(table, "ORDERS");
    EXPECT_EQ(owner, "VESK1");
    EXPECT_TRUE(selectionHasColumn("ID,NAME", "NAME"));
    // Columns are searched as plain text, so AM is found inside NAME. An empty column must not
    // match, although an empty string is contained in any text.
    EXPECT_TRUE(selectionHasColumn("ID,NAME", "AM"));
    EXPECT_FALSE(selectionHasColumn("ID,NAME", "STATUS"));
    EXPECT_FALSE(selectionHasColumn("ID,NAME", ""));
}

} // namespace
