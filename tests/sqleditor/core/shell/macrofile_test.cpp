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

TEST(MacroFileProblems, NamesTheMacroAndTheLineThatWouldReadBackAsAnotherMacro)
{
    using Kind = MacroProblem::Kind;
    const struct {
        const char* name;
        MacroFile file;
        std::optional<MacroProblem> problem;
    } cases[] = {
        {"clean", {{"-- loose"}, {{"1", "select 1\r\n  /"}}, {{"P", "a/b\r\n #x"}}}, std::nullopt},
        {"block_end_in_popup", {{}, {{"1", "x"}}, {{"P", "begin\r\nnull;\r\nend;\r\n/\r\n"}}},
         MacroProblem{Kind::Popup, "P", 4, "/"}},
        {"hash_after_lone_line_feed", {{}, {{"k", "a\n#b"}}, {}}, MacroProblem{Kind::Shortcut, "k", 2, "#b"}},
        {"line_break_in_key", {{}, {{"a\rb", "x"}}, {}}, MacroProblem{Kind::Shortcut, "a\rb", 0, "a\rb"}},
        {"loose_line_that_starts_a_macro", {{"#1"}, {}, {}}, MacroProblem{Kind::Loose, "#1", 0, "#1"}},
    };
    for (const auto& c : cases) {
        const std::optional<MacroProblem> problem = c.file.unwritable();
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << c.name;
        if (problem) {
            EXPECT_EQ(problem->kind, c.problem->kind) << c.name;
            EXPECT_EQ(problem->name, c.problem->name) << c.name;
            EXPECT_EQ(problem->line, c.problem->line) << c.name;
            EXPECT_EQ(problem->text, c.problem->text) << c.name;
        } else {
            EXPECT_EQ(MacroFile::parse(c.file.lines()), c.file) << c.name;
        }
    }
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
