#include "platform/oracle/oci/numberform.h"

#include "platform/oracle/oracleerror.h"

#include <cstring>

namespace oracle::oci {

namespace {

// The exponent byte: the sign in the high bit (set when positive), the base-100 exponent plus 65 below it,
// all bits inverted for a negative number. A digit d is stored as d + 1, or as 101 - d when negative; a
// negative number shorter than 20 digits ends with a byte 102.
constexpr ub1 positiveZero = 0x80;
constexpr int exponentBias = 65;
constexpr int maxBase100Digits = 20;
constexpr ub1 negativeEnd = 102;

}  // namespace

std::optional<Decimal> decodeNumber(const ub1* form, bool* negativeInfinity)
{
    const int length = form[0];
    const ub1* bytes = form + 1;
    if (length <= 0 || length > numberFormSize - 1)
        return Decimal();
    const ub1 head = bytes[0];
    const bool negative = (head & 0x80) == 0;
    if (length == 1 && head == positiveZero)
        return Decimal();
    // The infinities: 0x00 alone (negative), 0xFF 0x65 (positive).
    if ((length == 1 && head == 0x00) || (length == 2 && head == 0xFF && bytes[1] == 101)) {
        if (negativeInfinity)
            *negativeInfinity = negative;
        return std::nullopt;
    }
    const int base100Exponent = (negative ? (~head & 0x7F) : (head & 0x7F)) - exponentBias;
    int count = length - 1;
    if (negative && count > 0 && bytes[count] == negativeEnd)
        --count;
    char digits[2 * maxBase100Digits];
    for (int i = 0; i < count; ++i) {
        const int digit = negative ? 101 - bytes[1 + i] : bytes[1 + i] - 1;
        digits[2 * i] = char('0' + digit / 10);
        digits[2 * i + 1] = char('0' + digit % 10);
    }
    // The first base-100 digit is the units digit of 100^exponent, so 0.<digits> has two more places per step.
    return Decimal::fromDigits(negative, std::string_view(digits, std::size_t(2 * count)),
                               2 * (base100Exponent + 1))
        .value_or(Decimal());
}

bool decodeShortNumber(const ub1* form, sb8& mantissa, int& exponent)
{
    constexpr int shortBase100Digits = 9;
    const int length = form[0];
    mantissa = 0;
    exponent = 0;
    if (length < 1 || length > numberFormSize - 1)
        return false;
    const ub1 head = form[1];
    if (length == 1 && head == positiveZero)
        return true;
    const bool negative = (head & 0x80) == 0;
    int count = length - 1;
    if (negative && count > 0 && form[1 + count] == negativeEnd)
        --count;
    // The infinities and the largest exponent take the long way.
    if (count < 1 || count > shortBase100Digits || (!negative && head == 0xFF))
        return false;
    for (int i = 0; i < count; ++i)
        mantissa = mantissa * 100 + (negative ? 101 - form[2 + i] : form[2 + i] - 1);
    if (negative)
        mantissa = -mantissa;
    const int base100Exponent = (negative ? (~head & 0x7F) : (head & 0x7F)) - exponentBias;
    exponent = 2 * (base100Exponent - (count - 1));
    return true;
}

void encodeNumber(const Decimal& value, ub1* form)
{
    std::memset(form, 0, std::size_t(numberFormSize));
    if (value.isZero()) {
        form[0] = 1;
        form[1] = positiveZero;
        return;
    }
    // Align 0.<digits> x 10^exponent to an even exponent, so the digits pair up into base-100 digits.
    char digits[Decimal::maxDigits + 2];
    int count = 0;
    int exponent = value.exponent();
    if (exponent % 2 != 0) {
        digits[count++] = '0';
        ++exponent;
    }
    for (char digit : value.digits())
        digits[count++] = digit;
    if (count % 2 != 0)
        digits[count++] = '0';
    const int pairs = count / 2;
    if (pairs > maxBase100Digits)
        throw OracleError::client(
            QStringLiteral("The number %1 has more digits than a NUMBER holds").arg(value.toString()));
    const bool negative = value.isNegative();
    const int base100Exponent = exponent / 2 - 1;
    const ub1 head = ub1(0x80 | (base100Exponent + exponentBias));
    ub1* bytes = form + 1;
    bytes[0] = negative ? ub1(~head) : head;
    for (int i = 0; i < pairs; ++i) {
        const int digit = (digits[2 * i] - '0') * 10 + (digits[2 * i + 1] - '0');
        bytes[1 + i] = ub1(negative ? 101 - digit : digit + 1);
    }
    int length = 1 + pairs;
    if (negative && pairs < maxBase100Digits)
        bytes[length++] = negativeEnd;
    form[0] = ub1(length);
}

}  // namespace oracle::oci
