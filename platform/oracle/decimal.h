#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <string_view>

namespace oracle {

// An exact decimal number, as a NUMBER column holds it: a sign, significant digits and a decimal exponent,
// always normalised (no leading or trailing zero digit), so that equal numbers are equal values.
//
// Its text form is the one the grid shows and asString() returns: digits with a "." as the decimal character
// ("-12.05", "0.001", "12345678901234567890"), and "1.5E+125" / "1E-130" style when the plain form would be
// longer than 40 characters. It never depends on a locale or the session's NLS settings.
class Decimal {
public:
    static constexpr int maxDigits = 40;      // a NUMBER holds at most 40 significant digits
    static constexpr int minExponent = -129;  // 1E-130 = 0.1 x 10^-129, the smallest magnitude
    static constexpr int maxExponent = 126;   // below 1E+126 = 0.1 x 10^127

    Decimal() = default; // zero

    // Text typed or stored: blanks around, an optional sign, digits with at most one "." or "," as the
    // decimal character, and an optional exponent ("1e5", "2,5E-3"). Up to 40 significant digits in
    // NUMBER's range; nullopt for anything else (never rounded).
    static std::optional<Decimal> fromText(QStringView text);
    static Decimal fromInteger(qint64 value);
    // The shortest decimal that reads back as the double (0.1 for 0.1); nullopt for infinities and NaN.
    static std::optional<Decimal> fromDouble(double value);
    // value = 0.<digits> x 10^exponent; the digits ('0'-'9') are normalised here. Nullopt when they do not fit
    // NUMBER (more than 40 significant digits, magnitude out of range).
    static std::optional<Decimal> fromDigits(bool negative, std::string_view digits, int exponent);

    bool isZero() const { return m_count == 0; }
    bool isNegative() const { return m_negative; }
    // value = 0.<digits> x 10^exponent; zero has no digits.
    std::string_view digits() const { return std::string_view(m_digits, std::size_t(m_count)); }
    int exponent() const { return m_exponent; }
    int integerDigits() const { return m_count == 0 ? 0 : std::max(m_exponent, 0); }
    int fractionDigits() const { return std::max(m_count - m_exponent, 0); }

    QString toString() const;
    // The same text appended to `text` (no text of its own is built).
    void appendTo(QString& text) const;
    // Rounded half away from zero; nullopt beyond the range of a 64-bit integer.
    std::optional<qint64> toInteger() const;
    // The nearest double.
    double toDouble() const;

    bool operator==(const Decimal& other) const;

private:
    bool m_negative = false;
    int m_exponent = 0;
    int m_count = 0;
    char m_digits[maxDigits] = {};
};

} // namespace oracle
