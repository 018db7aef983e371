/*
 * Builds decimals from text, integers, doubles or raw digits, and turns them back into text, a
 * 64-bit integer or a double. The three other constructors end in fromDigits(), which strips outer
 * zeros and refuses what does not fit, so the normal form is made in one place. The readers rely
 * on that form: a value with digits starts and ends with a non-zero one, which lets equality
 * compare digit by digit. Input that does not fit gives nullopt and is not rounded.
 */
#include "platform/oracle/decimal.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace oracle {

namespace {

// The plain text form is kept up to this many characters (sign excluded); longer ones use an exponent.
constexpr int longestPlainText = 40;

} // namespace

// "012300" with exponent 3 loses one leading zero (exponent 2) and two trailing ones, leaving
// "123": 0.123 x 10^2 = 12.3.
std::optional<Decimal> Decimal::fromDigits(bool negative, std::string_view digits, int exponent)
{
    std::size_t first = 0;
    // Dropping a zero right after the point moves the remaining digits up one place, so the
    // exponent must fall with it. Trailing zeros carry no value and leave it alone.
    while (first < digits.size() && digits[first] == '0') {
        ++first;
        --exponent;
    }
    std::size_t end = digits.size();
    while (end > first && digits[end - 1] == '0')
        --end;
    Decimal value;
    // Zero leaves before the range check and before the sign is stored, so "-0" equals "0" and its
    // exponent does not matter.
    if (first == end)
        return value;
    // Checked after stripping, so a 1 followed by many zeros counts as one digit. This check also
    // keeps the copy below inside m_digits.
    if (end - first > std::size_t(maxDigits) || exponent < minExponent || exponent > maxExponent)
        return std::nullopt;
    value.m_negative = negative;
    value.m_exponent = exponent;
    value.m_count = int(end - first);
    for (std::size_t i = first; i < end; ++i)
        value.m_digits[i - first] = digits[i];
    return value;
}

std::optional<Decimal> Decimal::fromText(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::string digits;
    int pointAt = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            // Leading zeros are dropped at once, so a long run of them never counts against the digits.
            if (digits.empty() && c == u'0' && pointAt < 0)
                continue;
            digits.push_back(char(c.unicode()));
            // Stops at 560 collected digits, which bounds the buffer for endless input. The limit
            // of 40 is left to fromDigits(), since trailing zeros may still drop away.
            if (digits.size() > std::size_t(4 * maxDigits + 400))
                return std::nullopt;
        } else if ((c == u'.' || c == u',') && pointAt < 0) {
            // Remembers how many digits stand before the point. Zeros after it are kept: "0.05"
            // collects "05" with pointAt 0, and fromDigits() makes that "5" with exponent -1.
            pointAt = int(digits.size());
        } else {
            break;
        }
    }
    // A text such as "0" or "000" collects no digits, so the part already read is searched for a
    // zero. "-" and "." alone fail here.
    const bool anyDigit = !digits.empty() || (i > 0 && text.left(i).contains(u'0'));
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        const QString rest = text.mid(i + 1).toString();
        bool ok = false;
        exponent = rest.toInt(&ok);
        if (!ok || rest.startsWith(u' ') || std::abs(exponent) > 10000)
            return std::nullopt;
    }
    // Digits before the decimal character (all of them when there is none) give the exponent of 0.<digits>.
    const int integerDigits = pointAt < 0 ? int(digits.size()) : pointAt;
    // "12.5e3" has digits "125", two of them before the point: 2 + 3 = 5, thus 0.125 x 10^5 =
    // 12500.
    return fromDigits(negative, digits, integerDigits + exponent);
}

Decimal Decimal::fromInteger(qint64 value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    const bool negative = value < 0;
    const std::string_view digits(text + (negative ? 1 : 0), std::size_t(end - text - (negative ? 1 : 0)));
    // A 64-bit integer has at most 19 digits, well inside NUMBER's limits, so the result is never
    // nullopt.
    return *fromDigits(negative, digits, int(digits.size()));
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    const std::string_view written(text, std::size_t(result.ptr - text));
    if (written.find_first_of("in") != std::string_view::npos) // inf, nan
        return std::nullopt;
    // The shortest form may carry an exponent, which fromText() reads. A double outside NUMBER's
    // range, such as 1e-200, gives nullopt too.
    return fromText(QString::fromLatin1(written.data(), qsizetype(written.size())));
}

