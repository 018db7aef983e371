#include "platform/oracle/oci/numberform.h"
#include "platform/oracle/oracleerror.h"

#include <gtest/gtest.h>

#include <vector>

using namespace oracle::oci;
using oracle::Decimal;

namespace {

std::vector<int> encoded(const char* text)
{
    ub1 form[numberFormSize];
    encodeNumber(*Decimal::fromText(QString::fromLatin1(text)), form);
    return std::vector<int>(form, form + 1 + form[0]);
}

}  // namespace

// Forms worked out by hand from the documented layout of the server's number format, with the ends of
// NUMBER's range.
TEST(NumberForm, EncodesAsTheServerStoresAndDecodesBack)
{
    const struct {
        const char* text;
        std::vector<int> form;
    } cases[] = {
        {"0", {1, 0x80}},
        {"5", {2, 0xC1, 0x06}},
        {"-5", {3, 0x3E, 0x60, 0x66}},
        {"2767", {3, 0xC2, 0x1C, 0x44}},
        {"-2767", {4, 0x3D, 0x4A, 0x22, 0x66}},
        {"100000", {2, 0xC3, 0x0B}},
        {"1234567", {5, 0xC4, 0x02, 0x18, 0x2E, 0x44}},
        {"0.01", {2, 0xC0, 0x02}},
        {"1E-130", {2, 0x80, 0x02}},
        {"1E+125", {2, 0xFF, 0x0B}},
        {"-1E+125", {3, 0x00, 0x5B, 0x66}},
        // Twenty base-100 digits: a negative number this long has no closing byte.
        {"-1234567890123456789012345678901234567.8",
         {21, 0x2C, 0x64, 0x4E, 0x38, 0x22, 0x0C, 0x64, 0x4E, 0x38, 0x22, 0x0C, 0x64, 0x4E, 0x38, 0x22, 0x0C, 0x64,
          0x4E, 0x38, 0x22, 0x15}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.text), c.form) << c.text;
        std::vector<ub1> form(numberFormSize, 0);
        std::copy(c.form.begin(), c.form.end(), form.begin());
        const auto back = decodeNumber(form.data());
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(back->toString(), Decimal::fromText(QString::fromLatin1(c.text))->toString()) << c.text;
        sb8 mantissa = 0;
        int exponent = 0;
        if (decodeShortNumber(form.data(), mantissa, exponent))
            EXPECT_EQ(Decimal::fromText(QStringLiteral("%1E%2").arg(mantissa).arg(exponent)), back) << c.text;
        else
            EXPECT_TRUE(back->digits().size() > 18 || back->exponent() >= 125) << c.text << " has a short form";
    }
}

TEST(NumberForm, InfinitiesAreToldApartAndFortyDigitsOnAnOddPlaceDoNotFit)
{
    const ub1 negative[numberFormSize] = {1, 0x00};
    const ub1 positive[numberFormSize] = {2, 0xFF, 0x65};
    bool negativeInfinity = false;
    EXPECT_FALSE(decodeNumber(negative, &negativeInfinity).has_value());
    EXPECT_TRUE(negativeInfinity);
    EXPECT_FALSE(decodeNumber(positive, &negativeInfinity).has_value());
    EXPECT_FALSE(negativeInfinity);

    ub1 form[numberFormSize];
    // 40 digits starting on an even place fit; shifted by one place they need 21 base-100 digits.
    EXPECT_NO_THROW(encodeNumber(*Decimal::fromText(u"1234567890123456789012345678901234567891"), form));
    EXPECT_THROW(encodeNumber(*Decimal::fromText(u"123456789012345678901234567890123456789.1"), form),
                 oracle::OracleError);
}
