#include "sqleditor/core/shell/macros.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace {

struct Tables {
    QString mcKeys;
    QStringList mcMacro;
    QStringList mcMacroHeader;
    QStringList stMacro;
    int nrMacros = 0;
    MacroTables refs() { return {mcKeys, mcMacro, mcMacroHeader, stMacro, nrMacros}; }
};

struct TemplateCase {
    const char* name;
    bool newline;
    QString niz;
    QString clipboard;
    QString expected;
};

class PrepareInsertTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(PrepareInsertTemplate, ReplacesEachPlaceholder)
{
    const TemplateCase& c = GetParam();
    EXPECT_EQ(prepareInsertTemplate(c.newline, c.niz, c.clipboard, "\r"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareInsertTemplate,
    ::testing::Values(
        TemplateCase{"AfterBlankAsItStands", false, "select * from :?", "emp", "select * from emp"},
        TemplateCase{"ElsewhereCapitalised", false, "x.:?", "emp", "x.Emp"},
        TemplateCase{"AtTheStartCapitalised", false, ":?.id", "emp", "Emp.id"},
        TemplateCase{"ElevenCharactersGiveQuestionMark", false, "from :?", "abcdefghijk", "from ?"},
        TemplateCase{"TenCharactersKept", false, "from :?", "abcdefghij", "from abcdefghij"},
        TemplateCase{"EmptyClipboardGivesQuestionMark", false, "a.:? b", "", "a.? b"},
        TemplateCase{"EveryPlaceholder", false, "select :?, a.:? from :? :?", "t", "select t, a.T from t t"},
        TemplateCase{"ClipboardPlaceholderNotExpandedAgain", false, "a :?", ":?", "a :?"},
        TemplateCase{"LoneColonOrMarkUntouched", false, "a:b ? :", "emp", "a:b ? :"},
        TemplateCase{"NewlineAroundTheText", true, "select 1", "x", "\rselect 1\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroTextHelpers, BrezNLRemovesTheLineFeedOfEveryCrLfOnly)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"a\r\nb\r\nc", "a\rb\rc"},
        {"a\nb\rc", "a\nb\rc"},
        {"\r\n\r\n", "\r\r"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brezNL(c.in), c.out) << c.in.toStdString();
}

TEST(MacroTextHelpers, ClipboardGivesShortTextsOnly)
{
    EXPECT_EQ(clipboardWord("abcdefghij"), "abcdefghij");
    EXPECT_EQ(clipboardWord("abcdefghijk"), "");
    QGuiApplication::clipboard()->setText("dept");
    EXPECT_EQ(getClipboard(), "dept");
    EXPECT_EQ(prepareInsertTemplate(false, "x.:?"), "x.Dept");
    QGuiApplication::clipboard()->setText("departments");
    EXPECT_EQ(getClipboard(), "");
}

TEST(EditorMacros, ParsedOnceIntoTablesAndOfferedInThePopupMenu)
{
    Tables tables;
    const QStringList file{"#1", "select * from dual", "/Header", ":?.id", "#", "keyless", "#2", "a", "b",
                           "/" + QString(60, u'h')};
    QWidget editor;
    QMenu menu;
    QList<int> clicked;
    preberiMacroTipke(tables.refs(), file, &editor, &menu, [&](int j) { clicked.append(j); });

    EXPECT_EQ(tables.mcKeys, "12");
    EXPECT_EQ(tables.mcMacro, (QStringList{"select * from dual", "a\r\nb"}));
    EXPECT_EQ(tables.mcMacroHeader, (QStringList{"Header", QString(50, u'h')}));
    EXPECT_EQ(tables.stMacro, (QStringList{":?.id", ""}));
    EXPECT_EQ(tables.nrMacros, 2);

    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), "Header");
    EXPECT_EQ(menu.actions().at(1)->objectName(), "Macro2");
    EXPECT_EQ(menu.actions().at(0)->parent(), &editor);
    menu.actions().at(1)->trigger();
    menu.actions().at(0)->trigger();
    EXPECT_EQ(clicked, (QList<int>{2, 1}));

    // A second editor gets the same items from the tables parsed the first time.
    QMenu second;
    preberiMacroTipke(tables.refs(), {"/Other", "x"}, &editor, &second, [](int) {});
    EXPECT_EQ(tables.mcMacroHeader.first(), "Header");
    ASSERT_EQ(second.actions().size(), 2);
    EXPECT_EQ(second.actions().at(0)->text(), "Header");
}

TEST(EditorMacros, TablesHoldAtMostFiftyShortcutAndTwentyFivePopupMacros)
{
    QStringList file;
    for (int i = 0; i < 60; ++i)
        file << "#" + QString(QChar(u'A' + i)) << "s" + QString::number(i);
    for (int i = 0; i < 30; ++i)
        file << "/P" + QString::number(i) << "p" + QString::number(i);
    Tables tables;
    parseEditorMacros(tables.refs(), file);
    EXPECT_EQ(tables.mcKeys.size(), maxShortcutMacros);
    EXPECT_EQ(tables.mcMacro.last(), "s49");
    EXPECT_EQ(tables.nrMacros, maxPopupMacros);
    EXPECT_EQ(tables.stMacro.last(), "p24");
}

} // namespace
