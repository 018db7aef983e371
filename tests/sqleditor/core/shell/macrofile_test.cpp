#include "sqleditor/core/shell/macrofile.h"

#include "platform/text/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct ParseCase {
    const char* name;
    QStringList lines;
    MacroFile expected;
};

class MacroFileParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MacroFileParse, GivesTheMacrosAndWritesTheSameLinesBack)
{
    const ParseCase& c = GetParam();
    const MacroFile parsed = MacroFile::parse(c.lines);
    EXPECT_EQ(parsed, c.expected);
    EXPECT_EQ(MacroFile::parse(parsed.lines()), parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroFileParse,
    ::testing::Values(
        ParseCase{"ShortcutAndPopup",
                  {"#1", "select * from dual", "/Header", ":?.id"},
                  {{}, {{"1", "select * from dual"}}, {{"Header", ":?.id"}}}},
        ParseCase{"MultiLineTextsJoinedWithCrLf",
                  {"/Cursor", "for r in c loop", "  null;", "end loop;", "#a", "x", "y"},
                  {{}, {{"a", "x\r\ny"}}, {{"Cursor", "for r in c loop\r\n  null;\r\nend loop;"}}}},
        ParseCase{"MacroWithoutTextAndEmptyKey",
                  {"#", "/", "#2"},
                  {{}, {{"", ""}, {"2", ""}}, {{"", ""}}}},
        ParseCase{"LinesBeforeTheFirstMacroAreKeptApart",
                  {"-- my macros", "", "#s", "select"},
                  {{"-- my macros", ""}, {{"s", "select"}}, {}}},
        ParseCase{"HeadCharactersOnlyCountInTheFirstColumn",
                  {"/A", " #not a key", " /not a caption"},
                  {{}, {}, {{"A", " #not a key\r\n /not a caption"}}}},
        ParseCase{"LongCaptionKeptWhole",
                  {"/" + QString(60, u'c'), "t"},
                  {{}, {}, {{QString(60, u'c'), "t"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroFileLines, WriteShortcutMacrosFirstThenPopupMacros)
{
    const MacroFile file = MacroFile::parse({"/P1", "p", "#1", "one", "/P2", "#2", "two", "lines"});
    EXPECT_EQ(file.lines(), (QStringList{"#1", "one", "#2", "two", "lines", "/P1", "p", "/P2"}));
}

TEST(MacroFileLines, TextLinesEndAtAnyLineBreak)
{
    MacroFile file;
    file.popups.append(PopupMacro{"Mixed", "a\r\nb\nc\rd"});
    EXPECT_EQ(file.lines(), (QStringList{"/Mixed", "a", "b", "c", "d"}));
}

TEST(MacroFileDisk, SavedFileLoadsAsTheSameMacrosWithSlovenianLetters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("MIVO_SQL.MCR");
    MacroFile file;
    file.shortcuts.append(ShortcutMacro{"š", "select 'čšž' from dual"});
    file.popups.append(PopupMacro{"Izračun", "begin\r\n  null;\r\nend;"});
    file.save(path);

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.startsWith("#\x9a")) << "a new file is written in Windows-1250";

    const auto loaded = MacroFile::load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, file);
}

TEST(MacroFileDisk, MissingFileLoadsAsNothingAndUnwritablePlaceThrows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(MacroFile::load(dir.filePath("absent.mcr")).has_value());
    EXPECT_THROW(MacroFile{}.save(dir.filePath("no/such/folder/x.mcr")), TextFileError);
}

} // namespace