QString Decimal::toString() const
{
    QString text;
    text.reserve(m_count + 8);
    appendTo(text);
    return text;
}

void Decimal::appendTo(QString& text) const
{
    if (m_count == 0) {
        text.append(u'0');
        return;
    }
    if (m_negative)
        text.append(u'-');
    const std::string_view d = digits();
    // Length without the sign: 1200 takes 4, 12.05 takes 4 digits + 1 = 5, and 0.001 (exponent -2,
    // one digit) takes 2 + 2 + 1 = 5.
    const int plainLength = m_exponent >= m_count ? m_exponent
                            : m_exponent > 0      ? m_count + 1
                                                  : 2 - m_exponent + m_count;
    if (plainLength <= longestPlainText) {
        if (m_exponent <= 0) {
            text.append(QLatin1String("0."));
            for (int i = m_exponent; i < 0; ++i)
                text.append(u'0');
            text.append(QLatin1String(d.data(), qsizetype(d.size())));
        } else if (m_exponent >= m_count) {
            text.append(QLatin1String(d.data(), qsizetype(d.size())));
            for (int i = m_count; i < m_exponent; ++i)
                text.append(u'0');
        } else {
            text.append(QLatin1String(d.data(), m_exponent));
            text.append(u'.');
            text.append(QLatin1String(d.data() + m_exponent, m_count - m_exponent));
        }
        return;
    }
    // d.ddd E+x, with x the exponent of the first digit.
    text.append(QLatin1Char(d[0]));
    if (m_count > 1) {
        text.append(u'.');
        text.append(QLatin1String(d.data() + 1, m_count - 1));
    }
    // The stored exponent belongs to 0.<digits>, one more than that of d.ddd: 126 is written as
    // E+125.
    const int exponent = m_exponent - 1;
    text.append(exponent < 0 ? QLatin1String("E-") : QLatin1String("E+"));
    text.append(QString::number(std::abs(exponent)));
}

std::optional<qint64> Decimal::toInteger() const
{
    // A negative exponent means a magnitude below 0.1, which rounds to 0. Exponent 0 goes on,
    // because 0.5 must become 1.
    if (m_count == 0 || m_exponent < 0)
        return qint64(0);
    if (m_exponent > 19)
        return std::nullopt;
    // The integer part, rounded by the first dropped digit; accumulated as a negative number so that the
    // smallest 64-bit value fits.
    qint64 magnitude = 0;
    for (int i = 0; i < m_exponent; ++i) {
        const int digit = i < m_count ? m_digits[i] - '0' : 0;
        // Tests before multiplying, as signed overflow is undefined. The division truncates
        // towards zero: after 922337203685477580 a digit 8 still fits, a 9 does not.
        if (magnitude < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 - digit;
    }
    // The first dropped digit alone decides: 2.5 goes from -2 to -3 here and comes out as 3.
    if (m_exponent < m_count && m_digits[m_exponent] >= '5') {
        if (magnitude == std::numeric_limits<qint64>::min())
            return std::nullopt;
        --magnitude;
    }
    if (!m_negative) {
        // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
        if (magnitude == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -magnitude;
    }
    return magnitude;
}

double Decimal::toDouble() const
{
    if (m_count == 0)
        return 0.0;
    std::string text;
    text.reserve(std::size_t(m_count) + 12);
    if (m_negative)
        text.push_back('-');
    // 12.5 is written as "0.125e2". std::from_chars reads it without regard to the locale, and the
    // exponent range of a Decimal lies inside that of a double.
    text.append("0.");
    text.append(digits());
    text.push_back('e');
    text.append(std::to_string(m_exponent));
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool Decimal::operator==(const Decimal& other) const
{
    return m_negative == other.m_negative && m_exponent == other.m_exponent && digits() == other.digits();
}

} // namespace oracle
