/*
 * Checks the conversion between Unicode text and Windows-1250 bytes in both directions. One table
 * holds pairs that must convert exactly each way, the other holds texts the code page can't carry,
 * where encode() puts question marks and clears its `exact` flag. A last test sends all 256 byte
 * values through decode() and encode().
 */
#include "platform/text/windows1250.h"

#include <gtest/gtest.h>

namespace {

struct CodePageCase {
    const char* name;
    QString text;
    QByteArray bytes;
};

class Windows1250Mapping : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1250Mapping, EncodesAndDecodesBothWays)
{
    const CodePageCase& c = GetParam();
    // Starts as the opposite of the expected result, so the check fails if encode() leaves it
    // unset.
    bool exact = false;
    EXPECT_EQ(Windows1250::encode(c.text, &exact), c.bytes);
    EXPECT_TRUE(exact);
    EXPECT_EQ(Windows1250::decode(c.bytes), c.text);
}

// The text with a NUL passes its length of 5, since fromUtf16() would otherwise stop at the NUL.
// The five bytes in "undefined_bytes" map to the code points of the same number, which is what
// lets them come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1250Mapping,
    ::testing::Values(
        CodePageCase{"empty", QString(), QByteArray()},
        CodePageCase{"ascii", QStringLiteral("Select * from dual;"), QByteArray("Select * from dual;")},
        CodePageCase{"slovenian", QStringLiteral("čšžČŠŽ"), QByteArray("\xE8\x9A\x9E\xC8\x8A\x8E")},
        CodePageCase{"central_european", QStringLiteral("đĐőűĺ€"), QByteArray("\xF0\xD0\xF5\xFB\xE5\x80")},
        CodePageCase{"nul_and_controls", QString::fromUtf16(u"a\0b\x01\x1F", 5), QByteArray("a\0b\x01\x1F", 5)},
        CodePageCase{"undefined_bytes", QString::fromUtf16(u"\x81\x83\x88\x90\x98"),
                     QByteArray("\x81\x83\x88\x90\x98")}),
    [](const auto& info) { return std::string(info.param.name); });

struct LossyCase {
    const char* name;
    QString text;
    QByteArray bytes;
};

class Windows1250Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Windows1250Lossy, MarksEveryUncarriedCharacterWithOneQuestionMark)
{
    const LossyCase& c = GetParam();
    bool exact = true;
    EXPECT_EQ(Windows1250::encode(c.text, &exact), c.bytes);
    EXPECT_FALSE(exact);
    EXPECT_FALSE(Windows1250::canEncode(c.text));
}

// Question marks are counted per character, not per UTF-16 unit: "x😀y" has four units but gives
// the three bytes "x?y". A surrogate without its partner counts as one character, at the end of
// the text as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1250Lossy,
    ::testing::Values(LossyCase{"cjk", QStringLiteral("a中b"), QByteArray("a?b")},
                      LossyCase{"surrogate_pair", QStringLiteral("x😀y"), QByteArray("x?y")},
                      LossyCase{"lone_high_surrogate_at_end", QString::fromUtf16(u"ab\xD800", 3), QByteArray("ab?")},
                      LossyCase{"lone_low_surrogate_inside", QString::fromUtf16(u"\xDC00z", 2), QByteArray("?z")},
                      LossyCase{"latin1_outside_code_page", QStringLiteral("ñ"), QByteArray("?")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Windows1250, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    bool exact = false;
    EXPECT_EQ(Windows1250::encode(Windows1250::decode(all), &exact), all);
    EXPECT_TRUE(exact);
}

} // namespace
