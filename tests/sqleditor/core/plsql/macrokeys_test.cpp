#include "sqleditor/core/plsql/macrokeys.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class MacroKeysTest : public ::testing::Test {
protected:
    std::chrono::microseconds now{1'000'000'000};
    MacroKeys keys{"sw", {"SELECT * FROM ", "WHERE "}, [this] { return now; }};
    QString typed;  // what reached the editor: characters as they are, macro texts in brackets

    void press(const QString& text)
    {
        QList<MacroKeys::Insert> out;
        const bool swallowed = keys.press(text, out);
        apply(out);
        if (!swallowed)
            typed += text;
    }
    void release(bool onlyAltOrCtrl = false)
    {
        QList<MacroKeys::Insert> out;
        keys.release(onlyAltOrCtrl, out);
        apply(out);
    }
    void apply(const QList<MacroKeys::Insert>& out)
    {
        for (const MacroKeys::Insert& insert : out)
            typed += insert.macro ? "[" + insert.text + "]" : insert.text;
    }
};

TEST_F(MacroKeysTest, TappedKeyTypesItsCharacterOnRelease)
{
    press("s");
    EXPECT_EQ(typed, "");
    now += 100ms;
    release();
    EXPECT_EQ(typed, "s");
    press("x");
    release();
    EXPECT_EQ(typed, "sx");
}

TEST_F(MacroKeysTest, HeldKeyTypesItsMacroOnce)
{
    press("s");
    now += 200ms;
    press("s");  // an auto-repeat within the hold time is swallowed
    EXPECT_EQ(typed, "");
    now += 100ms;
    press("s");
    now += 30ms;
    press("s");
    now += 2s;
    press("s");
    release();
    EXPECT_EQ(typed, "[SELECT * FROM ]");
    EXPECT_FALSE(keys.pending());
}

TEST_F(MacroKeysTest, AnotherKeyFirstTypesThePendingOne)
{
    press("s");
    press("w");       // "s" typed, "w" held as if long ago: its first repeat gives the macro
    EXPECT_EQ(typed, "s");
    press("w");
    release();
    EXPECT_EQ(typed, "s[WHERE ]");

    typed.clear();
    press("s");
    press("a");
    EXPECT_EQ(typed, "sa");
    release();
    EXPECT_EQ(typed, "sa");
}

TEST_F(MacroKeysTest, ReleaseOfOnlyAltOrCtrlKeepsThePendingKey)
{
    press("s");
    release(true);
    EXPECT_EQ(typed, "");
    EXPECT_TRUE(keys.pending());
    release();
    EXPECT_EQ(typed, "s");
}

} // namespace
